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
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

namespace {
void SayNoDisplay(const std::string& reason) {
    std::fputs(("No se ha encontrado ninguna pantalla gráfica: " + reason +
                ".\nInicie el programa desde una sesión de escritorio gráfica.\n")
                   .c_str(),
               stderr);
}

// What Qt says while the window system starts is held back: once it has
// started, it goes to the handler there was before; when it cannot start
// (a display named but not there, a platform Qt does not know), Qt's own
// fatal message, in English and about reinstalling, gives way to ours.
struct HeldMessage {
    QtMsgType type;
    std::optional<std::string> file, function;
    std::string category;
    int line;
    QString text;
};
std::mutex heldMutex;
std::vector<HeldMessage> heldMessages;
QtMessageHandler handlerBefore = nullptr;
std::string cannotStart;  // why, naming the variables and argument that chose the display

void HoldWhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        SayNoDisplay(cannotStart);
        std::_Exit(1);  // Qt is half made: nothing of it is torn down
    }
    auto copy = [](const char* s) { return s ? std::optional<std::string>(s) : std::nullopt; };
    std::lock_guard<std::mutex> lock(heldMutex);
    heldMessages.push_back({type, copy(context.file), copy(context.function),
                            context.category ? context.category : "default", context.line, text});
}

int& StartingWindowSystem(int& argc, char** argv) {
    std::string asked;
    auto add = [&](const std::string& what) { asked += (asked.empty() ? "" : ", ") + what; };
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (Set(name)) add(std::string(name) + "=" + std::getenv(name));
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            add(std::string(argv[i]) + " " + argv[i + 1]);
    cannotStart =
        asked.empty() ? "no se puede abrir la predeterminada" : "no se puede abrir la indicada (" + asked + ")";
    handlerBefore = qInstallMessageHandler(HoldWhileStarting);
    return argc;
}

void WindowSystemStarted() {
    qInstallMessageHandler(handlerBefore);
    std::vector<HeldMessage> held;
    {
        std::lock_guard<std::mutex> lock(heldMutex);
        held.swap(heldMessages);
    }
    for (const HeldMessage& m : held) {
        QMessageLogContext context(m.file ? m.file->c_str() : nullptr, m.line,
                                   m.function ? m.function->c_str() : nullptr, m.category.c_str());
        handlerBefore(m.type, context, m.text);
    }
}
}  // namespace

bool CheckGraphicalDisplay(int argc, char** argv) {
    if (GraphicalDisplayFound(argc, argv)) return true;
    SayNoDisplay("no están definidas DISPLAY ni WAYLAND_DISPLAY");
    return false;
}

TQtApplication::TQtApplication(int& argc, char** argv) : QApplication(StartingWindowSystem(argc, argv), argv) {
    WindowSystemStarted();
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
