#pragma once
// The class library's application object, reduced to what the program uses
// outside the window layer: its title, a queued terminate, and a hook that the
// window layer fills to run the message loop once.
#include <functional>
#include <string>

class TApplication {
public:
    std::string Title = "Planora";

    // Asks the message loop to end once control returns to it.
    void Terminate();
    bool Terminated() const { return terminated_; }
    void ResetForTests() { terminated_ = false; }

    // Lets pending events run once (a no-op without a window layer).
    void ProcessMessages() const { if (processMessages_) processMessages_(); }

    // The window layer installs these.
    void SetTerminateHook(std::function<void()> hook) { terminateHook_ = std::move(hook); }
    void SetProcessMessagesHook(std::function<void()> hook) { processMessages_ = std::move(hook); }

private:
    bool terminated_ = false;
    std::function<void()> terminateHook_;
    std::function<void()> processMessages_;
};

TApplication& Application();
