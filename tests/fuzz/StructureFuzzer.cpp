// Builds .xlsx and .ods workbooks from the fuzzer's bytes: deep nesting, wide
// rows, repeat and span counts, long texts and odd dates, all zipped, then
// loads them and renders every cell. The bytes choose the shape; the zip and
// the XML around it are always well formed, so the reader's limits are reached.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "Workbook.h"
#include "WorkbookFixtures.h"

namespace {

// Counts and values where readers go wrong: signs, zero, the sheet's edges, 2^32 and 2^64.
const char* const kNumbers[] = {"-1",
                                "0",
                                "1",
                                "+3",
                                "2",
                                "1024",
                                "16384",
                                "16385",
                                "1048576",
                                "1048577",
                                "4294967296",
                                "18446744073709551615",
                                "18446744073709551616",
                                "99999999999999999999999",
                                "",
                                " 7 ",
                                "3x",
                                "0x10"};
const char* const kDates[] = {"2021-03-15",
                              "2021-03-15T10:30:00",
                              "1999-12-31T2147483647:00:00",
                              "2021-02-30",
                              "10:30",
                              "25:00",
                              "1899-12-31",
                              "9999-12-31T23:59:59.999",
                              "-2021-01-01",
                              "PT36H30M00S",
                              "PT2147483647H",
                              "P1DT2H",
                              "-PT1H",
                              "PT1.5S",
                              "P99999999999D"};

std::string Pick(FuzzedDataProvider& in, const char* const* list, std::size_t n) {
    if (in.ConsumeBool()) return list[in.ConsumeIntegralInRange<std::size_t>(0, n - 1)];
    return std::to_string(in.ConsumeIntegral<std::int64_t>());
}
#define PICK(in, list) Pick(in, list, sizeof(list) / sizeof(list[0]))

std::string Repeat(const std::string& s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

std::string Nested(FuzzedDataProvider& in, const char* open, const char* close) {
    std::size_t depth = in.ConsumeIntegralInRange<std::size_t>(0, 600);
    return Repeat(open, depth) + Repeat(close, depth);
}

std::string LongText(FuzzedDataProvider& in) {
    std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, 70000);
    const char* piece = in.ConsumeBool() ? "a" : in.ConsumeBool() ? "ñ" : in.ConsumeBool() ? "_x0041_" : "😀";
    return Repeat(piece, n);
}

std::string OdsCell(FuzzedDataProvider& in) {
    std::string attrs;
    if (in.ConsumeBool()) attrs += " table:number-columns-repeated=\"" + PICK(in, kNumbers) + "\"";
    if (in.ConsumeBool()) attrs += " table:number-columns-spanned=\"" + PICK(in, kNumbers) + "\"";
    if (in.ConsumeBool()) attrs += " table:number-rows-spanned=\"" + PICK(in, kNumbers) + "\"";
    std::string body;
    switch (in.ConsumeIntegralInRange(0, 5)) {
        case 0: attrs += " office:value-type=\"date\" office:date-value=\"" + PICK(in, kDates) + "\""; break;
        case 1: attrs += " office:value-type=\"time\" office:time-value=\"" + PICK(in, kDates) + "\""; break;
        case 2:
            body = "<text:p>x<text:s text:c=\"" + PICK(in, kNumbers) + "\"/>" +
                   Repeat("<text:tab/>", in.ConsumeIntegralInRange(0, 40000)) + "</text:p>";
            break;
        case 3:
            body = "<text:p>" + LongText(in) + "</text:p>" + Repeat("<text:p/>", in.ConsumeIntegralInRange(0, 40000));
            break;
        case 4: body = "<text:p>" + Nested(in, "<text:span>", "</text:span>") + "</text:p>"; break;
        default: body = "<text:p>" + in.ConsumeRandomLengthString(64) + "</text:p>"; break;
    }
    std::string name = in.ConsumeBool() ? "table:table-cell" : "table:covered-table-cell";
    return "<" + name + attrs + ">" + body + "</" + name + ">";
}

std::string Ods(FuzzedDataProvider& in) {
    std::string rows;
    for (int r = in.ConsumeIntegralInRange(0, 8); r > 0; --r) {
        std::string attrs = in.ConsumeBool() ? " table:number-rows-repeated=\"" + PICK(in, kNumbers) + "\"" : "";
        std::string cells;
        for (int c = in.ConsumeIntegralInRange(0, 6); c > 0; --c) cells += OdsCell(in);
        if (in.ConsumeBool())
            cells +=
                Repeat("<table:table-cell><text:p>w</text:p></table:table-cell>", in.ConsumeIntegralInRange(0, 20000));
        rows += "<table:table-row" + attrs + ">" + cells + "</table:table-row>";
    }
    return wbfix::OdsBytes("<table:table table:name=\"H\">" + rows + "</table:table>");
}

std::string XlsxCell(FuzzedDataProvider& in, std::uint32_t row) {
    std::string ref = in.ConsumeBool()
                          ? " r=\"" + workbook::ColumnName(in.ConsumeIntegralInRange<std::uint32_t>(1, 16400)) +
                                std::to_string(row) + "\""
                          : "";
    switch (in.ConsumeIntegralInRange(0, 5)) {
        case 0: return "<c" + ref + " t=\"inlineStr\"><is><t>" + LongText(in) + "</t></is></c>";
        case 1: return "<c" + ref + " t=\"str\"><f>1</f><v>" + LongText(in) + "</v></c>";
        case 2: return "<c" + ref + " t=\"d\" s=\"1\"><v>" + PICK(in, kDates) + "</v></c>";
        case 3: return "<c" + ref + " t=\"s\"><v>" + std::to_string(in.ConsumeIntegralInRange(0, 3)) + "</v></c>";
        case 4: return "<c" + ref + ">" + Nested(in, "<x>", "</x>") + "<v>1</v></c>";
        default: return "<c" + ref + " s=\"1\"><v>" + PICK(in, kNumbers) + "</v></c>";
    }
}

std::string Xlsx(FuzzedDataProvider& in) {
    std::string rows;
    std::uint32_t row = 0;
    for (int r = in.ConsumeIntegralInRange(0, 8); r > 0; --r) {
        row += in.ConsumeIntegralInRange<std::uint32_t>(1, 300000);
        std::string cells;
        for (int c = in.ConsumeIntegralInRange(0, 6); c > 0; --c) cells += XlsxCell(in, row);
        if (in.ConsumeBool()) cells += Repeat("<c><v>1</v></c>", in.ConsumeIntegralInRange(0, 20000));
        rows += "<row r=\"" + std::to_string(row) + "\">" + cells + "</row>";
    }
    std::string after = in.ConsumeBool()
                            ? "<mergeCells><mergeCell ref=\"A1:" +
                                  workbook::ColumnName(in.ConsumeIntegralInRange<std::uint32_t>(1, 16384)) +
                                  std::to_string(in.ConsumeIntegralInRange<std::uint32_t>(1, 1048576)) +
                                  "\"/></mergeCells>"
                            : "";
    std::string sst = "<si><t>a</t></si><si>" + Nested(in, "<r>", "</r>") + "</si><si><t>" + LongText(in) + "</t></si>";
    std::string styles = "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"" +
                         std::to_string(in.ConsumeIntegralInRange(0, 60)) + "\"/></cellXfs>";
    std::string pr = in.ConsumeBool() ? "<workbookPr date1904=\"1\"/>" : "";
    return wbfix::XlsxBytes({wbfix::SheetXml(rows + Nested(in, "<row>", "</row>"), after)}, sst, styles, pr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    std::string bytes = in.ConsumeBool() ? Ods(in) : Xlsx(in);
    try {
        auto book = workbook::LoadWorkbookFromMemory(bytes);
        // Rendering stops at 100,000 cells or 64 MiB of their text: a long
        // text repeated over rows and columns is a few bytes of input, and
        // rendering every copy under the sanitizers takes longer than a run may.
        std::size_t rendered = 0, renderedBytes = 0;
        for (workbook::Sheet& sheet : book->sheets) {
            sheet.UsedRange();
            sheet.CurrentRegion(1, 1);
            for (const workbook::Row& row : sheet.rows)
                for (const workbook::Cell& cell : row.cells) {
                    std::string text = book->DisplayText(cell);
                    // What loads keeps to the spreadsheet's own limits.
                    if (workbook::TextUnits(text) > 4 * workbook::kMaxCellText) __builtin_trap();
                    renderedBytes += text.size();
                    if (++rendered > 100000 || renderedBytes > (64u << 20)) return 0;
                }
        }
    } catch (const workbook::EWorkbookError&) {}
    return 0;
}
