#pragma once
// A chooser service for tests: each expected chooser (kind, title) is stated
// with its answer, in order; any other chooser fails the test.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "Choosers.h"

class ScriptedChoosers : public IChooserService {
public:
    ScriptedChoosers();            // installs itself
    ~ScriptedChoosers() override;  // restores the fallback and fails on unanswered expectations

    // answer empty means the user cancelled.
    ScriptedChoosers& Expect(TChooserKind kind, std::string title, std::optional<std::string> answer);

    std::optional<std::string> Choose(const ChooserRequest& request) override;

    const std::vector<ChooserRequest>& Shown() const { return shown_; }

private:
    struct Step {
        TChooserKind kind;
        std::string title;
        std::optional<std::string> answer;
    };
    std::deque<Step> script_;
    std::vector<ChooserRequest> shown_;
};
