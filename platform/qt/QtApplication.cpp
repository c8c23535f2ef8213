#include "QtApplication.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMetaObject>
#include <QTranslator>
#include <QUrl>
#include <memory>

#include "Application.h"
#include "Choosers.h"
#include "Prompt.h"
#include "QtChoosers.h"
#include "QtPrompts.h"
#include "Shell.h"

TQtApplication::TQtApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QString::fromStdString(Application().Title));
}

bool TQtApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        Application().HandleException(std::current_exception());
        return false;
    }
}

namespace {
TQtPromptService& PromptService() {
    static TQtPromptService service;
    return service;
}
TQtChooserService& ChooserService() {
    static TQtChooserService service;
    return service;
}

void RunDeferredFromLoop() {
    // Inside ProcessMessages the loop's own code runs them, so what they raise reaches that loop.
    if (Application().InProcessMessages()) return;
    Application().RunHandler([] { Application().RunDeferred(); });
}
}  // namespace

bool InstallSpanishQtTranslation() {
    if (!QCoreApplication::instance()) return false;
    // Owned by the application, so it lives as long as the texts it gives.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

void InstallQtPlatform() {
    SetPromptService(&PromptService());
    SetChooserService(&ChooserService());
    SetShellOpenHandler(QtShellOpen);
    Application().SetProcessMessagesHook([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
    Application().SetTerminateHook([] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    Application().SetDeferHook([] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, RunDeferredFromLoop, Qt::QueuedConnection);
    });
}

void UninstallQtPlatform() {
    SetPromptService(nullptr);
    SetChooserService(nullptr);
    SetShellOpenHandler({});
    Application().SetProcessMessagesHook({});
    Application().SetTerminateHook({});
    Application().SetDeferHook({});
}

int RunMessageLoop() {
    if (Application().Terminated()) return 0;
    return QApplication::exec();
}

QUrl ShellOpenUrl(const std::string& target) {
    QString text = QString::fromStdString(target);
    QUrl url(text, QUrl::StrictMode);
    bool address = url.isValid() && url.scheme().size() > 1;  // "C:" is a drive, not a scheme
    return address ? url : QUrl::fromLocalFile(text);
}

bool QtShellOpen(const std::string& target) { return QDesktopServices::openUrl(ShellOpenUrl(target)); }

THourglass::THourglass() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
THourglass::~THourglass() { QGuiApplication::restoreOverrideCursor(); }
