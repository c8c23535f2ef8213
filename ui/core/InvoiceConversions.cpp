#include "InvoiceConversions.h"

#include <optional>
#include <vector>

#include "AccountLookupIndex.h"
#include "Application.h"
#include "ColumnHeaders.h"
#include "EnlacePlanora.h"
#include "Exceptions.h"
#include "FacturaExcel.h"
#include "GeneralSettings.h"
#include "MsOffice.h"
#include "PlanoraData.h"
#include "ProgressDialog.h"
#include "RecordKinds.h"
#include "SysUtils.h"

namespace {

// The enum's value selects the record kind, which supplies that kind's section name, name caption
// and message texts.
const TRecordKind& KindOf(TInvoiceKind kind) { return RecordKind(static_cast<int>(kind)); }

// Columns here are zero-based while GetColumnLetters takes one-based numbers, so index0 0 is asked
// for as column 1.
AnsiString Letters(int index0) { return TExcel::GetColumnLetters(index0 + 1); }

std::string Cell(TExcel& book, int column0, int row) { return book.GetCellText(Letters(column0), row, 0).ToUtf8(); }

double Amount(TExcel& book, int column0, int row) { return TPlanoraData::ParseAmountText(Cell(book, column0, row)); }

// A date cell is empty or a date: anything else ends the generation, naming
// the row, instead of becoming today's date in the accounts.
void CheckDateCell(const AnsiString& cell, int row) {
    if (Trim(cell).IsEmpty()) return;
    TDateTime date = 0;
    if (!TPlanoraData::TryParseDateText(cell.ToUtf8(), date))
        throw EConvertError("'" + cell.ToUtf8() + "' no es una fecha válida (fila " + IntToStr(row) + ").");
}

// The fields of the invoice row, by the caption of the column section.
enum class TField {
    EntryDate, InvoiceDate, Number, Account, Counterpart, TaxId, Name, Subtype, Total,
    Base1, Percent1, Vat1, SurchargePercent1, Surcharge1,
    Base2, Percent2, Vat2, SurchargePercent2, Surcharge2,
    Base3, Percent3, Vat3, SurchargePercent3, Surcharge3,
    RetentionBase, RetentionPercent, Retention
};

// Matches a caption from the configuration exactly, case included, so "FECHA" and "FECHA FACTURA"
// are different fields. An unknown caption gives no field, and its line is ignored.
std::optional<TField> FieldOf(const std::string& caption, const char* nameCaption) {
    static const std::pair<const char*, TField> kFields[] = {
        {"FECHA", TField::EntryDate}, {"FECHA FACTURA", TField::InvoiceDate}, {"Nº FACTURA", TField::Number},
        {"CUENTA CONTABLE", TField::Account}, {"CONTRAPARTIDA", TField::Counterpart}, {"NIF/CIF", TField::TaxId},
        {"SUBTIPO FACTURA", TField::Subtype}, {"IMPORTE TOTAL", TField::Total},
        {"BASE IMPONIBLE 1", TField::Base1}, {"% IVA 1", TField::Percent1}, {"CUOTA IVA 1", TField::Vat1},
        {"% RECARGO 1", TField::SurchargePercent1}, {"CUOTA RECARGO 1", TField::Surcharge1},
        {"BASE IMPONIBLE 2", TField::Base2}, {"% IVA 2", TField::Percent2}, {"CUOTA IVA 2", TField::Vat2},
        {"% RECARGO 2", TField::SurchargePercent2}, {"CUOTA RECARGO 2", TField::Surcharge2},
        {"BASE IMPONIBLE 3", TField::Base3}, {"% IVA 3", TField::Percent3}, {"CUOTA IVA 3", TField::Vat3},
        {"% RECARGO 3", TField::SurchargePercent3}, {"CUOTA RECARGO 3", TField::Surcharge3},
        {"BASE RETENCIÓN", TField::RetentionBase}, {"% RETENCION", TField::RetentionPercent},
        {"CUOTA RETENCION", TField::Retention}};
    // The name's caption differs by kind, so it comes from the record kind and is checked before
    // the fixed table.
    if (caption == nameCaption) return TField::Name;
    for (const auto& [c, f] : kFields)
        if (caption == c) return f;
    return std::nullopt;
}

// Gives the amount member a field fills, or null for text and date fields. ConvertInvoices reaches
// its default branch only with amount fields, so the result is never null there.
double* AmountOf(TFacturaExcel& row, TField f) {
    switch (f) {
        case TField::Total: return &row.Total;
        case TField::Base1: return &row.TaxBase1;
        case TField::Percent1: return &row.VatPercent1;
        case TField::Vat1: return &row.VatAmount1;
        case TField::SurchargePercent1: return &row.SurchargePercent1;
        case TField::Surcharge1: return &row.SurchargeAmount1;
        case TField::Base2: return &row.TaxBase2;
        case TField::Percent2: return &row.VatPercent2;
        case TField::Vat2: return &row.VatAmount2;
        case TField::SurchargePercent2: return &row.SurchargePercent2;
        case TField::Surcharge2: return &row.SurchargeAmount2;
        case TField::Base3: return &row.TaxBase3;
        case TField::Percent3: return &row.VatPercent3;
        case TField::Vat3: return &row.VatAmount3;
        case TField::SurchargePercent3: return &row.SurchargePercent3;
        case TField::Surcharge3: return &row.SurchargeAmount3;
        case TField::RetentionBase: return &row.RetentionBase;
        case TField::RetentionPercent: return &row.RetentionPercent;
        case TField::Retention: return &row.RetentionAmount;
        default: return nullptr;
    }
}

// One mapped line of the column section: its field and its column.
struct TMapping {
    TField Field;
    int Column;
};

const TIniFile* Config() { return PlanoraData ? PlanoraData->ConfigIni.get() : nullptr; }

// Shows the progress once the loop has been set up.
void StartProgress(TProgressDialog& progress, int max, const std::string& text) {
    progress.SetMax(max);
    progress.SetPosition(0);
    progress.SetText(text);
    progress.Show();
}

}  // namespace

// The last row is the used range's start plus its size less one: a range from row 3 with 10 rows
// ends at row 12. Columns work the same way, and with no used range the extent keeps its defaults.
TUsedExtent UsedExtent(TExcel& book, int worksheet) {
    TUsedExtent e;
    if (std::optional<TExcelRange> r = book.GetUsedRange(worksheet)) {
        e.LastRow = r->Row + r->Rows.Count - 1;
        e.LastColumn = r->Column + r->Columns.Count - 1;
    }
    return e;
}

// Row 1 is refused because the headers are read from the row above the first data row: "2" gives
// 2, while "1" or "0" throws. An empty text throws the caller's own message.
int FirstDataRowOf(const std::string& text, const std::string& emptyMessage, const std::string& what) {
    if (text.empty()) throw Exception(emptyMessage);
    int row = StrToInt(text);
    if (row <= 1)
        throw Exception("La primera fila con datos " + what +
                        " debe ser mayor que 1: la fila anterior contiene las cabeceras de las columnas.");
    return row;
}

// Fills the two parallel lists from the first worksheet, one entry each for every row that has a
// sub-account, so taxIds[i] and subAccounts[i] belong together. The lists are appended to, not
// cleared.
void LoadAccountLookup(TExcel* holder, const std::string& firstDataRow, bool firstRowVisible, TStringList& taxIds,
                       TStringList& subAccounts, TProgressDialog& progress) {
    // The message loop runs before anything else, even when there is no workbook.
    Application().ProcessMessages();
    if (!holder || !holder->IsOpen()) return;
    std::optional<TExcelRange> range = holder->GetUsedRange(0);
    // A used range wider than 16000 columns is taken as a merged first row, for which no column
    // count can be worked out.
    if (range && range->Columns.Count > 16000)
        throw Exception(
            "La primera fila del Excel del Plan Contable parece que está combinada. No se puede continuar el proceso "
            "ya que no se puede calcular el número de columnas a procesar.\n\rProceda a descombinar la fila y repita "
            "la importación.");
    const int rows = UsedExtent(*holder).LastRow;
    if (firstRowVisible && firstDataRow.empty())
        throw Exception("Es necesario indicar la primera fila con datos del Plan Contable.");
    // Unlike the invoice sheets, row 1 is allowed here because no header row is read. The
    // first-row text is required only while its edit is shown.
    const int first = StrToInt(firstDataRow);
    // No header row is read here, but row 0 does not exist.
    if (first < 1) throw Exception("La primera fila con datos del Plan Contable debe ser mayor que 0.");

    // Anything but column letters counts as not configured, like the "-1" of a
    // configuration that never named them.
    const int taxColumn = columns::ColumnLetterToIndex(ReadGeneralText(TGeneralKey::ColumnaNif));
    // The index is treated as one-based: 0 means not configured, and subtracting 1 gives the
    // zero-based column that Cell expects.
    const int subColumn = columns::ColumnLetterToIndex(ReadGeneralText(TGeneralKey::ColumnaSubcuenta));
    if (taxColumn == 0 || subColumn == 0)
        throw Exception(
            "No es posible generar el fichero suenlace.\nNo se han configurado las columnas de NIF/CIF y/o Subcuenta "
            "en configuración.");

    // Keeps whatever text the dialog already shows until the first row replaces it.
    StartProgress(progress, rows, progress.Text());
    for (int i = first; i <= rows; ++i) {
        progress.SetText("Cargando datos del Plan Contable... (" + IntToStr(i) + "/" + IntToStr(rows - 1) + ")");
        progress.SetPosition(i);
        std::string subAccount = Trim(Cell(*holder, subColumn - 1, i));
        // A row without a sub-account has nothing to give an invoice.
        if (subAccount.empty()) continue;
        // The tax id is trimmed and cleaned here just as the invoice's tax id is before lookup, so
        // both sides compare alike.
        taxIds.Add(TPlanoraData::CleanTaxId(Trim(Cell(*holder, taxColumn - 1, i))));
        subAccounts.Add(subAccount);
    }
    progress.Hide();
}

// Takes the first position FindItemPosition reports for key, less one, as an index into
// subAccounts. Each further search starts just after that index, and its result is added to the
// index. Sales want a sub-account beginning with 430, and every other kind wants one that does
// not. The result is empty when no further match is found, and also for an empty key.
std::string LookUpSubAccount(TInvoiceKind kind, const std::string& key, const TStringList& taxIds,
                             const TStringList& subAccounts) {
    if (key.empty()) return {};
    int p = TPlanoraData::FindItemPosition(taxIds, 0, key);
    if (p < 0) return {};
    int i = p - 1;
    for (;;) {
        // An index beyond subAccounts reads as an empty sub-account, which counts as not a
        // customer's.
        const std::string& sub = i < subAccounts.Count() ? subAccounts[i] : std::string();
        bool customer = sub.compare(0, 3, "430") == 0 && sub.size() >= 3;
        if (kind == TInvoiceKind::Sales ? customer : !customer) return sub;
        p = TPlanoraData::FindItemPosition(taxIds, i + 1, key);
        if (p < 0) return {};
        i += p;
    }
}

// Each row's mapped cells are read once. The invoice is then completed from the lookup and the
// company, and added as a sales invoice for Sales or as a purchase invoice for every other kind.
void ConvertInvoices(TInvoiceKind kind, const TInvoiceConversionInput& in, const TStringList& taxIds,
                     const TStringList& subAccounts, TEnlacePlanora& builder, TProgressDialog& progress) {
    const TRecordKind& texts = KindOf(kind);
    // An unticked kind returns before its workbook is checked, so a closed workbook matters only
    // when the kind is ticked.
    if (!in.Ticked) return;
    if (!in.Workbook || !in.Workbook->IsOpen()) throw Exception(texts.MissingForConversion);
    TExcel& book = *in.Workbook;
    const int first = FirstDataRowOf(in.FirstDataRow, texts.EmptyFirstRowForConversion, texts.What);
    int trailing = 0;
    // A trailing-rows text that is not a number counts as none.
    if (!TryStrToInt(in.TrailingRows, trailing)) trailing = 0;

    const TUsedExtent extent = UsedExtent(book);
    const int rows = extent.LastRow;
    StartProgress(progress, rows, "Creando fichero suenlace.dat... (0/" + IntToStr(rows - 1) + ")");

    // The header list as the column dialog offered it, so that a saved header
    // (normalised, a repeated one with its letters) finds its column again.
    const std::vector<std::string> headers = columns::ReadHeaderRow(book, first - 1, extent.LastColumn);
    std::vector<TMapping> mappings;
    if (const TIniFile* ini = Config()) {
        for (const columns::TColumnLine& line : columns::ReadColumnSection(*ini, texts.Section)) {
            if (line.Key.empty()) continue;  // a line without "="
            // A configured header that no longer appears in the header row is dropped without
            // notice, as is a caption that names no field.
            int column = columns::FindColumnIndex(headers, line.Value);
            if (column < 0) continue;
            if (std::optional<TField> f = FieldOf(line.Key, texts.NameCaption)) mappings.push_back({*f, column});
        }
    }

    // Built once for the workbook: a scan of the lists per invoice grows with both.
    std::optional<TAccountLookupIndex> lookup;
    // When the lookup workbook is not open, no index is built and the account stays as the row
    // gives it.
    if (in.LookupOpen) lookup.emplace(taxIds, subAccounts);

    // Trailing rows are never read: 120 used rows with 3 trailing rows end the data at row 117,
    // and the multi-row merge stops there too.
    const int lastDataRow = rows - trailing;
    // r advances inside the body: by one for a blank row, and to just past the last merged row for
    // an invoice.
    for (int r = first; r <= lastDataRow;) {
        // One look at the configuration on disk for the whole invoice, its entry included.
        TIniReadScope keys(Config());
        TFacturaExcel row;
        row.Clear();
        std::string number, lookedUp;
        std::optional<int> numberColumn, totalColumn, baseColumn, percentColumn, vatColumn, surPercentColumn,
            surchargeColumn;
        std::vector<AnsiString> cells;
        cells.reserve(mappings.size());
        bool blank = true;
        for (const TMapping& m : mappings) {
            cells.push_back(book.GetCellText(Letters(m.Column), r, 0));
            blank = blank && Trim(cells.back()).IsEmpty();
        }
        // A row with nothing in its mapped cells is no invoice (a stray cell
        // far below the data must not give a million blank ones).
        if (blank) {
            progress.SetPosition(r);
            progress.SetText(texts.RowProgress + IntToStr(r) + "/" + IntToStr(rows - 1) + ")");
            Application().ProcessMessages();
            ++r;
            continue;
        }
        // cells[k] was read for mappings[k], so each field uses the text already fetched.
        for (std::size_t k = 0; k < mappings.size(); ++k) {
            const TMapping& m = mappings[k];
            const AnsiString& cell = cells[k];
            switch (m.Field) {
                case TField::EntryDate:
                    CheckDateCell(cell, r);
                    row.SetEntryDate(cell);
                    break;
                case TField::InvoiceDate:
                    CheckDateCell(cell, r);
                    row.SetInvoiceDate(cell);
                    break;
                case TField::Number:
                    number = cell.ToUtf8();
                    row.SetInvoiceNumber(cell);
                    numberColumn = m.Column;
                    break;
                case TField::Account: row.SetAccount(cell); break;
                case TField::Counterpart: row.SetCounterpartAccount(cell); break;
                case TField::TaxId: {
                    AnsiString taxId = Trim(cell);
                    row.SetTaxId(taxId);
                    if (lookup) lookedUp = lookup->SubAccountFor(kind, TPlanoraData::CleanTaxId(taxId.ToUtf8()));
                    break;
                }
                case TField::Name: row.SetName(cell); break;
                case TField::Subtype: row.SetSubtype(cell); break;
                // Every remaining field is an amount. The columns of the first VAT line are
                // remembered so that following rows can be read the same way.
                default: {
                    *AmountOf(row, m.Field) = TPlanoraData::ParseAmountText(cell.ToUtf8());
                    switch (m.Field) {
                        case TField::Total: totalColumn = m.Column; break;
                        case TField::Base1: baseColumn = m.Column; break;
                        case TField::Percent1: percentColumn = m.Column; break;
                        case TField::Vat1: vatColumn = m.Column; break;
                        case TField::SurchargePercent1: surPercentColumn = m.Column; break;
                        case TField::Surcharge1: surchargeColumn = m.Column; break;
                        default: break;
                    }
                }
            }
        }

        int last = r;
        // Merging needs a non-empty number, the number column, the first line's base, percent and
        // VAT columns, and the multiple-rows setting. The total and surcharge columns are
        // optional.
        if (!number.empty() && numberColumn && baseColumn && percentColumn && vatColumn &&
            ReadGeneralBool(TGeneralKey::FacturasMultiplesFilas)) {
            double* bases[] = {&row.TaxBase2, &row.TaxBase3};
            double* percents[] = {&row.VatPercent2, &row.VatPercent3};
            double* vats[] = {&row.VatAmount2, &row.VatAmount3};
            double* surPercents[] = {&row.SurchargePercent2, &row.SurchargePercent3};
            double* surcharges[] = {&row.SurchargeAmount2, &row.SurchargeAmount3};
            // Up to two more rows with the same number, never past the data rows.
            for (int n = 0; n < 2; ++n) {
                int next = r + 1 + n;
                // The number is compared as read, untrimmed, so a row that differs only in spaces
                // ends the merge.
                if (next > lastDataRow || Cell(book, *numberColumn, next) != number) break;
                if (totalColumn) {
                    try {
                        row.Total += Amount(book, *totalColumn, next);
                    } catch (const EConvertError&) {
                        // A total that is not a number adds nothing.
                    }
                }
                *bases[n] = Amount(book, *baseColumn, next);
                *percents[n] = Amount(book, *percentColumn, next);
                *vats[n] = Amount(book, *vatColumn, next);
                // The whole VAT line comes from its own row: without a
                // surcharge column it has none, whatever the first row held
                // in its line-2/3 surcharge cells.
                *surPercents[n] = surPercentColumn ? Amount(book, *surPercentColumn, next) : 0;
                *surcharges[n] = surchargeColumn ? Amount(book, *surchargeColumn, next) : 0;
                last = next;
            }
        }

        // The looked-up sub-account fills the account only when no mapped column gave one.
        if (row.Account.IsEmpty() && !lookedUp.empty()) row.SetAccount(AnsiString::FromUtf8(lookedUp));
        row.SetCompany(AnsiString::FromUtf8(in.Company));
        if (kind == TInvoiceKind::Sales) builder.AddSalesInvoice(&row);
        else builder.AddPurchaseInvoice(&row);

        progress.SetPosition(last);
        progress.SetText(texts.RowProgress + IntToStr(last) + "/" + IntToStr(rows - 1) + ")");
        Application().ProcessMessages();
        // Continues after the last row the invoice used.
        r = last + 1;
    }
    progress.Hide();
}
