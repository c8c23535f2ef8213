// Opens a generated workbook of 100,000 rows by 27 columns (amounts in
// "#,##0.00 €", dates, texts, shared strings) and reads every cell's displayed
// text. Reports cells per second, the peak resident memory and the size of
// the sheet's uncompressed XML. Then hostile inputs, each timed with its own
// peak: millions of empty shared strings in an .xlsx of 1 MB and in an .xls of
// 50 MB, a book holding a large part whose archive comment hides an end record
// naming the whole file as its directory, millions of cells with short texts
// in each format, a one-line text file too large for its first cell, and
// .xls workbooks of hundreds of megabytes.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "PeakMemory.h"
#include "Workbook.h"
#include "WorkbookFixtures.h"

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 27;

const std::string& BenchWorkbook() {
    static const std::string path = [] {
        std::string p = "/tmp/planora-workbook-bench-" + std::to_string(getpid()) + ".xlsx";
        lxw_workbook_options options = {};
        options.constant_memory = LXW_TRUE;
        lxw_workbook* wb = workbook_new_opt(p.c_str(), &options);
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Diario");
        lxw_format* euro = workbook_add_format(wb);
        format_set_num_format(euro, "#,##0.00 \"€\"");
        lxw_format* date = workbook_add_format(wb);
        format_set_num_format(date, "dd/mm/yyyy");
        const char* concepts[] = {"Cobro factura", "Pago proveedor", "Nómina", "Alquiler local", "Suministros"};
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                switch (c % 9) {
                    case 0: worksheet_write_number(ws, r, c, r + 1, nullptr); break;
                    case 1: {
                        lxw_datetime d = {2021, 1 + r % 12, 1 + r % 28, 0, 0, 0};
                        worksheet_write_datetime(ws, r, c, &d, date);
                        break;
                    }
                    case 2: worksheet_write_string(ws, r, c, concepts[(r + c) % 5], nullptr); break;
                    case 3:
                        worksheet_write_string(ws, r, c, ("Cliente " + std::to_string(r % 1000)).c_str(), nullptr);
                        break;
                    case 4:
                    case 5:
                    case 6: worksheet_write_number(ws, r, c, (r * 37 % 100000) / 100.0 - 150.25, euro); break;
                    case 7: worksheet_write_number(ws, r, c, 4300000 + r % 5000, nullptr); break;
                    default: worksheet_write_number(ws, r, c, 0.21, nullptr); break;
                }
            }
        }
        workbook_close(wb);
        return p;
    }();
    return path;
}

double SheetXmlBytes(const std::string& path) {
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
    if (z == nullptr) return 0;
    zip_stat_t st;
    double size = zip_stat(z, "xl/worksheets/sheet1.xml", 0, &st) == 0 ? static_cast<double>(st.size) : 0;
    zip_close(z);
    return size;
}

void BM_OpenAndReadEveryCell(benchmark::State& state) {
    const std::string& path = BenchWorkbook();
    const long before = PeakResidentKiB();
    std::size_t cells = 0, bytes = 0;
    for (auto _ : state) {
        auto book = workbook::LoadWorkbook(path);
        const workbook::Sheet& sheet = book->sheets.at(0);
        for (std::uint32_t r = 1; r <= kRows; ++r) {
            for (std::uint32_t c = 1; c <= kColumns; ++c) {
                std::string text = book->DisplayText(sheet, r, c);
                bytes += text.size();
                ++cells;
            }
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["cells_per_second"] = benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsRate);
    state.counters["peak_rss_MiB"] = static_cast<double>(PeakResidentKiB()) / 1024.0;
    state.counters["rss_before_MiB"] = static_cast<double>(before) / 1024.0;
    state.counters["sheet_xml_MiB"] = SheetXmlBytes(path) / (1024.0 * 1024.0);
}
BENCHMARK(BM_OpenAndReadEveryCell)->Unit(benchmark::kMillisecond)->Iterations(3);

// Loads a book that is refused or read, reporting the time, whether it was
// refused and the peak resident memory of the load alone.
void LoadOnce(benchmark::State& state, const std::string& path) {
    bool refused = false;
    const bool reset = ResetPeakResident();
    for (auto _ : state) {
        try {
            auto book = workbook::LoadWorkbook(path);
            benchmark::DoNotOptimize(book.get());
            refused = false;
        } catch (const workbook::EWorkbookError& e) {
            refused = true;
            state.SetLabel(e.Message());
        }
    }
    state.counters["refused"] = refused ? 1 : 0;
    state.counters[reset ? "peak_rss_MiB" : "peak_rss_MiB_whole_process"] =
        static_cast<double>(PeakResidentKiB()) / 1024.0;
}

std::string Noise(std::size_t n) {
    std::string bytes(n, '\0');
    std::mt19937 gen(7);
    for (char& b : bytes) b = static_cast<char>(gen());
    return bytes;
}

// 16.5 million empty shared strings in a book of 1 MB.
void BM_EmptySharedStrings(benchmark::State& state) {
    static const std::string path = [] {
        std::string p = "/tmp/planora-sst-bench-" + std::to_string(getpid()) + ".xlsx";
        auto parts = wbfix::XlsxParts({wbfix::SheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>")}, [] {
            std::string sst;
            sst.reserve(5 * 16'500'000);
            for (int i = 0; i < 16'500'000; ++i) sst += "<si/>";
            return sst;
        }());
        parts.push_back({"docProps/thumbnail.jpeg", Noise(1 << 20)});
        wbfix::WriteZip(p, parts);
        return p;
    }();
    LoadOnce(state, path);
    std::remove(path.c_str());
}
BENCHMARK(BM_EmptySharedStrings)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same 16.5 million empty shared strings in an .xls of 50 MB.
void BM_EmptySharedStringsXls(benchmark::State& state) {
    static const std::string path = [] {
        std::string p = "/tmp/planora-sst-bench-" + std::to_string(getpid()) + ".xls";
        wbfix::XlsBook book;
        book.sstRecords = wbfix::EmptySstRecords(16'500'000);
        book.sheets = {{"Hoja1", wbfix::LabelSst(0, 0, 0, 0)}};
        wbfix::WriteFile(p, wbfix::XlsBytes(book));
        return p;
    }();
    LoadOnce(state, path);
    std::remove(path.c_str());
}
BENCHMARK(BM_EmptySharedStringsXls)->Unit(benchmark::kMillisecond)->Iterations(1);

// Millions of cells whose texts cost more than the cells: a text file of 32 MB
// holding 16 million one-character fields, an .xlsx of 2.5 MB holding 16
// million empty inline strings and an .xls of 100 MB holding 7.7 million
// empty LABEL cells; and an .xls of 84 MB of 6 million cells, each in a row
// of its own.
void BM_ManySmallTexts(benchmark::State& state) {
    const long form = state.range(0);
    const std::string path = "/tmp/planora-texts-bench-" + std::to_string(getpid()) +
                             (form == 0   ? ".csv"
                              : form == 1 ? ".xlsx"
                                          : ".xls");
    if (form == 0) {
        std::string line;
        for (int c = 0; c < 15; ++c) line += "a;";
        line += "a\n";
        std::string bytes;
        bytes.reserve(line.size() * 1'000'000);
        for (int r = 0; r < 1'000'000; ++r) bytes += line;
        wbfix::WriteFile(path, bytes);
    } else if (form == 1) {
        std::string row = "<row>";
        for (int c = 0; c < 16; ++c) row += "<c t=\"inlineStr\"><is/></c>";
        wbfix::WriteRepeatedRowsXlsx(path, row + "</row>", 1'000'000, 2 << 20);
    } else if (form == 2) {
        wbfix::XlsBook book;
        book.sheets = {{"Hoja1", wbfix::EmptyLabelRecords(7'700'000)}};
        wbfix::WriteXls(path, book);
    } else {
        wbfix::XlsBook book;
        book.sheets = {{"Hoja1", {}}};
        book.sheets[0].second.reserve(std::size_t{14} * 6'000'000);
        for (unsigned k = 0; k < 6'000'000; ++k)
            book.sheets[0].second += wbfix::Rk(k % 65536, k / 65536 % 256, 0, 0x3FF00000u);
        wbfix::WriteXls(path, book);
    }
    LoadOnce(state, path);
    std::remove(path.c_str());
}
BENCHMARK(BM_ManySmallTexts)
    ->ArgName("form")  // 0 .csv, 1 .xlsx, 2 .xls, 3 .xls of one-cell rows
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Large .xls workbook streams: 0, an .xls of 300 MB, nearly all of it the
// drawings of a sheet; 1, a stream of 191 MiB of LABEL cells whose accented
// texts take twice as much in the book as in the file, refused by the book's
// bound; 2, a book of 10 million cells in NUMBER records, a stream of 172 MiB.
void BM_LargeXls(benchmark::State& state) {
    const long form = state.range(0);
    const std::string path = "/tmp/planora-large-xls-bench-" + std::to_string(getpid()) + ".xls";
    wbfix::XlsBook book;
    if (form == 0) {
        book.sheets = {{"Hoja1", wbfix::Number(0, 0, 0, 1.2449999999999999)}};
        wbfix::WriteXls(path, book, wbfix::Rec(0x00EC, std::string(8220, '\0')), 36'500);
    } else if (form == 1) {
        std::string accented;
        for (int k = 0; k < 255; ++k) accented += "é";
        book.sheets = {{"Hoja1", {}}};
        const std::string label = wbfix::Label(0, 0, 0, accented);
        wbfix::WriteXls(path, book, label, (std::uint64_t{191} << 20) / label.size());
    } else {
        book.sheets = {{"Hoja1", {}}};
        book.sheets[0].second.reserve(std::size_t{18} * 10'000'000);
        for (unsigned k = 0; k < 10'000'000; ++k)
            book.sheets[0].second += wbfix::Number(k / 256, k % 256, 0, 1.2449999999999999 + k);
        wbfix::WriteXls(path, book);
    }
    book = {};
    LoadOnce(state, path);
    std::remove(path.c_str());
}
BENCHMARK(BM_LargeXls)->ArgName("form")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

// A book with a stored part of 300 MiB; with the argument 1, its archive
// comment holds an end record naming everything before it as the directory.
void BM_LargePartAndCommentRecord(benchmark::State& state) {
    const std::string path = "/tmp/planora-comment-bench-" + std::to_string(getpid()) + ".xlsx";
    {
        const std::string big = Noise(300u << 20);
        zip_error_t err;
        zip_error_init(&err);
        int code = 0;
        zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        const auto parts = wbfix::XlsxParts({wbfix::SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")});
        for (const auto& [name, data] : parts) {
            zip_source_t* src = zip_source_buffer_create(data.data(), data.size(), 0, &err);
            zip_file_add(z, name.c_str(), src, 0);
        }
        zip_source_t* src = zip_source_buffer_create(big.data(), big.size(), 0, &err);
        zip_int64_t index = zip_file_add(z, "xl/media/image1.png", src, 0);
        zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        zip_close(z);  // copies the parts before they go
        zip_error_fini(&err);
    }
    if (state.range(0) == 1) {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekg(0, std::ios::end);
        const std::uint64_t size = static_cast<std::uint64_t>(f.tellg());
        auto le = [](std::uint64_t v, int n) {
            std::string out;
            for (int k = 0; k < n; ++k) out += static_cast<char>(v >> (8 * k) & 0xFF);
            return out;
        };
        const std::string record =
            std::string("PK\x05\x06\0\0\0\0", 8) + le(8, 2) + le(8, 2) + le(size, 4) + le(0, 4) + le(0, 2);
        f.seekp(static_cast<std::streamoff>(size - 2));
        f << le(record.size(), 2) << record;
    }
    LoadOnce(state, path);
    std::remove(path.c_str());
}
BENCHMARK(BM_LargePartAndCommentRecord)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// A text export of one line of 256 MiB, refused for its first cell's length:
// in UTF-8, in UTF-16 and in UTF-8 with one byte that is not UTF-8 at its end.
// The refusal should come after reading what the cell holds, not the file.
void BM_OneLineTextFileRefused(benchmark::State& state) {
    constexpr std::size_t kBytes = 256u << 20;
    const long form = state.range(0);
    const std::string path = "/tmp/planora-one-line-bench-" + std::to_string(getpid()) + ".csv";
    {
        std::string bytes;
        if (form == 1) {
            bytes.reserve(kBytes + 2);
            bytes = "\xFF\xFE";
            for (std::size_t i = 0; i < kBytes / 4; ++i) bytes += std::string("\xF1\0a\0", 4);
        } else {
            bytes.reserve(kBytes);
            for (std::size_t i = 0; i < kBytes / 4; ++i) bytes += "\u00F1ab";
            if (form == 2) bytes.back() = '\xFF';
        }
        std::ofstream(path, std::ios::binary) << bytes;
    }
    ResetPeakResident();
    const long before = PeakResidentKiB();
    std::string reason;
    for (auto _ : state) {
        try {
            workbook::LoadWorkbook(path);
            reason = "read";
        } catch (const workbook::EWorkbookError& e) {
            reason = e.Message();
        }
    }
    std::remove(path.c_str());
    if (reason.find("32.767") == std::string::npos) state.SkipWithError(("not refused: " + reason).c_str());
    state.counters["file_MiB"] = static_cast<double>(kBytes) / (1024.0 * 1024.0);
    state.counters["peak_rss_MiB"] = static_cast<double>(PeakResidentKiB()) / 1024.0;
    state.counters["rss_before_MiB"] = static_cast<double>(before) / 1024.0;
}
BENCHMARK(BM_OneLineTextFileRefused)
    ->ArgName("form")  // 0 UTF-8, 1 UTF-16, 2 UTF-8 with a bad byte
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(BenchWorkbook().c_str());
    return 0;
}
