// The column dialog over a wide header row: a small .ods whose header row is
// one text repeated over N columns (table:number-columns-repeated, as
// LibreOffice writes a row of equal cells), and the main window's column
// assignment run on it up to the dialog accepted. Reports the peak resident
// memory of the run.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zip.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ColumnHeaders.h"
#include "FileUtils.h"
#include "IniFiles.h"
#include "PeakMemory.h"
#include "PlanoraData.h"
#include "QtApplication.h"
#include "RecordKinds.h"
#include "WindowBenchmarkMain.h"
#include "uFPrincipal.h"
#include "uFSeleccionColumnas.h"

namespace {

int dialogs = 0;  // column dialogs opened by a run

std::string Folder() {
    static const std::string folder = [] {
        std::string f =
            (std::filesystem::temp_directory_path() / ("planora-column-dialog-bench-" + std::to_string(getpid())))
                .string();
        std::filesystem::create_directories(f + "/out");
        return f;
    }();
    return folder;
}

void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (z == nullptr) std::abort();
    for (const auto& [name, data] : entries) {
        zip_source_t* src = zip_source_buffer(z, data.data(), data.size(), 0);
        if (src == nullptr || zip_file_add(z, name.c_str(), src, 0) < 0) std::abort();
    }
    if (zip_close(z) != 0) std::abort();
}

// The header row: `length` characters, the same in `columns` cells.
std::string WideHeaderBook(int columns, int length) {
    const std::string path = Folder() + "/ancho-" + std::to_string(columns) + "-" + std::to_string(length) + ".ods";
    if (std::filesystem::exists(path)) return path;
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
    const std::string content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.3\"><office:body>"
        "<office:spreadsheet><table:table table:name=\"Hoja1\"><table:table-column table:number-columns-repeated=\"" +
        std::to_string(columns) + "\"/><table:table-row><table:table-cell table:number-columns-repeated=\"" +
        std::to_string(columns) + "\" office:value-type=\"string\"><text:p>" + text +
        "</text:p></table:table-cell></table:table-row></table:table></office:spreadsheet></office:body>"
        "</office:document-content>";
    WriteZip(path, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                    {"META-INF/manifest.xml", "<?xml version=\"1.0\"?><manifest/>"},
                    {"content.xml", content}});
    return path;
}

// The main window's column assignment for the sales tab, as the generate
// button runs it: the header row read, the dialog built and accepted.
// Arguments: columns, header length.
void BM_WideHeaderDialog(benchmark::State& state) {
    const std::string book = WideHeaderBook(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // A new configuration: with a saved assignment the dialog would ask whether to load it.
    const std::string config =
        Folder() + "/config-" + std::to_string(state.range(0)) + "-" + std::to_string(state.range(1)) + ".ini";
    std::filesystem::remove(config);
    PlanoraData->ConfigIni = std::make_unique<TIniFile>(config);
    auto previous = TFPrincipal::ShowColumnDialog;
    TFPrincipal::ShowColumnDialog = [](TFSeleccionColumnas* d) {
        ++dialogs;
        d->bbAceptarClick();
        return true;
    };
    ResetPeakResident();
    for (auto _ : state) {
        TFPrincipal main;
        FPrincipal = &main;
        for (int t = 0; t < RecordTypeCount; ++t)
            if (main.TypeBox(t)->isChecked() != (t == rtFactVenta)) main.TypeBox(t)->click();
        main.TypeFirstRowEdit(rtFactVenta)->setText("2");
        main.findChild<QTabWidget*>("PageControl1")->setCurrentWidget(main.TypeTab(rtFactVenta));
        main.LoadWorkbookForActiveTab(book);
        dialogs = 0;
        main.AssignColumnsForSelection();
        if (dialogs != 1) state.SkipWithError("no column dialog");
        FPrincipal = nullptr;
    }
    TFPrincipal::ShowColumnDialog = previous;
    state.counters["peak_rss_MiB"] = static_cast<double>(PeakResidentKiB()) / 1024.0;
}

// The offers of a header row of N columns, each headed differently, as the
// check after the dialog makes them: each header is looked for among the
// earlier ones.
void BM_HeaderOffers(benchmark::State& state) {
    std::vector<std::string> cells;
    for (int i = 0; i < state.range(0); ++i) cells.push_back("Importe " + std::to_string(i));
    for (auto _ : state) benchmark::DoNotOptimize(columns::HeaderOffers(cells));
}

BENCHMARK(BM_HeaderOffers)->Unit(benchmark::kMillisecond)->Arg(16384)->Iterations(3);

BENCHMARK(BM_WideHeaderDialog)
    ->Unit(benchmark::kMillisecond)
    ->Args({15000, 100})
    ->Args({15000, 1000})
    ->Args({16384, 1000})
    ->Args({16384, 32767})
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv, Folder()); }
