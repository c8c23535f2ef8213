#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMimeDatabase>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>
#include <QTreeView>

#include <clocale>

#include "Application.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "QtApplication.h"
#include "QtChoosers.h"
#include "QtProgressDialog.h"
#include "ScriptedChoosers.h"
#include "ScriptedPrompts.h"
#include "Shell.h"
#include "TempFolders.h"

namespace {
// An object whose event handler throws what it is given.
class Thrower : public QObject {
public:
    std::function<void()> action;
    bool event(QEvent*) override {
        action();
        return true;
    }
};

void ExpectErrorBox(ScriptedPrompts& prompts, const std::string& text) {
    prompts.Expect("Planora", text, TMsgDlgBtn::mbOK, {TMsgDlgBtn::mbOK}, TMsgDlgType::mtError);
}
}  // namespace

TEST(QtApplication, NoExceptionLeavesQtsEventDispatch) {
    struct Case {
        std::function<void()> thrower;
        const char* shown;
    };
    const Case cases[] = {
        {[] { throw Exception("No se puede abrir el fichero"); }, "No se puede abrir el fichero."},
        {[] { throw std::runtime_error("disk full"); }, "disk full."},
        {[] { throw 42; }, ""},
    };
    for (const Case& c : cases) {
        ScriptedPrompts prompts;
        ExpectErrorBox(prompts, c.shown);
        Thrower t;
        t.action = c.thrower;
        QEvent e(QEvent::User);
        EXPECT_FALSE(QCoreApplication::sendEvent(&t, &e));
    }
}

TEST(QtApplication, HourglassIsRestoredOnEveryPath) {
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    try {
        THourglass busy;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        throw Exception("x");
    } catch (const Exception&) {}
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(QtApplication, TerminateEndsTheLoopOnceControlReturnsToIt) {
    Application().ResetForTests();
    bool ranAfter = false;
    QTimer::singleShot(0, [&] {
        Application().Terminate();
        ranAfter = true;  // the handler itself runs to its end
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(ranAfter);
    EXPECT_TRUE(Application().Terminated());
    Application().ResetForTests();
}

TEST(QtApplication, TerminateAskedBeforeTheLoopRunsEndsItAtOnce) {
    Application().ResetForTests();
    Application().Terminate();
    QCoreApplication::processEvents();  // start-up's own message processing meets the queued exit first
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(2000);
    EXPECT_EQ(RunMessageLoop(), 0);
    Application().ResetForTests();
    // Qt's own exit asked for outside a loop is cleared by one short run, for the tests that follow.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

TEST(QtApplication, ProgressCancelRaisesInTheLoopThatRunsMessages) {
    TQtProgressDialog dialog;
    dialog.SetCaption("Planora");
    dialog.SetText("Creando fichero suenlace.dat... (0/3)");
    dialog.SetMax(3);
    dialog.SetPosition(5);  // beyond the maximum: shown full
    dialog.OnCancel = [] { throw Exception("Operación cancelada por el usuario."); };
    dialog.Show();
    EXPECT_TRUE(dialog.Window()->isVisible());
    EXPECT_EQ(dialog.Window()->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(dialog.Window()->windowTitle(), QString("Planora"));
    EXPECT_EQ(dialog.TextLabel()->text(), QString("Creando fichero suenlace.dat... (0/3)"));
    EXPECT_EQ(dialog.Bar()->value(), 3);

    // The conversion loop: the click happens while it lets messages run, and
    // the cancel leaves that loop as an exception.
    int rows = 0;
    auto loop = [&] {
        for (rows = 0; rows < 3; ++rows) {
            dialog.SetPosition(rows);
            if (rows == 1) QTimer::singleShot(0, [&] { dialog.CancelButton()->click(); });
            Application().ProcessMessages();
        }
    };
    try {
        loop();
        ADD_FAILURE() << "no cancel";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Operación cancelada por el usuario.");
    }
    EXPECT_EQ(rows, 1);
    EXPECT_TRUE(dialog.Cancelled());
    dialog.Hide();
    EXPECT_FALSE(dialog.Window()->isVisible());

    // Without a Cancel button nothing cancels, Escape included.
    dialog.SetShowCancel(false);
    dialog.Show();
    EXPECT_FALSE(dialog.Cancelled());
    dialog.Window()->reject();
    Application().ProcessMessages();
    EXPECT_FALSE(dialog.Cancelled());

    // A cancel outside any program loop reaches the exception box from the message loop.
    dialog.SetShowCancel(true);
    ScriptedPrompts prompts;
    prompts.Expect("Planora", "Operación cancelada por el usuario.", TMsgDlgBtn::mbOK, {}, TMsgDlgType::mtError);
    dialog.CancelButton()->click();
    QCoreApplication::processEvents();
    dialog.Hide();
}

TEST(QtApplication, ChoosersAndShellHaveTheirDoubles) {
    EXPECT_EQ(ToQtFilter("Archivos Excel (*.xls, *.xlsx)|*.xls;*.xlsx|Todos los archivos (*.*)|*.*"),
              QString("Archivos Excel (*.xls, *.xlsx) (*.xls *.xlsx);;Todos los archivos (*.*) (*)"));
    EXPECT_EQ(ToQtFilter(""), QString());

    ScriptedChoosers choosers;
    choosers.Expect(TChooserKind::OpenFile, "Abrir", std::string("/datos/ventas.xlsx"))
        .Expect(TChooserKind::Folder, "Carpeta", std::nullopt);
    EXPECT_EQ(ChooseOpenFile("Abrir", "Excel|*.xls"), std::optional<std::string>("/datos/ventas.xlsx"));
    EXPECT_EQ(ChooseFolder("Carpeta"), std::nullopt);

    std::vector<std::string> opened;
    SetShellOpenHandler([&](const std::string& s) {
        opened.push_back(s);
        return true;
    });
    EXPECT_TRUE(ShellOpen("/tmp/Planora Setup 1.2.exe"));
    SetShellOpenHandler({});
    EXPECT_EQ(opened, std::vector<std::string>{"/tmp/Planora Setup 1.2.exe"});
    EXPECT_EQ(ShellOpenUrl("/tmp/Planora Setup 1.2.exe"), QUrl::fromLocalFile("/tmp/Planora Setup 1.2.exe"));
    EXPECT_EQ(ShellOpenUrl("http://kiro.example/descarga?id=1").scheme(), QString("http"));
    EXPECT_EQ(ShellOpenUrl("informe.pdf"), QUrl::fromLocalFile("informe.pdf"));
}

TEST(QtApplication, QtsOwnTextsAreSpanish) {
    // The file chooser and the standard buttons: Qt's Spanish translation.
    ASSERT_TRUE(InstallSpanishQtTranslation());
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QString("Ver en:"));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "File &name:"), QString("File &name:"));
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Cancel"));
}

TEST(QtApplication, TheFileChooserIsSpanishThroughout) {
    ASSERT_TRUE(InstallSpanishQtTranslation());
    TempFolders folders;
    const std::string dir = folders.Path("libros");
    ForceDirectories(dir + "/Facturas");
    WriteFile(dir + "/ventas.xlsx", "x");
    ChooserRequest request;
    request.Kind = TChooserKind::OpenFile;
    request.Filter = "Archivos Excel (*.xls, *.xlsx)|*.xls;*.xlsx|Todos los archivos (*.*)|*.*";
    request.InitialDir = dir;
    // The kind of a workbook is this machine's own name for its type (its MIME
    // database may come from shared-mime-info, LibreOffice, ...), in Spanish.
    const QMimeType xlsx = QMimeDatabase().mimeTypeForFile(QString::fromStdString(dir + "/ventas.xlsx"));
    const QLocale program;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    const std::string spanishKind = xlsx.comment().toStdString();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const std::string englishKind = xlsx.comment().toStdString();
    QLocale::setDefault(program);

    std::unique_ptr<QFileDialog> dialog = MakeFileDialog(request, nullptr);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->show();

    // The folder is listed by a worker thread: wait for both entries.
    auto* view = dialog->findChild<QTreeView*>("treeView");
    ASSERT_NE(view, nullptr);
    auto typeOf = [&](const QString& name) {
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < view->model()->rowCount(root); ++r)
            if (view->model()->index(r, 0, root).data().toString() == name)
                return view->model()->index(r, 2, root).data().toString();
        return QString();
    };
    QElapsedTimer waited;
    waited.start();
    while ((typeOf("Facturas").isEmpty() || typeOf("ventas.xlsx").isEmpty()) && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(typeOf("Facturas").toStdString(), "Carpeta");
    EXPECT_EQ(typeOf("ventas.xlsx").toStdString(), spanishKind);
    // Without a MIME database Qt knows no name in any language.
    if (!spanishKind.empty()) {
        EXPECT_NE(typeOf("ventas.xlsx").toStdString(), englishKind);
    }

    // Each filter by its name alone: the names already spell their patterns.
    auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->count(), 2);
    EXPECT_EQ(types->itemText(0).toStdString(), "Archivos Excel (*.xls, *.xlsx)");
    EXPECT_EQ(types->itemText(1).toStdString(), "Todos los archivos (*.*)");

    // No English left in the labels, buttons, tips and column headers.
    QStringList texts;
    for (QLabel* label : dialog->findChildren<QLabel*>()) texts << label->text();
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        texts << button->text() << button->toolTip();
    for (int c = 0; c < view->model()->columnCount(); ++c)
        texts << view->model()->headerData(c, Qt::Horizontal).toString();
    for (const char* english : {"Folder", "File", "Look", "Open", "Cancel", "Name", "Size", "Type", "Date", "Back",
                                "Forward", "Parent", "Create", "View"})
        for (const QString& text : texts)
            EXPECT_FALSE(text.contains(QRegularExpression(QString("\\b%1\\b").arg(english)))) << text.toStdString();
    if (const char* shots = std::getenv("PLANORA_SCREENSHOTS"))
        dialog->grab().save(QString::fromUtf8(shots) + "/file_chooser.png");
}

TEST(QtApplication, QtsSettingsStayOutOfTheUsersHome) {
    // The file chooser remembers its folders in Qt's own settings file.
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_STRNE(home, user->pw_dir);
    const std::string settings = QSettings(QSettings::UserScope, "QtProject").fileName().toStdString();
    EXPECT_EQ(settings.rfind(std::string(home) + "/", 0), 0u) << settings;
}

TEST(QtApplication, NumbersInTheCLibraryKeepTheirPointWhateverTheDesktopLanguage) {
    // The window tests run under LC_ALL=C.UTF-8, which Qt handed to the C
    // library when the application object was made (a Spanish desktop's
    // es_ES would make strtod stop at the point of "1210.5").
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_STRNE(std::setlocale(LC_CTYPE, nullptr), "C");  // the rest follows the environment
}
