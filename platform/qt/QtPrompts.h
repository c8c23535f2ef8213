#pragma once
// Message boxes of the prompt service as QMessageBox, with Spanish buttons.
#include <QMessageBox>
#include <QString>
#include <memory>

#include "Prompt.h"

// The box for a request, not yet shown: caption, plain text, icon, the
// buttons asked for with Spanish texts, the default button, and Escape on
// Cancel, else No, else the only button.
std::unique_ptr<QMessageBox> BuildMessageBox(const PromptRequest& request, QWidget* parent = nullptr);
QString ButtonText(TMsgDlgBtn button);
QMessageBox::StandardButton ToStandardButton(TMsgDlgBtn button);
TMsgDlgBtn FromStandardButton(QMessageBox::StandardButton button, TMsgDlgBtn fallback);

class TQtPromptService : public IPromptService {
public:
    // Shows the box modally over the active window and answers the button
    // pressed (closing the box answers its Escape button, else the default).
    TMsgDlgBtn Show(const PromptRequest& request) override;
};
