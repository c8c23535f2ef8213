/*
 * Runs the download question as a modal dialog. Execute fills in the caption, the message and the
 * release-notes address, fetches that page into the browser, then blocks in exec. A button, Escape
 * or the title bar's close ends it. OKBtnClick stores 6 and CancelBtnClick 7 before closing, while
 * reject leaves the 0 that Execute set. The event filter catches clicks on the address label and
 * opens the address through the shell.
 */
#include "uFYesNoDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <algorithm>

#include "Exceptions.h"
#include "HttpClient.h"
#include "QtApplication.h"
#include "Shell.h"
#include "Ubrivonappcolors.h"
#include "UpdateRecords.h"
#include "ui_uFYesNoDialog.h"

TFYesNoDialog* FYesNoDialog = nullptr;
std::function<void(TFYesNoDialog&)> TFYesNoDialog::ShownHook;

namespace {
// TColor holds red in the low byte, green in the next and blue in the third, so 0x00FF8000 gives
// red 0x00, green 0x80 and blue 0xFF.
QColor FromTColor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
QString Q(const AnsiString& s) { return QString::fromStdString(s.ToUtf8()); }
}  // namespace

TFYesNoDialog::TFYesNoDialog(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TFYesNoDialog>()) {
    ui->setupUi(this);
    setFixedSize(1018, 671);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Shown above a window that stays on top (the about box's check).
    QWidget* modal = QApplication::activeModalWidget();
    // The dialog takes the stay-on-top flag from its owner or from the active modal window, so the
    // question cannot end up behind a window that stays on top.
    if ((owner && (owner->windowFlags() & Qt::WindowStaysOnTopHint)) ||
        (modal && (modal->windowFlags() & Qt::WindowStaysOnTopHint)))
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    QPalette p = ui->pnBottom->palette();
    p.setColor(QPalette::Window, FromTColor(GetApplicationColor()));
    ui->pnBottom->setAutoFillBackground(true);
    ui->pnBottom->setPalette(p);
    ui->CancelBtn->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    ui->OKBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    ui->Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(48, 48));
    connect(ui->OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(ui->CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    // The caption takes the width its text needs in the font in use; the address follows it.
    ui->lbNovedades->resize(ui->lbNovedades->sizeHint().width(), ui->lbNovedades->height());
    // The address starts 6 pixels past the caption's right edge, but never further left than where
    // the form placed it.
    const int addressLeft = std::max(ui->lbURLDocumento->x(), ui->lbNovedades->geometry().right() + 6);
    ui->lbURLDocumento->move(addressLeft, ui->lbURLDocumento->y());
    ui->lbURLDocumento->installEventFilter(this);
    // Escape answers "no" wherever the focus is, the notes' page included.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { CancelBtnClick(); });
}

TFYesNoDialog::~TFYesNoDialog() {
    // The global is cleared only when it still points at this dialog.
    if (FYesNoDialog == this) FYesNoDialog = nullptr;
}

int TFYesNoDialog::Execute(TActualizacion* update, const AnsiString& message, const AnsiString& caption) {
    setWindowTitle(Q(caption));
    ui->lbMensaje->setText(Q(message));
    // A null update counts as no notes, so both labels hide and nothing is fetched.
    std::string notes = update ? update->urlInstruccionesInstalacion.ToUtf8() : std::string();
    bool hasNotes = !notes.empty();
    ui->lbURLDocumento->setText(QString::fromStdString(notes));
    ui->lbURLDocumento->setVisible(hasNotes);
    ui->lbNovedades->setVisible(hasNotes);
    if (hasNotes) {
        try {
            LoadNotes(notes);
        } catch (const std::exception&) {
            // A page that cannot be shown leaves the browser empty; the question still works.
        }
    }
    // Resetting here stops an answer from an earlier Execute carrying over, and a close through
    // reject keeps it at 0.
    Result = 0;
    // A zero-delay timer runs the hook only once exec's event loop has started and the dialog is
    // showing.
    if (ShownHook) QTimer::singleShot(0, this, [this] { ShownHook(*this); });
    exec();
    return Result;
}

void TFYesNoDialog::LoadNotes(const std::string& address) {
    std::string scheme = UrlScheme(address);
    // Only http and https addresses are fetched; any other scheme leaves the browser empty.
    if (scheme != "http" && scheme != "https") return;
    THttpClient http;
    THttpOptions o;
    o.MaxRedirects = 5;
    o.ConnectTimeoutMs = 10000;
    o.TotalTimeoutMs = 10000;
    // The fetch is capped at 1 MiB, five redirects and ten seconds overall, with TLS verification
    // on.
    o.MaxBytes = 1 << 20;
    o.VerifyTls = true;
    THttpResponse r = http.Get(address, o);
    // Any status other than 200 leaves the browser as it was.
    if (r.Status != 200) return;
    ui->WebBrowser1->ShowPage(r.Body, r.ContentType);
}

void TFYesNoDialog::OKBtnClick() {
    Result = 6;
    done(QDialog::Accepted);
}

void TFYesNoDialog::CancelBtnClick() {
    Result = 7;
    done(QDialog::Rejected);
}

void TFYesNoDialog::lbURLDocumentoClick() {
    QString address = ui->lbURLDocumento->text();
    // The text opens only when IsWebAddress accepts it, with an hourglass shown while the shell
    // opens it.
    if (!IsWebAddress(address)) return;
    THourglass hourglass;
    ShellOpen(address.toStdString());
}

void TFYesNoDialog::keyPressEvent(QKeyEvent* event) {
    // Escape reaches here from any child that does not use it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        CancelBtnClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The title bar's close: no answer.
void TFYesNoDialog::reject() { done(QDialog::Rejected); }

bool TFYesNoDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->lbURLDocumento && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        lbURLDocumentoClick();
        // Returning true consumes the release, so the label does not handle it any further.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
