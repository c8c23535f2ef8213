// The generate button on the real main window: its checks, warnings and
// question with their exact texts, the column dialogs, the lookup workbook,
// the written file and what a failure leaves behind.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QTabWidget>

#include "EnlacePlanora.h"
#include "FileUtils.h"
#include "GenerationReplay.h"
#include "MsOffice.h"
#include "QtProgressDialog.h"
#include "ScriptedPrompts.h"
#include "SysUtils.h"
#include "UiTestEnvironment.h"
#include "uFPrincipal.h"

namespace {

const char* const kCancelled = "Operación cancelada por el usuario.";
const char* const kLookupQuestion =
    "No existe plan contable seleccionado.\r\nLos registros que no posean cuenta contable informada se insertarán a "
    "la cuenta contable por defecto.\r\n¿Continuar con la generación del fichero?\n\n";
const std::vector<TMsgDlgBtn> kYesNo = {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo};

class GenerationTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetClockForTests(EncodeDate(2025, 3, 31) + 0.5);
        out = env.folders.Path("out");
        ForceDirectories(out);
        Set("Ruta Fichero", out);
        form = std::make_unique<TFPrincipal>();
        FPrincipal = form.get();
    }
    void TearDown() override {
        form.reset();
        FPrincipal = nullptr;
        SetClockForTests(std::nullopt);
    }
    void Set(const std::string& key, const std::string& value) { env.data->ConfigIni->WriteString("GENERAL", key, value); }
    std::string Book(const std::string& name, const SheetRows& rows) {
        std::string path = env.folders.Path(name);
        WriteWorkbook(path, {rows});
        return path;
    }
    void Tick(int type, bool on) {
        if (form->TypeBox(type)->isChecked() != on) form->TypeBox(type)->click();
    }
    void Open(int type, const std::string& path) {
        Tick(type, true);
        form->findChild<QTabWidget*>("PageControl1")->setCurrentWidget(form->TypeTab(type));
        form->LoadWorkbookForActiveTab(AnsiString::FromUtf8(path));
        ASSERT_TRUE(form->Workbook(type)->IsOpen());
    }
    void SetText(const char* name, const std::string& text) {
        form->findChild<QLineEdit*>(name)->setText(QString::fromStdString(text));
    }
    std::string OutFile() const { return out + "//suenlace.dat"; }
    // A small sales workbook: header row and one invoice.
    std::string SalesBook(const std::string& total = "121") {
        return Book("ventas.xlsx", {{"Fecha", "Factura", "Total", "Base", "Tipo", "Cuota"},
                                    {"15/01/2025", "F-1", total, "100", "21", "21"}});
    }
    TReplayColumns SalesColumns() {
        TReplayColumns c;
        c.Choices = {{"FECHA", "Fecha"}, {"Nº FACTURA", "Factura"}, {"IMPORTE TOTAL", "Total"},
                     {"BASE IMPONIBLE 1", "Base"}, {"% IVA 1", "Tipo"}, {"CUOTA IVA 1", "Cuota"}};
        return c;
    }
    void ExpectError(ScriptedPrompts& p, const std::string& text) {
        p.Expect("Error", text, TMsgDlgBtn::mbOK, {TMsgDlgBtn::mbOK}, TMsgDlgType::mtError);
    }
    void ExpectDone(ScriptedPrompts& p) {
        p.Expect("Proceso finalizado", "El fichero se ha generado correctamente en la ruta " + out, TMsgDlgBtn::mbOK,
                 {TMsgDlgBtn::mbOK}, TMsgDlgType::mtInformation);
    }

    UiEnvironment env;
    std::string out;
    std::unique_ptr<TFPrincipal> form;
};

}  // namespace

TEST_F(GenerationTest, NothingTickedEndsWithAnErrorAndKeepsTheFile) {
    WriteFile(OutFile(), "OLD");
    Tick(rtFactVenta, false);
    ScriptedPrompts p;
    ExpectError(p, "Es necesario seleccionar al menos un tipo de registro.");
    form->ToolButton2Click();
    EXPECT_EQ(ReadFile(OutFile()), "OLD");
}

TEST_F(GenerationTest, ChecksOfTheTickedTypes) {
    const char* missing[] = {"Para continuar es necesario seleccionar un excel para facturas de venta.",
                             "Para continuar es necesario seleccionar un excel para facturas de compra.",
                             "Para continuar es necesario seleccionar un excel para bienes de inversión.",
                             "Para continuar es necesario seleccionar un excel para libro diario.",
                             "Para continuar es necesario seleccionar un excel para plan contable."};
    for (int t = 0; t < RecordTypeCount; ++t) {
        for (int u = 0; u < RecordTypeCount; ++u) Tick(u, u == t);
        ScriptedPrompts p;
        ExpectError(p, missing[t]);
        form->ToolButton2Click();
    }

    // 16000 columns pass the check, 16001 look like a merged first row.
    const char* merged[] = {"de facturas de venta", "de facturas de compra", "de bienes de inversión",
                            "del libro diario", "del plan contable"};
    SheetRows wide{std::vector<std::string>(16001, "")};
    wide[0].front() = wide[0].back() = "x";
    std::string widePath = Book("wide.xlsx", wide);
    for (int t = 0; t < RecordTypeCount; ++t) {
        for (int u = 0; u < RecordTypeCount; ++u) Tick(u, false);
        Open(t, widePath);
        ScriptedPrompts p;
        ExpectError(p, std::string("La primera fila del Excel ") + merged[t] +
                           " parece que está combinada. No se puede continuar el proceso ya que no se puede calcular "
                           "el número de columnas a procesar.\n\rProceda a descombinar la fila y repita la importación.");
        form->ToolButton2Click();
        Tick(t, false);
    }
    SheetRows fits{std::vector<std::string>(16000, "")};
    fits[0].front() = fits[0].back() = "x";
    Open(rtPlanContable, Book("fits.xlsx", fits));
    form->CheckSelectedWorkbooks();
}

TEST_F(GenerationTest, SeparateVatWarningsAndTheirCancel) {
    Open(rtFactVenta, SalesBook());
    Open(rtFactCompra, SalesBook());
    Open(rtBienInv, SalesBook());
    Open(rtLibroDiario, SalesBook());
    for (const char* box : {"cbRegistroIvaVenta", "cbRegistroIvaCompra", "cbRegistroIvaBienes"})
        form->findChild<QCheckBox*>(box)->setChecked(false);
    auto warning = [](const char* type) {
        return std::string("Está intentando importar ") + type +
               " y libro diario sin generar el registro de IVA independiente al asiento.\nEsto puede duplicar los "
               "registros.\n¿Desea continuar? ";
    };
    ScriptedPrompts p;
    p.Expect("Advertencia", warning("facturas de venta"), TMsgDlgBtn::mbYes, kYesNo, TMsgDlgType::mtInformation);
    p.Expect("Advertencia", warning("facturas de compra"), TMsgDlgBtn::mbYes, kYesNo, TMsgDlgType::mtInformation);
    p.Expect("Advertencia", warning("bienes de inversión"), TMsgDlgBtn::mbNo, kYesNo, TMsgDlgType::mtInformation);
    ExpectError(p, kCancelled);
    TScriptedColumnDialogs dialogs({});
    form->ToolButton2Click();
    EXPECT_TRUE(dialogs.Shown().empty());
    EXPECT_FALSE(FileExists(OutFile()));
}

TEST_F(GenerationTest, LookupQuestionAndLookupWorkbook) {
    Open(rtFactVenta, SalesBook());
    TScriptedColumnDialogs dialogs({{rtFactVenta, SalesColumns()}});
    {
        ScriptedPrompts p;
        p.Expect("Planora ", kLookupQuestion, TMsgDlgBtn::mbNo, kYesNo, TMsgDlgType::mtInformation);
        ExpectError(p, kCancelled);
        form->ToolButton2Click();
        EXPECT_FALSE(FileExists(OutFile()));
    }
    // A named lookup between double quotes: the quotes go, the workbook opens.
    Set("Columna NIF", "A");
    Set("Columna Subcuenta", "B");
    std::string lookup = Book("plan.xlsx", {{"NIF", "Cuenta"}, {"B1", "4300001"}});
    SetText("fnPlanContable", "\"" + lookup + "\"");
    {
        ScriptedPrompts p;
        ExpectDone(p);
        form->ToolButton2Click();
    }
    EXPECT_EQ(form->findChild<QLineEdit*>("fnPlanContable")->text().toStdString(), lookup);
    EXPECT_TRUE(form->AccountLookupWorkbook()->IsOpen());

    // No lookup named any more and Yes: the one left open is closed, so the
    // default accounts are really used.
    SetText("fnPlanContable", "");
    {
        ScriptedPrompts p;
        p.Expect("Planora ", kLookupQuestion, TMsgDlgBtn::mbYes);
        p.Expect("Asignación de Columnas Excel", "¿Cargar configuración existente?", TMsgDlgBtn::mbYes);
        ExpectDone(p);
        form->ToolButton2Click();
    }
    EXPECT_FALSE(form->AccountLookupWorkbook()->IsOpen());

    // A named lookup that cannot be opened ends the generation.
    SetText("fnPlanContable", env.folders.Path("missing.xlsx"));
    WriteFile(OutFile(), "OLD");
    {
        ScriptedPrompts p;
        ExpectError(p, "No se ha podido abrir el Excel del plan contable " + env.folders.Path("missing.xlsx"));
        form->ToolButton2Click();
    }
    EXPECT_EQ(ReadFile(OutFile()), "OLD");
}
