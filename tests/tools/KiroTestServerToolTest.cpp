// kiro_test_server as someone trying the program by hand runs it: started on
// a script, asked once over loopback, stopped with SIGTERM.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "TempFolders.h"

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;

// The tool as a child process whose standard output the test reads; killed
// if the test ends while it still runs.
class Tool {
public:
    explicit Tool(std::vector<std::string> args) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~Tool() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
    }
    bool Started() const { return pid_ > 0; }
    // The first line it writes, or "" when none comes within the time.
    std::string FirstLine(std::chrono::milliseconds within) {
        std::string text;
        const auto end = Clock::now() + within;
        while (text.find('\n') == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            pollfd p{out_, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return {};
            char buf[256];
            ssize_t n = ::read(out_, buf, sizeof buf);
            if (n <= 0) return {};
            text.append(buf, static_cast<std::size_t>(n));
        }
        return text.substr(0, text.find('\n'));
    }
    // Sends SIGTERM; the exit status, or -1 when it has not ended within the time.
    int Stop(std::chrono::milliseconds within) {
        ::kill(pid_, SIGTERM);
        const auto end = Clock::now() + within;
        int status = 0;
        for (;;) {
            pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                pid_ = -1;
                return status;
            }
            if (r < 0 && errno != EINTR) return -1;
            if (Clock::now() >= end) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};
}  // namespace

TEST(KiroTestServerTool, ServesTheMethodsOfItsScriptUntilStopped) {
    TempFolders folders;
    WriteFile(folders.Path("script.json"), R"({
        "methods": {
            "GetDatosAPP": "codigo=7,nombre=Planora",
            "GetActualizaciones2": "urlInstalacion=$URL/dl/setup.exe,major=1",
            "InsertLOG": 0
        },
        "routes": [{"path": "/notas.html", "body": "<h1>Novedades</h1>", "contentType": "text/html"}]
    })");
    Tool tool({KIRO_TEST_SERVER_TOOL, folders.Path("script.json"), folders.Root()});
    ASSERT_TRUE(tool.Started()) << std::strerror(errno);

    const std::string line = tool.FirstLine(std::chrono::seconds(20));
    const std::string prefix = "serving on http://127.0.0.1:";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << "first line: " << line;
    const int port = std::stoi(line.substr(prefix.size()));
    const std::string url = "http://127.0.0.1:" + std::to_string(port);

    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(5);
    client.set_read_timeout(5);
    auto answer = client.Get("/datasnap/rest/TKIRO/GetActualizaciones2/%22x%22");
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, R"({"result":["urlInstalacion=)" + url + R"(/dl/setup.exe,major=1"]})");
    EXPECT_NE(ReadFile(folders.Root() + "/kiro.ini").find("Port=" + std::to_string(port) + "\r\n"), std::string::npos);

    const int status = tool.Stop(std::chrono::seconds(10));
    ASSERT_NE(status, -1) << "still running ten seconds after SIGTERM";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}
