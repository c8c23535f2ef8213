/*
 * These tests drive the main window through its widgets, found by object name, and through its
 * public click handlers. The fixture fixes the clock, builds a fresh TFPrincipal for each test and
 * points the global FPrincipal at it. Small helpers render tab visibility and the VAT boxes as
 * short strings, so one expected string covers a whole state. Dialogs and file choosers are
 * replaced either through the form's static hooks, which each test restores, or through scripted
 * prompt and chooser objects. The last test runs program start-up under chosen environment
 * variables and checks what it leaves on disk.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include "MsOffice.h"
#include "Plantillas.h"
#include "ScriptedChoosers.h"
#include "ScriptedPrompts.h"
#include "Startup.h"
#include "SysUtils.h"
#include "UiTestEnvironment.h"
#include "uFPrincipal.h"

namespace {
class PrincipalFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is fixed before the form is built, so defaults taken from the date, such as
        // the fiscal-year edit, are predictable. The 0.5 adds half a day to the date.
        SetClockForTests(EncodeDate(2031, 5, 20) + 0.5);
        form = std::make_unique<TFPrincipal>();
        FPrincipal = form.get();
    }
    void TearDown() override {
        // The form is destroyed while the fixed clock is still in force, and the clock is released
        // only after that.
        form.reset();
        SetClockForTests(std::nullopt);
    }
    // A missing name is reported as a non-fatal failure that carries the name. The pointer is
    // returned either way.
    template <class T>
    T* Find(const char* name) {
        T* w = form->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QTabWidget* Tabs() { return Find<QTabWidget>("PageControl1"); }
    // Which of the five tabs are shown, as "VCBDP" with "-" for a hidden one.
    std::string VisibleTabs() {
        std::string s;
        const char* letters = "VCBDP";
        for (int t = 0; t < RecordTypeCount; ++t)
            s += Tabs()->isTabVisible(Tabs()->indexOf(form->TypeTab(t))) ? letters[t] : '-';
        return s;
    }
    std::string VatBoxes() {
        std::string s;
        // The boxes come in a fixed order of sales, purchases and capital goods, so "x.." means
        // only the sales box is ticked.
        for (const char* n : {"cbRegistroIvaVenta", "cbRegistroIvaCompra", "cbRegistroIvaBienes"})
            s += Find<QCheckBox>(n)->isChecked() ? 'x' : '.';
        return s;
    }
    // The tick goes through click(), so the form's click reactions run and the box toggles.
    // Clicking an already ticked type unticks it.
    void Click(int type) { form->TypeBox(type)->click(); }
    // This expects the journal to be unticked beforehand, because the click toggles it. The tab is
    // then made current so that handlers acting on the active tab see the journal.
    void ShowJournalTab() {
        Click(rtLibroDiario);
        Tabs()->setCurrentWidget(form->TypeTab(rtLibroDiario));
    }
    std::vector<std::string> Items(const char* list) {
        std::vector<std::string> out;
        auto* l = Find<QListWidget>(list);
        for (int i = 0; i < l->count(); ++i) out.push_back(l->item(i)->text().toStdString());
        return out;
    }
    void OpenOnTab(int type, const std::string& path) {
        Tabs()->setCurrentWidget(form->TypeTab(type));
        // The loader works on whichever tab is current, which is why the tab is switched first.
        form->LoadWorkbookForActiveTab(path);
    }

    // Declared before the form, so it is destroyed after the form and outlives everything the form
    // touched.
    UiEnvironment env;
    std::unique_ptr<TFPrincipal> form;
};
}  // namespace

TEST_F(PrincipalFormTest, StartsWithTheFormsDefaults) {
    // Only the sales tab is shown at start, with no VAT box ticked. Every count label is hidden
    // and every file edit is disabled. A workbook holder already exists for each type.
    EXPECT_EQ(form->windowTitle().toStdString(), "Planora ");
    EXPECT_EQ(form->size(), QSize(904, 341));
    EXPECT_EQ(VisibleTabs(), "V----");
    EXPECT_EQ(VatBoxes(), "...");
    for (const char* n : {"Label1", "fnPlanContable", "lbPrimeraFilaDatosPC", "edPrimeraFilaDatosPC"})
        EXPECT_FALSE(Find<QWidget>(n)->isHidden()) << n;
    EXPECT_EQ(Find<QLineEdit>("edAsientosCierre")->text(), "0");
    EXPECT_EQ(Find<QLineEdit>("edEjercicioPlanContable")->text(), "2031");
    EXPECT_EQ(Find<QLineEdit>("eA3_NumeroEmpresa")->text(), "1");
    EXPECT_EQ(Find<QLineEdit>("eA3_NumeroEmpresa")->maxLength(), 5);
    EXPECT_EQ(Find<QLineEdit>("edPrimeraFilaDatosPC")->text(), "2");
    for (int t = 0; t < RecordTypeCount; ++t) {
        EXPECT_TRUE(form->TypeCountLabel(t)->isHidden()) << t;
        EXPECT_FALSE(form->TypeFileEdit(t)->isEnabled()) << t;
        EXPECT_NE(form->Workbook(t), nullptr) << t;
    }
    EXPECT_NE(form->AccountLookupWorkbook(), nullptr);
    EXPECT_NE(form->ListViewWorkbook(), nullptr);
    EXPECT_NE(form->LinkBuilder, nullptr);
    EXPECT_EQ(form->CurrentTemplate()->GetTemplateName(), AnsiString("EMITIDAS"));
    EXPECT_EQ(form->StatusPanel(0)->text().toStdString(), "ConfigPlanora.ini");
    EXPECT_EQ(form->StatusPanel(1)->text().toStdString(), "");
    EXPECT_TRUE(form->PendingLinePosition().IsEmpty());
    for (const char* n : {"lbContenidoAsientos", "lbColumnasCierre"}) EXPECT_EQ(Items(n).size(), 0u) << n;
    // With PLANORA_SCREENSHOTS set to a folder, the window is saved there to be looked at.
    if (const char* dir = std::getenv("PLANORA_SCREENSHOTS")) {
        form->show();
        // Processing events after show() lets the window lay out and paint before it is grabbed.
        QApplication::processEvents();
        form->grab().save(QString::fromUtf8(dir) + "/principal.png");
    }
}

TEST_F(PrincipalFormTest, StatusBarShowsTheProgramIniChoice) {
    env.data->ProgramIni->WriteString("GENERAL", "DEFECTO", "Cliente.ini");
    // The status panel reads the DEFECTO value when a form is built. The fixture's form already
    // existed before the write, so a second form is built to see it.
    TFPrincipal other;
    EXPECT_EQ(other.StatusPanel(0)->text().toStdString(), "Cliente.ini");
}

TEST_F(PrincipalFormTest, TickSequencesShowTabsAndTickVatBoxes) {
    struct Case {
        std::vector<int> clicks;  // record types clicked in turn
        const char* tabs;
        const char* vat;
    } cases[] = {
        {{rtLibroDiario}, "V--D-", "x.."},
        {{rtLibroDiario, rtFactCompra}, "VC-D-", "xx."},
        {{rtLibroDiario, rtFactCompra, rtLibroDiario}, "VC---", "xx."},
        {{rtFactCompra, rtBienInv}, "VCB--", "..."},
        {{rtFactCompra, rtBienInv, rtLibroDiario}, "VCBD-", "xxx"},
        {{rtFactVenta, rtLibroDiario, rtBienInv}, "--BD-", "..x"},
        {{rtFactVenta, rtPlanContable}, "----P", "..."},
        {{rtLibroDiario, rtPlanContable, rtFactVenta, rtFactVenta}, "V--DP", "x.."},
    };
    // Clicks toggle state, so each case starts from a fresh form. For instance, in {rtFactVenta,
    // rtPlanContable} the first click unticks the sales type that starts ticked, which hides "V",
    // and the second shows "P", giving "----P".
    for (const Case& c : cases) {
        form.reset();
        form = std::make_unique<TFPrincipal>();
        for (int t : c.clicks) Click(t);
        EXPECT_EQ(VisibleTabs(), c.tabs) << c.tabs;
        EXPECT_EQ(VatBoxes(), c.vat) << c.tabs;
    }
}

TEST_F(PrincipalFormTest, UntickedVatBoxStaysUntickedUntilItsTypeIsClickedAgain) {
    // Ticking the journal ticks the sales VAT box. The manual untick then survives a chart click
    // and is undone only when the sales type itself is clicked.
    Click(rtLibroDiario);
    Find<QCheckBox>("cbRegistroIvaVenta")->click();
    EXPECT_EQ(VatBoxes(), "...");
    Click(rtPlanContable);
    EXPECT_EQ(VatBoxes(), "...");
    Click(rtFactVenta);  // unticks sales, the journal still ticked
    EXPECT_EQ(VatBoxes(), "x..");
}

TEST_F(PrincipalFormTest, AsientosCierreSwapsTheClosingControls) {
    const char* lists[] = {"Label3",         "Label4",          "lbContenidoAsientos", "edAnadirContenido",
                           "bAnadir",        "bEliminar",       "lbColumnasCierre",    "edAnadirColumnasCierre",
                           "bAnadirColumna", "bEliminarColumna"};
    // Running false, true, false checks both directions, including the switch back.
    for (bool on : {false, true, false}) {
        env.data->ConfigIni->WriteBool("GENERAL", "Asientos Cierre", on);
        // A second click would untick the journal, so on later rounds the tab's show handler is
        // called directly to re-read the setting.
        if (!Find<QCheckBox>("rbLibroDiario")->isChecked()) Click(rtLibroDiario);
        else form->tabLibroDiarioShow();
        // The ten closing-list controls are shown exactly when the setting is on, and the count
        // label and edit exactly when it is off. The opening controls stay visible in both modes.
        for (const char* n : lists) EXPECT_EQ(!Find<QWidget>(n)->isHidden(), on) << n << " " << on;
        EXPECT_EQ(!Find<QWidget>("Label16")->isHidden(), !on);
        EXPECT_EQ(!Find<QWidget>("edAsientosCierre")->isHidden(), !on);
        for (const char* n : {"Label6", "edContenidoApertura", "edColumnaApertura"})
            EXPECT_FALSE(Find<QWidget>(n)->isHidden()) << n;
    }
}

TEST_F(PrincipalFormTest, SettingsDialogRefreshesTheJournalTabUnlessCancelled) {
    ShowJournalTab();
    EXPECT_FALSE(Find<QWidget>("edAsientosCierre")->isHidden());
    env.data->ConfigIni->WriteBool("GENERAL", "Asientos Cierre", true);
    auto saved = TFPrincipal::OpenSettingsDialog;
    // A hook returning false stands for a cancelled dialog: the setting changed on disk, but the
    // tab is not refreshed.
    TFPrincipal::OpenSettingsDialog = [](QWidget*) { return false; };
    form->ToolButton4Click();
    EXPECT_FALSE(Find<QWidget>("edAsientosCierre")->isHidden());
    TFPrincipal::OpenSettingsDialog = [](QWidget*) { return true; };
    form->ToolButton4Click();
    EXPECT_TRUE(Find<QWidget>("edAsientosCierre")->isHidden());
    TFPrincipal::OpenSettingsDialog = saved;
}

TEST_F(PrincipalFormTest, ChooserAcceptedShowsTheNewDefault) {
    auto saved = TFPrincipal::OpenConfigurationChooser;
    // The hook plays the user choosing another configuration: it writes the new default and
    // accepts, and the status panel is expected to re-read it.
    TFPrincipal::OpenConfigurationChooser = [](QWidget*) {
        PlanoraData->ProgramIni->WriteString("GENERAL", "DEFECTO", "Otra.ini");
        return true;
    };
    form->ToolButton5Click();
    EXPECT_EQ(form->StatusPanel(0)->text().toStdString(), "Otra.ini");
    TFPrincipal::OpenConfigurationChooser = saved;
}

TEST_F(PrincipalFormTest, TextsListEditor) {
    env.data->ConfigIni->WriteBool("GENERAL", "Asientos Cierre", true);
    ShowJournalTab();
    auto* edit = Find<QLineEdit>("edAnadirContenido");
    auto* list = Find<QListWidget>("lbContenidoAsientos");
    // Adding takes the edit's text. An empty edit adds nothing, and after each add the edit is
    // cleared.
    form->bAnadirClick();  // empty: nothing
    EXPECT_TRUE(Items("lbContenidoAsientos").empty());
    for (const char* t : {"CIERRE", "REGULARIZACION"}) {
        edit->setText(t);
        form->bAnadirClick();
    }
    EXPECT_EQ(Items("lbContenidoAsientos"), (std::vector<std::string>{"CIERRE", "REGULARIZACION"}));
    EXPECT_EQ(edit->text(), "");
    list->setCurrentRow(0);
    // Clicking an item copies its text into the edit. Adding while an item is selected then
    // replaces that item instead of appending, and clears the selection.
    form->lbContenidoAsientosClick();
    EXPECT_EQ(edit->text(), "CIERRE");
    edit->setText("CIERRE EJERCICIO");
    form->bAnadirClick();  // replaces the selected item
    EXPECT_EQ(Items("lbContenidoAsientos"), (std::vector<std::string>{"CIERRE EJERCICIO", "REGULARIZACION"}));
    EXPECT_TRUE(list->selectedItems().isEmpty());
    edit->setText("x");
    // Deleting needs a selected item. With none selected the list and the edit stay as they were,
    // and a successful delete clears the edit.
    form->bEliminarClick();  // nothing selected: nothing deleted
    EXPECT_EQ(Items("lbContenidoAsientos").size(), 2u);
    list->setCurrentRow(1);
    form->bEliminarClick();
    EXPECT_EQ(Items("lbContenidoAsientos"), (std::vector<std::string>{"CIERRE EJERCICIO"}));
    EXPECT_EQ(edit->text(), "");
}

TEST_F(PrincipalFormTest, ColumnsListEditorTakesColumnLettersOnly) {
    env.data->ConfigIni->WriteBool("GENERAL", "Asientos Cierre", true);
    ShowJournalTab();
    auto* edit = Find<QLineEdit>("edAnadirColumnasCierre");
    auto* list = Find<QListWidget>("lbColumnasCierre");
    // Only entries made of letters are kept: "", " " and "A1" are refused, while "C" and "AB" are
    // appended in order.
    for (const char* t : {"", " ", "A1", "C", "AB"}) {
        edit->setText(t);
        form->bAnadirColumnaClick();
    }
    EXPECT_EQ(Items("lbColumnasCierre"), (std::vector<std::string>{"C", "AB"}));
    // Typing keeps capitals and letters only.
    edit->clear();
    edit->setFocus();
    // Typed keys pass through the edit's input filter: "d1e" drops the digit and capitalises the
    // letters, giving "DE".
    for (QChar ch : QString("d1e")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, ch);
        QApplication::sendEvent(edit, &press);
    }
    EXPECT_EQ(edit->text(), "DE");
    list->setCurrentRow(0);
    // Unlike the texts list, deleting a column leaves the edit's text alone.
    form->bEliminarColumnaClick();
    EXPECT_EQ(Items("lbColumnasCierre"), (std::vector<std::string>{"AB"}));
    EXPECT_EQ(edit->text(), "DE");  // the columns list keeps its edit
}

TEST_F(PrincipalFormTest, CountLabelsShowRecordsOrSheets) {
    // A name Windows-1252 cannot hold opens too.
    std::string one = env.folders.Path("ventas Łódź.xlsx"), three = env.folders.Path("diario.xlsx");
    SheetRows rows{{"Fecha", "Importe"}};
    // One hundred rows follow the header row, and the label reads "100 Registros", so the header
    // row is not counted.
    for (int i = 0; i < 100; ++i) rows.push_back({"01/01/2024", std::to_string(i)});
    WriteWorkbook(one, {rows});
    // The journal label counts sheets instead of rows: three sheets give "3 Hojas". The journal is
    // ticked first so its tab can be opened.
    WriteWorkbook(three, {{{"a"}}, {{"b"}, {"c"}}, {{"d"}}});

    OpenOnTab(rtFactVenta, one);
    EXPECT_EQ(form->TypeCountLabel(rtFactVenta)->text().toStdString(), "100 Registros");
    EXPECT_FALSE(form->TypeCountLabel(rtFactVenta)->isHidden());
    EXPECT_EQ(form->TypeFileEdit(rtFactVenta)->text().toStdString(), one);
    EXPECT_TRUE(form->Workbook(rtFactVenta)->IsOpen());
    EXPECT_EQ(form->StatusPanel(1)->text().toStdString(), "");

    Click(rtLibroDiario);
    OpenOnTab(rtLibroDiario, three);
    EXPECT_EQ(form->TypeCountLabel(rtLibroDiario)->text().toStdString(), "3 Hojas");
}

// A workbook the holder refuses replaces the one shown before: the tab shows
// no file and no count, and the generation asks for a workbook, as it sees
// none. The other tabs keep theirs.
TEST_F(PrincipalFormTest, ARefusedWorkbookLeavesTheTabWithoutAFile) {
    std::string good = env.folders.Path("diario.xlsx"), sales = env.folders.Path("ventas.xlsx");
    WriteWorkbook(good, {{{"Fecha"}, {"01/01/2024"}}});
    WriteWorkbook(sales, {{{"Fecha"}, {"01/01/2024"}}});
    WriteFile(env.folders.Path("roto.xlsx"), std::string("PK\x03\x04", 4) + "no es un libro");
    struct {
        std::string path;
        bool box;  // the holder reports a file it cannot read; a missing one goes unreported
    } refused[] = {{env.folders.Path("falta.xlsx"), false}, {env.folders.Path("roto.xlsx"), true}};
    // Sales is loaded first, and then its type is unticked and the journal ticked. That leaves a
    // workbook on another tab to show it is untouched, and makes the generation check the journal.
    OpenOnTab(rtFactVenta, sales);
    Click(rtFactVenta);
    Click(rtLibroDiario);
    for (const auto& [path, box] : refused) {
        // Each round starts with a good journal loaded, so the refusal must clear a file that was
        // shown before.
        OpenOnTab(rtLibroDiario, good);
        ASSERT_EQ(form->TypeFileEdit(rtLibroDiario)->text().toStdString(), good);
        {
            ScriptedPrompts prompts;
            if (box) prompts.ExpectPrefix("Planora", "");
            OpenOnTab(rtLibroDiario, path);
        }
        EXPECT_EQ(form->TypeFileEdit(rtLibroDiario)->text().toStdString(), "") << path;
        EXPECT_TRUE(form->TypeCountLabel(rtLibroDiario)->isHidden()) << path;
        EXPECT_FALSE(form->Workbook(rtLibroDiario)->IsOpen()) << path;
        ScriptedPrompts prompts;
        prompts.Expect("Error", "Para continuar es necesario seleccionar un excel para libro diario.");
        // With no journal workbook open, the generation is expected to stop with the error asking
        // for one.
        form->ToolButton2Click();
        EXPECT_EQ(form->TypeFileEdit(rtFactVenta)->text().toStdString(), sales);
        EXPECT_TRUE(form->Workbook(rtFactVenta)->IsOpen());
    }
}

TEST_F(PrincipalFormTest, SelectButtonUsesTheChooserForTheActiveTab) {
    std::string book = env.folders.Path("compras.xlsx");
    WriteWorkbook(book, {{{"Fecha"}, {"x"}, {"y"}}});
    Click(rtFactCompra);
    Tabs()->setCurrentWidget(form->TypeTab(rtFactCompra));
    ScriptedChoosers choosers;
    // The first choice returns the workbook, and the second is cancelled.
    choosers.Expect(TChooserKind::OpenFile, "", book).Expect(TChooserKind::OpenFile, "", std::nullopt);
    Find<QPushButton>("bExcelFactCompra")->click();
    // Two rows follow the header, hence "2 Registros".
    EXPECT_EQ(form->TypeCountLabel(rtFactCompra)->text().toStdString(), "2 Registros");
    // The first filter lists every kind of workbook the program reads.
    const std::string filter = choosers.Shown()[0].Filter;
    // The text is cut at the second '|', keeping only the first description and its pattern list,
    // and each extension is looked for there with the ';' after it.
    const std::string first = filter.substr(0, filter.find('|', filter.find('|') + 1));
    for (const char* pattern : {"*.xls;", "*.xlsx;", "*.xlsm;", "*.ods;"})
        EXPECT_NE(first.find(pattern), std::string::npos) << pattern;
    Find<QPushButton>("bExcelFactCompra")->click();  // cancelled: nothing changes
    EXPECT_TRUE(form->Workbook(rtFactCompra)->IsOpen());
}

TEST_F(PrincipalFormTest, ClearClosesEveryWorkbookAndResetsTheLookup) {
    std::string book = env.folders.Path("v.xlsx");
    WriteWorkbook(book, {{{"Fecha"}, {"x"}}});
    OpenOnTab(rtFactVenta, book);
    Find<QLineEdit>("fnPlanContable")->setText("plan.xlsx");
    Find<QLineEdit>("edPrimeraFilaDatosPC")->setText("5");
    Find<QLineEdit>("edPrimeraFilaDatosFactVenta")->setText("7");
    // Clearing closes workbooks and empties file edits and count texts but keeps the labels'
    // visibility. It empties the lookup file name and sets its first data row back to "2". Other
    // types' first-row fields and the ticked boxes are left as they were.
    form->ToolButton3Click();
    EXPECT_FALSE(form->Workbook(rtFactVenta)->IsOpen());
    EXPECT_EQ(form->TypeFileEdit(rtFactVenta)->text(), "");
    EXPECT_EQ(form->TypeCountLabel(rtFactVenta)->text(), "");
    EXPECT_FALSE(form->TypeCountLabel(rtFactVenta)->isHidden());  // keeps its visibility
    EXPECT_EQ(Find<QLineEdit>("fnPlanContable")->text(), "");
    EXPECT_EQ(Find<QLineEdit>("edPrimeraFilaDatosPC")->text(), "2");
    EXPECT_EQ(Find<QLineEdit>("edPrimeraFilaDatosFactVenta")->text(), "7");
    EXPECT_TRUE(Find<QCheckBox>("rbFactVenta")->isChecked());
}

TEST_F(PrincipalFormTest, FirstTickedTypeChoosesTemplateAndLookupControls) {
    struct Case {
        std::vector<int> untick, tick;
        const char* templ;
        bool lookup;
    } cases[] = {
        {{}, {rtFactCompra}, "EMITIDAS", true},
        {{rtFactVenta}, {rtBienInv}, "BIENESINVERSION", true},
        {{rtFactVenta}, {rtLibroDiario, rtPlanContable}, "LIBRODIARIO", false},
        {{rtFactVenta}, {rtPlanContable}, "PLANCONTABLE", false},
        {{rtFactVenta}, {}, "LIBRODIARIO", false},  // nothing ticked: left as it was
    };
    // The template follows the lowest-indexed ticked type. Sales still ticked with purchases gives
    // EMITIDAS, and journal with chart gives LIBRODIARIO. The lookup controls show only for the
    // invoice and capital-goods templates.
    for (const Case& c : cases) {
        for (int t : c.untick) form->TypeBox(t)->setChecked(false);
        for (int t : c.tick) form->TypeBox(t)->setChecked(true);
        // With nothing to tick, the journal is selected once and then unticked, to show that a
        // change leaving no type ticked keeps the previous template.
        if (c.tick.empty()) {
            form->TypeBox(rtLibroDiario)->setChecked(true);
            form->rbChange();
            form->TypeBox(rtLibroDiario)->setChecked(false);
        }
        form->rbChange();
        EXPECT_EQ(form->CurrentTemplate()->GetTemplateName(), AnsiString(c.templ)) << c.templ;
        EXPECT_EQ(!Find<QWidget>("fnPlanContable")->isHidden(), c.lookup) << c.templ;
        // Resetting to sales only after each case returns the form to EMITIDAS, the state the next
        // case starts from.
        for (int t = 0; t < RecordTypeCount; ++t) form->TypeBox(t)->setChecked(t == rtFactVenta);
        form->rbChange();
    }
}

TEST_F(PrincipalFormTest, ColumnLettersBothWays) {
    // Turning an index into letters counts from zero (0 is "A", 26 is "AA"). Turning letters into
    // an index counts from one, ignores case, and maps "" to 0: "AA" gives 1×26+1 = 27.
    EXPECT_EQ(TFPrincipal::ColumnIndexToLetters(form->Workbook(0), 0), AnsiString("A"));
    EXPECT_EQ(TFPrincipal::ColumnIndexToLetters(form->Workbook(0), 25), AnsiString("Z"));
    EXPECT_EQ(TFPrincipal::ColumnIndexToLetters(form->Workbook(0), 26), AnsiString("AA"));
    EXPECT_EQ(TFPrincipal::ColumnLetterToIndex("c"), 3);
    EXPECT_EQ(TFPrincipal::ColumnLetterToIndex("AA"), 27);
    EXPECT_EQ(TFPrincipal::ColumnLetterToIndex(""), 0);
}

// A Turkish or Polish user's home: the all-users folders under it would be
// stored in the Windows-1252 settings files with "?" for the letter, naming
// another folder. The program says so and ends before the window, whose link
// writer stores its folder at once, is built: nothing is written anywhere but
// under the real folders.
TEST(PlanoraStart, AnAllUsersFolderTheSettingsCannotHoldEndsItBeforeAnythingIsStored) {
    TempFolders folders;
    const std::string root = folders.Root();
    const std::optional<std::string> none;
    struct {
        const char* what;
        std::optional<std::string> home, commonAppData, commonDocuments;
        std::string folder, variable;
    } cases[] = {
        {"a home of its own", root + "/home-ayşe", none, none, root + "/home-ayşe/.local/share",
         "PLANORA_COMMON_APPDATA"},
        {"the documents variable", root + "/home", folders.CommonAppData(), root + "/Dokumenty-Łukasz",
         root + "/Dokumenty-Łukasz", "PLANORA_COMMON_DOCUMENTS"},
    };
    // In the first case only HOME is set, so the shared data folder falls under the home's
    // ".local/share" and the message names PLANORA_COMMON_APPDATA. In the second case the
    // documents variable itself holds the letter.
    for (const auto& c : cases) {
        ScopedEnvironment env;
        env.Set("HOME", c.home)
            .Set("XDG_DATA_HOME", none)
            .Set("XDG_CONFIG_HOME", none)
            .Set("PLANORA_COMMON_APPDATA", c.commonAppData)
            .Set("PLANORA_COMMON_DOCUMENTS", c.commonDocuments);
        // The paths are reset on both sides of each case, so each case starts from its own
        // variables and neither case's paths carry into later code.
        TVistaPaths::ResetForTests();
        ForceDirectories(root + "/bin");
        TPlanoraData data(root + "/bin");
        // The message names the letter found in the folder: "ş" for the home case and "Ł" for the
        // documents case.
        const std::string letter = c.folder.find("ş") != std::string::npos ? "ş" : "Ł";
        ScriptedPrompts prompts;
        prompts.Expect("Error",
                       "La carpeta \"" + c.folder + "\" contiene la letra \"" + letter +
                           "\", que no se puede guardar en la configuración.\nIndique otra carpeta en la variable de "
                           "entorno " +
                           c.variable + ".",
                       TMsgDlgBtn::mbOK, {TMsgDlgBtn::mbOK}, TMsgDlgType::mtError);
        bool entered = false;
        // The comma expression marks the callback as called and returns 0. Start-up must return 1
        // without ever calling it.
        EXPECT_EQ(RunPlanora(data, [&] { return entered = true, 0; }), 1) << c.what;
        EXPECT_FALSE(entered) << c.what;
        // The whole temporary tree is walked to confirm that no link settings file was created and
        // that no path holds a '?'.
        for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
            EXPECT_NE(e.path().filename(), "EnlaceA3.ini") << c.what << ": " << e.path();
            EXPECT_EQ(e.path().string().find('?'), std::string::npos) << c.what << ": " << e.path();
        }
        TVistaPaths::ResetForTests();
    }
}
