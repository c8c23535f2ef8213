// The whole generation and the reader against the reading floor, side by side
// in one run: writes the sales workbook (100,000 one-row invoices by the 27
// invoice fields), then, round after round, times the floor in this process,
// replay_generation on the workbook (whole program, start to "suenlace.dat"
// written), the floor again and workbook_dump on the same workbook. Prints
// the median of the ratios program / floor and each program's peak memory.
//
//   generation_ratios [--rounds N] [--invoices N] [--keep]
//
// --keep leaves the scratch folder (workbook, configuration, script) in place.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ReadingFloor.h"
#include "SalesWorkbook.h"

// Lets posix_spawn hand each child this process's own environment unchanged.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// One child's run as Spawn measures it: wall time from spawn to reaping, the peak resident size
// wait4 reports, and the exit code.
struct TRun {
    double Seconds = 0;
    long PeakKiB = 0;
    int Status = -1;  // the exit status, -1 when it did not exit normally
};

// Runs a program with its output sent to a file, timing it from start to exit.
TRun Spawn(const std::vector<std::string>& args, const std::string& output) {
    std::vector<char*> argv;
    // posix_spawn takes non-const pointers; the strings stay owned by args, which outlives the
    // call.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in order: the output file, truncated, becomes standard output, then
    // standard error is made a copy of it.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    TRun run;
    // The clock starts before the spawn, so the time includes the child's start-up.
    const auto start = Clock::now();
    pid_t pid = 0;
    // argv[0] is taken as a path, not searched for in PATH; when the spawn fails the run keeps 0
    // seconds and status -1.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        struct rusage usage {};
        // wait4 reaps this child only and returns its own usage; if reaping fails, or the child
        // ends by a signal, Status stays -1.
        if (::wait4(pid, &status, 0, &usage) == pid) {
            run.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
            run.PeakKiB = usage.ru_maxrss;
            if (WIFEXITED(status)) run.Status = WEXITSTATUS(status);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// Takes the vector by value so the caller's order is kept; {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5,
// and an empty one gives 0.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double MiB(long kib) { return static_cast<double>(kib) / 1024.0; }

// The replay script as JSON: the scratch configuration and workbook, company 1, each sales column
// caption paired with its header, and a Yes answer for the box with the given text.
std::string Script(const std::string& folder) {
    std::string columns;
    for (const auto& [caption, header] : salesbook::Columns())
        columns += std::string(columns.empty() ? "" : ", ") + "\"" + caption + "\": \"" + header + "\"";
    return "{\n  \"configuration\": \"" + folder + "/config.ini\",\n  \"workbooks\": {\"sales\": \"" + folder +
           "/ventas.xlsx\"},\n  \"options\": {\"eA3_NumeroEmpresa\": \"1\"},\n  \"columns\": {\"sales\": {" + columns +
           "}},\n  \"answers\": [{\"text\": \"No existe plan contable\", \"answer\": \"Yes\"}]\n}\n";
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5, invoices = 100000;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // A value that atoi cannot read becomes 0 and is raised to 1; a flag missing its value, or
        // any other word, prints the usage and exits with 2.
        if (a == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--invoices" && i + 1 < argc) invoices = std::max(1, std::atoi(argv[++i]));
        else if (a == "--keep") keep = true;
        else {
            std::fprintf(stderr, "uso: generation_ratios [--rounds N] [--invoices N] [--keep]\n");
            return 2;
        }
    }

    // mkdtemp fills in the six X's in place inside the string's own buffer, so folder holds the
    // real name afterwards.
    std::string folder = (std::filesystem::temp_directory_path() / "planora-ratios-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        std::fprintf(stderr, "No se puede crear la carpeta temporal\n");
        return 2;
    }
    std::filesystem::create_directories(folder + "/out");
    const std::string book = folder + "/ventas.xlsx";
    if (!salesbook::WriteInChild(book, invoices)) {
        std::fprintf(stderr, "No se ha podido escribir %s\n", book.c_str());
        return 2;
    }
    // The configuration sends output to folder/out, which is where the summary looks for
    // suenlace.dat once every round has passed.
    std::ofstream(folder + "/config.ini", std::ios::binary) << salesbook::Configuration(folder + "/out", false);
    std::ofstream(folder + "/script.json", std::ios::binary) << Script(folder);

    std::printf("workbook: %d invoices x %zu fields, %.1f MB .xlsx, %.1f MB sheet XML (%s)\n", invoices,
                salesbook::Columns().size(), static_cast<double>(std::filesystem::file_size(book)) / 1e6,
                static_cast<double>(readingfloor::MemberSize(book, "xl/worksheets/sheet1.xml")) / 1e6, folder.c_str());

    const std::vector<std::string> replay = {PLANORA_REPLAY_PROGRAM, folder + "/script.json"};
    const std::vector<std::string> dump = {PLANORA_DUMP_PROGRAM, book};
    std::vector<double> floors, replayRatios, dumpRatios, replayTimes, dumpTimes;
    long replayPeak = 0, dumpPeak = 0;
    int rc = 0;
    // Each call adds to floors, so the median floor covers two samples per round; a failed read
    // ends the program with 2, leaving the folder.
    auto floorRun = [&] {
        const auto start = Clock::now();
        readingfloor::TCounts counts = readingfloor::Read(book);
        double s = std::chrono::duration<double>(Clock::now() - start).count();
        if (!counts.Ok) {
            std::fprintf(stderr, "El suelo no ha podido leer el libro\n");
            std::exit(2);
        }
        floors.push_back(s);
        return s;
    };
    // Each program's ratio uses the floor timed just before it, e.g. floor 0.5 s and generation
    // 2.0 s give 4.00x.
    for (int round = 1; round <= rounds; ++round) {
        double f1 = floorRun();
        TRun g = Spawn(replay, folder + "/replay.log");
        double f2 = floorRun();
        TRun d = Spawn(dump, "/dev/null");
        // Any failed or signalled child stops the rounds, sets exit code 1 and keeps the folder so
        // replay.log can be read.
        if (g.Status != 0 || d.Status != 0) {
            std::fprintf(stderr, "replay_generation terminó con %d, workbook_dump con %d (ver %s/replay.log)\n",
                         g.Status, d.Status, folder.c_str());
            rc = 1;
            keep = true;
            break;
        }
        replayRatios.push_back(g.Seconds / f1);
        dumpRatios.push_back(d.Seconds / f2);
        replayTimes.push_back(g.Seconds);
        dumpTimes.push_back(d.Seconds);
        replayPeak = std::max(replayPeak, g.PeakKiB);
        dumpPeak = std::max(dumpPeak, d.PeakKiB);
        std::printf(
            "round %d: floor %.3f s, generation %.3f s (%.2fx, %.0f MiB), floor %.3f s, reader %.3f s (%.2fx, %.0f "
            "MiB)\n",
            round, f1, g.Seconds, g.Seconds / f1, MiB(g.PeakKiB), f2, d.Seconds, d.Seconds / f2, MiB(d.PeakKiB));
        std::fflush(stdout);
    }
    if (rc == 0) {
        // Lines are counted as 512 bytes each: 102,400,000 bytes give 200,000 lines.
        const auto size = std::filesystem::file_size(folder + "/out/suenlace.dat");
        std::printf("suenlace.dat: %ju bytes (%ju lines)\n", static_cast<std::uintmax_t>(size),
                    static_cast<std::uintmax_t>(size / 512));
        std::printf("median floor %.3f s\n", Median(floors));
        std::printf("generation (replay_generation): median %.3f s, median ratio %.2fx the floor, peak %.0f MiB\n",
                    Median(replayTimes), Median(replayRatios), MiB(replayPeak));
        std::printf("reader (workbook_dump):         median %.3f s, median ratio %.2fx the floor, peak %.0f MiB\n",
                    Median(dumpTimes), Median(dumpRatios), MiB(dumpPeak));
    }
    // The error_code form keeps a failed removal from throwing or changing the exit code.
    if (!keep) {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    return rc;
}
