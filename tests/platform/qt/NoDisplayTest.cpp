// Without a graphical display both programs say so in Spanish and exit 1
// before Qt would abort them; a platform that needs no display is honoured.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "QtApplication.h"
#include "TempFolders.h"

namespace {
const char* const kDisplayVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

// Puts the three variables back as they were.
class DisplayVariables {
public:
    DisplayVariables() {
        for (const char* name : kDisplayVariables) {
            const char* value = std::getenv(name);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~DisplayVariables() {
        for (std::size_t i = 0; i < saved_.size(); ++i)
            Put(kDisplayVariables[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }
    static void Put(const char* name, const char* value) {
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }

private:
    std::vector<std::optional<std::string>> saved_;
};
}  // namespace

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
    DisplayVariables restore;
    for (const Case& c : cases) {
        DisplayVariables::Put("DISPLAY", c.display);
        DisplayVariables::Put("WAYLAND_DISPLAY", c.wayland);
        DisplayVariables::Put("QT_QPA_PLATFORM", c.platform);
        std::vector<std::string> args = c.args;
        std::vector<char*> argv{const_cast<char*>("planora")};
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
        for (const char* platform : {"", "xcb"}) {
            std::vector<std::string> set = {"HOME=" + folders.Root()};
            if (*platform) set.push_back(std::string("QT_QPA_PLATFORM=") + platform);
            ChildResult r = RunChild(program, {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}, set, 30000);
            std::string what = std::string(program) + " with QT_QPA_PLATFORM=" + platform;
            EXPECT_TRUE(r.Exited(1)) << what << ": " << r.Describe();
            EXPECT_NE(r.err.find("No se ha encontrado ninguna pantalla gráfica"), std::string::npos)
                << what << ": " << r.err;
            EXPECT_NE(r.err.find("DISPLAY ni WAYLAND_DISPLAY"), std::string::npos) << what << ": " << r.err;
            EXPECT_EQ(r.out, "") << what;
        }
    }
}
