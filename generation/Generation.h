#pragma once
// One whole generation of "suenlace.dat" without a window: the tax-number
// lookup, then the sales, purchase, capital-goods, journal and chart
// conversions in that order, into one entry builder, and the file's bytes.
// The main window gathers the input from its controls and shows the result;
// tests and tools fill it themselves.
#include <array>
#include <string>

#include "InvoiceConversions.h"
#include "JournalConversions.h"

class TEnlacePlanora;
class TExcel;
class TProgressDialog;

struct TGenerationInput {
    // Sales, purchases and capital goods, in that order.
    std::array<TInvoiceConversionInput, 3> Invoices;
    // The journal and the chart; its Builder and Progress are the generation's own.
    conversions::TJournalConversionInput Journal;
    // The lookup workbook's holder (read when an invoice type is ticked and it is open).
    TExcel* Lookup = nullptr;
    std::string LookupFirstDataRow;   // edPrimeraFilaDatosPC, as typed
    bool LookupFirstRowShown = true;  // the edit is on show: an empty one is refused
};

// Runs the lookup and the five conversions into `builder`. Raises the
// conversions' messages, and the refusal of a file without lines (an empty
// file over a real one would lose it for nothing).
void GenerateLinkFileEntries(const TGenerationInput& in, TEnlacePlanora& builder, TProgressDialog& progress);

// The same, answering the file's bytes: every line of the entries in entry
// order, each ending in CR LF.
std::string GenerateLinkFileBytes(const TGenerationInput& in, TEnlacePlanora& builder, TProgressDialog& progress);

// The lines of the builder's entries as the file's bytes; raises the refusal
// of a file without lines.
std::string LinkFileBytes(const TEnlacePlanora& builder);

// The folder of "suenlace.dat" by the current configuration: "Ruta Fichero",
// or the application folder when it is blank; empty without a configuration.
std::string LinkFileFolder();

// "suenlace.dat" in `folder`, renamed over the old file only once whole: a
// failure leaves it as it was. Answers the file's path.
std::string WriteLinkFile(const std::string& folder, const std::string& bytes);
// The same with the lines of the builder's entries, written as they are
// rendered.
std::string WriteLinkFile(const std::string& folder, const TEnlacePlanora& builder);
