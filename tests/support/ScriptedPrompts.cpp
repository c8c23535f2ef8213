#include "ScriptedPrompts.h"

#include <gtest/gtest.h>

ScriptedPrompts::ScriptedPrompts() { SetPromptService(this); }

ScriptedPrompts::~ScriptedPrompts() {
    SetPromptService(nullptr);
    for (const Step& s : script_) ADD_FAILURE() << "expected box never shown: [" << s.caption << "] " << s.text;
}

ScriptedPrompts& ScriptedPrompts::Expect(std::string caption, std::string text, TMsgDlgBtn answer,
                                         std::vector<TMsgDlgBtn> buttons, std::optional<TMsgDlgType> icon) {
    script_.push_back({std::move(caption), std::move(text), false, answer, std::move(buttons), icon, {}});
    return *this;
}

ScriptedPrompts& ScriptedPrompts::ExpectPrefix(std::string caption, std::string prefix, TMsgDlgBtn answer) {
    script_.push_back({std::move(caption), std::move(prefix), true, answer, {}, {}, {}});
    return *this;
}

ScriptedPrompts& ScriptedPrompts::Then(std::function<void()> action) {
    if (script_.empty()) ADD_FAILURE() << "Then without an expected box";
    else script_.back().action = std::move(action);
    return *this;
}

TMsgDlgBtn ScriptedPrompts::Show(const PromptRequest& r) {
    shown_.push_back(r);
    if (script_.empty()) {
        ADD_FAILURE() << "unexpected box: [" << r.Caption << "] " << r.Text;
        return r.DefaultButton;
    }
    Step s = script_.front();
    script_.pop_front();
    EXPECT_EQ(r.Caption, s.caption);
    if (s.prefix) {
        EXPECT_EQ(r.Text.substr(0, s.text.size()), s.text) << "whole text: " << r.Text;
    } else {
        EXPECT_EQ(r.Text, s.text);
    }
    if (!s.buttons.empty()) {
        EXPECT_EQ(r.Buttons.size(), s.buttons.size()) << "buttons of [" << r.Caption << "]";
        for (std::size_t i = 0; i < r.Buttons.size() && i < s.buttons.size(); ++i) {
            EXPECT_EQ(ButtonName(r.Buttons[i]), std::string(ButtonName(s.buttons[i])));
        }
    }
    if (s.icon) {
        EXPECT_EQ(IconName(r.Icon), std::string(IconName(*s.icon)));
    }
    if (s.action) s.action();
    return s.answer;
}
