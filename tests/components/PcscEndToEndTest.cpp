// The ID-card reader end to end through a real pcscd: the virtual-reader driver
// (vsmartcard's vpcd) connects to a card this test serves on loopback. The
// daemon listens on a socket of the test's own, handed over as systemd does
// (so the system's pcscd, running or socket-activated, is neither used nor
// disturbed; pcscd 1.9 takes no socket name from its environment), and the
// client library is pointed at it by PCSCLITE_CSOCK_NAME.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "DNIeReader.h"
#include "FileUtils.h"
#include "SimulatedDnie.h"
#include "TempFolders.h"

using namespace dnietest;

namespace {

const char kPcscd[] = "/usr/sbin/pcscd";
const char kDriver[] = "/usr/lib/pcsc/drivers/serial/libifdvpcd.so";

// A listening Unix socket at path, or -1.
int ListenUnix(const std::string& path) {
    sockaddr_un a{};
    if (path.size() >= sizeof a.sun_path) return -1;
    a.sun_family = AF_UNIX;
    path.copy(a.sun_path, path.size());
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0 && (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 16) != 0)) {
        close(fd);
        fd = -1;
    }
    return fd;
}

// Two listening sockets on consecutive loopback ports (the driver's two slots).
bool ListenPair(int fds[2], int& port) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        int probe = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            close(probe);
            return false;
        }
        int first = ntohs(a.sin_port);
        close(probe);
        bool ok = first < 65535;
        for (int i = 0; i < 2 && ok; ++i) {
            fds[i] = socket(AF_INET, SOCK_STREAM, 0);
            int one = 1;
            setsockopt(fds[i], SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
            a.sin_port = htons(static_cast<uint16_t>(first + i));
            if (bind(fds[i], reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fds[i], 4) != 0) {
                ok = false;
                close(fds[i]);
                if (i == 1) close(fds[0]);
            }
        }
        if (ok) {
            port = first;
            return true;
        }
    }
    return false;
}

// Serves the simulated card on both slots: frames of a 2-byte length, then an
// APDU or one control byte (0 off, 1 on, 2 reset, 4 ATR).
class VirtualCardServer {
public:
    VirtualCardServer(int listeners[2], std::shared_ptr<SimulatedDnie> card) : card_(std::move(card)) {
        listeners_[0] = listeners[0];
        listeners_[1] = listeners[1];
        thread_ = std::thread([this] { Run(); });
    }
    ~VirtualCardServer() {
        stop_ = true;
        thread_.join();
        for (int fd : listeners_) close(fd);
        for (auto& [fd, buf] : clients_) close(fd);
    }

private:
    void Run() {
        while (!stop_) {
            std::vector<pollfd> fds;
            for (int fd : listeners_) fds.push_back({fd, POLLIN, 0});
            for (auto& [fd, buf] : clients_) fds.push_back({fd, POLLIN, 0});
            if (poll(fds.data(), fds.size(), 100) <= 0) continue;
            for (const pollfd& p : fds) {
                if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
                if (p.fd == listeners_[0] || p.fd == listeners_[1]) {
                    int c = accept(p.fd, nullptr, nullptr);
                    if (c >= 0) clients_[c] = {};
                    continue;
                }
                char chunk[4096];
                ssize_t n = recv(p.fd, chunk, sizeof chunk, 0);
                if (n <= 0) {
                    close(p.fd);
                    clients_.erase(p.fd);
                    continue;
                }
                std::string& buf = clients_[p.fd];
                buf.append(chunk, static_cast<std::size_t>(n));
                while (buf.size() >= 2) {
                    std::size_t len = static_cast<unsigned char>(buf[0]) << 8 | static_cast<unsigned char>(buf[1]);
                    if (buf.size() < 2 + len) break;
                    std::string msg = buf.substr(2, len);
                    buf.erase(0, 2 + len);
                    std::string answer;
                    bool reply = true;
                    if (msg.size() == 1) {
                        reply = msg[0] == 4;
                        if (reply) answer = card_->atr;
                    } else {
                        try {
                            answer = card_->Respond(msg);
                        } catch (const EPCSCError&) {
                            answer = Hex("6F 00");
                        }
                    }
                    if (!reply) continue;
                    std::string frame;
                    frame += static_cast<char>(answer.size() >> 8);
                    frame += static_cast<char>(answer.size() & 0xFF);
                    frame += answer;
                    send(p.fd, frame.data(), frame.size(), MSG_NOSIGNAL);
                }
            }
        }
    }

    int listeners_[2];
    std::shared_ptr<SimulatedDnie> card_;
    std::map<int, std::string> clients_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class Pcscd {
public:
    // pcscd on the listening socket given as systemd gives it: descriptor 3,
    // LISTEN_FDS=1 and LISTEN_PID its own process id.
    Pcscd(const std::string& configFolder, const std::string& log, int listener) {
        // Everything the child needs is made before the fork: the test has threads.
        std::vector<std::string> env = {"LISTEN_FDS=1"};
        for (char** e = environ; *e != nullptr; ++e)
            if (std::strncmp(*e, "LISTEN_", 7) != 0) env.emplace_back(*e);
        char pidVar[32] = "LISTEN_PID=";
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(pidVar);
        envp.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            // The daemon goes when the test goes, however it ends.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
            if (listener == 3) fcntl(3, F_SETFD, 0);
            else if (dup2(listener, 3) != 3) _exit(126);
            char digits[16];
            int n = 0;
            for (pid_t p = getpid(); p > 0 && n < 15; p /= 10) digits[n++] = static_cast<char>('0' + p % 10);
            char* out = pidVar + std::strlen(pidVar);
            while (n > 0) *out++ = digits[--n];
            *out = '\0';
            execle(kPcscd, "pcscd", "-f", "-c", configFolder.c_str(), static_cast<char*>(nullptr), envp.data());
            _exit(127);
        }
    }
    ~Pcscd() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 50; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    bool Alive() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    pid_t pid_ = -1;
};

}  // namespace

TEST(DNIeReaderThroughPcscd, ReadsTheCardOfAVirtualReader) {
    if (!FileExists(kPcscd)) GTEST_SKIP() << "pcscd is not installed (scripts/install-deps.sh)";
    if (!FileExists(kDriver)) GTEST_SKIP() << "vsmartcard-vpcd is not installed (scripts/install-deps.sh)";
    // pcscd keeps its process id in /run/pcscd and stops when it cannot make that folder.
    struct stat run {};
    if (access("/run", W_OK) != 0 && stat("/run/pcscd", &run) != 0)
        GTEST_SKIP() << "pcscd needs the folder /run/pcscd, which only root may make";

    TempFolders tmp;
    std::string socketPath = tmp.Path("pcscd.comm");
    char shortFolder[] = "/tmp/planora-pcsc-XXXXXX";  // a socket's path is short
    if (socketPath.size() >= sizeof(sockaddr_un::sun_path)) {
        ASSERT_NE(mkdtemp(shortFolder), nullptr);
        socketPath = std::string(shortFolder) + "/pcscd.comm";
    }
    struct Cleanup {
        std::string socket, folder;
        ~Cleanup() {
            unlink(socket.c_str());
            if (folder.find("XXXXXX") == std::string::npos) rmdir(folder.c_str());
            unsetenv("PCSCLITE_CSOCK_NAME");
        }
    } cleanup{socketPath, shortFolder};
    // Read by the client library once, at its first call.
    setenv("PCSCLITE_CSOCK_NAME", socketPath.c_str(), 1);

    // No service yet: the connector says so in Spanish.
    TDNIeReader reader;
    try {
        reader.Open();
        ADD_FAILURE() << "listed readers without pcscd";
    } catch (const EPCSCError& e) {
        EXPECT_EQ(e.Message(),
                  "Error de comunicación con la tarjeta: el servicio de tarjetas inteligentes no está disponible.");
    }

    int listeners[2];
    int port = 0;
    ASSERT_TRUE(ListenPair(listeners, port));
    Holder holder;
    holder.surname = "MUÑOZ";
    holder.given = "JOSÉ";
    holder.commonName = "MUÑOZ PÉREZ, JOSÉ (AUTENTICACIÓN)";
    auto card = std::make_shared<SimulatedDnie>(CertificateDirectory(holder));
    VirtualCardServer server(listeners, card);

    std::string conf = tmp.Path("reader.conf.d");
    ForceDirectories(conf);
    WriteFile(conf + "/planora", "FRIENDLYNAME \"Planora Virtual\"\nDEVICENAME 127.0.0.1:" + std::to_string(port) +
                                     "\nLIBPATH " + kDriver + "\nCHANNELID " + std::to_string(port) + "\n");
    std::string log = tmp.Path("pcscd.log");
    const int listener = ListenUnix(socketPath);
    ASSERT_GE(listener, 0) << socketPath << ": " << std::strerror(errno);
    Pcscd daemon(conf, log, listener);
    close(listener);

    bool ready = false;
    for (int i = 0; i < 100 && !ready && daemon.Alive(); ++i) {
        try {
            reader.Open();
            ready = reader.ReaderList().Count() > 0;
        } catch (const EPCSCError&) {}
        if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(ready) << "pcscd did not show the reader; its log:\n" << ReadFile(log);

    // The card may be seen a moment after the reader.
    bool connected = false;
    std::string lastError;
    for (int i = 0; i < 50 && !connected; ++i) {
        try {
            connected = reader.Connect();
        } catch (const EPCSCError& e) {
            lastError = e.Message();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ASSERT_TRUE(connected) << lastError << "\n" << ReadFile(log);
    EXPECT_EQ(reader.AttrCardATRHex(), "3B 7F 38 00 00 00 6A 44 4E 49 65 10 02 4C 34 01 13 03 90 00");
    ASSERT_TRUE(reader.DNIe_Read()) << ReadFile(log);
    EXPECT_EQ(reader.Version().ToUtf8(), "DNIe 2.0");
    EXPECT_EQ(reader.DNI().ToUtf8(), "12345678Z");
    EXPECT_EQ(reader.ApellidosNombre().ToUtf8(), "MUÑOZ PÉREZ, JOSÉ");
    EXPECT_EQ(reader.PrimerApellido(), "MUÑOZ");
    EXPECT_EQ(reader.SegundoApellido().ToUtf8(), "PÉREZ");
    EXPECT_EQ(reader.Nombre().ToUtf8(), "JOSÉ");
    EXPECT_EQ(reader.FechaExpedicion(), EncodeDate(2021, 3, 15));

    reader.Close();
}
