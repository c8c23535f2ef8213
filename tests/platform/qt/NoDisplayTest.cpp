// Without a graphical display both programs say so in Spanish and exit 1
// before Qt would abort them; a platform that needs no display is honoured.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "QtApplication.h"
#include "TempFolders.h"

namespace {
// These are the variables the tests change. DisplayVariables indexes its saved values in this same
// order.
const char* const kDisplayVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

// Puts the three variables back as they were.
class DisplayVariables {
public:
    // Records each variable's value, or nullopt when it is unset, at the same index as in
    // kDisplayVariables.
    DisplayVariables() {
        for (const char* name : kDisplayVariables) {
            const char* value = std::getenv(name);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    // Sets every variable back, unsetting those that had no value.
    ~DisplayVariables() {
        for (std::size_t i = 0; i < saved_.size(); ++i)
            Put(kDisplayVariables[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }
    // A null value unsets the variable, and any other value overwrites it.
    static void Put(const char* name, const char* value) {
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }

private:
    std::vector<std::optional<std::string>> saved_;
};
}  // namespace

// Empty counts as unset. xcb and wayland platforms, with or without options after a colon, need
// DISPLAY or WAYLAND_DISPLAY. Offscreen, minimal and vnc need none, and in a semicolon list one
// such entry is enough. A -platform or --platform argument overrides QT_QPA_PLATFORM, but a
// missing value or a bare value is not read as one.
TEST(GraphicalDisplay, FoundWhenThePlatformQtWillOpenHasWhatItNeeds) {
    struct Case {
        const char *display, *wayland, *platform;
        std::vector<std::string> args;
        bool found;
    } const cases[] = {
        {nullptr, nullptr, nullptr, {}, false},
        {"", "", "", {}, false},  // empty is unset
        {nullptr, nullptr, "xcb", {}, false},
        {nullptr, nullptr, "xcb:dpi=96", {}, false},
        {nullptr, nullptr, "wayland", {}, false},
        {nullptr, nullptr, "wayland-egl", {}, false},
        {nullptr, nullptr, "wayland;xcb", {}, false},
        {":0", nullptr, nullptr, {}, true},
        {nullptr, "wayland-0", nullptr, {}, true},
        {":0", nullptr, "xcb", {}, true},
        {nullptr, "wayland-0", "wayland", {}, true},
        {nullptr, nullptr, "offscreen", {}, true},
        {nullptr, nullptr, "minimal", {}, true},
        {nullptr, nullptr, "vnc:size=800x600", {}, true},
        {nullptr, nullptr, "xcb;offscreen", {}, true},
        {nullptr, nullptr, nullptr, {"-platform", "offscreen"}, true},
        {nullptr, nullptr, nullptr, {"--platform", "offscreen"}, true},
        {nullptr, nullptr, "offscreen", {"-platform", "xcb"}, false},  // the argument comes first
        {nullptr, nullptr, nullptr, {"-platform"}, false},
        {nullptr, nullptr, nullptr, {"offscreen"}, false},
    };
    // Declared before the loop so all three variables are set back when the test ends.
    DisplayVariables restore;
    for (const Case& c : cases) {
        DisplayVariables::Put("DISPLAY", c.display);
        DisplayVariables::Put("WAYLAND_DISPLAY", c.wayland);
        DisplayVariables::Put("QT_QPA_PLATFORM", c.platform);
        std::vector<std::string> args = c.args;
        // argv is built like main's: the program name first and a null terminator last. That is
        // why argc is argv.size() - 1.
        std::vector<char*> argv{const_cast<char*>("planora")};
        // data() on the local copy gives the writable char* that argv needs, and the copy outlives
        // the call.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string what = std::string("DISPLAY=") + (c.display ? c.display : "(unset)") +
                           " WAYLAND_DISPLAY=" + (c.wayland ? c.wayland : "(unset)") +
                           " QT_QPA_PLATFORM=" + (c.platform ? c.platform : "(unset)") +
                           " arguments=" + testing::PrintToString(c.args);
        EXPECT_EQ(GraphicalDisplayFound(static_cast<int>(argv.size()) - 1, argv.data()), c.found) << what;
    }
}

TEST(GraphicalDisplay, BothProgramsWithoutOneSaySoAndExit1) {
    TempFolders folders;  // the programs' special folders point there
    for (const char* program : {PLANORA_UI_PROGRAM, PLANORA_SERVICE_PROGRAM}) {
        // Each program runs once with no platform named and once with xcb. The display variables
        // are named in RunChild's third argument and never set.
        for (const char* platform : {"", "xcb"}) {
            std::vector<std::string> set = {"HOME=" + folders.Root()};
            if (*platform) set.push_back(std::string("QT_QPA_PLATFORM=") + platform);
            ChildResult r = RunChild(program, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}, set, 30000);
            std::string what = std::string(program) + " with QT_QPA_PLATFORM=" + platform;
            EXPECT_TRUE(r.Exited(1)) << what << ": " << r.Describe();
            EXPECT_NE(r.err.find("No se ha encontrado ninguna pantalla gráfica"), std::string::npos)
                << what << ": " << r.err;
            // The message must name both variables, and nothing may reach stdout.
            EXPECT_NE(r.err.find("DISPLAY ni WAYLAND_DISPLAY"), std::string::npos) << what << ": " << r.err;
            EXPECT_EQ(r.out, "") << what;
        }
    }
}

namespace {
// A display number no X server listens on here (neither its socket file nor
// the abstract socket of that name).
std::string UnusedXDisplay() {
    // /proc/net/unix lists one socket per line with its path last. Searching for the path followed
    // by a newline matches both the socket file and the same name shown with @ as an abstract
    // socket.
    std::string sockets;
    if (std::FILE* f = std::fopen("/proc/net/unix", "r")) {
        char block[4096];
        for (std::size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) sockets.append(block, n);
        std::fclose(f);
    }
    // Numbers are tried from 99 upward until one has neither. If /proc/net/unix cannot be read,
    // only the socket file is checked.
    for (int n = 99;; ++n) {
        std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (!std::filesystem::exists(socket) && sockets.find(socket + "\n") == std::string::npos)
            return ":" + std::to_string(n);
    }
}
}  // namespace

TEST(GraphicalDisplay, ADisplayNamedButNotThereIsSaidInSpanishAndBothProgramsExit1) {
    TempFolders folders;
    const std::string display = UnusedXDisplay();
    const struct Case {
        std::vector<std::string> set;
        // The parts are joined with ", ": the display variable, then QT_QPA_PLATFORM, then the
        // command-line platform. The --platform wayland case shows that the argument wins over an
        // offscreen QT_QPA_PLATFORM.
        std::string named;  // what the message shows of the display asked for
        std::vector<std::string> args = {};
    } cases[] = {
        {{"DISPLAY=" + display}, "DISPLAY=" + display},
        // The platform chosen on the command line is named as it was given.
        {{"DISPLAY=" + display}, "DISPLAY=" + display + ", -platform xcb", {"-platform", "xcb"}},
        {{"WAYLAND_DISPLAY=nada", "QT_QPA_PLATFORM=offscreen"},
         "WAYLAND_DISPLAY=nada, QT_QPA_PLATFORM=offscreen, --platform wayland",
         {"--platform", "wayland"}},
        {{"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"}, "DISPLAY=" + display + ", QT_QPA_PLATFORM=xcb"},
        {{"WAYLAND_DISPLAY=nada", "QT_QPA_PLATFORM=wayland"}, "WAYLAND_DISPLAY=nada, QT_QPA_PLATFORM=wayland"},
        {{"QT_QPA_PLATFORM=XCB"}, "QT_QPA_PLATFORM=XCB"},
        {{"DISPLAY=" + display, "QT_QPA_PLATFORM=XCB"}, "DISPLAY=" + display + ", QT_QPA_PLATFORM=XCB"},
    };
    for (const char* program : {PLANORA_UI_PROGRAM, PLANORA_SERVICE_PROGRAM}) {
        for (const Case& c : cases) {
            std::vector<std::string> set = c.set;
            set.push_back("HOME=" + folders.Root());
            // Points the runtime folder at the empty temporary root, so no Wayland socket named
            // nada is found there.
            set.push_back("XDG_RUNTIME_DIR=" + folders.Root());  // no compositor's socket there
            ChildResult r = RunChild(program, c.args, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}, set, 30000);
            const std::string what =
                std::string(program) + " with " + testing::PrintToString(c.set) + testing::PrintToString(c.args);
            EXPECT_TRUE(r.Exited(1)) << what << ": " << r.Describe();
            // stderr is compared whole, so any extra line from Qt also fails the case.
            EXPECT_EQ(r.err, "No se ha encontrado ninguna pantalla gráfica: no se puede abrir la indicada (" + c.named +
                                 ").\nInicie el programa desde una sesión de escritorio gráfica.\n")
                << what;
            EXPECT_EQ(r.out, "") << what;
        }
    }
}

// What Qt says while a window system that does start is started is held back
// only until then: it still reaches stderr.
TEST(GraphicalDisplay, WhatQtSaysWhileItStartsIsStillShown) {
    TempFolders folders;
    // The offscreen platform starts without a display. The unknown rounding policy makes Qt print
    // a warning, and the service keeps running until RunChild's time limit stops it.
    ChildResult r = RunChild(
        PLANORA_SERVICE_PROGRAM, {}, {"DISPLAY", "WAYLAND_DISPLAY"},
        {"HOME=" + folders.Root(), "QT_QPA_PLATFORM=offscreen", "QT_SCALE_FACTOR_ROUNDING_POLICY=ninguna"}, 2000);
    EXPECT_TRUE(r.timedOut) << r.Describe();  // its window was open, until killed
    EXPECT_NE(r.err.find("Unknown scale factor rounding policy: ninguna"), std::string::npos) << r.err;
    // The warning is passed on, and the no-display message is absent.
    EXPECT_EQ(r.err.find("pantalla gráfica"), std::string::npos) << r.err;
}
