// Start-up: the Qt layer, the application data module, then the main window
// and the message loop (RunPlanora).
#include <exception>
#include <memory>

#include "Application.h"
#include "PlanoraData.h"
#include "QtApplication.h"
#include "Startup.h"

int main(int argc, char** argv) {
    if (!CheckGraphicalDisplay(argc, argv)) return 1;
    TQtApplication app(argc, argv);
    InstallQtPlatform();
    InstallSpanishQtTranslation();
    Application().Title = "Planora";
    QApplication::setApplicationName("Planora");
    int result = 0;
    try {
        auto data = std::make_unique<TPlanoraData>();
        result = RunPlanora(*data, RunMessageLoop);
    } catch (...) {
        Application().HandleException(std::current_exception());
    }
    UninstallQtPlatform();
    return result;
}
