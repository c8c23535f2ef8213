/*
 * Shows the progress state of the base class (caption, text, range, position and whether Cancel is
 * offered) in an application-modal Qt dialog. Changed pushes new values to the widgets through
 * Flush, throttled while the window is shown. VisibleChanged flushes and then shows or hides the
 * window. The label, bar and button are children of window_, which this object owns.
 */
#include "QtProgressDialog.h"

#include <algorithm>

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// Escape and the close box count as Cancel, and only while Cancel is offered.
class TQtProgressDialog::Window_ : public QDialog {
public:
    Window_(TQtProgressDialog* owner, QWidget* parent) : QDialog(parent), owner_(owner) {}
    // The window is not closed here; what happens on cancel is left to Cancel.
    void reject() override { owner_->Cancel(); }

private:
    TQtProgressDialog* owner_;
};

TQtProgressDialog::TQtProgressDialog(QWidget* parent) : window_(std::make_unique<Window_>(this, parent)) {
    window_->setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(window_.get());
    label_ = new QLabel(window_.get());
    label_->setTextFormat(Qt::PlainText);
    bar_ = new QProgressBar(window_.get());
    cancel_ = new QPushButton(QStringLiteral("Cancelar"), window_.get());
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addWidget(cancel_, 0, Qt::AlignRight);
    // window_ is the context, so the connection ends with the window.
    QObject::connect(cancel_, &QPushButton::clicked, window_.get(), [this] { Cancel(); });
    window_->resize(420, window_->sizeHint().height());
    // The widgets start out showing the initial state.
    Changed();
}

TQtProgressDialog::~TQtProgressDialog() = default;

void TQtProgressDialog::Changed() {
    // While shown, the window follows at most every 50 ms; hidden, at once.
    auto now = std::chrono::steady_clock::now();
    // After a flush at 0 ms, a change at 10 ms schedules a flush at 60 ms, and a change at 30 ms
    // only updates the state; the timer then shows the latest values.
    if (Visible() && now - lastFlush_ < std::chrono::milliseconds(50)) {
        if (!pending_) {
            pending_ = true;
            QTimer::singleShot(50, window_.get(), [this] {
                // pending_ is tested because a direct Flush in between, such as from
                // VisibleChanged, may have shown the values already.
                if (pending_) Flush();
            });
        }
        return;
    }
    Flush();
}

void TQtProgressDialog::Flush() {
    pending_ = false;
    lastFlush_ = std::chrono::steady_clock::now();
    window_->setWindowTitle(QString::fromStdString(Caption()));
    label_->setText(QString::fromStdString(Text()));
    // A Max below Min makes the range Min..Min: Min 10 and Max 5 give 10..10. The position is
    // clamped into that range.
    int top = std::max(Min(), Max());
    bar_->setRange(Min(), top);
    bar_->setValue(std::clamp(Position(), Min(), top));
    cancel_->setVisible(ShowCancel());
}

void TQtProgressDialog::VisibleChanged() {
    // The widgets are filled before the window appears, so it never shows stale values.
    Flush();
    if (Visible()) {
        window_->show();
        window_->raise();
    } else {
        window_->hide();
    }
}
