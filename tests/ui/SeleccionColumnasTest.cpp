#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <functional>

#include "ColumnHeaders.h"
#include "MsOffice.h"
#include "Plantillas.h"
#include "RecordKinds.h"
#include "ScriptedPrompts.h"
#include "UiTestEnvironment.h"
#include "uFPrincipal.h"
#include "uFSeleccionColumnas.h"

namespace {
const char* const Question = "¿Cargar configuración existente?";
const char* const Caption = "Asignación de Columnas Excel";

class SeleccionColumnasTest : public ::testing::Test {
protected:
    void SetUp() override {
        main = std::make_unique<TFPrincipal>();
        FPrincipal = main.get();
    }
    void TearDown() override {
        FPrincipal = nullptr;
        main.reset();
    }
    // The driver's list for any type: the empty choice, then one header per column.
    static TStringList Headers(const std::vector<std::string>& cells) {
        TStringList l;
        l.Add("");
        for (const std::string& h : columns::HeaderOffers(cells)) l.Add(h);
        return l;
    }
    std::unique_ptr<TFSeleccionColumnas> Open(TPlantillaPlanora& t, const TStringList& headers) {
        return std::make_unique<TFSeleccionColumnas>(main.get(), &t, headers);
    }
    int VisibleRows(TFSeleccionColumnas& d) {
        int n = 0;
        for (int i = 0; i < d.RowCount(); ++i) n += d.RowPanel(i)->isHidden() ? 0 : 1;
        return n;
    }
    std::string Section(const std::string& name) {
        std::string text = env.ConfigText(), head = "[" + name + "]";
        auto start = text.find(head);
        if (start == std::string::npos) return {};
        auto end = text.find("\n[", start + 1);
        return text.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
    }

    UiEnvironment env;
    std::unique_ptr<TFPrincipal> main;
};
}  // namespace

TEST_F(SeleccionColumnasTest, OneRowPerFieldWithEveryHeader) {
    TPlantillaPlanoraEmitidas t;
    auto d = Open(t, Headers({"Fecha", "", "Importe"}));
    EXPECT_EQ(d->windowTitle().toStdString(), Caption);
    ASSERT_EQ(d->RowCount(), 27);
    EXPECT_EQ(VisibleRows(*d), 27);
    EXPECT_EQ(d->FlowPanel1()->findChild<QWidget*>("FlowPanel2"), nullptr);
    TStringList fields = t.GetFieldNames();
    for (int i = 0; i < d->RowCount(); ++i) {
        EXPECT_EQ(d->RowLabel(i)->text().toStdString(), fields[i]);
        EXPECT_TRUE(d->RowLabel(i)->font().bold());
        EXPECT_EQ(d->RowPanel(i)->children().indexOf(d->RowLabel(i)), 0);
        EXPECT_EQ(d->RowPanel(i)->children().indexOf(d->RowCombo(i)), 1);
        EXPECT_FALSE(d->RowCombo(i)->isEditable());
        EXPECT_EQ(d->RowCombo(i)->currentIndex(), -1);
    }
    QComboBox* c = d->RowCombo(0);
    ASSERT_EQ(c->count(), 4);
    EXPECT_EQ(c->itemText(2).toStdString(), "Columna B");

    // A list given with raw cell texts still shows one line per header.
    TStringList raw;
    raw.Add("");
    raw.Add("Base\r\nimponible");
    TPlantillaPlanoraPlanContable chart;
    auto e = Open(chart, raw);
    EXPECT_EQ(e->RowCombo(0)->itemText(1).toStdString(), "Base  imponible");
}

TEST_F(SeleccionColumnasTest, SeparateRegisterHidesTheAccountRowButSavesIt) {
    main->findChild<QCheckBox*>("cbRegistroIvaVenta")->setChecked(true);
    TPlantillaPlanoraEmitidas t;
    auto d = Open(t, Headers({"Fecha"}));
    EXPECT_EQ(VisibleRows(*d), 26);
    EXPECT_TRUE(d->RowPanel(3)->isHidden());
    EXPECT_EQ(d->RowLabel(3)->text().toStdString(), "CUENTA CONTABLE");
    d->bbAceptarClick();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_NE(Section("EMITIDAS").find("CUENTA CONTABLE=''"), std::string::npos);
    TStringList keys;
    env.data->ConfigIni->ReadSection("EMITIDAS", keys);
    EXPECT_EQ(keys.Count(), 27);

    // Purchases have their own box.
    TPlantillaPlanoraRecibidas r;
    ScriptedPrompts none;
    auto p = Open(r, Headers({"Fecha"}));
    EXPECT_EQ(VisibleRows(*p), 27);
}

TEST_F(SeleccionColumnasTest, AcceptWritesTheGoldenSection) {
    TPlantillaPlanoraPlanContable t;
    TStringList headers;
    for (const std::string& h : columns::HeaderOffers({"Cuenta", "Descripción", "O'Brien", "NIF"})) headers.Add(h);
    auto d = Open(t, headers);
    ASSERT_EQ(d->RowCount(), t.GetFieldNames().Count());
    d->RowCombo(0)->setCurrentIndex(0);
    d->RowCombo(1)->setCurrentIndex(2);
    d->bbAceptarClick();
    std::string golden = "[PLANCONTABLE]\r\n";
    TStringList fields = t.GetFieldNames();
    for (int i = 0; i < fields.Count(); ++i)
        golden += fields[i] + "=" + (i == 0 ? "'Cuenta'" : i == 1 ? "'O''Brien'" : "''") + "\r\n";
    EXPECT_EQ(Section("PLANCONTABLE"), golden);
}

// A header longer than a list can show is shown cut, with its column, so
// that two that begin alike read apart; the choice is still saved whole.
TEST_F(SeleccionColumnasTest, ALongHeaderIsShownCutAndSavedWhole) {
    const std::string start(150, 'x');
    const std::string first = start + " base", second = start + " cuota", exact(columns::kShownHeaderLength, 'y');
    TPlantillaPlanoraPlanContable t;
    auto d = Open(t, Headers({"Cuenta", first, second, first, exact}));
    const std::string cut = start.substr(0, columns::kShownHeaderLength) + "…";
    std::vector<std::string> items;
    for (int i = 0; i < d->RowCombo(0)->count(); ++i) items.push_back(d->RowCombo(0)->itemText(i).toStdString());
    EXPECT_EQ(items, (std::vector<std::string>{"", "Cuenta", cut + " (B)", cut + " (C)", cut + " (D)", exact}));
    EXPECT_EQ(d->RowCombo(5)->itemText(3), d->RowCombo(0)->itemText(3));
    d->RowCombo(0)->setCurrentIndex(3);
    d->RowCombo(1)->setCurrentIndex(4);
    d->RowCombo(2)->setCurrentIndex(5);
    d->bbAceptarClick();
    auto& ini = *env.data->ConfigIni;
    EXPECT_EQ(ini.ReadString("PLANCONTABLE", "SUBCUENTA", "?"), second);
    EXPECT_EQ(ini.ReadString("PLANCONTABLE", "DECRIPCION SUBCUENTA", "?"), first + " (D)");
    EXPECT_EQ(ini.ReadString("PLANCONTABLE", "NIF", "?"), exact);
}

TEST_F(SeleccionColumnasTest, ProposalOfTheSavedSection) {
    auto& ini = *env.data->ConfigIni;
    ini.WriteString("EMITIDAS", "FECHA", "''");
    ini.WriteString("EMITIDAS", "NOMBRE CLIENTE", "'O''Brien'");
    ini.WriteString("EMITIDAS", "IMPORTE TOTAL", "'importe (D)'");
    ini.WriteString("EMITIDAS", "NIF/CIF", "'nif'");
    ini.WriteString("EMITIDAS", "CONTRAPARTIDA", "'No está'");
    TStringList headers = Headers({"Fecha", "Importe", "O'Brien", "Importe", "NIF"});
    struct Case {
        TMsgDlgBtn answer;
        std::vector<std::string> shown;  // FECHA, NOMBRE CLIENTE, IMPORTE TOTAL, NIF/CIF, CONTRAPARTIDA
    } cases[] = {
        {TMsgDlgBtn::mbYes, {"", "O'Brien", "Importe (D)", "NIF", ""}},
        {TMsgDlgBtn::mbNo, {"", "", "", "", ""}},
        {TMsgDlgBtn::mbCancel, {"", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        TPlantillaPlanoraEmitidas t;
        ScriptedPrompts prompts;
        prompts.Expect(Caption, Question, c.answer, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel},
                       TMsgDlgType::mtConfirmation);
        // Loaded, a saved header the book no longer has is named, not left
        // empty without a word (every invoice would be booked without it).
        if (c.answer == TMsgDlgBtn::mbYes)
            prompts.Expect(Caption,
                           "La columna \"No está\" asignada al campo CONTRAPARTIDA ya no está en el Excel de facturas "
                           "de venta.\nSe muestra sin asignar: elija de nuevo su columna antes de aceptar.",
                           TMsgDlgBtn::mbOK, {TMsgDlgBtn::mbOK}, TMsgDlgType::mtWarning);
        auto d = Open(t, headers);
        EXPECT_EQ(prompts.Shown().at(0).DefaultButton, TMsgDlgBtn::mbNo);
        std::vector<std::string> shown;
        for (int row : {0, 6, 8, 5, 4}) shown.push_back(d->RowCombo(row)->currentText().toStdString());
        EXPECT_EQ(shown, c.shown) << ButtonName(c.answer);
        if (c.answer == TMsgDlgBtn::mbYes) {
            EXPECT_EQ(d->RowCombo(8)->currentIndex(), 4);
        }
    }
}

TEST_F(SeleccionColumnasTest, ApostropheHeaderKeepsItsAssignmentAcrossTwoRuns) {
    TStringList headers = Headers({"Fecha", "O'Brien"});
    {
        TPlantillaPlanoraRecibidas t;
        auto d = Open(t, headers);
        d->RowCombo(6)->setCurrentIndex(2);
        d->bbAceptarClick();
    }
    EXPECT_NE(Section("RECIBIDAS").find("NOMBRE PROVEEDOR='O''Brien'\r\n"), std::string::npos);
    TPlantillaPlanoraRecibidas t;
    ScriptedPrompts prompts;
    prompts.Expect(Caption, Question, TMsgDlgBtn::mbYes);
    auto d = Open(t, headers);
    EXPECT_EQ(d->RowCombo(6)->currentText().toStdString(), "O'Brien");
    // Answering No and accepting overwrites the assignment with empty values.
    TPlantillaPlanoraRecibidas again;
    prompts.Expect(Caption, Question, TMsgDlgBtn::mbNo);
    auto e = Open(again, headers);
    e->bbAceptarClick();
    EXPECT_NE(Section("RECIBIDAS").find("NOMBRE PROVEEDOR=''\r\n"), std::string::npos);
}

TEST_F(SeleccionColumnasTest, SpaceSelectsTheFirstItemAndCancelWritesNothing) {
    TPlantillaPlanoraLibroDiario t;
    auto d = Open(t, Headers({"Asiento", "Fecha"}));
    QComboBox* c = d->RowCombo(1);
    c->setCurrentIndex(2);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(c, &space);
    EXPECT_EQ(c->currentIndex(), 0);
    c->hidePopup();
    d->findChild<QPushButton*>("bbCancelar")->click();
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_EQ(Section("LIBRODIARIO"), "");
}

// The window's dialog for each type, over a saved section: the empty choice
// comes first, a saved column is proposed again, a saved empty field shows the
// empty choice, Space clears a field (the first column here is "NIF", which
// Space must never pick), and accepting writes '' for the cleared field.
TEST_F(SeleccionColumnasTest, EveryTypeOffersTheEmptyChoiceFirstAndSpaceClearsAField) {
    const std::string book = env.folders.Path("libro.xlsx");
    WriteWorkbook(book, {{{"NIF", "Cuenta", "Nombre"}, {"B12345678", "4300001", "Ana"}}});
    static std::function<void(TFSeleccionColumnas&)> answer;
    auto previous = TFPrincipal::ShowColumnDialog;
    TFPrincipal::ShowColumnDialog = [](TFSeleccionColumnas* d) {
        answer(*d);
        d->bbAceptarClick();
        return true;
    };
    for (int t = 0; t < RecordTypeCount; ++t) {
        for (int u = 0; u < RecordTypeCount; ++u)
            if (main->TypeBox(u)->isChecked() != (u == t)) main->TypeBox(u)->click();
        main->findChild<QTabWidget*>("PageControl1")->setCurrentWidget(main->TypeTab(t));
        main->LoadWorkbookForActiveTab(book);
        ASSERT_TRUE(main->Workbook(t)->IsOpen()) << t;
        const std::string section = RecordKind(t).Section;
        TStringList fields = RecordKind(t).NewTemplate()->GetFieldNames();
        auto& ini = *env.data->ConfigIni;
        ini.WriteString(section, fields[0], "'Cuenta'");
        ini.WriteString(section, fields[1], "''");
        ini.WriteString(section, fields[2], "'Nombre'");

        std::vector<std::string> offers, shown;
        answer = [&](TFSeleccionColumnas& d) {
            for (int i = 0; i < d.RowCombo(0)->count(); ++i) offers.push_back(d.RowCombo(0)->itemText(i).toStdString());
            for (int row : {0, 1, 2}) shown.push_back(d.RowCombo(row)->currentText().toStdString());
            QComboBox* c = d.RowCombo(2);
            QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
            QApplication::sendEvent(c, &space);
            c->hidePopup();
            shown.push_back(c->currentText().toStdString());
        };
        ScriptedPrompts prompts;
        prompts.Expect(Caption, Question, TMsgDlgBtn::mbYes);
        main->AssignColumnsForSelection();
        EXPECT_EQ(offers, (std::vector<std::string>{"", "NIF", "Cuenta", "Nombre", "Columna D"})) << section;
        EXPECT_EQ(shown, (std::vector<std::string>{"Cuenta", "", "Nombre", ""})) << section;
        for (int i : {0, 1, 2})  // the file's reader takes the apostrophes off
            EXPECT_EQ(ini.ReadString(section, fields[i], "?"), i == 0 ? "Cuenta" : "") << section << ": " << fields[i];
    }
    TFPrincipal::ShowColumnDialog = previous;
}

TEST_F(SeleccionColumnasTest, RowsFlowTwoAcrossAndTheDialogFitsThem) {
    TPlantillaPlanoraEmitidas t;
    auto d = Open(t, Headers({"Fecha"}));
    d->show();
    QApplication::processEvents();
    EXPECT_EQ(d->RowPanel(0)->pos(), QPoint(0, 0));
    EXPECT_EQ(d->RowPanel(1)->pos().y(), 0);
    EXPECT_GT(d->RowPanel(1)->pos().x(), 0);
    EXPECT_GT(d->RowPanel(2)->pos().y(), 0);
    EXPECT_EQ(d->height(), d->FlowPanel1()->height() + 80);
    QWidget* last = d->RowPanel(26);
    EXPECT_LE(last->geometry().right(), d->width());
    d->hide();
}
