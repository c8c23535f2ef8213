/*
 * Turns a prompt request into a QMessageBox and the pressed button back into the request's button
 * type. BuildMessageBox maps each requested button to a Qt standard button through
 * ToStandardButton, relabels it with ButtonText, and picks the default and Escape buttons. Show
 * runs the box modally and maps the answer back with FromStandardButton, which inverts
 * ToStandardButton by trying the seven values in its list, so a value missing from that list
 * always comes back as the fallback.
 */
#include "QtPrompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>

QString ButtonText(TMsgDlgBtn b) {
    switch (b) {
        case TMsgDlgBtn::mbYes: return QStringLiteral("Sí");
        case TMsgDlgBtn::mbNo: return QStringLiteral("No");
        case TMsgDlgBtn::mbOK: return QStringLiteral("Aceptar");
        case TMsgDlgBtn::mbCancel: return QStringLiteral("Cancelar");
        case TMsgDlgBtn::mbAbort: return QStringLiteral("Anular");
        case TMsgDlgBtn::mbRetry: return QStringLiteral("Reintentar");
        case TMsgDlgBtn::mbIgnore: return QStringLiteral("Ignorar");
    }
    // A value outside the listed cases gets empty text.
    return {};
}

QMessageBox::StandardButton ToStandardButton(TMsgDlgBtn b) {
    switch (b) {
        case TMsgDlgBtn::mbYes: return QMessageBox::Yes;
        case TMsgDlgBtn::mbNo: return QMessageBox::No;
        case TMsgDlgBtn::mbOK: return QMessageBox::Ok;
        case TMsgDlgBtn::mbCancel: return QMessageBox::Cancel;
        case TMsgDlgBtn::mbAbort: return QMessageBox::Abort;
        case TMsgDlgBtn::mbRetry: return QMessageBox::Retry;
        case TMsgDlgBtn::mbIgnore: return QMessageBox::Ignore;
    }
    return QMessageBox::NoButton;
}

// Example: Qt's Retry comes back as mbRetry, while NoButton or any standard button that no listed
// value maps to gives the fallback.
TMsgDlgBtn FromStandardButton(QMessageBox::StandardButton b, TMsgDlgBtn fallback) {
    for (TMsgDlgBtn m : {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel,
                         TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbIgnore})
        if (ToStandardButton(m) == b) return m;
    return fallback;
}

namespace {
QMessageBox::Icon ToIcon(TMsgDlgType t) {
    switch (t) {
        case TMsgDlgType::mtNone: return QMessageBox::NoIcon;
        case TMsgDlgType::mtError: return QMessageBox::Critical;
        case TMsgDlgType::mtWarning: return QMessageBox::Warning;
        case TMsgDlgType::mtInformation: return QMessageBox::Information;
        case TMsgDlgType::mtConfirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

bool Has(const PromptRequest& r, TMsgDlgBtn b) {
    for (TMsgDlgBtn x : r.Buttons)
        if (x == b) return true;
    return false;
}
}  // namespace

std::unique_ptr<QMessageBox> BuildMessageBox(const PromptRequest& r, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(QString::fromStdString(r.Caption));
    // Texts are shown as they are: a "<" in a message is not markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(QString::fromStdString(r.Text));
    box->setIcon(ToIcon(r.Icon));
    // An empty list asks for a single OK button, so the box has at least one button and
    // buttons.front() below is valid.
    std::vector<TMsgDlgBtn> buttons = r.Buttons.empty() ? std::vector<TMsgDlgBtn>{TMsgDlgBtn::mbOK} : r.Buttons;
    for (TMsgDlgBtn b : buttons) {
        // A button listed twice is added only once.
        if (box->button(ToStandardButton(b))) continue;
        QPushButton* button = box->addButton(ToStandardButton(b));
        button->setText(ButtonText(b));
    }
    // A default that is not on the box falls back to the first requested button: buttons {Yes, No}
    // with default mbOK make Yes the default.
    bool asked = box->button(ToStandardButton(r.DefaultButton)) != nullptr;
    box->setDefaultButton(ToStandardButton(asked ? r.DefaultButton : buttons.front()));
    // Has looks at the request's own list; an empty request gets its OK as Escape through the
    // single-button branch.
    if (Has(r, TMsgDlgBtn::mbCancel)) box->setEscapeButton(QMessageBox::Cancel);
    else if (Has(r, TMsgDlgBtn::mbNo)) box->setEscapeButton(QMessageBox::No);
    else if (box->buttons().size() == 1) box->setEscapeButton(box->buttons().front());
    return box;
}

TMsgDlgBtn TQtPromptService::Show(const PromptRequest& r) {
    auto box = BuildMessageBox(r, QApplication::activeWindow());
    // The hourglass of a running loop does not belong on a question.
    bool busy = QGuiApplication::overrideCursor() != nullptr;
    if (busy) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    box->exec();
    if (busy) QGuiApplication::restoreOverrideCursor();
    // Without a clicked button the answer is the Escape button, and failing that the request's
    // default.
    QAbstractButton* clicked = box->clickedButton();
    if (!clicked) clicked = box->escapeButton();
    if (!clicked) return r.DefaultButton;
    return FromStandardButton(box->standardButton(clicked), r.DefaultButton);
}
