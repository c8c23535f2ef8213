#pragma once
// Purchase books of one invoice written at test time: a header row and a row
// of cells typed as text, but for one number cell under a format, as .xlsx,
// .xls (Excel 97-2003) and .ods, or exported as text; and the conversion of
// such a book.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ApuntesA3.h"
#include "EnlacePlanora.h"
#include "Exceptions.h"
#include "InvoiceConversions.h"
#include "MsOffice.h"
#include "ProgressDialog.h"
#include "SysUtils.h"
#include "UiTestEnvironment.h"
#include "Workbook.h"
#include "WorkbookFixtures.h"

namespace {

// The cell under test: its column, the number it holds and its format code;
// `ods` is the same format as an OpenDocument data style named "N" (no .ods
// book when empty; the only book when `code` is empty), `odsValue` the
// cell's value attributes when they are not a float's.
struct NumberCell {
    int column;
    double value;
    std::string code;
    std::string ods;
    std::string odsValue = {};
    bool date1904 = false;
    // A truth value (`value` 1 or 0) or an error value (`value` its .xls
    // code: 0x2A #N/A, 0x0F #VALUE!) instead of a number.
    workbook::CellKind kind = workbook::CellKind::Number;
};

// The rest of the book: its header row, the texts of its data row and its
// sheet's name (the .xlsx sheet is always "Hoja1").
struct OneCellBook {
    std::vector<std::string> header;
    std::vector<std::string> typed;
    std::string sheet = "Compras";
};

// As spreadsheets write a value: up to 17 digits ("1.2449999999999999"), NaN as "NaN".
std::string Num(double v) {
    if (std::isnan(v)) return "NaN";
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

std::string Xml(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

// An .xls error code as an .xlsx stores it.
std::string ErrorCode(double xlsCode) {
    switch (static_cast<int>(xlsCode)) {
        case 0x07: return "#DIV/0!";
        case 0x0F: return "#VALUE!";
        default: return "#N/A";
    }
}

void WriteXlsx(const std::string& path, const OneCellBook& book, const NumberCell& cell) {
    std::string rows;
    const std::vector<const std::vector<std::string>*> texts = {&book.header, &book.typed};
    for (unsigned r = 0; r < 2; ++r) {
        rows += "<row r=\"" + std::to_string(r + 1) + "\">";
        for (std::size_t c = 0; c < book.header.size(); ++c) {
            const std::string ref = std::string(1, static_cast<char>('A' + c)) + std::to_string(r + 1);
            if (r == 1 && static_cast<int>(c) == cell.column && cell.kind == workbook::CellKind::Error)
                rows += "<c r=\"" + ref + "\" s=\"1\" t=\"e\"><v>" + ErrorCode(cell.value) + "</v></c>";
            else if (r == 1 && static_cast<int>(c) == cell.column)
                rows += "<c r=\"" + ref + "\" s=\"1\"" + (cell.kind == workbook::CellKind::Boolean ? " t=\"b\"" : "") +
                        "><v>" + Num(cell.value) + "</v></c>";
            else rows += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + Xml((*texts[r])[c]) + "</t></is></c>";
        }
        rows += "</row>";
    }
    const std::string styles = "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"" + Xml(cell.code) +
                               "\"/></numFmts><cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\" "
                               "applyNumberFormat=\"1\"/></cellXfs>";
    wbfix::WriteXlsx(path, {wbfix::SheetXml(rows)}, "", styles, cell.date1904 ? "<workbookPr date1904=\"1\"/>" : "");
}

void WriteXls(const std::string& path, const OneCellBook& book, const NumberCell& cell) {
    using namespace wbfix;
    XlsBook xls;
    xls.globals = (cell.date1904 ? Rec(0x0022, Le16(1)) : "") + Xf(0) + Format(164, cell.code) + Xf(164);
    std::string cells;
    for (unsigned c = 0; c < book.header.size(); ++c) {
        cells += Label(0, c, 0, book.header[c]);
        if (static_cast<int>(c) != cell.column) cells += Label(1, c, 0, book.typed[c]);
        else if (cell.kind == workbook::CellKind::Number) cells += wbfix::Number(1, c, 1, cell.value);
        else cells += BoolErr(1, c, 1, static_cast<unsigned>(cell.value), cell.kind == workbook::CellKind::Error);
    }
    xls.sheets = {{book.sheet, cells}};
    wbfix::WriteFile(path, XlsBytes(xls));
}

void WriteOds(const std::string& path, const OneCellBook& book, const NumberCell& cell) {
    auto text = [](const std::string& t) {
        return "<table:table-cell office:value-type=\"string\"><text:p>" + Xml(t) + "</text:p></table:table-cell>";
    };
    std::string rows = "<table:table-row>";
    for (const std::string& h : book.header) rows += text(h);
    rows += "</table:table-row><table:table-row>";
    for (std::size_t c = 0; c < book.typed.size(); ++c) {
        if (static_cast<int>(c) != cell.column) {
            rows += text(book.typed[c]);
            continue;
        }
        const std::string value = cell.odsValue.empty()
                                      ? " office:value-type=\"float\" office:value=\"" + Num(cell.value) + "\""
                                      : " " + cell.odsValue;
        rows += "<table:table-cell table:style-name=\"ce1\"" + value + "><text:p>?</text:p></table:table-cell>";
    }
    rows += "</table:table-row>";
    const std::string settings = cell.date1904
                                     ? "<table:calculation-settings><table:null-date table:date-value=\"1904-01-01\"/>"
                                       "</table:calculation-settings>"
                                     : "";
    wbfix::WriteOds(
        path, settings + "<table:table table:name=\"" + book.sheet + "\">" + rows + "</table:table>",
        cell.ods + "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:data-style-name=\"N\"/>");
}

// The purchase invoices of `book` from its second row on, for company 1.
TInvoiceConversionInput PurchasesInput(TExcel& book) {
    TInvoiceConversionInput in;
    in.Ticked = true;
    in.Workbook = &book;
    in.FirstDataRow = "2";
    in.TrailingRows = "0";
    in.Company = "1";
    return in;
}

// Books of one invoice with the clock at 31/03/2025 noon; the derived
// fixture maps the purchases' columns.
class OneInvoiceBookTest : public ::testing::Test {
protected:
    explicit OneInvoiceBookTest(OneCellBook book) : book_(std::move(book)) {}

    void SetUp() override { SetClockForTests(EncodeDate(2025, 3, 31) + 0.5); }
    void TearDown() override { SetClockForTests(std::nullopt); }

    // The books a case is written as: (kind, path).
    std::vector<std::pair<std::string, std::string>> Books(const NumberCell& cell) {
        std::vector<std::pair<std::string, std::string>> out;
        const std::string n = std::to_string(count_++);
        if (!cell.code.empty()) {
            out.push_back({"xlsx", env.folders.Path("c" + n + ".xlsx")});
            WriteXlsx(out.back().second, book_, cell);
            out.push_back({"xls", env.folders.Path("c" + n + ".xls")});
            WriteXls(out.back().second, book_, cell);
        }
        if (!cell.ods.empty()) {
            out.push_back({"ods", env.folders.Path("c" + n + ".ods")});
            WriteOds(out.back().second, book_, cell);
        }
        return out;
    }

    // The book exported as text (.csv, ";" between fields, as a Spanish
    // spreadsheet writes it), `shown` in `column`.
    std::string TextExport(int column, const std::string& shown) {
        std::string text;
        for (const auto* row : {&book_.header, &book_.typed}) {
            for (std::size_t c = 0; c < row->size(); ++c)
                text += (c ? ";" : "") + (row == &book_.typed && static_cast<int>(c) == column ? shown : (*row)[c]);
            text += "\r\n";
        }
        const std::string path = env.folders.Path("e" + std::to_string(count_++) + ".csv");
        wbfix::WriteFile(path, text);
        return path;
    }

    // The same book with every cell typed as text, `typed` in `column`.
    std::string Typed(int column, const std::string& typed) {
        SheetRows rows{book_.header, book_.typed};
        rows[1][static_cast<std::size_t>(column)] = typed;
        const std::string path = env.folders.Path("t" + std::to_string(count_++) + ".xlsx");
        WriteWorkbook(path, {rows});
        return path;
    }

    // The conversion of one book: its one invoice's lines, or the message that stopped it.
    std::string Convert(const std::string& path, TApunteConIva** invoice = nullptr) {
        books_.push_back(std::make_unique<TExcel>());
        if (!books_.back()->Open(AnsiString::FromUtf8(path))) return "(not opened)";
        builders_.push_back(std::make_unique<TEnlacePlanora>());
        TEnlacePlanora& builder = *builders_.back();
        TInvoiceConversionInput in = PurchasesInput(*books_.back());
        in.LookupOpen = lookupOpen;
        try {
            ConvertInvoices(TInvoiceKind::Purchases, in, lookup.TaxIds, lookup.SubAccounts, builder, progress_);
        } catch (const Exception& e) {
            return e.Message();
        }
        if (builder.Entries.size() != 1) return std::to_string(builder.Entries.size()) + " invoices";
        auto& entry = dynamic_cast<TApunteConIva&>(*builder.Entries[0]);
        if (invoice) *invoice = &entry;
        std::string lines;
        for (const AnsiString& line : entry.GetLines()) lines += line.ToUtf8() + "\n";
        return lines;
    }

    UiEnvironment env;
    // The tax-number lookup the conversions are given, and whether it is open.
    TAccountLookupLists lookup;
    bool lookupOpen = false;

private:
    OneCellBook book_;
    int count_ = 0;
    std::vector<std::unique_ptr<TExcel>> books_;
    std::vector<std::unique_ptr<TEnlacePlanora>> builders_;
    TProgressDialog progress_;
};

}  // namespace
