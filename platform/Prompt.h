#pragma once
// Every message box of the program goes through one prompt service, so that
// the Qt window shows it and tests answer it from a script.
#include <string>
#include <vector>

enum class TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore };
enum class TMsgDlgType { mtNone, mtError, mtWarning, mtInformation, mtConfirmation };

struct PromptRequest {
    std::string Caption;
    std::string Text;
    std::vector<TMsgDlgBtn> Buttons{TMsgDlgBtn::mbOK};
    TMsgDlgType Icon = TMsgDlgType::mtNone;
    TMsgDlgBtn DefaultButton = TMsgDlgBtn::mbOK;
};

class IPromptService {
public:
    virtual ~IPromptService() = default;
    // Shows the box and returns the button the user pressed.
    virtual TMsgDlgBtn Show(const PromptRequest& request) = 0;
};

// The service in use. Until one is installed, boxes are written to standard
// error and answered with their default button, so a program without a window
// never blocks.
IPromptService& Prompts();
// Installs a service (not owned); nullptr restores the fallback.
void SetPromptService(IPromptService* service);

// The two shapes nearly every caller uses.
TMsgDlgBtn ShowMessageBox(const std::string& text, const std::string& caption, TMsgDlgType icon,
                          std::vector<TMsgDlgBtn> buttons = {TMsgDlgBtn::mbOK},
                          TMsgDlgBtn defaultButton = TMsgDlgBtn::mbOK);
void ShowMessage(const std::string& text);  // the application's title as caption

const char* ButtonName(TMsgDlgBtn b);
const char* IconName(TMsgDlgType t);
