#pragma once
// The about box: the program's picture with its version, legal notice,
// telephone and support link from the version block, and the update check on
// request. It stays on top of other windows.
#include <QDialog>
#include <QStringList>
#include <memory>
#include <string>

namespace Ui {
class TFSplash;
}

class TFSplash : public QDialog {
    Q_OBJECT
public:
    explicit TFSplash(QWidget* owner);
    ~TFSplash() override;

    void bActualizarClick();
    void LabelWWWMouseDown();
    // pos: where the button was released, in the label's coordinates.
    void LabelWWWMouseUp(const QPoint& pos);

    std::unique_ptr<Ui::TFSplash> ui;
    std::string SupportLink;

    // The command line the "gi" switch is looked for in (the program's own unless a test sets it).
    static QStringList* CommandLineForTests;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The latest about box, owned by the window that opened it.
extern TFSplash* FSplash;

// Creates a new about box owned by the main window and shows it modally.
void OpenAboutBox(QWidget* owner);
// Whether the command line holds the switch ("-gi" or "/gi", any case).
bool HasSwitch(const QStringList& arguments, const QString& name);
