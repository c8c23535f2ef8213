#include "Prompt.h"

#include <iostream>

#include "Application.h"

namespace {
class StderrPrompts : public IPromptService {
public:
    TMsgDlgBtn Show(const PromptRequest& r) override {
        std::cerr << "[" << r.Caption << "] " << r.Text << "\n";
        return r.DefaultButton;
    }
};
StderrPrompts fallback;
IPromptService* current = nullptr;
}  // namespace

IPromptService& Prompts() { return current ? *current : fallback; }
void SetPromptService(IPromptService* s) { current = s; }

TMsgDlgBtn ShowMessageBox(const std::string& text, const std::string& caption, TMsgDlgType icon,
                          std::vector<TMsgDlgBtn> buttons, TMsgDlgBtn defaultButton) {
    PromptRequest r;
    r.Caption = caption;
    r.Text = text;
    r.Icon = icon;
    r.Buttons = std::move(buttons);
    r.DefaultButton = defaultButton;
    return Prompts().Show(r);
}

void ShowMessage(const std::string& text) { ShowMessageBox(text, Application().Title, TMsgDlgType::mtNone); }

const char* ButtonName(TMsgDlgBtn b) {
    switch (b) {
        case TMsgDlgBtn::mbYes: return "Yes";
        case TMsgDlgBtn::mbNo: return "No";
        case TMsgDlgBtn::mbOK: return "OK";
        case TMsgDlgBtn::mbCancel: return "Cancel";
        case TMsgDlgBtn::mbAbort: return "Abort";
        case TMsgDlgBtn::mbRetry: return "Retry";
        case TMsgDlgBtn::mbIgnore: return "Ignore";
    }
    return "?";
}

const char* IconName(TMsgDlgType t) {
    switch (t) {
        case TMsgDlgType::mtNone: return "none";
        case TMsgDlgType::mtError: return "error";
        case TMsgDlgType::mtWarning: return "warning";
        case TMsgDlgType::mtInformation: return "information";
        case TMsgDlgType::mtConfirmation: return "confirmation";
    }
    return "?";
}

void TApplication::Terminate() {
    terminated_ = true;
    if (terminateHook_) terminateHook_();
}

TApplication& Application() {
    static TApplication app;
    return app;
}
