#pragma once
// The journal and chart-of-accounts conversions of a generation: every
// worksheet of the journal workbook becomes journal lines and opening
// balances of the generation's entry builder, every worksheet of the chart
// workbook account records.
//
// How the generation calls them, after the three invoice conversions and
// inside its one error handler (everything here raises Exception):
//
//     conversions::TJournalConversionInput in = conversions::JournalConversionInputFrom(*this);
//     conversions::ConvertJournal(in);          // nothing when "Libro Diario" is not ticked
//     conversions::ConvertChartOfAccounts(in);  // nothing when "Plan Contable" is not ticked
//
// Gather the input after LinkBuilder holds the new builder. The journal
// conversion reads the field captions from `in.Template` when that is a
// journal template (the window's CurrentTemplate, which the generation sets to
// a new journal template first), otherwise from a journal template of its own.
// Each conversion shows, updates and hides `in.Progress` and lets the message
// loop run twice per row; on an exception the caller hides it.
//
// The journal workbook held by the window is never changed: the conversion
// works on a copy made for the call (TExcel::OpenCopy), so the blank rows it
// removes under opening rows are removed again, the same way, by the next
// generation.
//
// Request to the main window's owner: accessors for the journal and chart
// edits and the two closing-entry lists would let JournalConversionInputFrom
// drop its lookups by object name.
#include <string>
#include <vector>

class TEnlacePlanora;
class TExcel;
class TFPrincipal;
class TPlantillaPlanora;
class TProgressDialog;

namespace conversions {

struct TJournalConversionInput {
    // Journal: rbLibroDiario, JournalWorkbook and the journal tab's edits and lists.
    bool JournalTicked = false;
    TExcel* JournalWorkbook = nullptr;
    std::string JournalFirstDataRow;     // edPrimeraFilaDatosLibroDiario
    std::string JournalTrailingRows;     // edEliminarFilasFinalLibroDiario
    std::string OpeningText;             // edContenidoApertura
    std::string OpeningColumn;           // edColumnaApertura
    std::vector<std::string> ClosingTexts;    // lbContenidoAsientos
    std::vector<std::string> ClosingColumns;  // lbColumnasCierre
    std::string ClosingEntryCount;       // edAsientosCierre: last entries to drop per sheet
    TPlantillaPlanora* Template = nullptr;  // CurrentTemplate; null: a journal template of its own

    // Chart: rbPlanContable, ChartWorkbook and the chart tab's edits.
    bool ChartTicked = false;
    TExcel* ChartWorkbook = nullptr;
    std::string ChartFirstDataRow;       // edPrimeraFilaDatosPlanCont
    std::string ChartTrailingRows;       // edEliminarFilasFinalPlanCont
    std::string FiscalYear;              // edEjercicioPlanContable

    // Both.
    std::string Company;                 // eA3_NumeroEmpresa
    TProgressDialog* Progress = nullptr;  // JvProgressDialog1
    TEnlacePlanora* Builder = nullptr;    // LinkBuilder
};

// The input from the main window's controls and members.
TJournalConversionInput JournalConversionInputFrom(TFPrincipal& window);

// Every worksheet of the journal workbook into in.Builder. The section
// "LIBRODIARIO" and the settings "Asientos Cierre" and "Debe Haber mismas
// columnas" of the current configuration say which columns and rules apply.
void ConvertJournal(const TJournalConversionInput& in);

// Every worksheet of the chart workbook into in.Builder, by the section "PLANCONTABLE".
void ConvertChartOfAccounts(const TJournalConversionInput& in);

// The rules of a journal row, exposed for their tests.
// Whether `text` holds `sought`, letters a to z compared in capitals.
bool ContainsUpper(const std::string& text, const std::string& sought);
// A date as the journal passes it on: a short-date text as it is; a text of
// the pattern day-month abbreviation-two-digit year ("05-mar-24") as
// "05/03/2024"; anything else as it is.
std::string NormaliseJournalDate(const std::string& text);

}  // namespace conversions
