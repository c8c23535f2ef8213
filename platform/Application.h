#pragma once
// The class library's application object, reduced to what the program uses
// outside the window layer: its title, a queued terminate, a hook that the
// window layer fills to run the message loop once, and the exception box for
// an exception that escapes an event handler.
#include <deque>
#include <exception>
#include <functional>
#include <string>
#include <utility>

class Exception;

class TApplication {
public:
    std::string Title = "Planora";

    // Asks the message loop to end once control returns to it.
    void Terminate();
    bool Terminated() const { return terminated_; }
    void ResetForTests() { terminated_ = false; }

    // Lets pending events run once (a no-op without a window layer), then runs
    // the actions deferred meanwhile; an exception they raise leaves here, in
    // the loop that asked for the messages.
    void ProcessMessages() const;
    bool InProcessMessages() const { return processing_ > 0; }

    // The window layer installs these.
    void SetTerminateHook(std::function<void()> hook) { terminateHook_ = std::move(hook); }
    void SetProcessMessagesHook(std::function<void()> hook) { processMessages_ = std::move(hook); }
    // Called when an action is deferred outside ProcessMessages, so that the
    // window layer runs it once its loop has control again.
    void SetDeferHook(std::function<void()> hook) { deferHook_ = std::move(hook); }

    // An action started by the user inside the window system (a Cancel click)
    // that must raise in the program's own code: it runs at the end of the next
    // ProcessMessages, or from the message loop when no program code is running.
    void Defer(std::function<void()> action) const;
    void RunDeferred() const;

    // Runs an event handler; whatever escapes it is shown in the exception box.
    // Returns false when something escaped. Nothing is ever thrown out of it.
    bool RunHandler(const std::function<void()>& handler) const noexcept;
    // The exception box for the exception in flight: EAbort is silent, an
    // Exception shows its message, a standard exception its text, any other
    // thrown object an empty message.
    void HandleException(std::exception_ptr error) const noexcept;
    // Caption the title, the message with a final "." when it ends in a
    // character after ".", error icon, OK.
    void ShowException(const Exception& e) const;

private:
    bool terminated_ = false;
    std::function<void()> terminateHook_;
    std::function<void()> processMessages_;
    std::function<void()> deferHook_;
    mutable std::deque<std::function<void()>> deferred_;
    mutable int processing_ = 0;
};

TApplication& Application();

// A slot or callback wrapped so that no exception leaves it: the exception box instead.
template <class F>
auto Guarded(F f) {
    return [f = std::move(f)](auto&&... args) mutable {
        Application().RunHandler([&] { f(std::forward<decltype(args)>(args)...); });
    };
}
