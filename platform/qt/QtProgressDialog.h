#pragma once
// The progress dialog as a window: application-modal while shown, a text, a
// bar and, when offered, a Cancel button.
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
    std::unique_ptr<QDialog> window_;
    QLabel* label_;
    QProgressBar* bar_;
    QPushButton* cancel_;
};
