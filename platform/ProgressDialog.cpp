#include "ProgressDialog.h"

#include "Application.h"

void TProgressDialog::Show() {
    cancelled_ = false;
    visible_ = true;
    VisibleChanged();
}

void TProgressDialog::Hide() {
    visible_ = false;
    VisibleChanged();
}

void TProgressDialog::Cancel() {
    if (!showCancel_ || !visible_ || cancelled_) return;
    cancelled_ = true;
    if (OnCancel) {
        // The handler is copied: the dialog may be gone when it runs.
        Application().Defer(OnCancel);
    }
}
