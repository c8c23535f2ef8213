#pragma once
// The Qt application object and the wiring of the platform services to Qt.
#include <QApplication>
#include <QUrl>
#include <string>

// A QApplication whose event dispatch never lets an exception through to Qt:
// whatever escapes an event handler is shown in the exception box
// (TApplication::HandleException) and the loop goes on. When the window
// system cannot start (a display named but not there, an unknown platform),
// it says so in Spanish on stderr and the program exits with 1, where Qt
// would abort it.
class TQtApplication : public QApplication {
public:
    TQtApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Whether Qt has a graphical display to open. A platform named by "-platform"
// or QT_QPA_PLATFORM other than xcb and wayland (offscreen, vnc, eglfs...) needs
// none; those two, and Qt's default, need DISPLAY or WAYLAND_DISPLAY. Without
// one Qt aborts the program with a message about reinstalling it.
bool GraphicalDisplayFound(int argc, char** argv);
// Before the application is created: false, after saying so in Spanish on
// stderr, when there is no graphical display. The caller then exits with 1.
bool CheckGraphicalDisplay(int argc, char** argv);

// Installs the Qt prompt service, the Qt choosers, shell open through the
// desktop services, and the message-loop hooks of Application(): running the
// loop once, the queued terminate, and deferred actions. Call once a
// QApplication exists; UninstallQtPlatform undoes it.
void InstallQtPlatform();
void UninstallQtPlatform();

// The program's message loop. A terminate asked for before it runs (while the
// start-up forms are built) ends it at once: Qt drops an exit asked for while
// no loop runs.
int RunMessageLoop();

// Qt's own texts (the file chooser, standard buttons, context menus) in
// Spanish: loads Qt's "qtbase_es" translation from Qt's translations folder
// and installs it in the running application. False when it is not there;
// the texts then stay in English.
bool InstallSpanishQtTranslation();

// The shell's "open" through the desktop: an address with a scheme as it is,
// anything else as a local file (the path is one argument, never split).
bool QtShellOpen(const std::string& fileOrAddress);
QUrl ShellOpenUrl(const std::string& fileOrAddress);

// The hourglass for as long as the guard lives, restored on every path out.
class THourglass {
public:
    THourglass();
    ~THourglass();
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;
};
