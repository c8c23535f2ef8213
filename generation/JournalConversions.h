#pragma once
// The journal and chart-of-accounts conversions of a generation: every
// worksheet of the journal workbook becomes journal lines and opening
// balances of the generation's entry builder, every worksheet of the chart
// workbook account records.
//
// Both run inside the generation's one error handler (everything here raises
// Exception), after the three invoice conversions (RunGeneration). The journal
// reads the field captions from `Template` when that is a journal template,
// otherwise from a journal template of its own. Each conversion shows,
// updates and hides `Progress` and lets the message loop run twice per row;
// on an exception the caller hides it.
//
// The journal workbook held by the window is never changed: the conversion
// works on a copy made for the call (TExcel::OpenCopy), so the blank rows it
// removes under opening rows are removed again, the same way, by the next
// generation.
#include <string>
#include <vector>

class TEnlacePlanora;
class TExcel;
class TPlantillaPlanora;
class TProgressDialog;

namespace conversions {

struct TJournalConversionInput {
    // Journal: rbLibroDiario, JournalWorkbook and the journal tab's edits and lists.
    bool JournalTicked = false;
    TExcel* JournalWorkbook = nullptr;
    std::string JournalFirstDataRow;          // edPrimeraFilaDatosLibroDiario
    std::string JournalTrailingRows;          // edEliminarFilasFinalLibroDiario
    std::string OpeningText;                  // edContenidoApertura
    std::string OpeningColumn;                // edColumnaApertura
    std::vector<std::string> ClosingTexts;    // lbContenidoAsientos
    std::vector<std::string> ClosingColumns;  // lbColumnasCierre
    std::string ClosingEntryCount;            // edAsientosCierre: last entries to drop per sheet
    TPlantillaPlanora* Template = nullptr;    // CurrentTemplate; null: a journal template of its own

    // Chart: rbPlanContable, ChartWorkbook and the chart tab's edits.
    bool ChartTicked = false;
    TExcel* ChartWorkbook = nullptr;
    std::string ChartFirstDataRow;  // edPrimeraFilaDatosPlanCont
    std::string ChartTrailingRows;  // edEliminarFilasFinalPlanCont
    std::string FiscalYear;         // edEjercicioPlanContable

    // Both.
    std::string Company;                  // eA3_NumeroEmpresa
    TProgressDialog* Progress = nullptr;  // JvProgressDialog1
    TEnlacePlanora* Builder = nullptr;    // LinkBuilder
};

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
