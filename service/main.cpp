// Start-up of brivonappsvc: the version-information window and the message loop.
#include <exception>
#include <memory>

#include "Application.h"
#include "QtApplication.h"
#include "uFVersionInfo.h"

int main(int argc, char** argv) {
    // When CheckGraphicalDisplay returns false the program exits with 1 before any application
    // object exists.
    if (!CheckGraphicalDisplay(argc, argv)) return 1;
    TQtApplication app(argc, argv);
    InstallQtPlatform();
    Application().Title = "BrivonAppSvc";
    QApplication::setApplicationName("BrivonAppSvc");
    int result = 0;
    try {
        // The window dies at the end of the try block, before UninstallQtPlatform; after a handled
        // exception main returns 0.
        auto window = std::make_unique<TFVersionInfo>();
        window->show();
        result = app.exec();
    } catch (...) {
        Application().HandleException(std::current_exception());
    }
    UninstallQtPlatform();
    return result;
}
