// The customer pole display over a pseudo-terminal: the bytes of every
// command as the device reads them, the line settings, the command file, and
// every failure as one line of "display.log".
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include "Exceptions.h"
#include "FileUtils.h"
#include "OemCodePage.h"
#include "SysUtils.h"
#include "TDisplayTPV.h"
#include "TempFolders.h"
#include "VistaPaths.h"

namespace {
std::string Hex(const std::string& bytes) {
    std::string out;
    char buf[4];
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", c);
        if (!out.empty()) out += ' ';
        out += buf;
    }
    return out;
}

const char* const kStamp = "12/12/2026 09:05:07 | ";
}  // namespace

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        TVistaPaths::ResetForTests();
        TVistaPaths::GetInstance()->SetAppSubfolder("/TPV");
        SetClockForTests(EncodeDate(2026, 12, 12) + EncodeTime(9, 5, 7, 0));
        char name[256] = {};
        ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0) << std::strerror(errno);
        device = name;
    }
    void TearDown() override {
        if (master >= 0) ::close(master);
        if (slave >= 0) ::close(slave);
        SetClockForTests(std::nullopt);
        TVistaPaths::ResetForTests();
    }
    // Everything the device has received so far.
    std::string Received() {
        std::string out;
        for (;;) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) return out;
            char buf[4096];
            ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) return out;
            out.append(buf, static_cast<std::size_t>(n));
        }
    }
    std::string LogText() { return FileExists(LogPath()) ? ReadFile(LogPath()) : std::string("(none)"); }
    std::string LogPath() { return folders.CommonAppData() + "/TPV/display.log"; }

    TempFolders folders;
    int master = -1, slave = -1;
    std::string device;
};

TEST_F(DisplayTest, EveryCommandSendsItsBytes) {
    TDisplayTPV d;
    d.Port = device;
    d.InitPort();
    ASSERT_TRUE(d.PortOpen());
    EXPECT_EQ(Received(), "");  // opening sends nothing
    struct Case {
        const char* name;
        std::function<void()> send;
        const char* bytes;
    } cases[] = {
        {"CursorRight", [&] { d.CursorRight(); }, "09"},
        {"CursorLeft", [&] { d.CursorLeft(); }, "08"},
        {"CursorUp", [&] { d.CursorUp(); }, "1F 0A"},
        {"CursorDown", [&] { d.CursorDown(); }, "0A"},
        {"CursorMostRight", [&] { d.CursorMostRight(); }, "1F 0D"},
        {"CursorMostLeft", [&] { d.CursorMostLeft(); }, "0D"},
        {"CursorHome", [&] { d.CursorHome(); }, "0B"},
        {"CursorBottom", [&] { d.CursorBottom(); }, "1F 42"},
        {"CursorPosition(5, 2)", [&] { d.CursorPosition(5, 2); }, "1F 24 05 02"},
        {"CursorPosition(0x15C, 0x5C)", [&] { d.CursorPosition(0x15C, 0x5C); }, "1F 24 5C 5C"},
        {"Clear", [&] { d.Clear(); }, "0C"},
        {"ClearCursorLine", [&] { d.ClearCursorLine(); }, "18"},
        {"Blink(\"\")", [&] { d.Blink(""); }, "1F 45"},
        {"Blink(\"\\41z\")", [&] { d.Blink("\\41z"); }, "1F 45 41 7A"},
        {"Initialize", [&] { d.Initialize(); }, "1B 40"},
        {"SelectOverwriteMode", [&] { d.SelectOverwriteMode(); }, "1F 01"},
        {"SelectVerticalScrollMode", [&] { d.SelectVerticalScrollMode(); }, "1F 02"},
        {"SelectHorizontalScrollMode", [&] { d.SelectHorizontalScrollMode(); }, "1F 03"},
        {"SelfTest", [&] { d.SelfTest(); }, "1F 40"},
        {"DisplayTime(23, 59)", [&] { d.DisplayTime(23, 59); }, "1F 54 17 3B"},
        {"DisplayTime(24, 0)", [&] { d.DisplayTime(24, 0); }, ""},
        {"DisplayTime(12, 60)", [&] { d.DisplayTime(12, 60); }, ""},
        {"DisplayTimeContinuously", [&] { d.DisplayTimeContinuously(); }, "1F 55"},
        {"SetMode('1')", [&] { d.SetMode('1'); }, "04 01 4D 31 17"},
        {"SetMode('\\')", [&] { d.SetMode('\\'); }, "04 01 4D 5C 17"},
        {"SelectCharacterSet('A')", [&] { d.SelectCharacterSet('A'); }, "04 01 49 41 0F"},
        {"SelectCharacterSet('\\')", [&] { d.SelectCharacterSet('\\'); }, "04 01 49 5C 0F"},
        {"TurnAnunciatorONOFF(1, 12)", [&] { d.TurnAnunciatorONOFF(1, 12); }, "1F 23 31 31 32"},
        {"TurnAnunciatorONOFF(2, 0)", [&] { d.TurnAnunciatorONOFF(2, 0); }, ""},
        {"TurnAnunciatorONOFF(0, 20)", [&] { d.TurnAnunciatorONOFF(0, 20); }, ""},
        {"Print(\"Año ñ €\")", [&] { d.Print("Año ñ €"); }, "41 A4 6F 20 A4 20 3F"},
        {"Print(\"‘á’\\n\")", [&] { d.Print("‘á’\n"); }, "27 A0 27 0A"},
        {"Send(\"\\n\\r\")", [&] { d.Send(AnsiString::FromBytes("\n\r")); }, "0A 0D"},
    };
    for (const Case& c : cases) {
        c.send();
        std::string got = Hex(Received());
        EXPECT_EQ(got, c.bytes) << c.name;
        std::printf("[ bytes    ] %-30s %s\n", c.name, got.empty() ? "(nothing)" : got.c_str());
    }
    d.SetSetModeMask(AnsiString::FromBytes("\\1B<MODE>\\0D<MODE>"));
    d.SetMode('x');
    EXPECT_EQ(Hex(Received()), "1B 78 0D 78");
    EXPECT_EQ(LogText(), "(none)");
}

TEST_F(DisplayTest, PortIsRawNineThousandSixHundredEightNOneAndBlocking) {
    TDisplayTPV d;
    d.Port = device;
    d.InitPort();
    ASSERT_TRUE(d.PortOpen());
    termios t{};
    ASSERT_EQ(::tcgetattr(slave, &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B9600));
    EXPECT_EQ(::cfgetispeed(&t), static_cast<speed_t>(B9600));
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_TRUE(t.c_cflag & CLOCAL);
    EXPECT_TRUE(t.c_cflag & CREAD);
    EXPECT_FALSE(t.c_cflag & (PARENB | CSTOPB | CRTSCTS));
    EXPECT_FALSE(t.c_oflag & OPOST);
    EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | ICRNL));
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
    int flags = ::fcntl(d.PortHandle(), F_GETFL);
    EXPECT_FALSE(flags & O_NONBLOCK);
    EXPECT_EQ(flags & O_ACCMODE, O_RDWR);

    // A second component is refused while the first holds the port; the first
    // may open it again, closing its own first.
    TDisplayTPV other;
    other.Port = device;
    other.InitPort();
    EXPECT_FALSE(other.PortOpen());
    d.InitPort();
    EXPECT_TRUE(d.PortOpen());
    d.CursorHome();
    EXPECT_EQ(Hex(Received()), "0B");
    EXPECT_EQ(LogText(), std::string(kStamp) + "Error abriendo puerto\r\n");
    EXPECT_EQ(TSerialPort::DevicePath("ttyS0"), "/dev/ttyS0");
    EXPECT_EQ(TSerialPort::DevicePath("/dev/ttyUSB1"), "/dev/ttyUSB1");
}

TEST_F(DisplayTest, ThePortIsExclusiveWhileOpenAndFreeOnceClosed) {
    // Read on the test's own handle of the device, which outlives the component's.
    auto exclusive = [&] {
        int on = -1;
        EXPECT_EQ(::ioctl(slave, TIOCGEXCL, &on), 0) << std::strerror(errno);
        return on;
    };
    {
        TDisplayTPV d;
        d.Port = device;
        d.InitPort();
        ASSERT_TRUE(d.PortOpen());
        EXPECT_EQ(exclusive(), 1);
        d.InitPort();  // opened again: closed first, so exclusive again
        ASSERT_TRUE(d.PortOpen());
        EXPECT_EQ(exclusive(), 1);
        // A refused second component leaves the first one's mode alone.
        TDisplayTPV other;
        other.Port = device;
        other.InitPort();
        EXPECT_FALSE(other.PortOpen());
        EXPECT_EQ(exclusive(), 1);
    }
    EXPECT_EQ(exclusive(), 0);
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << std::strerror(errno);
    if (fd >= 0) ::close(fd);

    // Another program's lock refuses the open: the mode set on the way in is
    // cleared again, or that program (and every later open but root's) is
    // kept out of a port this program does not even hold.
    const int locker = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(locker, 0) << std::strerror(errno);
    ASSERT_EQ(::flock(locker, LOCK_EX | LOCK_NB), 0) << std::strerror(errno);
    {
        TDisplayTPV refused;
        refused.Port = device;
        refused.InitPort();
        EXPECT_FALSE(refused.PortOpen());
        EXPECT_EQ(exclusive(), 0);
    }
    ::close(locker);
    EXPECT_EQ(exclusive(), 0);
    TDisplayTPV after;
    after.Port = device;
    after.InitPort();
    EXPECT_TRUE(after.PortOpen());
}

TEST_F(DisplayTest, CommandFileChangesOnlyTheCommandsItNames) {
    WriteFile(folders.CommonAppData() + "/TPV/DEC.ini", "[Commands]\r\nCursorHome=\\1F\\48\r\n");
    TDisplayTPV d;
    d.Port = device;
    d.InitPort();
    d.CursorHome();
    EXPECT_EQ(Hex(Received()), "1F 48");
    d.CursorUp();
    d.CursorPosition(1, 1);
    EXPECT_EQ(Hex(Received()), "1F 0A 1F 24 01 01");
    EXPECT_EQ(d.Commands().CursorRight, AnsiString("\\09"));
    // Read once, when the component is made.
    WriteFile(folders.CommonAppData() + "/TPV/DEC.ini", "[Commands]\r\nCursorHome=\\0B\r\nClear=\\1F\\0C\r\n");
    d.CursorHome();
    EXPECT_EQ(Hex(Received()), "1F 48");
    d.Commands().ReadIniFile();
    d.Clear();
    EXPECT_EQ(Hex(Received()), "1F 0C");
}

TEST(DisplayEscapesTest, EscapesBecomeBytesWithoutReadingPastTheText) {
    struct Case {
        std::string text, bytes;
    } cases[] = {
        {"\\1FB", "1F 42"},
        {"ab\\", "61 62 00"},
        {"\\G1x", "00 78"},
        {"\\:5", "A5"},
        {"\\1", "01"},
        {"\\", "00"},
        {"", ""},
        {"\\ff\\FF", "FF FF"},
        {"\\4142", "41 34 32"},
        {"\\*?", "AF"},
        {std::string("\\\0A", 3), "00"},
        {"a\\0", "61 00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(TDisplayTPV::ASCIITOHEX(AnsiString::FromBytes(c.text)).Bytes()), c.bytes) << c.text;
    struct Digits {
        const char* text;
        int value;
    } digits[] = {{"", 0},   {"1F", 0x1F}, {"12345", 0x1234}, {":5", 0xA5}, {"G1", 0},
                  {"1G", 1}, {"*", 10},    {"?", 15},         {"fF", 0xFF}};
    for (const Digits& d : digits) EXPECT_EQ(TDisplayTPV::HexToInt(d.text), d.value) << d.text;
}

TEST(OemCodePageTest, SpanishLettersMapAndTheRestBecomesAQuestionMark) {
    EXPECT_EQ(Hex(CharToOem("ñÑáéíóúü¿¡ºª").Bytes()), "A4 A5 A0 82 A1 A2 A3 81 A8 AD A7 A6");
    EXPECT_EQ(Hex(CharToOem("€‘’“”").Bytes()), "3F 27 27 22 22");
    EXPECT_EQ(CharToOem("plain 0-9\r\n").Bytes(), "plain 0-9\r\n");
    EXPECT_EQ(OemByte(0x81), '?');  // undefined in Windows-1252
}

TEST_F(DisplayTest, NewComponentSendsNothingAndLogsSendsWithoutAPort) {
    TDisplayTPV d;
    EXPECT_FALSE(d.PortOpen());
    EXPECT_EQ(d.Port, "");
    EXPECT_EQ(d.ColCount, 20u);
    EXPECT_EQ(d.RowCount, 2u);
    EXPECT_EQ(d.ModeMask().Bytes(), std::string("\x04\x01M<MODE>\x17"));
    EXPECT_EQ(LogText(), "(none)");
    d.Clear();
    EXPECT_EQ(LogText(), std::string(kStamp) + "Error, el puerto no est\xE1 abierto | 9\r\n");
    EXPECT_EQ(Received(), "");
}

TEST_F(DisplayTest, EachFailureAppendsOneLineAndKeepsWhatWasThere) {
    const std::string before = "l\xEDnea anterior\r\notra sin salto";
    WriteFile(LogPath(), before);
    TDisplayTPV d;
    d.Port = folders.Path("no-such-port");
    d.InitPort();
    EXPECT_FALSE(d.PortOpen());
    std::string expected = before + "\r\n" + kStamp + "Error abriendo puerto\r\n";
    EXPECT_EQ(LogText(), expected);

    d.Port = "/dev/null";  // a device, but not a terminal
    d.InitPort();
    EXPECT_TRUE(d.PortOpen());
    expected += std::string(kStamp) + "Error configurando puerto\r\n";
    EXPECT_EQ(LogText(), expected);
    d.Clear();  // sent to the device as it is
    EXPECT_EQ(LogText(), expected);

    d.Port = device;
    d.InitPort();
    ASSERT_TRUE(d.PortOpen());
    ::close(master);
    master = -1;
    d.Clear();
    expected += std::string(kStamp) + "Error enviando datos al puerto | 5\r\n";
    EXPECT_EQ(LogText(), expected);
}

TEST_F(DisplayTest, PortThatTakesNothingTimesOut) {
    TDisplayTPV d;
    d.Port = device;
    d.SendTimeoutMs = 200;
    d.InitPort();
    ASSERT_TRUE(d.PortOpen());
    auto start = std::chrono::steady_clock::now();
    d.Send(AnsiString(1 << 20, 'x'));  // far more than the terminal holds; nobody reads
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_GE(took, std::chrono::milliseconds(190));
    EXPECT_EQ(LogText(), std::string(kStamp) + "Error enviando datos al puerto | 110\r\n");
}

TEST_F(DisplayTest, LogThatCannotBeWrittenRaisesTheFileCreationError) {
    TDisplayTPV d;
    std::filesystem::create_directory(LogPath());  // a folder where the log should be
    EXPECT_THROW(d.Send("x"), EFCreateError);
    d.Port = folders.Path("no-such-port");
    EXPECT_THROW(d.InitPort(), EFCreateError);
    TVistaPaths::GetInstance()->AppSubfolder = "/missing";
    EXPECT_THROW(d.Clear(), EFCreateError);
}
