// download_measure URL: one installer download as the update window runs it
// (the same client and limits), reporting the rate, the process's peak memory
// and the longest gap between two turns of the message loop's pump.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <iostream>

#include "Application.h"
#include "HttpClient.h"
#include "TempFolders.h"
#include "UpdateRecords.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: download_measure URL\n";
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    TempFolders folders;
    THttpClient client;
    TPrograma program;
    program.ApplicationCode = "QTRV";
    TActualizacion update;
    update.Program = &program;
    update.Connection = &client;
    update.major = 1;
    update.minor = 4;
    update.release = 9;
    update.urlInstalacion = AnsiString::FromUtf8(argv[1]);
    update.Status = [](const AnsiString& text, short) { std::cout << text.ToUtf8() << "\n"; };
    auto last = Clock::now();
    double longest = 0;
    Application().SetProcessMessagesHook([&] {
        double gap = std::chrono::duration<double, std::milli>(Clock::now() - last).count();
        if (gap > longest) longest = gap;
        last = Clock::now();
    });
    std::int64_t bytes = 0;
    client.OnWork = [&](std::int64_t n) { bytes = n; };
    auto start = Clock::now();
    std::string path;
    bool ok = update.Download(path);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "stored: %s\nbytes: %lld in %.2f s = %.1f MB/s\npeak memory: %ld KiB\nlongest pause of the loop: %.1f ms\n",
        ok ? path.c_str() : "(nothing)", static_cast<long long>(bytes), seconds, bytes / seconds / 1e6, usage.ru_maxrss,
        longest);
    return ok ? 0 : 1;
}
