#pragma once
// The progress dialog of the long loops: caption, text, a range and a
// position, and an optional Cancel button. This base class keeps the state and
// serves as the window-less dialog (tests use it as it is); the Qt layer
// derives a window from it.
#include <functional>
#include <string>

class TProgressDialog {
public:
    virtual ~TProgressDialog() = default;

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string s) {
        caption_ = std::move(s);
        Changed();
    }
    const std::string& Text() const { return text_; }
    void SetText(std::string s) {
        text_ = std::move(s);
        Changed();
    }
    int Min() const { return min_; }
    void SetMin(int v) {
        min_ = v;
        Changed();
    }
    int Max() const { return max_; }
    void SetMax(int v) {
        max_ = v;
        Changed();
    }
    int Position() const { return position_; }
    void SetPosition(int v) {
        position_ = v;
        Changed();
    }
    bool ShowCancel() const { return showCancel_; }
    void SetShowCancel(bool v) {
        showCancel_ = v;
        Changed();
    }

    // Shown application-modal; showing clears the cancelled mark.
    void Show();
    void Hide();
    bool Visible() const { return visible_; }
    bool Cancelled() const { return cancelled_; }

    // Raised after the user pressed Cancel, at the loop's next
    // Application().ProcessMessages(), so that what it throws ends the loop.
    std::function<void()> OnCancel;

    // What the Cancel button does (only while the button is offered).
    void Cancel();

protected:
    virtual void Changed() {}
    virtual void VisibleChanged() {}

private:
    std::string caption_, text_;
    int min_ = 0, max_ = 100, position_ = 0;
    bool showCancel_ = true, visible_ = false, cancelled_ = false;
};
