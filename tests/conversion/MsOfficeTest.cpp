/*
 * Exercises TExcel, a workbook holder that opens spreadsheet files, answers displayed cell texts,
 * used ranges and list rows, and reports failed opens through message boxes. Workbooks are written
 * to temporary paths with libxlsxwriter or the wbfix helpers and then opened; ScriptedPrompts
 * lists the boxes a test expects, so a test that lists none also checks that no box appears. An
 * open holder reads from memory: a second Open replaces the first workbook, a failed Open leaves
 * the holder closed, and edits never reach the file. Reads of cells or sheets that do not exist
 * surface as EOleException.
 */
#include "MsOffice.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <xlsxwriter.h>

#include "Exceptions.h"
#include "ScriptedPrompts.h"
#include "WorkbookFixtures.h"

namespace {

// Caption under which every opening error box in these tests is expected.
const char* kCaption = "Planora";

// A journal-like workbook: a header row and five data rows of three columns.
std::string JournalBook(const std::string& name, const char* firstText) {
    // Zero-based rows 1 to 5 hold r, firstText followed by r, and 1000.5 × r, so sheet cell B2
    // reads firstText plus "1" and C3 holds 2001; the written path is returned.
    std::string path = wbfix::TempPath(name);
    lxw_workbook* wb = workbook_new(path.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* euro = workbook_add_format(wb);
    // The tests expect this format to display with a point for thousands and a comma for decimals,
    // so 2001 shows as "2.001,00 €".
    format_set_num_format(euro, "#,##0.00 €");
    worksheet_write_string(ws, 0, 0, "Asiento", nullptr);
    worksheet_write_string(ws, 0, 1, "Concepto", nullptr);
    worksheet_write_string(ws, 0, 2, "Importe", nullptr);
    for (int r = 1; r <= 5; ++r) {
        worksheet_write_number(ws, r, 0, r, nullptr);
        worksheet_write_string(ws, r, 1, (std::string(firstText) + std::to_string(r)).c_str(), nullptr);
        worksheet_write_number(ws, r, 2, 1000.5 * r, euro);
    }
    // This cell at zero-based row 9, column 5 stretches the used range of the first sheet to 10
    // rows by 6 columns.
    worksheet_write_string(ws, 9, 5, "suelto", nullptr);  // outside the region of A1
    // The second, empty sheet makes GetWorksheetCount 2 and gives a one-row used range.
    workbook_add_worksheet(wb, nullptr);
    workbook_close(wb);
    return path;
}

}  // namespace

// The cases sit on each carry: 26 is the last single letter, 27 rolls over to "AA", 52 and 53
// cross from "AZ" to "BA", 702 = 26 + 26 × 26 is "ZZ", and 16384 is the last column of a sheet,
// "XFD".
TEST(TExcelTest, ColumnLetters) {
    const std::pair<int, const char*> cases[] = {{1, "A"},   {26, "Z"},   {27, "AA"},   {52, "AZ"},
                                                 {53, "BA"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
    for (const auto& [n, letters] : cases) EXPECT_EQ(TExcel::GetColumnLetters(n), AnsiString(letters)) << n;
}

// Before any Open, the reads give an empty text, no range and an empty item, and Close still
// reports success; of the calls shown only GetWorksheetCount throws.
TEST(TExcelTest, ClosedHolderAnswersNothingAndShowsNothing) {
    ScriptedPrompts prompts;  // no box expected
    TExcel excel;
    EXPECT_FALSE(excel.IsOpen());
    EXPECT_EQ(excel.GetCellText("A", 1, 0), AnsiString());
    EXPECT_FALSE(excel.GetUsedRange(0).has_value());
    TListItemTexts item;
    excel.FillListItem(item, 0);
    EXPECT_TRUE(item.Caption.IsEmpty());
    EXPECT_TRUE(excel.Close());
    EXPECT_THROW(excel.GetWorksheetCount(), EOleException);
    // A missing file: false, no message, nothing left open.
    EXPECT_FALSE(excel.Open(AnsiString::FromUtf8(wbfix::TempPath("no-existe.xlsx"))));
    EXPECT_FALSE(excel.IsOpen());
    EXPECT_TRUE(excel.FileName().IsEmpty());
}

TEST(TExcelTest, ReadsDisplayedTextsAndRanges) {
    ScriptedPrompts prompts;
    TExcel excel;
    // Open takes an AnsiString, so the UTF-8 path from JournalBook is converted first.
    ASSERT_TRUE(excel.Open(AnsiString::FromUtf8(JournalBook("diario.xlsx", "Cobro "))));
    EXPECT_TRUE(excel.IsOpen());
    EXPECT_EQ(excel.GetWorksheetCount(), 2);
    EXPECT_EQ(excel.GetCellText("B", 2, 0), AnsiString("Cobro 1"));
    // C3 holds 2 × 1000.5 = 2001; the text returned is the formatted display, not the raw number.
    EXPECT_EQ(excel.GetCellText("C", 3, 0), AnsiString("2.001,00 €"));
    // Column letters are matched without regard to case.
    EXPECT_EQ(excel.GetCellText("c", 3, 0), AnsiString("2.001,00 €"));
    // A column past the written data gives an empty text rather than an exception.
    EXPECT_EQ(excel.GetCellText("Z", 3, 0), AnsiString());
    auto used = excel.GetUsedRange(0);
    ASSERT_TRUE(used.has_value());
    EXPECT_EQ(used->Rows.Count, 10);
    EXPECT_EQ(used->Columns.Count, 6);
    EXPECT_EQ(excel.GetUsedRange(1)->Rows.Count, 1);  // an empty sheet's used range is A1

    // Automation errors: a cell outside the sheet, a worksheet that does not exist.
    EXPECT_THROW(excel.GetCellText("A", 0, 0), EOleException);
    // XFE is one column past XFD, the last column in ColumnLetters, and 1048577 below is one row
    // past the last row of a sheet.
    EXPECT_THROW(excel.GetCellText("XFE", 1, 0), EOleException);
    EXPECT_THROW(excel.GetCellText("A", 1048577, 0), EOleException);
    // Worksheet indexes are zero-based, so with two sheets index 2 is already out of range.
    EXPECT_THROW(excel.GetCellText("A", 1, 2), EOleException);
    EXPECT_THROW(excel.GetCellText("A", 1, -1), EOleException);
    // With a workbook open, a missing sheet throws instead of giving the empty optional seen when
    // closed.
    EXPECT_THROW(excel.GetUsedRange(5), EOleException);
}

// Without setting ItemIndex the first data row, sheet row 2, is read; ItemIndex 4 reads sheet row
// 6, so the row read is ItemIndex + 2, just below the single header row.
TEST(TExcelTest, FillListItemReadsTheRowAfterTheHeaders) {
    ScriptedPrompts prompts;
    TExcel excel;
    ASSERT_TRUE(excel.Open(AnsiString::FromUtf8(JournalBook("lista.xlsx", "Pago "))));
    TListItemTexts first;
    excel.FillListItem(first, 0);
    EXPECT_EQ(first.Caption, AnsiString("1"));
    ASSERT_EQ(first.SubItems.size(), 2u);  // three columns: caption and two sub-items
    EXPECT_EQ(first.SubItems[0], AnsiString("Pago 1"));
    // C2 holds 1000.5, returned as its euro-formatted display text.
    EXPECT_EQ(first.SubItems[1], AnsiString("1.000,50 €"));
    TListItemTexts fifth;
    fifth.ItemIndex = 4;
    excel.FillListItem(fifth, 0);
    EXPECT_EQ(fifth.Caption, AnsiString("5"));
    EXPECT_EQ(fifth.SubItems[0], AnsiString("Pago 5"));
}

// A Windows-1252 AnsiString cannot hold "Ł", "ź" or "✓"; OpenPath takes the UTF-8 path as is and
// opens the file, while FileName reports each such character as "?" and keeps "ó", which the code
// page holds.
TEST(TExcelTest, OpensAFileWhoseNameWindows1252CannotHold) {
    std::string path = JournalBook("Łódź ✓.xlsx", "Cobro ");
    TExcel excel;
    ASSERT_TRUE(excel.OpenPath(path));
    EXPECT_EQ(excel.GetCellText("B", 2, 0).ToUtf8(), "Cobro 1");
    EXPECT_EQ(excel.FileName().ToUtf8(), wbfix::TempPath("?ód? ?.xlsx"));
}

// A second Open on an open holder swaps in the new workbook; the failed third Open leaves the
// holder closed instead of keeping the previous workbook.
TEST(TExcelTest, ReopeningClosesTheFirstWorkbook) {
    ScriptedPrompts prompts;
    TExcel excel;
    ASSERT_TRUE(excel.Open(AnsiString::FromUtf8(JournalBook("a.xlsx", "Primero "))));
    ASSERT_TRUE(excel.Open(AnsiString::FromUtf8(JournalBook("b.xlsx", "Segundo "))));
    EXPECT_EQ(excel.GetCellText("B", 2, 0), AnsiString("Segundo 1"));
    EXPECT_FALSE(excel.Open(AnsiString::FromUtf8(wbfix::TempPath("falta.xlsx"))));
    EXPECT_FALSE(excel.IsOpen());
    EXPECT_EQ(excel.GetCellText("B", 2, 0), AnsiString());
}

// After DeleteEntireRow the rows below move up in memory, so B3 shows what row 4 held and the used
// range falls from 10 to 9 rows, while a second holder on the same path still reads the original
// row 3.
TEST(TExcelTest, DeletedRowsStayDeletedInMemoryOnly) {
    ScriptedPrompts prompts;
    std::string path = JournalBook("borrar.xlsx", "Fila ");
    TExcel excel;
    ASSERT_TRUE(excel.Open(AnsiString::FromUtf8(path)));
    excel.GetWorksheet(0).DeleteEntireRow("A3");
    EXPECT_EQ(excel.GetCellText("B", 3, 0), AnsiString("Fila 3"));
    EXPECT_EQ(excel.GetUsedRange(0)->Rows.Count, 9);
    TExcel again;
    ASSERT_TRUE(again.Open(AnsiString::FromUtf8(path)));
    EXPECT_EQ(again.GetCellText("B", 3, 0), AnsiString("Fila 2"));
}

TEST(TExcelTest, BadFilesShowTheOpeningErrorBox) {
    std::string path = wbfix::TempPath("roto.xlsx");
    // The zip signature followed by junk makes the file look like a zip that is not a valid
    // workbook.
    wbfix::WriteFile(path, std::string("PK\x03\x04 roto", 9));
    std::string xlsb = wbfix::TempPath("libro.xlsb");
    // A zip carrying a binary workbook part; its box must start with the binary-workbook wording.
    wbfix::WriteZip(xlsb, {{"[Content_Types].xml", "<Types/>"}, {"xl/workbook.bin", "x"}});
    std::string empty = wbfix::TempPath("vacio.csv");
    wbfix::WriteFile(empty, "");
    ScriptedPrompts prompts;
    prompts.ExpectPrefix(kCaption, "Error Abriendo\r\n" + path + "\r\nEl archivo no es un libro válido");
    prompts.ExpectPrefix(kCaption, "Error Abriendo\r\n" + xlsb + "\r\nLos libros binarios");
    // The empty file's box has no "Error Abriendo" heading, unlike the other two, which
    // ExpectPrefix checks only at the start.
    prompts.Expect(kCaption, empty + " está vacio...", TMsgDlgBtn::mbOK, {TMsgDlgBtn::mbOK}, TMsgDlgType::mtError);
    TExcel excel;
    EXPECT_FALSE(excel.Open(AnsiString::FromUtf8(path)));
    EXPECT_FALSE(excel.IsOpen());
    EXPECT_FALSE(excel.Open(AnsiString::FromUtf8(xlsb)));
    EXPECT_FALSE(excel.Open(AnsiString::FromUtf8(empty)));
    EXPECT_FALSE(excel.IsOpen());
}

TEST(TExcelTest, PipesAndProtectedWorkbooksShowTheOpeningErrorBox) {
    // A named pipe with no writer does not hold the program; a folder is no file, as before, and says nothing.
    std::string fifo = wbfix::TempPath("tuberia.xls");
    // Opening a FIFO with no writer could block; the test expects a prompt refusal with the "not a
    // file" box instead.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string folder = wbfix::TempPath("carpeta.xlsx");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    wbfix::XlsBook book;
    // With this record in its globals the book is expected to fail with the password message, so
    // the single numeric cell of Hoja1 is never read.
    book.globals = wbfix::Rec(0x002F, wbfix::Le16(1) + std::string(52, '\x11'));
    book.sheets = {{"Hoja1", wbfix::Number(0, 0, 0, 1)}};
    std::string locked = wbfix::TempPath("clave.xls");
    wbfix::WriteFile(locked, wbfix::XlsBytes(book));
    ScriptedPrompts prompts;
    prompts.Expect(kCaption, "Error Abriendo\r\n" + fifo + "\r\nLa ruta indicada no es un archivo.", TMsgDlgBtn::mbOK,
                   {TMsgDlgBtn::mbOK}, TMsgDlgType::mtError);
    prompts.Expect(kCaption, "Error Abriendo\r\n" + locked + "\r\nEl libro está protegido con contraseña.",
                   TMsgDlgBtn::mbOK, {TMsgDlgBtn::mbOK}, TMsgDlgType::mtError);
    TExcel excel;
    // The same holder is reused, so each failed Open must leave it closed before the next path is
    // tried.
    for (const std::string& path : {fifo, folder, locked}) {
        EXPECT_FALSE(excel.Open(AnsiString::FromUtf8(path))) << path;
        EXPECT_FALSE(excel.IsOpen());
    }
}

// An HTML table or an XML spreadsheet saved as ".xls" by a bank or an accounting program.
TEST(TExcelTest, WebPagesNamedXlsShowTheOpeningErrorBox) {
    std::string page = wbfix::TempPath("extracto.xls");
    // The markup follows a UTF-8 byte-order mark and a line break, so the page must still be
    // recognised after both.
    wbfix::WriteFile(page, "\xEF\xBB\xBF\r\n<html><body><table><tr><td>Fecha</td></tr></table></body></html>");
    std::string xml = wbfix::TempPath("movimientos.xls");
    // The file starts with an XML declaration; the expected box calls it an XML document, not a
    // workbook.
    wbfix::WriteFile(xml, "<?xml version=\"1.0\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n<Workbook/>");
    ScriptedPrompts prompts;
    prompts.Expect(kCaption,
                   "Error Abriendo\r\n" + page +
                       "\r\nEl archivo no es un libro de Excel sino una página web (HTML). Ábralo con la hoja de "
                       "cálculo y guárdelo como libro de Excel (.xlsx).",
                   TMsgDlgBtn::mbOK, {TMsgDlgBtn::mbOK}, TMsgDlgType::mtError);
    prompts.Expect(kCaption,
                   "Error Abriendo\r\n" + xml +
                       "\r\nEl archivo no es un libro de Excel sino un documento XML. Ábralo con la hoja de cálculo "
                       "y guárdelo como libro de Excel (.xlsx).",
                   TMsgDlgBtn::mbOK, {TMsgDlgBtn::mbOK}, TMsgDlgType::mtError);
    TExcel excel;
    for (const std::string& path : {page, xml}) {
        EXPECT_FALSE(excel.Open(AnsiString::FromUtf8(path))) << path;
        EXPECT_FALSE(excel.IsOpen());
    }
}

// These formats open with no box; cell texts come back exactly as written, such as "15/03/2021"
// and "1.234,56", and ';' separates the csv columns, giving a used range two columns wide.
TEST(TExcelTest, OpensOdsAndCsv) {
    ScriptedPrompts prompts;
    std::string ods = wbfix::TempPath("libro.ods");
    wbfix::WriteOds(ods,
                    "<table:table table:name=\"H\"><table:table-row><table:table-cell><text:p>15/03/2021</text:p>"
                    "</table:table-cell></table:table-row></table:table>");
    std::string csv = wbfix::TempPath("libro.csv");
    wbfix::WriteFile(csv, "Fecha;Importe\n15/03/2021;1.234,56\n");
    TExcel excel;
    ASSERT_TRUE(excel.Open(AnsiString::FromUtf8(ods)));
    EXPECT_EQ(excel.GetCellText("A", 1, 0), AnsiString("15/03/2021"));
    // Opening the csv replaces the ods in the same holder.
    ASSERT_TRUE(excel.Open(AnsiString::FromUtf8(csv)));
    EXPECT_EQ(excel.GetCellText("B", 2, 0), AnsiString("1.234,56"));
    EXPECT_EQ(excel.GetUsedRange(0)->Columns.Count, 2);
}
