// The journal and chart conversions as the main window runs them: the input
// gathered from its controls, and a two-sheet journal and a two-row chart.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>

#include "JournalTestFixture.h"
#include "PrincipalLogic.h"
#include "QtProgressDialog.h"
#include "uFPrincipal.h"

// Every field of the journal conversion input is read from the main window. Each text field is
// expected exactly as typed, as a string and not a number. Only the journal box is ticked, so the
// input reports the journal ticked and the chart unticked.
TEST_F(JournalConversionTest, TheInputComesFromTheMainWindow) {
    TFPrincipal form;
    // The global window pointer is aimed at this local form for the test's length and cleared at
    // the end, before the form goes out of scope.
    FPrincipal = &form;
    // A failing ASSERT_NE inside the lambda returns from the lambda only, not from the test.
    // Streaming the control name shows which object name was not found.
    auto edit = [&](const char* name, const char* text) {
        auto* e = form.findChild<QLineEdit*>(name);
        ASSERT_NE(e, nullptr) << name;
        e->setText(text);
    };
    edit("edPrimeraFilaDatosLibroDiario", "3");
    edit("edEliminarFilasFinalLibroDiario", "1");
    edit("edContenidoApertura", "APERTURA");
    edit("edColumnaApertura", "C");
    edit("edPrimeraFilaDatosPlanCont", "4");
    edit("edEliminarFilasFinalPlanCont", "2");
    edit("edEjercicioPlanContable", "2022");
    edit("eA3_NumeroEmpresa", "7");
    edit("edAsientosCierre", "3");
    // The list widgets give the closing texts and closing columns in list order, which the input
    // is expected to keep.
    form.findChild<QListWidget*>("lbContenidoAsientos")->addItems({"CIERRE", "REGULARIZACION"});
    form.findChild<QListWidget*>("lbColumnasCierre")->addItems({"C"});
    form.TypeBox(rtLibroDiario)->setChecked(true);

    TJournalConversionInput in = form.JournalInput();
    EXPECT_TRUE(in.JournalTicked);
    EXPECT_FALSE(in.ChartTicked);
    // The workbooks, template, progress dialog and builder in the input are expected to equal what
    // the form's own accessors return.
    EXPECT_EQ(in.JournalWorkbook, form.Workbook(rtLibroDiario));
    EXPECT_EQ(in.ChartWorkbook, form.Workbook(rtPlanContable));
    EXPECT_EQ(in.JournalFirstDataRow, "3");
    EXPECT_EQ(in.JournalTrailingRows, "1");
    EXPECT_EQ(in.OpeningText, "APERTURA");
    EXPECT_EQ(in.OpeningColumn, "C");
    EXPECT_EQ(in.ClosingTexts, (Lines_{"CIERRE", "REGULARIZACION"}));
    EXPECT_EQ(in.ClosingColumns, (Lines_{"C"}));
    EXPECT_EQ(in.ClosingEntryCount, "3");
    EXPECT_EQ(in.ChartFirstDataRow, "4");
    EXPECT_EQ(in.ChartTrailingRows, "2");
    EXPECT_EQ(in.FiscalYear, "2022");
    EXPECT_EQ(in.Company, "7");
    EXPECT_EQ(in.Template, form.CurrentTemplate());
    EXPECT_EQ(in.Progress, form.JvProgressDialog1());
    EXPECT_EQ(in.Builder, form.LinkBuilder);
    FPrincipal = nullptr;
}

TEST_F(JournalConversionTest, TheMainWindowConvertsATwoSheetJournalAndATwoRowChart) {
    TFPrincipal form;
    FPrincipal = &form;
    // Closing entries are set to be picked by the texts in the closing list, and the chart mapping
    // section is rebuilt so that only two fields are mapped: the subaccount from column "Cuenta"
    // and its description from "Nombre".
    SetGeneral("Asientos Cierre", true);
    Ini().EraseSection("PLANCONTABLE");
    Map("PLANCONTABLE", "SUBCUENTA", "Cuenta");
    Map("PLANCONTABLE", "DECRIPCION SUBCUENTA", "Nombre");

    std::string journalPath = env.folders.Path("diario.xlsx");
    // The journal spans two sheets, and the second starts with a different first row. The expected
    // lines show entries 2 and 3, then two lines for the opening entry 1, and nothing for entry 4,
    // which is described as a closing entry.
    WriteWorkbook(journalPath,
                  {{kHeader, J("1", "572", "100,00", "", "Asiento de apertura"),
                    J("1", "100", "", "100,00", "Apertura"), J("2", "600", "7,00", ""), J("2", "400", "", "7,00")},
                   {{"otra"},
                    J("3", "601", "8,00", ""),
                    J("3", "401", "", "8,00"),
                    J("4", "129", "9,00", "", "Asiento de cierre"),
                    J("4", "402", "", "9,00")}});
    std::string chartPath = env.folders.Path("plan.xlsx");
    WriteWorkbook(chartPath, {{{"Cuenta", "Nombre"}, {"572000001", "Banco"}, {"430000001", "Cliente"}}});
    ASSERT_TRUE(form.Workbook(rtLibroDiario)->Open(AnsiString::FromUtf8(journalPath)));
    ASSERT_TRUE(form.Workbook(rtPlanContable)->Open(AnsiString::FromUtf8(chartPath)));
    form.TypeBox(rtFactVenta)->setChecked(false);
    form.TypeBox(rtLibroDiario)->setChecked(true);
    form.TypeBox(rtPlanContable)->setChecked(true);
    form.findChild<QLineEdit*>("edContenidoApertura")->setText("APERTURA");
    form.findChild<QLineEdit*>("edColumnaApertura")->setText("C");
    form.findChild<QListWidget*>("lbContenidoAsientos")->addItems({"CIERRE"});
    form.findChild<QListWidget*>("lbColumnasCierre")->addItems({"C"});

    const Lines_ expected{"600 DI", "400 HU", "C 572 S 100",     "C 100 S -100",
                          "601 DI", "401 HU", "C 572000001 N 0", "C 430000001 N 0"};
    // A second generation reads the same workbook again and gives the same lines.
    for (int generation = 0; generation < 2; ++generation) {
        // Each round gets a fresh builder, so the lines it compares hold only that round's output.
        // The form is given only a raw pointer to it, which is cleared after the loop.
        builder = std::make_unique<TEnlacePlanora>();
        form.LinkBuilder = builder.get();
        form.ConvertJournal();
        form.ConvertChartOfAccounts();
        EXPECT_EQ(Lines(), expected) << generation;
        // The progress dialog is expected to be hidden again once both conversions finish.
        EXPECT_FALSE(form.JvProgressDialog1()->Visible());
    }
    form.LinkBuilder = nullptr;
    FPrincipal = nullptr;
}
