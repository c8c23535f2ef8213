// Start-up: the application data module, the main window with the
// configuration forms, and the message loop.
#include <exception>
#include <memory>

#include "Application.h"
#include "KiroClient.h"
#include "PlanoraData.h"
#include "PlanoraHost.h"
#include "QtApplication.h"
#include "uFActualizar.h"
#include "uFPrincipal.h"

int main(int argc, char** argv) {
    TQtApplication app(argc, argv);
    InstallQtPlatform();
    InstallSpanishQtTranslation();
    Application().Title = "Planora";
    QApplication::setApplicationName("Planora");
    int result = 0;
    try {
        auto data = std::make_unique<TPlanoraData>();
        PlanoraData = data.get();
        data->RunUpdateForm = RunUpdateFormWindow;
        auto window = std::make_unique<TFPrincipal>();
        FPrincipal = window.get();
        CreateStartupForms(window.get());
        window->show();
        result = app.exec();
        window.reset();
        PlanoraData = nullptr;
        ReleaseKiroClient();
    } catch (...) {
        Application().HandleException(std::current_exception());
    }
    UninstallQtPlatform();
    return result;
}
