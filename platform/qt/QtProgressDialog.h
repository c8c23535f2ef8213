#pragma once
// The progress dialog as a window: application-modal while shown, a text, a
// bar and, when offered, a Cancel button.
#include <chrono>
#include <memory>

#include "ProgressDialog.h"

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

class TQtProgressDialog : public TProgressDialog {
public:
    explicit TQtProgressDialog(QWidget* parent = nullptr);
    ~TQtProgressDialog() override;

    // The window, for tests and for placing it.
    QDialog* Window() const { return window_.get(); }
    QLabel* TextLabel() const { return label_; }
    QProgressBar* Bar() const { return bar_; }
    QPushButton* CancelButton() const { return cancel_; }

protected:
    void Changed() override;
    void VisibleChanged() override;

private:
    class Window_;
    // Puts the state into the widgets.
    void Flush();
    std::unique_ptr<QDialog> window_;
    QLabel* label_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    // When the widgets last took the state: a loop over a hundred thousand
    // rows must not repaint the window a hundred thousand times.
    std::chrono::steady_clock::time_point lastFlush_{};
    // A change held back, put into the widgets by a timer when the loop runs messages.
    bool pending_ = false;
};
