/*
 * Builds the frameless about box from the data module's version block and makes the support label
 * act as a link that opens on release. With the "gi" switch on the command line it also saves a
 * picture of itself. OpenAboutBox creates a new box on each call and records it in FSplash. The
 * destructor clears FSplash only while it still points at that box.
 */
#include "UFSPLASH.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QStyle>

#include "Application.h"
#include "Exceptions.h"
#include "PlanoraData.h"
#include "QtApplication.h"
#include "Shell.h"
#include "ui_UFSPLASH.h"

TFSplash* FSplash = nullptr;
QStringList* TFSplash::CommandLineForTests = nullptr;

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
void SetLinkColour(QLabel* label, const char* colour) {
    label->setStyleSheet(QString("color: %1; font-family: Arial; font-size: 9px;").arg(colour));
}
}  // namespace

TFSplash::TFSplash(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TFSplash>()) {
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(500, 417);
    ui->imgPlanora->setText("<span style='font-size:40pt; font-weight:bold; color:#1f4e79'>Planora</span>");
    ui->imgPlanora->setVisible(true);
    ui->imgPlanora->lower();
    ui->bActualizar->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    ui->bActualizar->setFocus();
    // Without the data module every version value is an empty string, so the box still opens, with
    // blank texts.
    const TAppVersionInfo* v = PlanoraData ? PlanoraData->VersionInfo1.get() : nullptr;
    auto value = [v](const char* key) { return v ? v->QueryStringValue(key) : std::string(); };
    setWindowTitle(Q(value("CompanyName") + " - " + value("ProductName") + " -> Acerca"));
    ui->lbProductVersion->setText(Q(value("ProductVersion")));
    ui->LabelLegalCopyright->setText(Q(value("LegalCopyright")));
    ui->LabelTelefono->setText(Q(value("Telefono")));
    SupportLink = value("WWW");
    ui->LabelWWW->installEventFilter(this);
    connect(ui->bActualizar, &QPushButton::clicked, this, Guarded([this](bool) { bActualizarClick(); }));
    connect(ui->bCerrar, &QPushButton::clicked, this, [this] { reject(); });
}

TFSplash::~TFSplash() {
    // When an older box is destroyed after a newer one was opened, the newer one stays in FSplash.
    if (FSplash == this) FSplash = nullptr;
}

void TFSplash::bActualizarClick() {
    if (PlanoraData) PlanoraData->RunUpdateCheck(false);
}

void TFSplash::LabelWWWMouseDown() { SetLinkColour(ui->LabelWWW, "#ff0000"); }

void TFSplash::LabelWWWMouseUp(const QPoint& pos) {
    // Releasing outside the label cancels the click, and only the colour is restored.
    if (ui->LabelWWW->rect().contains(pos)) {
        THourglass hourglass;
        ShellOpen(SupportLink);
    }
    SetLinkColour(ui->LabelWWW, "#0000ff");
}

bool TFSplash::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->LabelWWW) {
        if (event->type() == QEvent::MouseButtonPress) {
            LabelWWWMouseDown();
            // Both press and release are consumed, so the label never handles them itself.
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            LabelWWWMouseUp(static_cast<QMouseEvent*>(event)->position().toPoint());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFSplash::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QStringList args = CommandLineForTests ? *CommandLineForTests : QCoreApplication::arguments();
    if (!HasSwitch(args, "gi")) return;
    // The picture is the dialog as just shown. The file name is relative, so the file lands in the
    // current working directory, and a failed save is raised as an error.
    QPixmap image = grab();
    if (!image.save("Splash.bmp", "BMP")) throw EFCreateError("No se puede crear el fichero Splash.bmp");
}

bool HasSwitch(const QStringList& arguments, const QString& name) {
    // Index 0 is skipped as the program itself. "-gi" and "/GI" match "gi", but "--gi" does not,
    // since only the first character is taken as the prefix.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a.size() > 1 && (a[0] == '-' || a[0] == '/') && a.mid(1).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void OpenAboutBox(QWidget* owner) {
    FSplash = new TFSplash(owner);
    // The box is not deleted when exec returns: it lives on as a child of owner, and FSplash keeps
    // pointing at it.
    FSplash->exec();
}
