// The update check end to end, offscreen, against the scripted service on
// 127.0.0.1: installed 1.4.8.4 (a version block made here), offered 1.4.9.0.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Application.h"
#include "Choosers.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "InstallerLauncher.h"
#include "KiroClient.h"
#include "KiroTestServer.h"
#include "MachineDescription.h"
#include "NotesBrowser.h"
#include "PlanoraData.h"
#include "Prompt.h"
#include "QtApplication.h"
#include "ScriptedPrompts.h"
#include "Shell.h"
#include "Startup.h"
#include "TempFolders.h"
#include "UFSPLASH.h"
#include "UpdateSettings.h"
#include "VersionBlockWriter.h"
#include "VersionFixtures.h"
#include "VistaPaths.h"
#include "uFActualizar.h"
#include "uFPrincipal.h"
#include "uFYesNoDialog.h"
#include "ui_UFSPLASH.h"
#include "ui_uFActualizar.h"
#include "ui_uFYesNoDialog.h"

// Qt's own step of key delivery that offers a key to the shortcuts first (QtGui exports it for QtTest).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace {
// True when a shortcut took the key, as the window system's delivery does before the key reaches a widget.
bool SendShortcutOverride(QWidget* target, const QKeyEvent& key) {
    return qt_sendShortcutOverrideEvent(target, 0, key.key(), key.modifiers(), key.text(), false, 1);
}

struct Line {
    int icon;
    std::string time, text;
    bool operator==(const Line&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Line& l) {
    return o << "{" << l.icon << ", " << l.time << ", " << l.text << "}";
}
using Lines = std::vector<Line>;

std::string Json(const std::string& s) { return nlohmann::json(s).dump(); }

// A program file whose version block says 1.4.8.4.
std::string MakeVersionedProgram(const std::string& path) {
    versioninfo::VersionBlockContents c;
    versioninfo::ParseVersionNumbers("1.4.8.4", c.Fixed.FileVersionMS, c.Fixed.FileVersionLS);
    versioninfo::ParseVersionNumbers("1.4.8.4", c.Fixed.ProductVersionMS, c.Fixed.ProductVersionLS);
    c.Tables.push_back({0x0C0A,
                        1252,
                        {{"CompanyName", "Brivon Zodudevidez"},
                         {"ProductName", "Planora"},
                         {"ProductVersion", "1.4.8.4"},
                         {"LegalCopyright", "© Brivon"},
                         {"Telefono", "900 111 222"},
                         {"WWW", "https://soporte.example/planora"}}});
    WriteFile(path, versionfixtures::MakeElfImage(".planora_version", versioninfo::BuildVersionBlock(c)));
    return path;
}

struct UpdateCheckTest : ::testing::Test {
    UpdateCheckTest() {
        ::setenv("PLANORA_NETWORK", "loopback", 1);
        TVistaPaths::ResetForTests();
        ReleaseKiroClient();
        Application().ResetForTests();
        // The program's end is only noted: a real end of the message loop would end every later modal run here.
        Application().SetTerminateHook({});
        bin = folders.Path("bin");
        ForceDirectories(bin);
        WriteFile(bin + "/Planora.ini", "[GENERAL]\r\nCliente=42\r\n");
        data = std::make_unique<TPlanoraData>(bin);
        PlanoraData = data.get();
        data->VersionInfo1->SetFileName(MakeVersionedProgram(folders.Path("planora")));
        data->RunUpdateForm = RunUpdateFormWindow;
        SetClockForTests(EncodeDate(2026, 3, 12) + EncodeTime(10, 20, 30, 0));
        SetInstallerLauncher([this](const std::string& path) {
            launched.push_back(path);
            return launcherWorks;
        });
        SetShellOpenHandler([this](const std::string& target) {
            opened.push_back(target);
            return true;
        });

        server.WriteKiroIni(bin);
        server.Alive(true);
        server.Result("GetDatosAPP", Json("codigo=7,nombre=Planora,descripcion=Enlace"));
        installer = std::string(200000, '\0');
        for (std::size_t i = 0; i < installer.size(); ++i) installer[i] = static_cast<char>(i * 13 + 1);
        server.Route("/dl/setup.exe", {200, "application/octet-stream", installer});
        server.Route("/notas.html", {200, "text/html; charset=utf-8",
                                     "<html><body><h1>Novedades 1.4.9.0</h1><script>document.write('x')</script>"
                                     "<img src=\"/pixel.png\"><a href=\"file:///etc/passwd\">local</a></body></html>"});
        Offer("1.4.9.0", server.Url("/dl/setup.exe"));
        server.Result("InsertLOG", "1");

        TFYesNoDialog::ShownHook = [this](TFYesNoDialog& d) {
            ++questions;
            question = d.ui->lbMensaje->text().toStdString();
            notesAddress = d.ui->lbURLDocumento->isVisibleTo(&d) ? d.ui->lbURLDocumento->text().toStdString() : "";
            notesText = d.ui->WebBrowser1->toPlainText().toStdString();
            questionOnTop = d.windowFlags() & Qt::WindowStaysOnTopHint;
            if (duringQuestion) duringQuestion(d);
            if (answer == 6) d.ui->OKBtn->click();
            else if (answer == 7) d.ui->CancelBtn->click();
            else d.close();
        };
        TFActualizar::FinishedHook = [this](TFActualizar& w) {
            lines = StatusLines(w);
            windowShown = shownDuringCheck;
            runs = w.Runs();
            windowOnTop = w.windowFlags() & Qt::WindowStaysOnTopHint;
            leftProgressRow = w.ProgressBar() != nullptr;
        };
        // Watches the window while it runs: the progress row, the rate label, closing attempts.
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [this] {
            EndUnansweredModal();
            TFActualizar* w = FActualizar;
            if (!w || !w->isVisible()) {
                idleTicks = 0;
                return;
            }
            shownDuringCheck = true;
            if (w->ProgressBar()) {
                sawProgress = true;
                if (w->RateLabel()->isVisible()) rateText = w->RateLabel()->text().toStdString();
                if (w->Busy()) {
                    w->close();  // refused while the flow runs
                    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QApplication::sendEvent(w, &escape);
                    if (cancelDownload) w->CancelButton()->click();
                }
            }
            if (!w->Busy() && w->Runs() > 0 && closeWhenIdle) {
                // A later activation does not run the flow again.
                QEvent activate(QEvent::WindowActivate);
                QApplication::sendEvent(w, &activate);
                w->close();
            } else if (!w->Busy() && w->Runs() > 0) {
                EndIdleWindow(*w);
            } else {
                idleTicks = 0;
            }
        });
        watch.start();
    }
    ~UpdateCheckTest() override {
        watch.stop();

        TFYesNoDialog::ShownHook = {};
        TFActualizar::FinishedHook = {};
        SetInstallerLauncher({});
        SetShellOpenHandler({});
        SetClockForTests(std::nullopt);
        ReleaseKiroClient();
        PlanoraData = nullptr;
        data.reset();
        TVistaPaths::ResetForTests();
        Application().ResetForTests();
    }

    static Lines StatusLines(TFActualizar& w) {
        Lines shown;
        for (int i = 0; i < w.ui->lvStatus->topLevelItemCount(); ++i) {
            QTreeWidgetItem* it = w.ui->lvStatus->topLevelItem(i);
            shown.push_back({it->data(0, Qt::UserRole).toInt(), it->text(1).toStdString(), it->text(2).toStdString()});
        }
        return shown;
    }
    // A flow that ends well closes its window at once; one left open (a failed download or service) would
    // keep its modal run, and the test, waiting for a user. Unless the test closes it itself, that is a
    // failure, and the window is closed.
    void EndIdleWindow(TFActualizar& w) {
        if (++idleTicks == 1) idleSince = std::chrono::steady_clock::now();
        // Several turns of the message loop, so that a close the flow posted has surely been handled.
        if (idleTicks < 5 || std::chrono::steady_clock::now() - idleSince < std::chrono::milliseconds(200)) return;
        std::ostringstream shown;
        for (const Line& l : StatusLines(w)) shown << "\n  " << l;
        ADD_FAILURE() << "the update window stayed open after its flow; its lines:" << shown.str();
        idleTicks = 0;
        w.close();
    }
    // Any other modal window is answered by the test's script as soon as it shows; one still open after a few
    // seconds is a failure, and is closed.
    void EndUnansweredModal() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == FActualizar) {
            openModal = nullptr;
            return;
        }
        auto now = std::chrono::steady_clock::now();
        if (modal != openModal) {
            openModal = modal;
            modalSince = now;
        } else if (now - modalSince > std::chrono::seconds(5)) {
            ADD_FAILURE() << "a modal window nobody answers: " << modal->metaObject()->className() << " \""
                          << modal->windowTitle().toStdString() << "\"";
            openModal = nullptr;
            modal->close();
        }
    }

    void Offer(const std::string& version, const std::string& url, const char* method = nullptr) {
        int v[4] = {};
        std::sscanf(version.c_str(), "%d.%d.%d.%d", &v[0], &v[1], &v[2], &v[3]);
        std::string text = "\"fecha=12/03/2026 09:00:00\",\"urlInstalacion=" + url +
                           "\",urlInstruccionesInstalacion=" + server.Url("/notas.html") +
                           ",major=" + std::to_string(v[0]) + ",minor=" + std::to_string(v[1]) +
                           ",release=" + std::to_string(v[2]) + ",build=" + std::to_string(v[3]);
        if (!method || std::string(method) == "GetActualizaciones2") server.Result("GetActualizaciones2", Json(text));
        if (!method || std::string(method) == "GetActualizaciones") server.Result("GetActualizaciones", Json(text));
    }
    std::string UpdatesFolder() const { return folders.AppData() + "/Brivon Zodudevidez/BVupdates/QTRV/"; }
    std::string Lastcheck() const { return data->ConfigIni->ReadString("QTRV", "Lastcheck", ""); }

    // Every message box of the check goes through this script: an unexpected one fails the test.
    ScriptedPrompts prompts;
    TempFolders folders;
    std::string bin;
    std::unique_ptr<TPlanoraData> data;
    KiroTestServer server;
    std::string installer;
    QTimer watch;

    int answer = 6;
    bool launcherWorks = true;
    bool cancelDownload = false;
    bool closeWhenIdle = false;
    std::function<void(TFYesNoDialog&)> duringQuestion;
    std::vector<std::string> launched, opened;
    int questions = 0;
    std::string question, notesAddress, notesText, rateText;
    bool questionOnTop = false, shownDuringCheck = false, windowShown = false, sawProgress = false,
         leftProgressRow = false;
    Lines lines;
    int runs = 0;
    bool windowOnTop = false;
    int idleTicks = 0;
    std::chrono::steady_clock::time_point idleSince, modalSince;
    QPointer<QWidget> openModal;
};

const std::string kQuestion =
    "Se ha encontrado una nueva versión de la aplicación disponible para instalar.\n\n"
    "Última versión disponible: Planora 1.4.9.0\n\n¿Desea descargar la actualización?";
}  // namespace

TEST_F(UpdateCheckTest, OfferAcceptedDownloadedAndStarted) {
    // Slow enough for the rate label: the installer arrives over a little more than a second.
    server.Route("/dl/setup.exe", {200, "application/octet-stream", installer, {}, 0, 8000, 45});
    std::string url = server.Url("/dl/setup.exe");
    data->RunUpdateCheck(true);

    EXPECT_EQ(questions, 1);
    EXPECT_EQ(question, kQuestion);
    EXPECT_EQ(notesAddress, server.Url("/notas.html"));
    EXPECT_NE(notesText.find("Novedades 1.4.9.0"), std::string::npos);
    EXPECT_EQ(server.Count("/pixel.png"), 0) << "the notes load no resource";
    EXPECT_TRUE(windowShown);
    const std::string t = "10:20:30";
    EXPECT_EQ(lines, (Lines{
                         {0, t, "Buscando actualizaciones para el cliente 42 ..."},
                         {0, t, "Comprobando conexión a Internet ..."},
                         {0, t, "Conectando con el servicio web K.I.R.O. Cloud ..."},
                         {0, t, "Buscando actualizaciones disponibles para Planora ..."},
                         {4, t, "Última versión disponible:"},
                         {-1, "", "Planora 1.4.9.0"},
                         {5, t, "Descargando actualización: " + url},
                         {0, t, "Descarga completa"},
                     }));
    EXPECT_TRUE(sawProgress);
    EXPECT_FALSE(leftProgressRow);
    EXPECT_NE(rateText.find("  KB/s"), std::string::npos) << rateText;

    std::string stored = UpdatesFolder() + "setup 1.4.9.0.exe";
    EXPECT_EQ(ReadFile(stored), installer);
    EXPECT_EQ(launched, std::vector<std::string>{stored});
    EXPECT_TRUE(Application().Terminated());
    EXPECT_EQ(Lastcheck(), "12/03/2026 10:20:30");

    AnsiString host, description;
    CollectMachineInfo(host, description);
    std::vector<std::string> logs;
    for (auto& r : server.Requests())
        if (r.Path.rfind("/datasnap/rest/TKIRO/InsertLOG/", 0) == 0) logs.push_back(r.Path);
    EXPECT_EQ(logs, std::vector<std::string>{"/datasnap/rest/TKIRO/InsertLOG/" + host.ToUtf8() + "/" +
                                             description.ToUtf8() + "/sendUpdate::" + url + "/0"});
    // One probe serves both flows; the quiet check asks with the customer number.
    EXPECT_EQ(server.Count(KiroTestServer::MethodPath("IsAlive")), 1);
    EXPECT_EQ(server.Count(KiroTestServer::MethodPath("GetActualizaciones2/QTRV/42")), 1);
    EXPECT_EQ(server.Count(KiroTestServer::MethodPath("GetActualizaciones/QTRV")), 1);
}

TEST_F(UpdateCheckTest, NothingDownloadedUnlessAccepted) {
    struct Case {
        const char* what;
        int answer;
        std::string offer;  // "" : an empty answer
        int questions;
    } cases[] = {
        {"no", 7, "1.4.9.0", 1},           {"closed", 0, "1.4.9.0", 1},
        {"same version", 6, "1.4.8.4", 0}, {"older version", 6, "1.4.8.3", 0},
        {"empty answer", 6, "", 0},
    };
    for (const auto& c : cases) {
        answer = c.answer;
        questions = 0;
        windowShown = shownDuringCheck = false;
        server.ClearRequests();
        data->ConfigIni->DeleteKey("QTRV", "Lastcheck");
        ReleaseKiroClient();
        if (c.offer.empty()) server.Result("GetActualizaciones2", Json(""));
        else Offer(c.offer, server.Url("/dl/setup.exe"));
        data->RunUpdateCheck(true);
        EXPECT_EQ(questions, c.questions) << c.what;
        EXPECT_FALSE(windowShown) << c.what;
        EXPECT_EQ(server.Count("/dl/"), 0) << c.what;
        EXPECT_TRUE(launched.empty()) << c.what;
        EXPECT_FALSE(Application().Terminated()) << c.what;
        EXPECT_EQ(Lastcheck(), "12/03/2026 10:20:30") << c.what;
        EXPECT_EQ(FActualizar, nullptr);
    }
}

TEST_F(UpdateCheckTest, CancelMidDownloadKeepsTheOlderInstaller) {
    server.Route("/dl/setup.exe", {200, "application/octet-stream", installer, {}, 0, 2000, 40});
    ForceDirectories(UpdatesFolder());
    WriteFile(UpdatesFolder() + "setup 1.4.9.0.exe", "older");
    cancelDownload = true;
    closeWhenIdle = true;
    data->RunUpdateCheck(true);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), (Line{1, "10:20:30", "Descarga cancelada"}));
    EXPECT_EQ(ReadFile(UpdatesFolder() + "setup 1.4.9.0.exe"), "older");
    EXPECT_TRUE(sawProgress);
    EXPECT_FALSE(leftProgressRow);
    EXPECT_EQ(server.Count(KiroTestServer::MethodPath("InsertLOG")), 0);
    EXPECT_TRUE(launched.empty());
    EXPECT_FALSE(Application().Terminated());
}

TEST_F(UpdateCheckTest, StartUpHonoursItsBoxTheAboutBoxAlwaysChecks) {
    data->ConfigIni->WriteBool("General", "QTRV", false);
    data->ConfigIni->WriteString("QTRV", "Lastcheck", "01/03/2026 10:00:00");  // 11 days ago
    answer = 7;
    data->RunUpdateCheck(true);
    EXPECT_EQ(server.Count("/"), 0) << "no check at start";
    data->RunUpdateCheck(false);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(server.Count(KiroTestServer::MethodPath("IsAlive")), 1);

    // Three months without a check tick the box again, and it is written back.
    ReleaseKiroClient();
    data->ConfigIni->WriteString("QTRV", "Lastcheck", "01/12/2025 10:00:00");
    data->RunUpdateCheck(true);
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(data->ConfigIni->ReadString("General", "QTRV", ""), "1");
}

TEST_F(UpdateCheckTest, ShouldCheckOnStartTable) {
    struct Case {
        const char* preference;  // nullptr: missing
        const char* lastcheck;
        bool expected;
    } cases[] = {
        {nullptr, nullptr, true},
        {"1", nullptr, true},
        {"abc", nullptr, true},
        {"0", nullptr, true},                 // never checked
        {"0", "02/12/2025 10:20:30", true},   // 100 days
        {"0", "22/12/2025 10:20:30", false},  // 80 days
        {"0", "not a date", true},
        {"0", "12/03/2026 10:00:00", false},
    };
    for (const auto& c : cases) {
        data->ConfigIni->EraseSection("General");
        data->ConfigIni->EraseSection("QTRV");
        if (c.preference) data->ConfigIni->WriteString("General", "QTRV", c.preference);
        if (c.lastcheck) data->ConfigIni->WriteString("QTRV", "Lastcheck", c.lastcheck);
        EXPECT_EQ(ShouldCheckOnStart(data->ConfigIni.get(), "QTRV"), c.expected)
            << (c.preference ? c.preference : "-") << " " << (c.lastcheck ? c.lastcheck : "-");
    }
    EXPECT_TRUE(ShouldCheckOnStart(nullptr, "QTRV"));
}

TEST_F(UpdateCheckTest, OneCheckAtATimeAndOnlyTheAcceptedOfferUnasked) {
    // A second check asked for while the first one's question is open does nothing.
    duringQuestion = [this](TFYesNoDialog&) {
        if (questions == 1) data->RunUpdateCheck(false);
    };
    // The interactive flow finds another installer than the one accepted: asked again.
    Offer("1.4.9.0", server.Url("/dl/other.exe"), "GetActualizaciones");
    server.Route("/dl/other.exe", {200, "application/octet-stream", "other"});
    data->RunUpdateCheck(false);
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(server.Count(KiroTestServer::MethodPath("IsAlive")), 1);
    EXPECT_EQ(ReadFile(UpdatesFolder() + "other 1.4.9.0.exe"), "other");
    EXPECT_EQ(launched, std::vector<std::string>{UpdatesFolder() + "other 1.4.9.0.exe"});
}

TEST_F(UpdateCheckTest, FailuresAreStatusLines) {
    // The installer is missing: the window stays open with the error; a later
    // activation does not run the flow again.
    server.Route("/dl/setup.exe", {404, "text/plain", "no"});
    closeWhenIdle = true;
    data->RunUpdateCheck(false);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], (Line{1, "10:20:30", "Error descargando actualización:"}));
    EXPECT_EQ(lines.back(), (Line{-1, "", "HTTP/1.1 404 Not Found"}));
    EXPECT_EQ(server.Count(KiroTestServer::MethodPath("GetActualizaciones/")), 1);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(launched.empty());
    EXPECT_EQ(Lastcheck(), "12/03/2026 10:20:30");

    // The service fails at the update request: one status line, Lastcheck written.
    ReleaseKiroClient();
    data->ConfigIni->DeleteKey("QTRV", "Lastcheck");
    server.MethodReply("GetActualizaciones2", {500, "application/json", R"({"error":"Servicio en mantenimiento"})"});
    shownDuringCheck = false;
    data->RunUpdateCheck(false);
    EXPECT_EQ(lines, (Lines{{0, "10:20:30", "Conectando con el servicio web K.I.R.O. Cloud ..."},
                            {1, "10:20:30", "Servicio en mantenimiento"}}));
    EXPECT_EQ(Lastcheck(), "12/03/2026 10:20:30");
    EXPECT_FALSE(windowShown);

    // Unreachable: nothing written.
    ReleaseKiroClient();
    data->ConfigIni->DeleteKey("QTRV", "Lastcheck");
    server.Alive(false);
    data->RunUpdateCheck(false);
    EXPECT_EQ(Lastcheck(), "");
}

TEST_F(UpdateCheckTest, LauncherFailureIsReportedAndTheProgramGoesOn) {
    launcherWorks = false;
    std::string stored = UpdatesFolder() + "setup 1.4.9.0.exe";
    prompts.Expect("Error", "No se ha podido iniciar el instalador " + stored, TMsgDlgBtn::mbOK, {},
                   TMsgDlgType::mtError);
    data->RunUpdateCheck(true);
    EXPECT_EQ(launched, std::vector<std::string>{stored});
    EXPECT_FALSE(Application().Terminated());
}

TEST_F(UpdateCheckTest, UnconvertibleOfferIsSwallowedAtStartOnly) {
    server.Result("GetActualizaciones2", Json("fecha=12/03/2026,urlInstalacion=http://x/y.exe,major=uno"));
    TFPrincipal window;  // its constructor runs the start-up check and swallows the error
    EXPECT_EQ(FActualizar, nullptr);
    EXPECT_EQ(Lastcheck(), "12/03/2026 10:20:30");
    ReleaseKiroClient();
    EXPECT_THROW(data->RunUpdateCheck(false), EConvertError);
    EXPECT_EQ(FActualizar, nullptr);
}

TEST_F(UpdateCheckTest, NotesLinksOpenOnlyOnTheWeb) {
    answer = 7;
    duringQuestion = [](TFYesNoDialog& d) {
        emit d.ui->WebBrowser1->anchorClicked(QUrl("file:///etc/passwd"));
        emit d.ui->WebBrowser1->anchorClicked(QUrl("https://www.brivon.example/notas"));
        d.lbURLDocumentoClick();
    };
    data->RunUpdateCheck(true);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://www.brivon.example/notas", server.Url("/notas.html")}));
    EXPECT_FALSE(IsWebAddress("javascript:alert(1)"));
    EXPECT_FALSE(IsWebAddress("C:/Windows/notepad.exe"));
}

TEST_F(UpdateCheckTest, EscapeAnswersNoWhereverTheFocusIs) {
    struct Case {
        const char* focus;
        std::function<QWidget*(TFYesNoDialog&)> widget;
    } cases[] = {
        {"notes", [](TFYesNoDialog& d) -> QWidget* { return d.ui->WebBrowser1; }},
        {"download button", [](TFYesNoDialog& d) -> QWidget* { return d.ui->OKBtn; }},
        {"cancel button", [](TFYesNoDialog& d) -> QWidget* { return d.ui->CancelBtn; }},
        {"dialog", [](TFYesNoDialog& d) -> QWidget* { return &d; }},
    };
    for (const Case& c : cases) {
        bool closedByTheKey = false;
        TFYesNoDialog::ShownHook = [&](TFYesNoDialog& d) {
            QWidget* target = c.widget(d);
            target->setFocus();
            // The key as the window system hands it over: the shortcut map first, then the focused widget.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            if (!SendShortcutOverride(target, press)) QApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(target, &release);
            closedByTheKey = !d.isVisible();
            if (!closedByTheKey) d.close();  // so that a failing case does not hang
        };
        TActualizacion update;
        TFYesNoDialog dialog(nullptr);
        int result = dialog.Execute(&update, "Pregunta", "Título");
        EXPECT_TRUE(closedByTheKey) << c.focus;
        EXPECT_EQ(result, 7) << c.focus;
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Título");
        EXPECT_EQ(dialog.ui->lbMensaje->textFormat(), Qt::PlainText);
        EXPECT_FALSE(dialog.ui->lbURLDocumento->isVisibleTo(&dialog));
    }
}

TEST_F(UpdateCheckTest, AboutBoxShowsTheVersionBlock) {
    TFSplash box(nullptr);
    EXPECT_EQ(box.windowTitle().toStdString(), "Brivon Zodudevidez - Planora -> Acerca");
    EXPECT_EQ(box.ui->lbProductVersion->text().toStdString(), "1.4.8.4");
    EXPECT_EQ(box.ui->LabelLegalCopyright->text().toStdString(), "© Brivon");
    EXPECT_EQ(box.ui->LabelTelefono->text().toStdString(), "900 111 222");
    EXPECT_EQ(box.SupportLink, "https://soporte.example/planora");
    EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(box.ui->imgPlanora->isVisibleTo(&box));

    data->VersionInfo1->SetFileName(folders.Path("missing"));
    TFSplash empty(nullptr);
    EXPECT_EQ(empty.windowTitle().toStdString(), " -  -> Acerca");
    EXPECT_EQ(empty.ui->LabelTelefono->text().toStdString(), "");

    // The support link: only a release inside the label opens it; it ends blue either way.
    QLabel* link = box.ui->LabelWWW;
    link->resize(100, 16);
    box.LabelWWWMouseDown();
    EXPECT_NE(link->styleSheet().indexOf("#ff0000"), -1);
    box.LabelWWWMouseUp(QPoint(100, 5));  // the right edge is outside
    EXPECT_TRUE(opened.empty());
    EXPECT_NE(link->styleSheet().indexOf("#0000ff"), -1);
    box.LabelWWWMouseDown();
    box.LabelWWWMouseUp(QPoint(0, 0));
    EXPECT_EQ(opened, std::vector<std::string>{"https://soporte.example/planora"});
    EXPECT_NE(link->styleSheet().indexOf("#0000ff"), -1);
}

TEST_F(UpdateCheckTest, ImageSwitch) {
    struct Case {
        QStringList args;
        bool on;
    } cases[] = {
        {{"planora", "-gi"}, true},   {{"planora", "/GI"}, true}, {{"planora", "gi"}, false},
        {{"planora", "-gix"}, false}, {{"-gi"}, false},           {{"planora", "x", "/Gi"}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(HasSwitch(c.args, "gi"), c.on) << c.args.join(' ').toStdString();

    std::string cwd = std::filesystem::current_path().string();
    std::filesystem::current_path(folders.Root());
    QStringList args{"planora", "/GI"};
    TFSplash::CommandLineForTests = &args;
    for (int shown = 0; shown < 2; ++shown) {
        std::remove("Splash.bmp");
        TFSplash box(nullptr);
        QTimer::singleShot(0, &box, [&box] { box.reject(); });
        box.exec();
        EXPECT_EQ(ReadFile("Splash.bmp").substr(0, 2), "BM") << shown;
    }
    args = QStringList{"planora"};
    std::remove("Splash.bmp");
    {
        TFSplash box(nullptr);
        QTimer::singleShot(0, &box, [&box] { box.reject(); });
        box.exec();
    }
    EXPECT_FALSE(FileExists("Splash.bmp"));
    TFSplash::CommandLineForTests = nullptr;
    std::filesystem::current_path(cwd);
}

TEST_F(UpdateCheckTest, FromTheAboutBoxAlwaysAndAboveIt) {
    data->ConfigIni->WriteBool("General", "QTRV", false);
    data->ConfigIni->WriteString("QTRV", "Lastcheck", "11/03/2026 10:00:00");
    QTimer::singleShot(0, [] {
        if (!FSplash) {
            ADD_FAILURE() << "no about box";
            return;
        }
        FSplash->ui->bActualizar->click();
        FSplash->reject();
    });
    TFPrincipal::OpenAboutBox(nullptr);
    delete FSplash;
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(questionOnTop);
    EXPECT_TRUE(windowOnTop);
    EXPECT_EQ(launched, std::vector<std::string>{UpdatesFolder() + "setup 1.4.9.0.exe"});
    EXPECT_TRUE(Application().Terminated());
}

TEST_F(UpdateCheckTest, FailedConfigurationWriteIsAStatusLine) {
    // A configuration that cannot be written (its folder is missing): the flow goes on.
    std::string config = folders.Path("missing/ConfigPlanora.ini");
    TIniFile unwritable(config);
    TUpdateInputs inputs;
    inputs.ApplicationCode = "QTRV";
    inputs.InstalledVersion = std::make_unique<TVersion>(1, 4, 8, 4);
    inputs.ProgramFolder = bin;
    inputs.Configuration = &unwritable;
    std::string path = RunUpdateFormWindow(inputs, true);
    EXPECT_EQ(path, UpdatesFolder() + "setup 1.4.9.0.exe");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), (Line{1, "10:20:30", "No se puede escribir en " + config}));
    EXPECT_FALSE(FileExists(config));
    EXPECT_EQ(lines[lines.size() - 2].text, "Descarga completa");
}

TEST_F(UpdateCheckTest, FromTheMainWindowsStartUp) {
    { TFPrincipal window; }
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(question, kQuestion);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), (Line{0, "10:20:30", "Descarga completa"}));
    EXPECT_EQ(launched, std::vector<std::string>{UpdatesFolder() + "setup 1.4.9.0.exe"});
    EXPECT_TRUE(Application().Terminated());
    EXPECT_EQ(Lastcheck(), "12/03/2026 10:20:30");
}

TEST_F(UpdateCheckTest, StartUpBoxFollowsTheConfiguration) {
    TUpdateInputs inputs;
    inputs.ApplicationCode = "QTRV";
    std::string path;
    {
        TFActualizar none(nullptr, nullptr, &path, inputs);
        EXPECT_FALSE(none.ui->cbCheckOnStart->isVisibleTo(&none));
    }
    struct Case {
        const char* lastcheck;
        bool ticked;
        const char* written;
    } cases[] = {
        {"02/12/2025 10:20:30", true, "1"},   // 100 days: ticked and written back
        {"22/12/2025 10:20:30", false, "0"},  // 80 days: left as it is
    };
    for (const auto& c : cases) {
        data->ConfigIni->WriteBool("General", "QTRV", false);
        data->ConfigIni->WriteString("QTRV", "Lastcheck", c.lastcheck);
        TFActualizar w(nullptr, data->ConfigIni.get(), &path, inputs);
        EXPECT_TRUE(w.ui->cbCheckOnStart->isVisibleTo(&w));
        EXPECT_EQ(w.ui->cbCheckOnStart->isChecked(), c.ticked) << c.lastcheck;
        EXPECT_EQ(data->ConfigIni->ReadString("General", "QTRV", ""), c.written) << c.lastcheck;
        w.ui->cbCheckOnStart->click();
        EXPECT_EQ(data->ConfigIni->ReadString("General", "QTRV", ""), c.ticked ? "0" : "1");
    }
}

namespace {
// Notes whether the main window was ever shown.
struct MainWindowShown : QObject {
    bool shown = false;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && dynamic_cast<TFPrincipal*>(o)) shown = true;
        return false;
    }
};
}  // namespace

TEST_F(UpdateCheckTest, StartUpEndsOnceItsCheckStartsTheInstaller) {
    // The real terminate: an exit queued to the message loop, which the start-up's own message processing meets
    // before the loop runs.
    InstallQtPlatform();
    SetPromptService(&prompts);
    SetChooserService(nullptr);
    SetShellOpenHandler({});
    struct Case {
        const char* what;
        int answer;
        bool ends;
    } cases[] = {{"offer refused", 7, false}, {"installer started", 6, true}};
    for (const Case& c : cases) {
        answer = c.answer;
        launched.clear();
        Application().ResetForTests();
        ReleaseKiroClient();
        MainWindowShown watcher;
        qApp->installEventFilter(&watcher);
        bool entered = false, shownInLoop = false;
        int result = RunPlanora(*data, [&] {
            entered = true;
            auto* main = dynamic_cast<TFPrincipal*>(FPrincipal);
            shownInLoop = main && main->isVisible();
            return 3;
        });
        qApp->removeEventFilter(&watcher);
        EXPECT_EQ(launched.size(), c.ends ? 1u : 0u) << c.what;
        EXPECT_EQ(Application().Terminated(), c.ends) << c.what;
        EXPECT_EQ(entered, !c.ends) << c.what;
        EXPECT_EQ(watcher.shown, !c.ends) << c.what;
        EXPECT_EQ(shownInLoop, !c.ends) << c.what;
        EXPECT_EQ(result, c.ends ? 0 : 3) << c.what;
        EXPECT_EQ(PlanoraData, nullptr) << c.what;
    }
    Application().SetTerminateHook({});
    // The program would end here. The exit asked for outside a loop makes every modal run return at once until
    // the application's loop has run: one short run clears it for the tests that follow.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    PlanoraData = data.get();
}

TEST_F(UpdateCheckTest, ProgressRowLeavesTheListImageAtWorkEnd) {
    struct Case {
        const char* what;
        KiroReply reply;
        bool cancel;
        std::string last;
    } cases[] = {
        {"complete", {200, "application/octet-stream", installer}, false, "Descarga completa"},
        {"cancelled", {200, "application/octet-stream", installer, {}, 0, 2000, 40}, true, "Descarga cancelada"},
        {"404", {404, "text/plain", "no"}, false, "HTTP/1.1 404 Not Found"},
    };
    for (const Case& c : cases) {
        server.Route("/dl/setup.exe", c.reply);
        cancelDownload = c.cancel;
        closeWhenIdle = true;
        ReleaseKiroClient();
        QImage atEnd, withoutWidgets;
        // Hooked while the question runs: the list as it looks right after the work-end event, and as the
        // list draws it with every widget placed on it hidden.
        duringQuestion = [&](TFYesNoDialog&) {
            TFActualizar* w = FActualizar;
            auto end = w->IdHTTPDownload.OnWorkEnd;
            w->IdHTTPDownload.OnWorkEnd = [&, w, end] {
                end();
                QTreeWidget* list = w->ui->lvStatus;
                atEnd = list->grab().toImage();
                std::vector<QWidget*> hidden;
                for (QWidget* child : list->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    if (child->isVisible()) {
                        child->hide();
                        hidden.push_back(child);
                    }
                withoutWidgets = list->grab().toImage();
                for (QWidget* child : hidden) child->show();
            };
        };
        data->RunUpdateCheck(true);
        ASSERT_FALSE(lines.empty()) << c.what;
        EXPECT_EQ(lines.back().text, c.last) << c.what;
        ASSERT_FALSE(atEnd.isNull()) << c.what;
        EXPECT_TRUE(atEnd == withoutWidgets) << c.what << ": the progress row is still drawn";
    }
}

TEST_F(UpdateCheckTest, InstallerAddressIsEncodedOnTheWire) {
    struct Case {
        std::string path;    // as the service gives it
        std::string sent;    // as it reaches the server ("": nothing asked for)
        std::string stored;  // the file's name, or the status line of a refused name
    } cases[] = {
        {"/dl/setup nuevo.sh", "/dl/setup%20nuevo.sh", "setup nuevo 1.4.9.0.sh"},
        {"/dl/instalación ñ.sh", "/dl/instalaci%C3%B3n%20%C3%B1.sh", "instalación ñ 1.4.9.0.sh"},
        {"/dl/Planora%20Setup.sh", "/dl/Planora%20Setup.sh", "Planora Setup 1.4.9.0.sh"},
        {"/dl/cien%.sh", "/dl/cien%25.sh", "cien% 1.4.9.0.sh"},
        {"/dl/{nuevo}.sh", "/dl/%7Bnuevo%7D.sh", "{nuevo} 1.4.9.0.sh"},
        {"/dl/setup.sh?v=1.4%2B", "/dl/setup.sh?v=1.4%2B", "setup 1.4.9.0.sh"},
        {"/dl/setup.sh#frag", "/dl/setup.sh", "setup 1.4.9.0.sh"},
        {"/dl/a\\b.sh", "", "Nombre de instalador no válido: a\\b.sh"},
    };
    closeWhenIdle = true;  // a refused address leaves the window open
    for (const Case& c : cases) {
        launched.clear();
        server.ClearRequests();
        ReleaseKiroClient();
        std::string route = c.sent.substr(0, c.sent.find('?'));
        route = QUrl::fromPercentEncoding(QByteArray::fromStdString(route)).toStdString();
        server.Route(route, {200, "application/octet-stream", "#!/bin/sh\n"});
        Offer("1.4.9.0", server.Url(c.path));
        data->RunUpdateCheck(true);
        std::vector<std::string> sent;
        for (const KiroRequest& r : server.Requests())
            if (r.Path.rfind("/dl/", 0) == 0) sent.push_back(r.Target);
        if (c.sent.empty()) {
            EXPECT_EQ(sent, std::vector<std::string>{}) << c.path;
            ASSERT_FALSE(lines.empty()) << c.path;
            EXPECT_EQ(lines.back(), (Line{-1, "", c.stored})) << c.path;
            EXPECT_EQ(launched, std::vector<std::string>{}) << c.path;
            continue;
        }
        EXPECT_EQ(sent, std::vector<std::string>{c.sent}) << c.path;
        EXPECT_EQ(ReadFile(UpdatesFolder() + c.stored), "#!/bin/sh\n") << c.path;
        EXPECT_EQ(launched, std::vector<std::string>{UpdatesFolder() + c.stored}) << c.path;
    }
}

TEST_F(UpdateCheckTest, InteractiveFlowLines) {
    const std::string t = "10:20:30";
    const Lines start = {{0, t, "Buscando actualizaciones para el cliente 42 ..."},
                         {0, t, "Comprobando conexión a Internet ..."}};
    const Lines asked = {{0, t, "Conectando con el servicio web K.I.R.O. Cloud ..."},
                         {0, t, "Buscando actualizaciones disponibles para Planora ..."}};
    const Lines upToDate = {{0, t, "La aplicación está al día:"}, {-1, "", "No hay actualizaciones más recientes"}};
    struct Case {
        const char* what;
        bool alive;
        std::string offer;  // "" : an empty answer
        Lines tail;
    } cases[] = {
        {"same version", true, "1.4.8.4", upToDate},
        {"older version", true, "1.4.8.3", upToDate},
        {"empty answer", true, "", {{0, t, "No hay actualizaciones disponibles"}}},
        {"unreachable",
         false,
         "1.4.9.0",
         {{1, t, "¡No se puede conectar con el servicio de actualizaciones K.I.R.O.!"}}},
    };
    for (const Case& c : cases) {
        ReleaseKiroClient();
        server.ClearRequests();
        server.Alive(c.alive);
        if (c.offer.empty()) server.Result("GetActualizaciones", Json(""));
        else Offer(c.offer, server.Url("/dl/setup.exe"), "GetActualizaciones");
        closeWhenIdle = true;
        questions = 0;
        TUpdateInputs inputs;
        inputs.ApplicationCode = "QTRV";
        inputs.InstalledVersion = std::make_unique<TVersion>(1, 4, 8, 4);
        inputs.CustomerNumber = 42;
        inputs.ProgramFolder = bin;
        inputs.Configuration = data->ConfigIni.get();
        EXPECT_EQ(RunUpdateFormWindow(inputs, false), "") << c.what;
        Lines expected = start;
        if (c.alive) expected.insert(expected.end(), asked.begin(), asked.end());
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(lines, expected) << c.what;
        EXPECT_EQ(questions, 0) << c.what;
        EXPECT_EQ(server.Count("/dl/"), 0) << c.what;
    }
}

TEST_F(UpdateCheckTest, LabelsShowTheirWholeText) {
    // A label shows its whole text when its size holds what its text needs.
    auto cut = [](QWidget* form) {
        std::vector<std::string> cut;
        for (QWidget* w : form->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(form)) continue;
            auto* label = qobject_cast<QLabel*>(w);
            auto* box = qobject_cast<QCheckBox*>(w);
            QString text = label ? label->text() : box ? box->text() : QString();
            if (text.isEmpty()) continue;
            QSize need = w->sizeHint();
            if (label && label->wordWrap()) need = QSize(w->width(), label->heightForWidth(w->width()));
            if (need.width() > w->width() || need.height() > w->height())
                cut.push_back(w->objectName().toStdString() + " needs " + std::to_string(need.width()) + "x" +
                              std::to_string(need.height()) + ", has " + std::to_string(w->width()) + "x" +
                              std::to_string(w->height()));
        }
        return cut;
    };
    const char* screens = std::getenv("PLANORA_SCREENSHOTS");
    auto save = [&](QWidget* form, const char* name) {
        if (!screens) return;
        QDir().mkpath(screens);
        EXPECT_TRUE(form->grab().save(QString(screens) + "/" + name));
    };

    // The update window while its download runs, the question just before it.
    server.Route("/dl/setup.exe", {200, "application/octet-stream", installer, {}, 0, 8000, 45});
    std::vector<std::string> windowCut{"not seen"}, dialogCut{"not seen"};
    duringQuestion = [&](TFYesNoDialog& d) {
        EXPECT_TRUE(d.ui->lbNovedades->isVisible());
        dialogCut = cut(&d);
        // The address starts after its caption.
        EXPECT_GT(d.ui->lbURLDocumento->x(), d.ui->lbNovedades->geometry().right());
        save(&d, "question_dialog.png");
    };
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        TFActualizar* w = FActualizar;
        if (!w || !w->isVisible() || !w->RateLabel() || !w->RateLabel()->isVisible() || windowCut.empty()) return;
        windowCut = cut(w);
        save(w, "update_window.png");
    });
    look.start();
    TUpdateInputs inputs;
    inputs.ApplicationCode = "QTRV";
    inputs.InstalledVersion = std::make_unique<TVersion>(1, 4, 8, 4);
    inputs.CustomerNumber = 42;
    inputs.ProgramFolder = bin;
    inputs.Configuration = data->ConfigIni.get();
    EXPECT_EQ(RunUpdateFormWindow(inputs, false), UpdatesFolder() + "setup 1.4.9.0.exe");
    EXPECT_EQ(windowCut, std::vector<std::string>{});
    EXPECT_EQ(dialogCut, std::vector<std::string>{});
}
