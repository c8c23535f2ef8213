/*
 * Runs one generation's conversions into an entry builder, turns the builder's lines into the
 * bytes of the link file, and writes those bytes into the configured output folder. The sales,
 * purchase and capital-goods invoices are converted first, then the journal and the chart of
 * accounts.
 */
#include "Generation.h"

#include "Classes.h"
#include "ConfiguracionModel.h"
#include "EnlacePlanora.h"
#include "Exceptions.h"
#include "IniFiles.h"
#include "MsOffice.h"
#include "PlanoraData.h"

std::string GenerateLinkFileBytes(const TGenerationInput& in, TEnlacePlanora& builder, TProgressDialog& progress) {
    static constexpr TInvoiceKind kKinds[] = {TInvoiceKind::Sales, TInvoiceKind::Purchases, TInvoiceKind::CapitalGoods};
    TAccountLookupLists lookup;
    // The lookup workbook is read only when some invoice kind is ticked and the workbook is open.
    // Otherwise both lists stay empty.
    const bool invoices = in.Invoices[0].Ticked || in.Invoices[1].Ticked || in.Invoices[2].Ticked;
    if (invoices && in.Lookup && in.Lookup->IsOpen())
        LoadAccountLookup(in.Lookup, in.LookupFirstDataRow, in.LookupFirstRowShown, lookup.TaxIds, lookup.SubAccounts,
                          progress);
    for (int k = 0; k < 3; ++k)
        ConvertInvoices(kKinds[k], in.Invoices[k], lookup.TaxIds, lookup.SubAccounts, builder, progress);

    // A copy, so the caller's input keeps its own builder and progress fields.
    conversions::TJournalConversionInput journal = in.Journal;
    journal.Builder = &builder;
    journal.Progress = &progress;
    conversions::ConvertJournal(journal);
    conversions::ConvertChartOfAccounts(journal);
    return LinkFileBytes(builder);
}

std::string LinkFileBytes(const TEnlacePlanora& builder) {
    // The lines in entry order, as CollectLines gathers them, but copied
    // straight into the file's bytes, so that they are not held twice over.
    std::string bytes;
    int lines = 0;
    for (const auto& entry : builder.Entries) {
        for (const AnsiString& line : entry->GetLines()) {
            bytes += line.Bytes();
            bytes += "\r\n";
            ++lines;
        }
    }
    // An empty file over a real one would lose it for nothing.
    if (lines == 0)
        throw Exception("No se ha generado el fichero: los libros seleccionados no tienen ningún registro.");
    return bytes;
}

std::string LinkFileFolder() {
    // Without the data module or its configuration, the folder is an empty string.
    return PlanoraData && PlanoraData->ConfigIni
               ? TConfiguracionModel::OutputFolder(*PlanoraData->ConfigIni, PlanoraData->AppFolder)
               : std::string();
}

std::string WriteLinkFile(const std::string& folder, const std::string& bytes) {
    const std::string path = folder + "//suenlace.dat";
    WriteFileAtomically(path, bytes);
    return path;
}
