#pragma once
// Small helpers shared by the configuration screens.
#include <utility>

#include "Application.h"

class QWidget;

// Moves a top-level window to the centre of the screen it is on (the primary
// screen when it has none yet).
void CenterOnScreen(QWidget* window);

// A slot without arguments that runs the handler under the application's
// exception box, so nothing escapes into Qt's event loop.
template <class F>
auto Handler(F f) {
    return [f = std::move(f)]() { Application().RunHandler(f); };
}
