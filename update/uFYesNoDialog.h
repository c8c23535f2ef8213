#pragma once
// The download question: the offer's text, its release notes beside it, and
// two answers: 6 download, 7 no, 0 closed without choosing.
#include <QDialog>
#include <functional>
#include <memory>

#include "AnsiString.h"

namespace Ui {
class TFYesNoDialog;
}
class TActualizacion;

class TFYesNoDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFYesNoDialog(QWidget* owner);
    ~TFYesNoDialog() override;

    // Shows the dialog modally and returns its answer.
    int Execute(TActualizacion* update, const AnsiString& message, const AnsiString& caption);

    void OKBtnClick();
    void CancelBtnClick();
    void lbURLDocumentoClick();

    // Tests: called once the dialog runs modally, to read it and answer.
    static std::function<void(TFYesNoDialog&)> ShownHook;

    std::unique_ptr<Ui::TFYesNoDialog> ui;
    int Result = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void LoadNotes(const std::string& address);
};

// The dialog while a question runs, otherwise null.
extern TFYesNoDialog* FYesNoDialog;
