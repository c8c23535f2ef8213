/*
 * Runs the window layer's message hook with a nesting count, then drains the actions queued by
 * Defer in order, so that one of them can throw in the program's own code. RunHandler and
 * HandleException turn anything that escapes a handler into the error box, with EAbort silent. The
 * deferred queue and the nesting count are the state these calls share.
 */
#include "Application.h"

#include <iostream>

#include "Exceptions.h"
#include "Prompt.h"

void TApplication::ProcessMessages() const {
    ++processing_;
    try {
        if (processMessages_) processMessages_();
    } catch (...) {
        // The count drops before the rethrow so that InProcessMessages stays right. The deferred
        // actions are left queued.
        --processing_;
        throw;
    }
    --processing_;
    // Runs after the count is back down, so an exception from a deferred action leaves
    // ProcessMessages in its caller's loop.
    RunDeferred();
}

void TApplication::Defer(std::function<void()> action) const {
    deferred_.push_back(std::move(action));
    // Inside ProcessMessages the queue drains when it ends, so the window layer is only told when
    // no pass is under way.
    if (processing_ == 0 && deferHook_) deferHook_();
}

void TApplication::RunDeferred() const {
    while (!deferred_.empty()) {
        // Taken off the queue before it runs, so an action that defers another is followed by that
        // one in this same loop.
        std::function<void()> action = std::move(deferred_.front());
        deferred_.pop_front();
        if (action) action();
    }
}

bool TApplication::RunHandler(const std::function<void()>& handler) const noexcept {
    try {
        handler();
        return true;
    } catch (...) {
        HandleException(std::current_exception());
        return false;
    }
}

void TApplication::HandleException(std::exception_ptr error) const noexcept {
    try {
        try {
            std::rethrow_exception(error);
        } catch (const EAbort&) {
            // The silent exception: it only unwinds.
        } catch (const Exception& e) {
            ShowException(e);
        } catch (const std::exception& e) {
            ShowException(Exception(e.what()));
        } catch (...) {
            ShowException(Exception(""));
        }
    } catch (...) {
        // The box itself failed; the loop must go on regardless.
        std::cerr << "exception while showing an exception\n";
    }
}

void TApplication::ShowException(const Exception& e) const {
    std::string text = e.Message();
    // A byte above '.', taken as unsigned, gets a period: "No existe" becomes "No existe.", while
    // "Hecho." or "¡Listo!" stay as they are.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    ShowMessageBox(text, Title, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, TMsgDlgBtn::mbOK);
}
