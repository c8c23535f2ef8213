#include "JournalConversions.h"

#include <memory>

#include "Application.h"
#include "CellValues.h"
#include "Classes.h"
#include "ColumnHeaders.h"
#include "EnlacePlanora.h"
#include "Exceptions.h"
#include "GeneralSettings.h"
#include "IniFiles.h"
#include "MsOffice.h"
#include "PlanoraData.h"
#include "Plantillas.h"
#include "ProgressDialog.h"
#include "RecordKinds.h"
#include "SysUtils.h"

namespace conversions {
namespace {

// The places of a journal row's items, as the entry builder reads them.
constexpr int kEntryNumber = 0;
constexpr int kDate = 2;
constexpr int kDebitAccount = 4;
constexpr int kCreditAccount = 5;
constexpr int kDebit = 6;
constexpr int kCredit = 7;
constexpr int kPosition = 8;
constexpr int kCompany = 9;
constexpr int kDebitCredit = 10;
constexpr int kJournalItems = 11;

// The item a journal field fills; -1 for a caption the row does not carry.
int JournalSlot(const std::string& caption) {
    static const char* const captions[] = {"NUM. ASIENTO", "DESC. APUNTE", "FECHA",        "DESC. CUENTA",
                                           "CUENTA DEBE",  "CUENTA HABER", "IMPORTE DEBE", "IMPORTE HABER"};
    for (int i = 0; i < 8; ++i)
        if (caption == captions[i]) return i;
    if (caption == "DEBE/HABER") return kDebitCredit;
    return -1;
}

std::string IntText(int v) { return IntToStr(v); }

// The last row and column (from 1) of a worksheet's used range, wherever the range starts.
struct TSheetExtent {
    int LastRow = 0;
    int LastColumn = 0;
};
TSheetExtent ExtentOf(TExcel& book, int sheet) {
    TExcelRange r = book.GetWorksheet(sheet).UsedRange();
    return {r.Row + r.Rows.Count - 1, r.Column + r.Columns.Count - 1};
}

std::string CellText(TExcel& book, int column0, int row, int sheet) {
    return book.GetCellText(TExcel::GetColumnLetters(column0 + 1), row, sheet).ToUtf8();
}

// The 0-based column of letters as the user typed them (case ignored).
int ColumnOfLetters(const std::string& letters) { return columns::ColumnLetterToIndex(UpperCase(letters)) - 1; }

// The column of a field: the first line of the section whose key is the
// caption and whose header is one of the workbook's; -1 for none.
int FieldColumn(const std::vector<columns::TColumnLine>& lines, columns::TConversionHeaders& headers,
                const std::string& caption) {
    for (const columns::TColumnLine& line : lines) {
        if (line.Key != caption) continue;
        int index = headers.Find(line.Value);
        if (index >= 0) return index;
    }
    return -1;
}

const TIniFile* Config() { return PlanoraData ? PlanoraData->ConfigIni.get() : nullptr; }

std::vector<columns::TColumnLine> Section(const char* name) {
    if (!PlanoraData || !PlanoraData->ConfigIni) return {};
    return columns::ReadColumnSection(*PlanoraData->ConfigIni, name);
}

std::string SheetText(int sheet, int sheetCount) {
    return ") (Hoja " + IntText(sheet + 1) + "/" + IntText(sheetCount) + ")";
}

void StartSheetProgress(TProgressDialog& progress, int lastRow, int sheet, int sheetCount) {
    progress.SetMax(lastRow);
    progress.SetPosition(0);
    progress.SetText("Creando fichero suenlace.dat... (0/" + IntText(lastRow - 1) + SheetText(sheet, sheetCount));
    progress.Show();
}

// One step of a row loop: the message loop runs before and after the progress moves.
void Step(TProgressDialog& progress, int position, const std::string& text) {
    Application().ProcessMessages();
    progress.SetPosition(position);
    progress.SetText(text);
    Application().ProcessMessages();
}

TStringList ToList(const std::vector<std::string>& items) {
    TStringList list;
    for (const std::string& s : items) list.Add(s);
    return list;
}

// The journal of one conversion: the copy of the workbook it reads and
// changes, the columns of its fields, and what carries over rows and sheets.
class TJournalRun {
public:
    TJournalRun(const TJournalConversionInput& in, TExcel& book, TProgressDialog& progress)
        : in_(in), book_(book), progress_(progress) {}

    void Run() {
        firstRow_ = StrToInt(in_.JournalFirstDataRow);
        trailingRows_ = StrToIntDef(in_.JournalTrailingRows, 0);
        openingActive_ = !in_.OpeningText.empty() && !in_.OpeningColumn.empty();
        openingColumn_ = ColumnOfLetters(in_.OpeningColumn);
        closingByText_ = ReadGeneralBool(TGeneralKey::AsientosCierre);
        for (const std::string& letters : in_.ClosingColumns) closingColumns_.push_back(ColumnOfLetters(letters));

        TPlantillaPlanoraLibroDiario ownTemplate;
        TPlantillaPlanora* journalTemplate = dynamic_cast<TPlantillaPlanoraLibroDiario*>(in_.Template);
        if (!journalTemplate) journalTemplate = &ownTemplate;
        TStringList captions = journalTemplate->GetFieldNames();

        // One header list, from the first worksheet, serves every worksheet.
        columns::TConversionHeaders headerRow(book_, firstRow_ - 1, ExtentOf(book_, 0).LastColumn);
        sheetCount_ = book_.GetWorksheetCount();
        std::vector<columns::TColumnLine> lines = Section(RecordKind(rtLibroDiario).Section);
        for (int i = 0; i < captions.Count(); ++i) {
            int slot = JournalSlot(captions[i]);
            if (slot >= 0) fields_.push_back({slot, FieldColumn(lines, headerRow, captions[i])});
        }
        headers_ = headerRow.Names();

        for (int s = 0; s < sheetCount_; ++s) ConvertSheet(s);
        progress_.Hide();
    }

private:
    struct TField {
        int Slot;
        int Column;  // -1: not assigned
    };
    struct TRowItems {
        std::vector<std::string> Items;
        TDateField Date;           // the date item, as checked
        TExcelCell Debit, Credit;  // the amount items' cells, read once, for their refusals
        bool EntryStart = false;
        // Why the debit and the credit account are no codes; empty for a code.
        std::string Refused[2];
    };

    void ConvertSheet(int s) {
        sheet_ = s;
        TSheetExtent extent = ExtentOf(book_, s);
        lastRow_ = extent.LastRow;
        lastColumn_ = extent.LastColumn;
        lastData_ = lastRow_ - trailingRows_;
        StartSheetProgress(progress_, lastRow_, s, sheetCount_);
        dropping_ = false;
        // Entries below this belong to invoices or earlier sheets: never dropped here.
        const int sheetStart = static_cast<int>(in_.Builder->Entries.size());
        std::vector<int> openingRows;

        for (int r = firstRow_; r <= lastData_; ++r) {
            bool opening = IsOpeningRow(r);
            TRowItems row = BuildRow(r);
            if (closingByText_ && row.EntryStart && !in_.ClosingTexts.empty() && !closingColumns_.empty())
                for (int column : closingColumns_) {
                    std::string cell = CellText(book_, column, r, s);
                    for (const std::string& text : in_.ClosingTexts)
                        if (ContainsUpper(cell, text)) dropping_ = true;
                }
            if (!dropping_) {
                if (opening) openingRows.push_back(r);
                else AddJournalRow(row, r);
            }
            Step(progress_, r,
                 RecordKind(rtLibroDiario).RowProgress + IntText(r) + "/" + IntText(lastRow_ - 1) +
                     SheetText(s, sheetCount_));
        }

        // Closing entries by count are the sheet's last journal entries,
        // before its opening balances are handed over.
        if (!closingByText_) in_.Builder->DropLastEntries(StrToIntDef(in_.ClosingEntryCount, 0), sheetStart);

        dropping_ = false;
        const int openingCount = static_cast<int>(openingRows.size());
        for (std::size_t i = 0; i < openingRows.size(); ++i) {
            const int R = openingRows[i];
            // Blank rows under an opening row go, so that its neighbour is the next data row.
            while (R + 1 <= lastData_ && RowIsBlank(R + 1)) {
                book_.GetWorksheet(s).DeleteEntireRow(AnsiString::FromUtf8("A" + IntText(R + 1)));
                --lastData_;
                for (std::size_t j = i + 1; j < openingRows.size(); ++j) --openingRows[j];
            }
            bool opening = IsOpeningRow(R);
            TRowItems row = BuildRow(R);
            if (!dropping_) {
                if (opening) {
                    TIniReadScope keys(Config());
                    const TStringList items = ToList(row.Items);
                    // As a journal row's: a zero row, which the builder
                    // skips, leaves its date unread; an empty date keeps the
                    // record's own, today.
                    if (!CheckAmounts(items, row, R)) {
                        CheckDateCell(row.Date, R, true);
                        CheckAccount(row, items);
                    }
                    in_.Builder->AddOpeningBalanceRow(items);
                } else AddJournalRow(row, R);
            }
            Step(progress_, R,
                 RecordKind(rtLibroDiario).OpeningRowProgress + IntText(R) + "/" + IntText(openingCount - 1) +
                     SheetText(s, sheetCount_));
        }
    }

    // A journal row to the builder once its amounts are numbers and, unless
    // it is a zero row (which only moves a position letter), its date is a
    // date with its year and its account a code. An empty date is the
    // builder's to refuse.
    void AddJournalRow(const TRowItems& row, int r) {
        // One look at the configuration on disk for the check and the entry.
        TIniReadScope keys(Config());
        const TStringList items = ToList(row.Items);
        if (!CheckAmounts(items, row, r)) {
            CheckDateCell(row.Date, r, true);
            CheckAccount(row, items);
        }
        in_.Builder->AddJournalRow(items);
    }

    // The account the row is booked on, on the side the builder takes; the
    // other may hold anything, as a row dropped with its entry may.
    static void CheckAccount(const TRowItems& row, const TStringList& items) {
        const std::string& refused = row.Refused[TEnlacePlanora::IsDebitRow(items) ? 0 : 1];
        if (!refused.empty()) throw EConvertError(refused);
    }

    // The amounts of a row that the builder converts, in its order: the
    // debit, and the credit when the debit gives nothing or the row is booked
    // on the credit side. True for a zero row.
    bool CheckAmounts(const TStringList& items, const TRowItems& row, int r) {
        const double debit = CellAmount(row.Debit, r, HeaderOf(kDebit));
        double credit = 0;
        if (debit == 0 || !TEnlacePlanora::IsDebitRow(items)) credit = CellAmount(row.Credit, r, HeaderOf(kCredit));
        return debit == 0 && credit == 0;
    }

    // The header of the column that fills an item, as the column dialog offered it.
    std::string HeaderOf(int slot) const {
        for (const TField& field : fields_)
            if (field.Slot == slot && field.Column >= 0) return headers_[static_cast<std::size_t>(field.Column)];
        return {};
    }

    bool IsOpeningRow(int r) {
        return openingActive_ && ContainsUpper(CellText(book_, openingColumn_, r, sheet_), in_.OpeningText);
    }

    bool RowIsBlank(int r) {
        for (int c = 0; c < lastColumn_; ++c)
            if (!CellText(book_, c, r, sheet_).empty()) return false;
        return true;
    }

    // The eleven items of row r; the position and date rules applied.
    TRowItems BuildRow(int r) {
        TRowItems row;
        row.Items.assign(kJournalItems, std::string());
        std::string position = "I";
        // Without an entry-number column every row is an entry of its own.
        bool entryStart = true;
        for (const TField& field : fields_) {
            if (field.Column < 0) continue;
            if (field.Slot == kEntryNumber) {
                std::string cur = CellText(book_, field.Column, r, sheet_);
                std::string prev = CellText(book_, field.Column, r - 1, sheet_);
                std::string next = CellText(book_, field.Column, r + 1, sheet_);
                entryStart = cur != prev && !cur.empty();
                position = entryStart ? "I" : cur == next ? "M" : "U";
                if (r + 1 > lastData_) position = "U";
                row.Items[kEntryNumber] = cur;
            } else if (field.Slot == kDate) {
                // A cell that holds a date gives it with its time; a text
                // is read by the text rules. Either is carried to the rows below.
                TExcelCell cell = book_.GetCell(TExcel::GetColumnLetters(field.Column + 1), r, sheet_);
                if (cell.Shows == TExcelCell::TShows::Date || cell.Shows == TExcelCell::TShows::Time)
                    dateCarry_ = DateField(cell, true);
                else if (!cell.Text.IsEmpty()) dateCarry_ = {NormaliseJournalDate(cell.Text.ToUtf8()), false};
                row.Items[kDate] = dateCarry_.Text;
                row.Date = dateCarry_;
            } else if (field.Slot == kDebitAccount || field.Slot == kCreditAccount) {
                // Refused only when the row is booked, like its date and amounts.
                const TExcelCell cell = book_.GetCell(TExcel::GetColumnLetters(field.Column + 1), r, sheet_);
                std::string& item = row.Items[static_cast<std::size_t>(field.Slot)];
                try {
                    item = CodeText(cell, r, headers_[static_cast<std::size_t>(field.Column)]);
                } catch (const EConvertError& e) {
                    item = cell.Text.ToUtf8();
                    row.Refused[field.Slot - kDebitAccount] = e.Message();
                }
            } else if (field.Slot == kDebit || field.Slot == kCredit) {
                // Opening balances read the same two items.
                TExcelCell& cell = field.Slot == kDebit ? row.Debit : row.Credit;
                cell = book_.GetCell(TExcel::GetColumnLetters(field.Column + 1), r, sheet_);
                row.Items[static_cast<std::size_t>(field.Slot)] = AmountText(cell);
            } else {
                row.Items[static_cast<std::size_t>(field.Slot)] = CellText(book_, field.Column, r, sheet_);
            }
        }
        if (entryStart) dropping_ = false;
        row.EntryStart = entryStart;
        row.Items[kPosition] = position;
        row.Items[kCompany] = in_.Company;
        return row;
    }

    const TJournalConversionInput& in_;
    TExcel& book_;
    TProgressDialog& progress_;
    std::vector<std::string> headers_;
    std::vector<TField> fields_;
    std::vector<int> closingColumns_;
    bool openingActive_ = false;
    int openingColumn_ = -1;
    bool closingByText_ = false;
    int firstRow_ = 0, trailingRows_ = 0, sheetCount_ = 0;
    int sheet_ = 0, lastRow_ = 0, lastColumn_ = 0, lastData_ = 0;
    bool dropping_ = false;
    TDateField dateCarry_;
};

bool AllDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

bool ContainsUpper(const std::string& text, const std::string& sought) {
    return UpperCase(text).find(UpperCase(sought)) != std::string::npos;
}

std::string NormaliseJournalDate(const std::string& text) {
    TDateTime date = 0;
    if (TryStrToDate(text, date)) return text;
    auto first = text.find('-');
    auto second = first == std::string::npos ? std::string::npos : text.find('-', first + 1);
    if (second == std::string::npos || text.find('-', second + 1) != std::string::npos) return text;
    std::string day = text.substr(0, first);
    std::string month = text.substr(first + 1, second - first - 1);
    std::string year = text.substr(second + 1);
    if (!AllDigits(day) || day.size() > 2 || !AllDigits(year) || (year.size() != 2 && year.size() != 4)) return text;
    const auto& names = FormatSettings().ShortMonthNames;
    for (std::size_t m = 0; m < names.size(); ++m) {
        if (!SameText(month, names[m])) continue;
        // The short-date reader places a two-digit year by the century window.
        if (!TryStrToDate(day + "/" + IntText(static_cast<int>(m) + 1) + "/" + year, date)) return text;
        return Trim(FormatDateTime("dd/mm/yyyy", date));
    }
    return text;
}

void ConvertJournal(const TJournalConversionInput& in) {
    if (!in.JournalTicked) return;
    if (!in.JournalWorkbook || !in.JournalWorkbook->IsOpen())
        throw Exception(RecordKind(rtLibroDiario).MissingForConversion);
    if (in.JournalFirstDataRow.empty()) throw Exception(RecordKind(rtLibroDiario).EmptyFirstRowForConversion);
    // Rows deleted under opening rows are deleted from a copy: the window's
    // workbook reads the same in the next generation.
    std::unique_ptr<TExcel> book = in.JournalWorkbook->OpenCopy();
    TProgressDialog ownProgress;
    TJournalRun run(in, *book, in.Progress ? *in.Progress : ownProgress);
    run.Run();
}

void ConvertChartOfAccounts(const TJournalConversionInput& in) {
    if (!in.ChartTicked) return;
    if (!in.ChartWorkbook || !in.ChartWorkbook->IsOpen())
        throw Exception(RecordKind(rtPlanContable).MissingForConversion);
    if (in.ChartFirstDataRow.empty()) throw Exception(RecordKind(rtPlanContable).EmptyFirstRowForConversion);
    const int firstRow = StrToInt(in.ChartFirstDataRow);
    const int trailingRows = StrToIntDef(in.ChartTrailingRows, 0);
    TExcel& book = *in.ChartWorkbook;
    TProgressDialog ownProgress;
    TProgressDialog& progress = in.Progress ? *in.Progress : ownProgress;

    columns::TConversionHeaders headerRow(book, firstRow - 1, ExtentOf(book, 0).LastColumn);
    const int sheetCount = book.GetWorksheetCount();
    // Each field by its caption, so the order of the section's lines does not matter.
    std::vector<columns::TColumnLine> lines = Section(RecordKind(rtPlanContable).Section);
    TStringList captions = TPlantillaPlanoraPlanContable().GetFieldNames();
    std::vector<int> fieldColumns;
    for (int i = 0; i < captions.Count(); ++i) fieldColumns.push_back(FieldColumn(lines, headerRow, captions[i]));
    const std::vector<std::string>& headers = headerRow.Names();
    // The account and the tax id are codes; the tax id of a row without an
    // account, which gives no record, is left as it shows.
    const int accountField = captions.IndexOf("SUBCUENTA"), taxIdField = captions.IndexOf("NIF");

    for (int s = 0; s < sheetCount; ++s) {
        const int lastRow = ExtentOf(book, s).LastRow;
        StartSheetProgress(progress, lastRow, s, sheetCount);
        for (int r = firstRow; r <= lastRow - trailingRows; ++r) {
            TStringList items;
            for (int f = 0; f < static_cast<int>(fieldColumns.size()); ++f) {
                const int column = fieldColumns[static_cast<std::size_t>(f)];
                if (column < 0) items.Add(std::string());
                else if (f == accountField ||
                         (f == taxIdField && f > accountField && !Trim(items[accountField]).empty()))
                    items.Add(CodeText(book.GetCell(TExcel::GetColumnLetters(column + 1), r, s), r,
                                       headers[static_cast<std::size_t>(column)]));
                else items.Add(CellText(book, column, r, s));
            }
            items.Add(in.FiscalYear);
            items.Add(in.Company);
            in.Builder->AddChartAccountRow(items);
            Step(progress, r,
                 RecordKind(rtPlanContable).RowProgress + IntText(r) + "/" + IntText(lastRow - 1) +
                     SheetText(s, sheetCount));
        }
    }
    progress.Hide();
}

}  // namespace conversions
