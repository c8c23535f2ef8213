#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "QtPrompts.h"

namespace {
struct BoxCase {
    PromptRequest request;
    QMessageBox::Icon icon;
    QStringList texts;  // the buttons' texts, sorted
    QString defaultText;
    QString escapeText;  // empty: no Escape button
};

QStringList Texts(const QMessageBox& box) {
    QStringList t;
    for (QAbstractButton* b : box.buttons()) t << b->text();
    t.sort();
    return t;
}

PromptRequest Req(std::vector<TMsgDlgBtn> buttons, TMsgDlgType icon, TMsgDlgBtn def) {
    PromptRequest r;
    r.Caption = "Advertencia";
    r.Text = "¿Desea continuar? <b>no</b>";
    r.Buttons = std::move(buttons);
    r.Icon = icon;
    r.DefaultButton = def;
    return r;
}
}  // namespace

TEST(QtPrompts, BuildsTheBoxAskedFor) {
    using B = TMsgDlgBtn;
    using T = TMsgDlgType;
    const BoxCase cases[] = {
        {Req({B::mbOK}, T::mtError, B::mbOK), QMessageBox::Critical, {"Aceptar"}, "Aceptar", "Aceptar"},
        {Req({B::mbYes, B::mbNo}, T::mtInformation, B::mbYes), QMessageBox::Information, {"No", "Sí"}, "Sí", "No"},
        {Req({B::mbYes, B::mbNo, B::mbCancel}, T::mtConfirmation, B::mbNo),
         QMessageBox::Question,
         {"Cancelar", "No", "Sí"},
         "No",
         "Cancelar"},
        {Req({B::mbOK, B::mbCancel}, T::mtWarning, B::mbCancel),
         QMessageBox::Warning,
         {"Aceptar", "Cancelar"},
         "Cancelar",
         "Cancelar"},
        {Req({B::mbAbort, B::mbRetry, B::mbIgnore}, T::mtNone, B::mbRetry),
         QMessageBox::NoIcon,
         {"Anular", "Ignorar", "Reintentar"},
         "Reintentar",
         ""},
        // A default that is not among the buttons falls back to the first one.
        {Req({B::mbYes, B::mbNo}, T::mtConfirmation, B::mbOK), QMessageBox::Question, {"No", "Sí"}, "Sí", "No"},
    };
    for (const BoxCase& c : cases) {
        auto box = BuildMessageBox(c.request);
        SCOPED_TRACE(c.texts.join(",").toStdString());
        EXPECT_EQ(box->windowTitle(), QString("Advertencia"));
        EXPECT_EQ(box->text(), QString("¿Desea continuar? <b>no</b>"));
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->icon(), c.icon);
        EXPECT_EQ(Texts(*box), c.texts);
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->defaultButton()->text(), c.defaultText);
        EXPECT_EQ(box->escapeButton() ? box->escapeButton()->text() : QString(), c.escapeText);
    }
}

TEST(QtPrompts, ShowAnswersTheButtonPressed) {
    TQtPromptService service;
    auto press = [](QString text) {
        QTimer::singleShot(0, [text] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* b : box->buttons())
                if (b->text() == text) b->click();
        });
    };
    using B = TMsgDlgBtn;
    press("No");
    EXPECT_EQ(service.Show(Req({B::mbYes, B::mbNo}, TMsgDlgType::mtConfirmation, B::mbYes)), B::mbNo);
    press("Cancelar");
    EXPECT_EQ(service.Show(Req({B::mbYes, B::mbNo, B::mbCancel}, TMsgDlgType::mtConfirmation, B::mbYes)), B::mbCancel);
    // Closing the box answers its Escape button.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(service.Show(Req({B::mbYes, B::mbNo}, TMsgDlgType::mtConfirmation, B::mbYes)), B::mbNo);
}
