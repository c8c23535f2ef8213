// The whole generation of "suenlace.dat" on 100,000 one-row sales invoices
// (dates, numbers formatted "#,##0.00", texts), on the real main window
// offscreen, and its parts: opening the workbook, reading the mapped cells,
// the sales conversion (cell reads plus building the entries), and
// collecting and writing the lines. Reports the peak resident memory.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Classes.h"
#include "EnlacePlanora.h"
#include "FileUtils.h"
#include "GenerationReplay.h"
#include "InvoiceConversions.h"
#include "MsOffice.h"
#include "PeakMemory.h"
#include "PlanoraData.h"
#include "ProgressDialog.h"
#include "QtApplication.h"
#include "SysUtils.h"
#include "VistaPaths.h"

namespace {

constexpr int kInvoices = 100000;
const char* const kHeaders[] = {"Fecha", "Factura", "NIF", "Cliente", "Total", "Base", "% IVA", "Cuota"};
constexpr int kColumns = 8;

std::string Folder() {
    static const std::string folder = [] {
        std::string f = (std::filesystem::temp_directory_path() / ("planora-generation-bench-" + std::to_string(getpid())))
                            .string();
        std::filesystem::create_directories(f + "/out");
        return f;
    }();
    return folder;
}

const std::string& SalesBook() {
    static const std::string path = [] {
        std::string p = Folder() + "/ventas.xlsx";
        lxw_workbook_options options = {};
        options.constant_memory = LXW_TRUE;
        lxw_workbook* wb = workbook_new_opt(p.c_str(), &options);
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Ventas");
        lxw_format* money = workbook_add_format(wb);
        format_set_num_format(money, "#,##0.00");
        lxw_format* date = workbook_add_format(wb);
        format_set_num_format(date, "dd/mm/yyyy");
        for (int c = 0; c < kColumns; ++c) worksheet_write_string(ws, 0, c, kHeaders[c], nullptr);
        for (int r = 1; r <= kInvoices; ++r) {
            lxw_datetime d = {2025, 1 + r % 12, 1 + r % 28, 0, 0, 0};
            double base = 100 + r % 900;
            worksheet_write_datetime(ws, r, 0, &d, date);
            worksheet_write_string(ws, r, 1, ("V-" + std::to_string(r)).c_str(), nullptr);
            worksheet_write_string(ws, r, 2, ("B" + std::to_string(10000000 + r % 5000)).c_str(), nullptr);
            worksheet_write_string(ws, r, 3, ("Cliente " + std::to_string(r % 5000)).c_str(), nullptr);
            worksheet_write_number(ws, r, 4, base * 1.21, money);
            worksheet_write_number(ws, r, 5, base, money);
            worksheet_write_number(ws, r, 6, 21, nullptr);
            worksheet_write_number(ws, r, 7, base * 0.21, money);
        }
        workbook_close(wb);
        return p;
    }();
    return path;
}

const std::string& Configuration() {
    static const std::string path = [] {
        std::string p = Folder() + "/config.ini";
        std::string text = "[GENERAL]\r\nRuta Fichero=" + Folder() + "/out\r\n[EMITIDAS]\r\n";
        const char* captions[] = {"FECHA", "Nº FACTURA", "NIF/CIF", "NOMBRE CLIENTE", "IMPORTE TOTAL",
                                  "BASE IMPONIBLE 1", "% IVA 1", "CUOTA IVA 1"};
        for (int c = 0; c < kColumns; ++c) text += std::string(captions[c]) + "='" + kHeaders[c] + "'\r\n";
        WriteFileBytes(p, text);
        return p;
    }();
    return path;
}

void Report(benchmark::State& state) {
    state.counters["peak_rss_MiB"] = static_cast<double>(PeakResidentKiB()) / 1024.0;
    state.counters["invoices_per_second"] =
        benchmark::Counter(static_cast<double>(kInvoices) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void UseConfiguration() { PlanoraData->ConfigIni = std::make_unique<TIniFile>(Configuration()); }

// Loading and parsing the workbook.
void BM_OpenWorkbook(benchmark::State& state) {
    SalesBook();
    for (auto _ : state) {
        TExcel book;
        benchmark::DoNotOptimize(book.Open(AnsiString::FromUtf8(SalesBook())));
    }
    Report(state);
}

// The cells a conversion reads: the eight mapped cells of every row.
void BM_ReadMappedCells(benchmark::State& state) {
    TExcel book;
    book.Open(AnsiString::FromUtf8(SalesBook()));
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (int r = 2; r <= kInvoices + 1; ++r)
            for (int c = 0; c < kColumns; ++c) bytes += book.GetCellText(TExcel::GetColumnLetters(c + 1), r, 0).Length();
        benchmark::DoNotOptimize(bytes);
    }
    Report(state);
}

// The sales conversion's input on the benchmark's workbook.
TInvoiceConversionInput SalesInput(TExcel& book) {
    TInvoiceConversionInput in;
    in.Ticked = true;
    in.Workbook = &book;
    in.FirstDataRow = "2";
    in.Company = "1";
    return in;
}

// The sales conversion: those reads, the amounts parsed and the entries built.
void BM_ConvertSales(benchmark::State& state) {
    UseConfiguration();
    TExcel book;
    book.Open(AnsiString::FromUtf8(SalesBook()));
    TProgressDialog progress;
    TAccountLookupLists lookup;
    TInvoiceConversionInput in = SalesInput(book);
    for (auto _ : state) {
        TEnlacePlanora builder;
        ConvertInvoices(TInvoiceKind::Sales, in, lookup.TaxIds, lookup.SubAccounts, builder, progress);
        benchmark::DoNotOptimize(builder.Entries.size());
        state.PauseTiming();
        builder.ClearEntries();
        state.ResumeTiming();
    }
    Report(state);
}

// Collecting the 200,000 lines and writing the file.
void BM_CollectAndWrite(benchmark::State& state) {
    UseConfiguration();
    TExcel book;
    book.Open(AnsiString::FromUtf8(SalesBook()));
    TProgressDialog progress;
    TAccountLookupLists lookup;
    TInvoiceConversionInput in = SalesInput(book);
    TEnlacePlanora builder;
    ConvertInvoices(TInvoiceKind::Sales, in, lookup.TaxIds, lookup.SubAccounts, builder, progress);
    for (auto _ : state) {
        TAnsiStringList lines = builder.CollectLines();
        std::string bytes;
        for (int i = 0; i < lines.Count(); ++i) {
            bytes += lines[i].Bytes();
            bytes += "\r\n";
        }
        WriteFileAtomically(Folder() + "/out//suenlace.dat", bytes);
    }
    builder.ClearEntries();
    Report(state);
}

// The whole generate button: open, column dialog, conversion, file, message.
void BM_WholeGeneration(benchmark::State& state) {
    TReplayScript script;
    script.Configuration = Configuration();
    script.KeepConfiguration = true;
    script.Workbooks[0] = SalesBook();
    script.Answers.push_back({"", "No existe plan contable", TMsgDlgBtn::mbYes});
    for (auto _ : state) {
        TReplayResult r = RunReplay(script);
        if (!r.Generated) state.SkipWithError("the generation did not end with its file");
    }
    Report(state);
}

BENCHMARK(BM_OpenWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadMappedCells)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ConvertSales)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CollectAndWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WholeGeneration)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Special folders in the scratch folder, never the user's.
    for (const char* var : {"PLANORA_APPDATA", "PLANORA_COMMON_APPDATA", "PLANORA_DOCUMENTS", "PLANORA_COMMON_DOCUMENTS"}) {
        std::string f = Folder() + "/" + var;
        std::filesystem::create_directories(f);
        ::setenv(var, f.c_str(), 1);
    }
    benchmark::Initialize(&argc, argv);
    int rc = 0;
    {
        TQtApplication app(argc, argv);
        InstallQtPlatform();
        std::filesystem::create_directories(Folder() + "/bin");
        auto data = std::make_unique<TPlanoraData>(Folder() + "/bin");
        PlanoraData = data.get();
        benchmark::RunSpecifiedBenchmarks();
        PlanoraData = nullptr;
        UninstallQtPlatform();
    }
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
    return rc;
}
