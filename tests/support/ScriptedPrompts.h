#pragma once
// A prompt service for tests: each expected box (caption, text, buttons) is
// stated with its answer, in order; any other box fails the test.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Prompt.h"

class ScriptedPrompts : public IPromptService {
public:
    ScriptedPrompts();            // installs itself
    ~ScriptedPrompts() override;  // restores the fallback and fails on unanswered expectations

    // Buttons empty means "any buttons".
    ScriptedPrompts& Expect(std::string caption, std::string text, TMsgDlgBtn answer = TMsgDlgBtn::mbOK,
                            std::vector<TMsgDlgBtn> buttons = {}, std::optional<TMsgDlgType> icon = {});
    // Like Expect, but only checks that the text starts with the given prefix.
    ScriptedPrompts& ExpectPrefix(std::string caption, std::string textPrefix, TMsgDlgBtn answer = TMsgDlgBtn::mbOK);
    // Runs `action` while the box expected last is up, before it is answered
    // (what a user does while a box waits, such as saving a workbook).
    ScriptedPrompts& Then(std::function<void()> action);

    TMsgDlgBtn Show(const PromptRequest& request) override;

    const std::vector<PromptRequest>& Shown() const { return shown_; }
    std::size_t Pending() const { return script_.size(); }

private:
    struct Step {
        std::string caption, text;
        bool prefix;
        TMsgDlgBtn answer;
        std::vector<TMsgDlgBtn> buttons;
        std::optional<TMsgDlgType> icon;
        std::function<void()> action;
    };
    std::deque<Step> script_;
    std::vector<PromptRequest> shown_;
};
