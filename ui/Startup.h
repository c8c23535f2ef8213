#pragma once
// The program's start-up, apart from main() so that tests run it with a loop
// of their own.
#include <functional>

class TPlanoraData;

// Builds the main window (whose construction runs the start-up update check)
// and the start-up forms around the data module, shows the window and runs
// the message loop; returns the loop's result. When a terminate was asked for
// meanwhile (the check started an installer) the window is never shown and
// the loop never entered: the program ends with 0. An all-users folder that
// the settings files cannot hold (TVistaPaths::CheckStoredFolders) is
// reported in an "Error" box and the program ends with 1, window unbuilt.
int RunPlanora(TPlanoraData& data, const std::function<int()>& messageLoop);
