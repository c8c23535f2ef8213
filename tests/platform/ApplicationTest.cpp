/*
 * These tests fix what escapes from handlers and deferred actions. RunHandler runs a callback and
 * shows what it throws in an error box scripted by ScriptedPrompts. It returns false when the
 * callback throws, and Guarded wraps a slot the same way. A progress dialog's Cancel defers
 * OnCancel until ProcessMessages, so the exception rises in the loop that pumps messages.
 */
#include <gtest/gtest.h>

#include "Application.h"
#include "Exceptions.h"
#include "ProgressDialog.h"
#include "ScriptedPrompts.h"

namespace {
// Expects one error box titled "Planora" with only an OK button.
void ExpectErrorBox(ScriptedPrompts& prompts, const std::string& text) {
    prompts.Expect("Planora", text, TMsgDlgBtn::mbOK, {TMsgDlgBtn::mbOK}, TMsgDlgType::mtError);
}
}  // namespace

TEST(Application, HandlerWrapperShowsWhatEscapes) {
    struct Case {
        std::function<void()> thrower;
        const char* shown;  // nullptr: nothing shown
    };
    // As these cases show, a full stop is added unless the text ends in "." or ")". A "?" still
    // gets one. Throwing a non-exception shows an empty box, and EAbort shows none at all.
    const Case cases[] = {
        {[] { throw Exception("No se puede abrir el fichero"); }, "No se puede abrir el fichero."},
        {[] { throw EConvertError("'x' no es un valor entero válido"); }, "'x' no es un valor entero válido."},
        {[] { throw Exception("Operación cancelada por el usuario."); }, "Operación cancelada por el usuario."},
        {[] { throw Exception("(sin datos)"); }, "(sin datos)"},
        {[] { throw Exception("¿Seguro?"); }, "¿Seguro?."},
        {[] { throw Exception(""); }, ""},
        {[] { throw std::runtime_error("disk full"); }, "disk full."},
        {[] { throw 42; }, ""},
        {[] { throw EAbort("silent"); }, nullptr},
    };
    for (const Case& c : cases) {
        // A fresh script for each case; when shown is nullptr no box is expected, so any box shown
        // would fail the case.
        ScriptedPrompts prompts;
        if (c.shown) ExpectErrorBox(prompts, c.shown);
        EXPECT_FALSE(Application().RunHandler(c.thrower));
    }
    ScriptedPrompts prompts;
    EXPECT_TRUE(Application().RunHandler([] {}));
    int got = 0;
    // Guarded returns a callable that forwards its argument. What it throws is shown in a box
    // instead of escaping, and the work done before the throw stays (got is 7).
    auto slot = Guarded([&](int v) {
        got = v;
        throw Exception("x");
    });
    ExpectErrorBox(prompts, "x.");
    slot(7);
    EXPECT_EQ(got, 7);
}

TEST(Application, DeferredActionsRaiseInTheLoopThatRunsMessages) {
    // The window-less progress dialog, as tests drive it.
    TProgressDialog dialog;
    dialog.OnCancel = [] { throw Exception("Operación cancelada por el usuario."); };
    // Cancel before Show is ignored.
    dialog.Cancel();  // not shown: nothing happens
    EXPECT_FALSE(dialog.Cancelled());
    dialog.Show();
    int rows = 0;
    try {
        for (rows = 0; rows < 5; ++rows) {
            if (rows == 2) {
                dialog.Cancel();
                // Only one OnCancel is queued, so the next ProcessMessages raises a single
                // exception.
                dialog.Cancel();  // a second press adds nothing
            }
            Application().ProcessMessages();
        }
        ADD_FAILURE() << "no cancel";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Operación cancelada por el usuario.");
    }
    // The throw came from the ProcessMessages of the iteration where rows is 2, so the loop
    // stopped there.
    EXPECT_EQ(rows, 2);
    EXPECT_TRUE(dialog.Cancelled());
    Application().ProcessMessages();  // nothing left over
    // Showing the dialog again clears its cancelled state.
    dialog.Show();
    EXPECT_FALSE(dialog.Cancelled());
    // With the cancel button hidden, Cancel has no effect.
    dialog.SetShowCancel(false);
    dialog.Cancel();
    EXPECT_FALSE(dialog.Cancelled());
}
