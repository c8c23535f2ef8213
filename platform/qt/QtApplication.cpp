#include "QtApplication.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMetaObject>
#include <QTranslator>
#include <QUrl>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "Application.h"
#include "Choosers.h"
#include "Prompt.h"
#include "QtChoosers.h"
#include "QtPrompts.h"
#include "Shell.h"

namespace {
bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Qt's platform names that need a display server: xcb and the wayland family.
bool NeedsDisplayServer(std::string_view name) {
    name = name.substr(0, name.find(':'));  // "xcb:dpi=96" passes options after a colon
    return name == "xcb" || name.substr(0, 7) == "wayland";
}
}  // namespace

bool GraphicalDisplayFound(int argc, char** argv) {
    if (Set("DISPLAY") || Set("WAYLAND_DISPLAY")) return true;
    // As Qt chooses: "-platform" (or "--platform") first, then the variable, then its default.
    std::string platform = Set("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) platform = argv[++i];
    if (platform.empty()) return false;
    // "wayland;xcb" lists fallbacks, tried in order: one that needs no display is enough.
    std::string_view rest = platform;
    for (;;) {
        std::size_t end = rest.find(';');
        if (!NeedsDisplayServer(rest.substr(0, end))) return true;
        if (end == std::string_view::npos) return false;
        rest.remove_prefix(end + 1);
    }
}

bool CheckGraphicalDisplay(int argc, char** argv) {
    if (GraphicalDisplayFound(argc, argv)) return true;
    std::fputs(
        "No se ha encontrado ninguna pantalla gráfica: no están definidas DISPLAY ni WAYLAND_DISPLAY.\n"
        "Inicie el programa desde una sesión de escritorio gráfica.\n",
        stderr);
    return false;
}

TQtApplication::TQtApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Qt has just taken the C library's locale from the environment. Numbers
    // in files are read and written with "." whatever the desktop's language:
    // under a Spanish desktop strtod would stop at the point of "1210.5".
    std::setlocale(LC_NUMERIC, "C");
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

// Texts that Qt 6 asks for under a context that its Spanish catalogue does
// not have yet (the file chooser's "Folder" moved to the icon provider).
class TMissingSpanishTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override {
        struct Text {
            const char *context, *source, *spanish;
        };
        static const Text kTexts[] = {
            {"QAbstractFileIconProvider", "Folder", "Carpeta"},
            {"QAbstractFileIconProvider", "File", "Archivo"},
            {"QAbstractFileIconProvider", "%1 File", "Archivo %1"},
            {"QAbstractFileIconProvider", "Drive", "Unidad"},
            {"QAbstractFileIconProvider", "Shortcut", "Acceso directo"},
            {"QAbstractFileIconProvider", "Alias", "Alias"},
            {"QAbstractFileIconProvider", "Unknown", "Desconocido"},
            {"QSidebar", "Remove", "Eliminar"},
            {"QFileSystemModel",
             "<b>The name \"%1\" cannot be used.</b><p>Try using another name, with fewer characters or no punctuation "
             "marks.",
             "<b>No se puede usar el nombre «%1».</b><p>Pruebe con otro nombre, más corto o sin signos de "
             "puntuación."},
        };
        for (const Text& t : kTexts)
            if (context && source && std::strcmp(context, t.context) == 0 && std::strcmp(source, t.source) == 0)
                return QString::fromUtf8(t.spanish);
        return {};
    }
    bool isEmpty() const override { return false; }
};
}  // namespace

bool InstallSpanishQtTranslation() {
    if (!QCoreApplication::instance()) return false;
    // Dates, sizes and file kinds that Qt words by the default locale (the
    // chooser's "hoja de cálculo de Excel 2007") follow the program's language.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    // Owned by the application, so they live as long as the texts they give.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    // Asked before the catalogue; it answers only the texts the catalogue lacks.
    QCoreApplication::installTranslator(new TMissingSpanishTexts(QCoreApplication::instance()));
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
