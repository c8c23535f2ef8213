#include "ScriptedChoosers.h"

#include <gtest/gtest.h>

ScriptedChoosers::ScriptedChoosers() { SetChooserService(this); }

ScriptedChoosers::~ScriptedChoosers() {
    SetChooserService(nullptr);
    for (const Step& s : script_)
        ADD_FAILURE() << "expected chooser never shown: [" << ChooserKindName(s.kind) << "] " << s.title;
}

ScriptedChoosers& ScriptedChoosers::Expect(TChooserKind kind, std::string title, std::optional<std::string> answer) {
    script_.push_back({kind, std::move(title), std::move(answer)});
    return *this;
}

std::optional<std::string> ScriptedChoosers::Choose(const ChooserRequest& r) {
    shown_.push_back(r);
    if (script_.empty()) {
        ADD_FAILURE() << "unexpected chooser: [" << ChooserKindName(r.Kind) << "] " << r.Title;
        return std::nullopt;
    }
    Step s = script_.front();
    script_.pop_front();
    EXPECT_EQ(ChooserKindName(r.Kind), std::string(ChooserKindName(s.kind)));
    EXPECT_EQ(r.Title, s.title);
    return s.answer;
}
