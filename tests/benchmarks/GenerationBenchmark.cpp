// The whole generation of "suenlace.dat" on 100,000 one-row sales invoices
// with every invoice field mapped (the workbook of SalesWorkbook.h), on the
// real main window offscreen, and its parts: opening the workbook, reading the mapped cells,
// the sales conversion (cell reads plus building the entries), and
// rendering and writing the lines. Reports the peak resident memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "AccountLookupIndex.h"
#include "Classes.h"
#include "EnlacePlanora.h"
#include "FileUtils.h"
#include "Generation.h"
#include "GenerationReplay.h"
#include "InvoiceConversions.h"
#include "MsOffice.h"
#include "PeakMemory.h"
#include "PlanoraData.h"
#include "ProgressDialog.h"
#include "QtApplication.h"
#include "SalesWorkbook.h"
#include "SysUtils.h"
#include "VistaPaths.h"
#include "WindowBenchmarkMain.h"

namespace {

constexpr int kInvoices = 100000;

std::string Folder() {
    static const std::string folder = [] {
        std::string f =
            (std::filesystem::temp_directory_path() / ("planora-generation-bench-" + std::to_string(getpid())))
                .string();
        std::filesystem::create_directories(f + "/out");
        return f;
    }();
    return folder;
}

const std::string& SalesBook() {
    static const std::string path = [] {
        std::string p = Folder() + "/ventas.xlsx";
        if (!salesbook::WriteInChild(p, kInvoices)) std::abort();
        return p;
    }();
    return path;
}

// Every invoice field mapped to its column.
const std::string& Configuration() {
    static const std::string path = [] {
        std::string p = Folder() + "/config.ini";
        WriteFileBytes(p, salesbook::Configuration(Folder() + "/out", true));
        return p;
    }();
    return path;
}

void Report(benchmark::State& state) {
    state.counters["peak_rss_MiB"] = static_cast<double>(PeakResidentKiB()) / 1024.0;
    state.counters["invoices_per_second"] = benchmark::Counter(
        static_cast<double>(kInvoices) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Why a replay did not end with its file: the last box it showed.
std::string LastBox(const TReplayResult& r) {
    return r.Boxes.empty() ? std::string("no box") : r.Boxes.back().Caption + ": " + r.Boxes.back().Text;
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

// The cells a conversion reads: the mapped cells of every row.
void BM_ReadMappedCells(benchmark::State& state) {
    TExcel book;
    book.Open(AnsiString::FromUtf8(SalesBook()));
    const int columns = static_cast<int>(salesbook::Columns().size());
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (int r = 2; r <= kInvoices + 1; ++r)
            for (int c = 0; c < columns; ++c) bytes += book.GetCellText(TExcel::GetColumnLetters(c + 1), r, 0).Length();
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

// Rendering the 200,000 lines from the entries and writing the file, as the
// generation does.
void BM_CollectAndWrite(benchmark::State& state) {
    UseConfiguration();
    TExcel book;
    book.Open(AnsiString::FromUtf8(SalesBook()));
    TProgressDialog progress;
    TAccountLookupLists lookup;
    TInvoiceConversionInput in = SalesInput(book);
    TEnlacePlanora builder;
    ConvertInvoices(TInvoiceKind::Sales, in, lookup.TaxIds, lookup.SubAccounts, builder, progress);
    for (auto _ : state) WriteLinkFile(Folder() + "/out", builder);
    builder.ClearEntries();
    Report(state);
}

// A whole generation through the core's entry point, with no window: the
// workbook opened, the conversion, the file's bytes and the file written.
void BM_CoreGeneration(benchmark::State& state) {
    UseConfiguration();
    TProgressDialog progress;
    for (auto _ : state) {
        TExcel book;
        book.Open(AnsiString::FromUtf8(SalesBook()));
        TGenerationInput in;
        in.Invoices[0] = SalesInput(book);
        TEnlacePlanora builder;
        GenerateLinkFileEntries(in, builder, progress);
        WriteLinkFile(Folder() + "/out", builder);
        state.PauseTiming();
        builder.ClearEntries();
        state.ResumeTiming();
    }
    Report(state);
}

// The whole generate button: open, column dialog, conversion, file, message.
void BM_WholeGeneration(benchmark::State& state) {
    TReplayScript script;
    script.Configuration = Configuration();
    script.KeepConfiguration = true;
    script.Workbooks[0] = SalesBook();
    script.Answers.push_back({"", "No existe plan contable", TMsgDlgBtn::mbYes});
    script.Answers.push_back({"", "¿Cargar configuración existente?", TMsgDlgBtn::mbYes});
    for (auto _ : state) {
        TReplayResult r = RunReplay(script);
        if (!r.Generated) state.SkipWithError(LastBox(r).c_str());
    }
    Report(state);
}

// Five whole generations in one process, each on a new main window: the
// peak after the fifth against the peak after the first. The builders kept
// alive after a window hold no entries, so the second should not grow.
void BM_FiveGenerations(benchmark::State& state) {
    TReplayScript script;
    script.Configuration = Configuration();
    script.KeepConfiguration = true;
    script.Workbooks[0] = SalesBook();
    script.Answers.push_back({"", "No existe plan contable", TMsgDlgBtn::mbYes});
    script.Answers.push_back({"", "¿Cargar configuración existente?", TMsgDlgBtn::mbYes});
    for (auto _ : state) {
        ResetPeakResident();
        double one = 0;
        for (int n = 1; n <= 5; ++n) {
            TReplayResult r = RunReplay(script);
            if (!r.Generated) state.SkipWithError(LastBox(r).c_str());
            if (n == 1) one = static_cast<double>(PeakResidentKiB()) / 1024.0;
        }
        state.counters["peak_one_MiB"] = one;
        state.counters["peak_five_MiB"] = static_cast<double>(PeakResidentKiB()) / 1024.0;
    }
}

// The tax-number lookup of a conversion: the index built from N lookup rows,
// then N invoices looked up, half of them found.
void BM_TaxNumberLookup(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TAccountLookupLists lookup;
    for (int i = 0; i < n; ++i) {
        lookup.TaxIds.Add("B" + std::to_string(10000000 + i));
        lookup.SubAccounts.Add((i % 2 ? "43" : "40") + std::to_string(10000000 + i));
    }
    std::size_t found = 0;
    for (auto _ : state) {
        TAccountLookupIndex index(lookup.TaxIds, lookup.SubAccounts);
        for (int i = 0; i < n; ++i)
            found += index.SubAccountFor(TInvoiceKind::Sales, "b" + std::to_string(10000000 + (i * 7919) % n)).size();
        benchmark::DoNotOptimize(found);
    }
}

BENCHMARK(BM_OpenWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadMappedCells)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ConvertSales)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CollectAndWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CoreGeneration)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_WholeGeneration)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FiveGenerations)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TaxNumberLookup)->Unit(benchmark::kMillisecond)->Arg(20000)->Arg(100000)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv, Folder()); }
