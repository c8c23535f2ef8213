#include "InvoiceConversions.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "AccountLookupIndex.h"
#include "Application.h"
#include "CellValues.h"
#include "ColumnHeaders.h"
#include "Decimal.h"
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

const TRecordKind& KindOf(TInvoiceKind kind) { return RecordKind(static_cast<int>(kind)); }

AnsiString Letters(int index0) { return TExcel::GetColumnLetters(index0 + 1); }

// The amount (or, with `rate`, the percentage) of a cell; one that is not a
// number is named by row and column header.
double Amount(TExcel& book, int column0, int row, const std::vector<std::string>& headers, bool rate) {
    return CellAmount(book.GetCell(Letters(column0), row, 0), row, headers[static_cast<std::size_t>(column0)], rate);
}

// The fields of the invoice row, by the caption of the column section.
enum class TField { EntryDate, InvoiceDate, Number, Account, Counterpart, TaxId, Name, Subtype, Amount };

// One mapped line of the column section: its field and its column; an amount
// fills either a member of the invoice or a member of one of its VAT lines.
struct TMapping {
    TField Field;
    int Column;
    double TFacturaExcel::*InvoiceAmount = nullptr;
    int Line = 0;
    double TVatLine::*LineAmount = nullptr;
};

double& AmountOf(TFacturaExcel& row, const TMapping& m) {
    return m.InvoiceAmount ? row.*m.InvoiceAmount : row.VatLines[m.Line].*m.LineAmount;
}

// The fields that hold a percentage rather than an amount.
bool IsRate(double TVatLine::*member) {
    return member == &TVatLine::VatPercent || member == &TVatLine::SurchargePercent;
}
bool IsRate(const TMapping& m) {
    return m.InvoiceAmount ? m.InvoiceAmount == &TFacturaExcel::RetentionPercent : IsRate(m.LineAmount);
}

// The members of a VAT line in the order a gathered row reads them.
const std::pair<const char*, double TVatLine::*> kLineFields[] = {
    {"BASE IMPONIBLE ", &TVatLine::TaxBase},        {"% IVA ", &TVatLine::VatPercent},
    {"CUOTA IVA ", &TVatLine::VatAmount},           {"% RECARGO ", &TVatLine::SurchargePercent},
    {"CUOTA RECARGO ", &TVatLine::SurchargeAmount},
};
constexpr int kLineFieldCount = 5;

std::optional<TMapping> MappingOf(const std::string& caption, const char* nameCaption, int column) {
    static const std::pair<const char*, TField> kTexts[] = {
        {"FECHA", TField::EntryDate},         {"FECHA FACTURA", TField::InvoiceDate}, {"Nº FACTURA", TField::Number},
        {"CUENTA CONTABLE", TField::Account}, {"CONTRAPARTIDA", TField::Counterpart}, {"NIF/CIF", TField::TaxId},
        {"SUBTIPO FACTURA", TField::Subtype}};
    static const std::pair<const char*, double TFacturaExcel::*> kAmounts[] = {
        {"IMPORTE TOTAL", &TFacturaExcel::Total},
        {"BASE RETENCIÓN", &TFacturaExcel::RetentionBase},
        {"% RETENCION", &TFacturaExcel::RetentionPercent},
        {"CUOTA RETENCION", &TFacturaExcel::RetentionAmount}};
    if (caption == nameCaption) return TMapping{TField::Name, column};
    for (const auto& [c, f] : kTexts)
        if (caption == c) return TMapping{f, column};
    for (const auto& [c, member] : kAmounts)
        if (caption == c) return TMapping{TField::Amount, column, member};
    // "BASE IMPONIBLE 1" ... "CUOTA RECARGO 3".
    for (int line = 0; line < 3; ++line)
        for (const auto& [prefix, member] : kLineFields)
            if (caption == prefix + std::to_string(line + 1))
                return TMapping{TField::Amount, column, nullptr, line, member};
    return std::nullopt;
}

// The columns a gathered row is read from: the invoice number, the total and
// the fields of the first VAT line.
struct TGatherColumns {
    std::optional<int> Number, Total;
    std::optional<int> Line[kLineFieldCount];

    explicit TGatherColumns(const std::vector<TMapping>& mappings) {
        for (const TMapping& m : mappings) {
            if (m.Field == TField::Number) Number = m.Column;
            if (m.InvoiceAmount == &TFacturaExcel::Total) Total = m.Column;
            if (m.Field == TField::Amount && !m.InvoiceAmount && m.Line == 0)
                for (int f = 0; f < kLineFieldCount; ++f)
                    if (m.LineAmount == kLineFields[f].second) Line[f] = m.Column;
        }
    }
    // A base, a percentage and a VAT amount are needed to gather rows.
    bool CanGather() const { return Number && Line[0] && Line[1] && Line[2]; }
};

// The mapped cells of row r into `row`: texts as displayed, codes as
// CodeText gives them, dates as the cells hold them and checked, amounts
// parsed, the tax number looked up.
// False, with nothing read, for a row with nothing in its mapped cells (a
// stray cell far below the data must not give a million blank invoices).
bool ReadInvoiceRow(TExcel& book, int r, const std::vector<TMapping>& mappings, const std::vector<std::string>& headers,
                    TInvoiceKind kind, const TAccountLookupIndex* lookup, TFacturaExcel& row, std::string& number,
                    std::string& lookedUp) {
    // A date, amount or code field's cell gives its value too, in the same look.
    std::vector<TExcelCell> cells;
    cells.reserve(mappings.size());
    bool blank = true;
    for (const TMapping& m : mappings) {
        if (m.Field == TField::Name || m.Field == TField::Subtype)
            cells.push_back({book.GetCellText(Letters(m.Column), r, 0), std::nullopt});
        else cells.push_back(book.GetCell(Letters(m.Column), r, 0));
        blank = blank && Trim(cells.back().Text).IsEmpty();
    }
    if (blank) return false;
    for (std::size_t k = 0; k < mappings.size(); ++k) {
        const TMapping& m = mappings[k];
        const AnsiString& cell = cells[k].Text;
        const std::string& header = headers[static_cast<std::size_t>(m.Column)];
        switch (m.Field) {
            case TField::EntryDate:
            case TField::InvoiceDate: {
                const TDateField date = DateField(cells[k]);
                CheckDateCell(date, r);
                if (m.Field == TField::EntryDate) row.SetEntryDate(AnsiString::FromUtf8(date.Text));
                else row.SetInvoiceDate(AnsiString::FromUtf8(date.Text));
                break;
            }
            case TField::Number:
                number = CodeText(cells[k], r, header);
                row.SetInvoiceNumber(AnsiString::FromUtf8(number));
                break;
            case TField::Account: row.SetAccount(AnsiString::FromUtf8(CodeText(cells[k], r, header))); break;
            case TField::Counterpart:
                row.SetCounterpartAccount(AnsiString::FromUtf8(CodeText(cells[k], r, header)));
                break;
            case TField::TaxId: {
                AnsiString taxId = AnsiString::FromUtf8(Trim(CodeText(cells[k], r, header)));
                row.SetTaxId(taxId);
                if (lookup) lookedUp = lookup->SubAccountFor(kind, TPlanoraData::CleanTaxId(taxId.ToUtf8()));
                break;
            }
            case TField::Name: row.SetName(cell); break;
            case TField::Subtype: row.SetSubtype(cell); break;
            case TField::Amount:
                AmountOf(row, m) = CellAmount(cells[k], r, headers[static_cast<std::size_t>(m.Column)], IsRate(m));
                break;
        }
    }
    return true;
}

// The invoice number of a row that may continue an invoice; one that is no
// code continues none, and its own row says why when it is read.
std::string NumberOf(TExcel& book, int column0, int row, const std::vector<std::string>& headers) {
    try {
        return CodeText(book.GetCell(Letters(column0), row, 0), row, headers[static_cast<std::size_t>(column0)]);
    } catch (const EConvertError&) {
        return {};
    }
}

// Up to two rows under row r with the same invoice number, never past the
// data rows, give the invoice its second and third VAT lines and add their
// totals to its own. Answers the last row taken.
int GatherFollowingRows(TExcel& book, int r, int lastDataRow, const std::string& number, const TGatherColumns& cols,
                        const std::vector<std::string>& headers, TFacturaExcel& row) {
    int last = r;
    for (int n = 1; n <= 2; ++n) {
        const int next = r + n;
        if (next > lastDataRow || NumberOf(book, *cols.Number, next, headers) != number) break;
        if (cols.Total) {
            // A total that is not a number adds nothing; one that no field of
            // the file holds stops the conversion where it stands, as on the
            // invoice's first row.
            const TExcelCell cell = book.GetCell(Letters(*cols.Total), next, 0);
            double value = 0;
            if (TPlanoraData::TryParseAmountText(AmountText(cell), value))
                row.Total += CellAmount(cell, next, headers[static_cast<std::size_t>(*cols.Total)]);
        }
        // The whole VAT line comes from its own row: without a surcharge
        // column it has none, whatever the first row held in its line-2/3
        // surcharge cells.
        TVatLine& line = row.VatLines[n];
        for (int f = 0; f < kLineFieldCount; ++f)
            line.*kLineFields[f].second =
                cols.Line[f] ? Amount(book, *cols.Line[f], next, headers, IsRate(kLineFields[f].second)) : 0;
        last = next;
    }
    return last;
}

// The file writes a second or third VAT line only when it has a base, yet the
// invoice's total counts every amount: a VAT or surcharge amount on a line
// without a base would be booked in the total and in no line, an entry that
// does not balance. `amountColumns` are the line's VAT and surcharge columns.
void CheckLineHasBase(const TVatLine& line, int row, const std::optional<int> (&amountColumns)[2],
                      const std::vector<std::string>& headers) {
    if (line.TaxBase != 0) return;
    const double amounts[2] = {line.VatAmount, line.SurchargeAmount};
    for (int k = 0; k < 2; ++k) {
        const Decimal amount = Decimal::FromDouble(amounts[k]).Rounded(2);
        if (amount.IsZero() || !amountColumns[k]) continue;
        std::string shown = (amount.Negative ? "-" : "") + amount.ToFixed(2);
        std::replace(shown.begin(), shown.end(), '.', ',');
        throw EConvertError(std::string(k == 0 ? "La cuota de IVA " : "La cuota de recargo ") + shown +
                            " no tiene base imponible en su línea, y el fichero de enlace no lleva líneas de IVA "
                            "sin base (fila " +
                            IntToStr(row) + ", columna " + headers[static_cast<std::size_t>(*amountColumns[k])] + ").");
    }
}

const TIniFile* Config() { return PlanoraData ? PlanoraData->ConfigIni.get() : nullptr; }

// Shows the progress once the loop has been set up.
void StartProgress(TProgressDialog& progress, int max, const std::string& text) {
    progress.SetMax(max);
    progress.SetPosition(0);
    progress.SetText(text);
    progress.Show();
}

}  // namespace

TUsedExtent UsedExtent(TExcel& book, int worksheet) {
    TUsedExtent e;
    if (std::optional<TExcelRange> r = book.GetUsedRange(worksheet)) {
        e.LastRow = r->Row + r->Rows.Count - 1;
        e.LastColumn = r->Column + r->Columns.Count - 1;
    }
    return e;
}

int FirstDataRowOf(const std::string& text, const std::string& emptyMessage, const std::string& what) {
    if (text.empty()) throw Exception(emptyMessage);
    int row = StrToInt(text);
    if (row <= 1)
        throw Exception("La primera fila con datos " + what +
                        " debe ser mayor que 1: la fila anterior contiene las cabeceras de las columnas.");
    return row;
}

void LoadAccountLookup(TExcel* holder, const std::string& firstDataRow, bool firstRowVisible, TStringList& taxIds,
                       TStringList& subAccounts, TProgressDialog& progress) {
    Application().ProcessMessages();
    if (!holder || !holder->IsOpen()) return;
    std::optional<TExcelRange> range = holder->GetUsedRange(0);
    if (range && range->Columns.Count > 16000)
        throw Exception(
            "La primera fila del Excel del Plan Contable parece que está combinada. No se puede continuar el proceso "
            "ya que no se puede calcular el número de columnas a procesar.\n\rProceda a descombinar la fila y repita "
            "la importación.");
    const int rows = UsedExtent(*holder).LastRow;
    if (firstRowVisible && firstDataRow.empty())
        throw Exception("Es necesario indicar la primera fila con datos del Plan Contable.");
    const int first = StrToInt(firstDataRow);
    // No header row is read here, but row 0 does not exist.
    if (first < 1) throw Exception("La primera fila con datos del Plan Contable debe ser mayor que 0.");

    // Anything but column letters counts as not configured, like the "-1" of a
    // configuration that never named them.
    const int taxColumn = columns::ColumnLetterToIndex(ReadGeneralText(TGeneralKey::ColumnaNif));
    const int subColumn = columns::ColumnLetterToIndex(ReadGeneralText(TGeneralKey::ColumnaSubcuenta));
    if (taxColumn == 0 || subColumn == 0)
        throw Exception(
            "No es posible generar el fichero suenlace.\nNo se han configurado las columnas de NIF/CIF y/o Subcuenta "
            "en configuración.");

    // A refused code is named by the column letters the settings give.
    auto code = [&](int column, int row) {
        return Trim(CodeText(holder->GetCell(Letters(column - 1), row, 0), row, Letters(column - 1).ToUtf8()));
    };
    StartProgress(progress, rows, progress.Text());
    for (int i = first; i <= rows; ++i) {
        progress.SetText("Cargando datos del Plan Contable... (" + IntToStr(i) + "/" + IntToStr(rows - 1) + ")");
        progress.SetPosition(i);
        std::string subAccount = code(subColumn, i);
        // A row without a sub-account has nothing to give an invoice.
        if (subAccount.empty()) continue;
        taxIds.Add(TPlanoraData::CleanTaxId(code(taxColumn, i)));
        subAccounts.Add(subAccount);
    }
    progress.Hide();
}

std::string LookUpSubAccount(TInvoiceKind kind, const std::string& key, const TStringList& taxIds,
                             const TStringList& subAccounts) {
    if (key.empty()) return {};
    int p = TPlanoraData::FindItemPosition(taxIds, 0, key);
    if (p < 0) return {};
    int i = p - 1;
    for (;;) {
        const std::string& sub = i < subAccounts.Count() ? subAccounts[i] : std::string();
        bool customer = sub.compare(0, 3, "430") == 0 && sub.size() >= 3;
        if (kind == TInvoiceKind::Sales ? customer : !customer) return sub;
        p = TPlanoraData::FindItemPosition(taxIds, i + 1, key);
        if (p < 0) return {};
        i += p;
    }
}

void ConvertInvoices(TInvoiceKind kind, const TInvoiceConversionInput& in, const TStringList& taxIds,
                     const TStringList& subAccounts, TEnlacePlanora& builder, TProgressDialog& progress) {
    const TRecordKind& texts = KindOf(kind);
    if (!in.Ticked) return;
    if (!in.Workbook || !in.Workbook->IsOpen()) throw Exception(texts.MissingForConversion);
    TExcel& book = *in.Workbook;
    const int first = FirstDataRowOf(in.FirstDataRow, texts.EmptyFirstRowForConversion, texts.What);
    int trailing = 0;
    if (!TryStrToInt(in.TrailingRows, trailing)) trailing = 0;

    const TUsedExtent extent = UsedExtent(book);
    const int rows = extent.LastRow;
    StartProgress(progress, rows, "Creando fichero suenlace.dat... (0/" + IntToStr(rows - 1) + ")");

    // The header list as the column dialog offered it, so that a saved header
    // (normalised, a repeated one with its letters) finds its column again.
    columns::TConversionHeaders headerRow(book, first - 1, extent.LastColumn);
    std::vector<TMapping> mappings;
    if (const TIniFile* ini = Config()) {
        for (const columns::TColumnLine& line : columns::ReadColumnSection(*ini, texts.Section)) {
            if (line.Key.empty()) continue;  // a line without "="
            int column = headerRow.Find(line.Value);
            if (column < 0) continue;
            if (std::optional<TMapping> m = MappingOf(line.Key, texts.NameCaption, column)) mappings.push_back(*m);
        }
    }
    const std::vector<std::string>& headers = headerRow.Names();

    // Built once for the workbook: a scan of the lists per invoice grows with both.
    std::optional<TAccountLookupIndex> lookup;
    if (in.LookupOpen) lookup.emplace(taxIds, subAccounts);

    const TGatherColumns gather(mappings);
    const int lastDataRow = rows - trailing;
    for (int r = first; r <= lastDataRow;) {
        // One look at the configuration on disk for the whole invoice, its entry included.
        TIniReadScope keys(Config());
        TFacturaExcel row;
        row.Clear();
        std::string number, lookedUp;
        if (!ReadInvoiceRow(book, r, mappings, headers, kind, lookup ? &*lookup : nullptr, row, number, lookedUp)) {
            progress.SetPosition(r);
            progress.SetText(texts.RowProgress + IntToStr(r) + "/" + IntToStr(rows - 1) + ")");
            Application().ProcessMessages();
            ++r;
            continue;
        }

        int last = r;
        if (!number.empty() && gather.CanGather() && ReadGeneralBool(TGeneralKey::FacturasMultiplesFilas))
            last = GatherFollowingRows(book, r, lastDataRow, number, gather, headers, row);

        // Lines 2 and 3 come from the rows gathered, else from the row's own columns.
        for (int n = 1; n < 3; ++n) {
            std::optional<int> columns[2];
            if (n <= last - r) {
                columns[0] = gather.Line[2];
                columns[1] = gather.Line[4];
            } else {
                for (const TMapping& m : mappings) {
                    if (m.Field != TField::Amount || m.InvoiceAmount || m.Line != n) continue;
                    if (m.LineAmount == &TVatLine::VatAmount) columns[0] = m.Column;
                    if (m.LineAmount == &TVatLine::SurchargeAmount) columns[1] = m.Column;
                }
            }
            CheckLineHasBase(row.VatLines[n], n <= last - r ? r + n : r, columns, headers);
        }

        if (row.Account.IsEmpty() && !lookedUp.empty()) row.SetAccount(AnsiString::FromUtf8(lookedUp));
        row.SetCompany(AnsiString::FromUtf8(in.Company));
        if (kind == TInvoiceKind::Sales) builder.AddSalesInvoice(&row);
        else builder.AddPurchaseInvoice(&row);

        progress.SetPosition(last);
        progress.SetText(texts.RowProgress + IntToStr(last) + "/" + IntToStr(rows - 1) + ")");
        Application().ProcessMessages();
        r = last + 1;
    }
    progress.Hide();
}
