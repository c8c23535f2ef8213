// The generate button on the real main window: its checks, warnings and
// question with their exact texts, the column dialogs, the lookup workbook,
// the written file and what a failure leaves behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>

#include "AnsiString.h"
#include "Application.h"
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

// How often a file has the inotify events `counted` (of the `watched` ones).
// The folder is watched, so that a file replaced under the same name is still seen.
class FileEventCount {
public:
    FileEventCount(const std::string& path, std::uint32_t watched, std::uint32_t counted)
        : name_(std::filesystem::path(path).filename().string()),
          counted_(counted),
          fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        const std::string folder = std::filesystem::path(path).parent_path().string();
        if (fd_ < 0 || ::inotify_add_watch(fd_, folder.c_str(), watched) < 0)
            ADD_FAILURE() << "cannot watch " << folder;
    }
    ~FileEventCount() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileEventCount(const FileEventCount&) = delete;
    FileEventCount& operator=(const FileEventCount&) = delete;

    // The events since the last call.
    int Take() {
        int events = 0;
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; fd_ >= 0 && (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if (e->mask & IN_Q_OVERFLOW) ADD_FAILURE() << "inotify lost events";
                if ((e->mask & counted_) && e->len > 0 && name_ == e->name) ++events;
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        return events;
    }

private:
    std::string name_;
    std::uint32_t counted_;
    int fd_;
};

// How often a file is read: opened for reading and closed again. The opens
// are watched too, as the kernel merges a close with the one before it when
// nothing came between.
class ReadCount : public FileEventCount {
public:
    explicit ReadCount(const std::string& path) : FileEventCount(path, IN_OPEN | IN_CLOSE_NOWRITE, IN_CLOSE_NOWRITE) {}
};

// How often a file is written: replaced by a rename, or written in place.
class WriteCount : public FileEventCount {
public:
    explicit WriteCount(const std::string& path)
        : FileEventCount(path, IN_MOVED_TO | IN_CLOSE_WRITE, IN_MOVED_TO | IN_CLOSE_WRITE) {}
};

// Saved as spreadsheet programs save: written beside it and renamed over it.
void SaveByReplacing(const std::string& path, const std::string& text) {
    WriteFile(path + ".guardando", text);
    ASSERT_TRUE(RenameFile(path + ".guardando", path));
}

// Saved as an editor that writes into the file itself: the same file and the
// same size, only the modification time tells (set a moment later, so a
// coarse clock cannot hide it).
void SaveInPlace(const std::string& path, const std::string& text) {
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ASSERT_EQ(static_cast<off_t>(text.size()), before.st_size);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const bool whole = ::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
    ::close(fd);
    ASSERT_TRUE(whole);
    const timespec times[2] = {{0, UTIME_OMIT}, {before.st_mtim.tv_sec + 2, before.st_mtim.tv_nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    ASSERT_EQ(after.st_dev, before.st_dev);
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);
}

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
    void Set(const std::string& key, const std::string& value) {
        env.data->ConfigIni->WriteString("GENERAL", key, value);
    }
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
        form->LoadWorkbookForActiveTab(path);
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
        c.Choices = {{"FECHA", "Fecha"},           {"Nº FACTURA", "Factura"}, {"IMPORTE TOTAL", "Total"},
                     {"BASE IMPONIBLE 1", "Base"}, {"% IVA 1", "Tipo"},       {"CUOTA IVA 1", "Cuota"}};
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
    // The journal beside an invoice type without its workbook and without a
    // separate VAT register: the missing workbook is named before any warning.
    for (int u = 0; u < RecordTypeCount; ++u) Tick(u, false);
    Open(rtLibroDiario, SalesBook());
    Tick(rtFactCompra, true);
    form->findChild<QCheckBox*>("cbRegistroIvaCompra")->setChecked(false);
    {
        ScriptedPrompts p;
        ExpectError(p, missing[rtFactCompra]);
        form->ToolButton2Click();
    }
    Tick(rtLibroDiario, false);
    Tick(rtFactCompra, false);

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
        ExpectError(p,
                    std::string("La primera fila del Excel ") + merged[t] +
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

TEST_F(GenerationTest, ColumnDialogsOfferTheHeaderRowAndOneColumnMore) {
    // Five used columns, C without a header: the empty choice, A to E and F.
    Open(rtFactVenta, Book("v.xlsx", {{"Fecha", "Factura", "", "Base", "Total"}, {"1", "2", "3", "4", "5"}}));
    Open(rtPlanContable, Book("p.xlsx", {{"Cuenta", "Nombre"}, {"4300001", "Ana"}}));
    TScriptedColumnDialogs dialogs({});
    ScriptedPrompts p;
    p.Expect("Planora ", kLookupQuestion, TMsgDlgBtn::mbYes);
    // No column chosen: the type would silently drop out of the file.
    WriteFile(OutFile(), "OLD");
    ExpectError(p, "No se ha generado el fichero: no hay ninguna columna asignada para Facturas de Venta.");
    form->ToolButton2Click();
    EXPECT_EQ(ReadFile(OutFile()), "OLD");
    ASSERT_EQ(dialogs.Shown().size(), 2u);
    EXPECT_EQ(dialogs.Shown()[0], "Asignación Columnas Excel - Facturas de Venta");
    EXPECT_EQ(dialogs.Shown()[1], "Asignación Columnas Excel - Plan Contable");
    EXPECT_EQ(dialogs.Offers()[0],
              (std::vector<std::string>{"", "Fecha", "Factura", "Columna C", "Base", "Total", "Columna F"}));
    EXPECT_EQ(dialogs.Offers()[1], (std::vector<std::string>{"", "Cuenta", "Nombre", "Columna C"}));
}

TEST_F(GenerationTest, ColumnAssignmentMessages) {
    struct Case {
        int type;
        const char* emptyFirstRow;
        const char* firstRowEdit;
        const char* what;
    } cases[] = {
        {rtFactVenta, "Es necesario indicar la primera fila con datos para facturas de venta.",
         "edPrimeraFilaDatosFactVenta", "para facturas de venta"},
        {rtFactCompra, "Es necesario indicar la primera fila con datos para facturas de compra.",
         "edPrimeraFilaDatosFactCompra", "para facturas de compra"},
        {rtBienInv, "Es necesario indicar la primera fila con datos para bienes de inversión",
         "edPrimeraFilaDatosBienInv", "para bienes de inversión"},
        {rtLibroDiario, "Es necesario indicar la primera fila con datos para el libro diario",
         "edPrimeraFilaDatosLibroDiario", "para el libro diario"},
        {rtPlanContable, "Es necesario indicar la primera fila con datos para plan contable.",
         "edPrimeraFilaDatosPlanCont", "para plan contable"},
    };
    std::string book = SalesBook();
    TScriptedColumnDialogs dialogs({});
    for (const Case& c : cases) {
        for (int u = 0; u < RecordTypeCount; ++u) Tick(u, false);
        Open(c.type, book);
        for (const char* first : {"", "1", "0"}) {
            SetText(c.firstRowEdit, first);
            ScriptedPrompts p;
            if (c.type <= rtBienInv) p.Expect("Planora ", kLookupQuestion, TMsgDlgBtn::mbYes);
            // A header row 0 does not exist: the field is named instead of a failed read.
            ExpectError(p, *first
                               ? std::string("La primera fila con datos ") + c.what +
                                     " debe ser mayor que 1: la fila anterior contiene las cabeceras de las columnas."
                               : std::string(c.emptyFirstRow));
            form->ToolButton2Click();
            EXPECT_FALSE(form->JvProgressDialog1()->Visible());
        }
        SetText(c.firstRowEdit, "2");
    }
    EXPECT_TRUE(dialogs.Shown().empty());
    EXPECT_FALSE(FileExists(OutFile()));
}

TEST_F(GenerationTest, CancelAtTheSecondDialogKeepsTheFirstSectionAndWritesNothing) {
    Open(rtFactVenta, SalesBook());
    Open(rtFactCompra, SalesBook());
    TReplayColumns cancel;
    cancel.Cancel = true;
    TScriptedColumnDialogs dialogs({{rtFactVenta, SalesColumns()}, {rtFactCompra, cancel}});
    ScriptedPrompts p;
    p.Expect("Planora ", kLookupQuestion, TMsgDlgBtn::mbYes);
    ExpectError(p, kCancelled);
    form->ToolButton2Click();
    EXPECT_EQ(dialogs.Shown().size(), 2u);
    EXPECT_EQ(env.data->ConfigIni->ReadString("EMITIDAS", "Nº FACTURA", ""), "Factura");
    EXPECT_FALSE(env.data->ConfigIni->SectionExists("RECIBIDAS"));
    EXPECT_FALSE(FileExists(OutFile()));
}

// A generation writes the column section of its dialog into the configuration
// in one replacement of the file, not one per field, with the same bytes.
TEST_F(GenerationTest, TheConfigurationIsWrittenOnceAGeneration) {
    Open(rtFactVenta, SalesBook());
    TScriptedColumnDialogs dialogs({{rtFactVenta, SalesColumns()}});
    const std::string config = env.data->ConfigIni->FileName();
    WriteCount writes(config);
    ScriptedPrompts p;
    p.Expect("Planora ", kLookupQuestion, TMsgDlgBtn::mbYes);
    ExpectDone(p);
    form->ToolButton2Click();
    EXPECT_EQ(writes.Take(), 1);
    // Every field of the template in its order, unchosen ones as '', in the
    // file's Windows-1252.
    EXPECT_EQ(ReadFile(config),
              cp1252::FromUtf8("[GENERAL]\r\nRuta Fichero=" + out +
                               "\r\n\r\n[EMITIDAS]\r\nFECHA='Fecha'\r\nFECHA FACTURA=''\r\n"
                               "Nº FACTURA='Factura'\r\nCUENTA CONTABLE=''\r\nCONTRAPARTIDA=''\r\nNIF/CIF=''\r\n"
                               "NOMBRE CLIENTE=''\r\nSUBTIPO FACTURA=''\r\nIMPORTE TOTAL='Total'\r\n"
                               "BASE IMPONIBLE 1='Base'\r\n% IVA 1='Tipo'\r\nCUOTA IVA 1='Cuota'\r\n% RECARGO 1=''\r\n"
                               "CUOTA RECARGO 1=''\r\nBASE IMPONIBLE 2=''\r\n% IVA 2=''\r\nCUOTA IVA 2=''\r\n"
                               "% RECARGO 2=''\r\nCUOTA RECARGO 2=''\r\nBASE IMPONIBLE 3=''\r\n% IVA 3=''\r\n"
                               "CUOTA IVA 3=''\r\n% RECARGO 3=''\r\nCUOTA RECARGO 3=''\r\nBASE RETENCIÓN=''\r\n"
                               "% RETENCION=''\r\nCUOTA RETENCION=''\r\n"));
}

TEST_F(GenerationTest, AConversionErrorLeavesTheOldFileAndHidesTheProgress) {
    WriteFile(OutFile(), "OLD");
    Open(rtFactVenta, SalesBook("ciento"));
    TScriptedColumnDialogs dialogs({{rtFactVenta, SalesColumns()}});
    ScriptedPrompts p;
    p.Expect("Planora ", kLookupQuestion, TMsgDlgBtn::mbYes);
    p.ExpectPrefix("Error", "");
    form->ToolButton2Click();
    EXPECT_EQ(ReadFile(OutFile()), "OLD");
    EXPECT_FALSE(form->JvProgressDialog1()->Visible());
    EXPECT_FALSE(form->Generating());
    // Nothing but the old file in the folder: no temporary file is left.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(out)) ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(GenerationTest, AGenerationWithoutLinesOrWithABadDateKeepsTheOldFile) {
    struct Case {
        SheetRows rows;
        std::string message;
    } cases[] = {
        // Only blank rows, a stray note in a column no field reads.
        {{{"Fecha", "Factura", "Total", "Base", "Tipo", "Cuota", "Nota"},
          {},
          {"", "", "", "", "", "", ""},
          {"", "", "", "", "", "", "ver abajo"}},
         "No se ha generado el fichero: los libros seleccionados no tienen ningún registro."},
        {{{"Fecha", "Factura", "Total", "Base", "Tipo", "Cuota"},
          {"15/01/2025", "F-1", "121", "100", "21", "21"},
          {"15-mar", "F-2", "121", "100", "21", "21"}},
         "'15-mar' no es una fecha válida (fila 3)."},
    };
    TScriptedColumnDialogs dialogs({{rtFactVenta, SalesColumns()}});
    int n = 0;
    for (const Case& c : cases) {
        WriteFile(OutFile(), "OLD");
        Open(rtFactVenta, Book("libro" + std::to_string(n++) + ".xlsx", c.rows));
        ScriptedPrompts p;
        p.Expect("Planora ", kLookupQuestion, TMsgDlgBtn::mbYes);
        if (n > 1) p.Expect("Asignación de Columnas Excel", "¿Cargar configuración existente?", TMsgDlgBtn::mbYes);
        ExpectError(p, c.message);
        form->ToolButton2Click();
        EXPECT_EQ(ReadFile(OutFile()), "OLD") << c.message;
    }
}

TEST_F(GenerationTest, AWorkbookChangedOnDiskIsReadAgainAndOneGoneStopsWithTheOpeningBox) {
    const std::string chosen = SalesBook();
    Open(rtFactVenta, chosen);
    QLabel* count = form->TypeCountLabel(rtFactVenta);
    EXPECT_EQ(count->text().toStdString(), "1 Registros");
    // Saved again after it was chosen (written beside it and renamed over
    // it): two more invoices and a note column.
    WriteWorkbook(chosen + ".nuevo", {{{"Fecha", "Factura", "Total", "Base", "Tipo", "Cuota", "Nota"},
                                       {"15/01/2025", "F-1", "121", "100", "21", "21", ""},
                                       {"16/01/2025", "F-2", "242", "200", "21", "42", ""},
                                       {"17/01/2025", "F-3", "363", "300", "21", "63", "revisada"}}});
    ASSERT_TRUE(RenameFile(chosen + ".nuevo", chosen));
    TScriptedColumnDialogs dialogs({{rtFactVenta, SalesColumns()}});
    {
        ScriptedPrompts p;
        p.Expect("Planora ", kLookupQuestion, TMsgDlgBtn::mbYes);
        ExpectDone(p);
        form->ToolButton2Click();
    }
    ASSERT_EQ(dialogs.Offers().size(), 1u);
    EXPECT_EQ(dialogs.Offers()[0].back(), "Columna H");  // after the new "Nota"
    EXPECT_EQ(count->text().toStdString(), "3 Registros");
    EXPECT_EQ(ReadFile(OutFile()).size(), 3u * 2u * 512u);
    EXPECT_EQ(form->LinkBuilder->Entries.size(), 3u);

    // Gone: the opening error box alone, and the file stays as it was.
    WriteFile(OutFile(), "OLD");
    ASSERT_TRUE(DeleteFile(chosen));
    {
        ScriptedPrompts p;
        p.Expect(Application().Title, "Error Abriendo\r\n" + chosen + "\r\nNo se puede abrir el archivo.",
                 TMsgDlgBtn::mbOK, {TMsgDlgBtn::mbOK}, TMsgDlgType::mtError);
        form->ToolButton2Click();
    }
    EXPECT_EQ(ReadFile(OutFile()), "OLD");
    EXPECT_FALSE(form->Generating());
}

// The sales workbook saved again while the generation waits for the user
// (before the generate button, at the lookup question, in the column dialog),
// replaced or written in place keeping its size: the column dialog offers what
// it holds then and the file is made from what it holds at the end, read once
// more for that; an unchanged workbook is not read again at all.
TEST_F(GenerationTest, AWorkbookSavedWhileTheGenerationWaitsIsReadAgainOnce) {
    const std::string book = env.folders.Path("ventas.csv");
    // All of one size, for the saves in place.
    const std::string chosen = "Fecha;Factura;Total;Base;Tipo;Cuota\r\n15/01/2025;F-1;121;100;21;21\r\n";
    const std::string newAmounts = "Fecha;Factura;Total;Base;Tipo;Cuota\r\n15/01/2025;F-1;242;200;21;42\r\n";
    const std::string newHeader = "Fecha;Factura;Total;Neto;Tipo;Cuota\r\n15/01/2025;F-1;242;200;21;42\r\n";
    auto baseHeader = [&](const std::string& text) { return text == newHeader ? "Neto" : "Base"; };

    bool saved = false;  // from the second generation on, the column dialog offers the saved choice
    auto generate = [&](const std::string& base, std::function<void()> atQuestion, std::function<void()> inDialog) {
        TReplayColumns columns = SalesColumns();
        columns.Choices["BASE IMPONIBLE 1"] = base;
        columns.WhileOpen = std::move(inDialog);
        TScriptedColumnDialogs dialogs({{rtFactVenta, columns}});
        {
            ScriptedPrompts p;
            p.Expect("Planora ", kLookupQuestion, TMsgDlgBtn::mbYes).Then(std::move(atQuestion));
            if (saved) p.Expect("Asignación de Columnas Excel", "¿Cargar configuración existente?", TMsgDlgBtn::mbNo);
            ExpectDone(p);
            form->ToolButton2Click();
        }
        saved = true;
        // A dialog made from the workbook as it was would not offer "Neto".
        EXPECT_TRUE(dialogs.Problems().empty()) << dialogs.Problems().front();
        return ReadFile(OutFile());
    };

    // What each text gives when it is what the workbook holds when chosen.
    std::map<std::string, std::string> expected;
    for (const std::string& text : {chosen, newAmounts, newHeader}) {
        WriteFile(book, text);
        Open(rtFactVenta, book);
        expected[text] = generate(baseHeader(text), {}, {});
    }
    ASSERT_NE(expected[chosen], expected[newAmounts]);

    enum class When { BeforeGenerating, AtTheLookupQuestion, InTheColumnDialog };
    struct Case {
        const char* what;
        When when;
        bool inPlace;
        const std::string& text;
    } cases[] = {
        {"en su sitio antes de generar", When::BeforeGenerating, true, newHeader},
        {"sustituido en la pregunta", When::AtTheLookupQuestion, false, newHeader},
        {"en su sitio en la pregunta", When::AtTheLookupQuestion, true, newHeader},
        // The columns were chosen from the headers shown: only the amounts change.
        {"sustituido en el diálogo", When::InTheColumnDialog, false, newAmounts},
        {"en su sitio en el diálogo", When::InTheColumnDialog, true, newAmounts},
    };
    ReadCount reads(book);
    for (const Case& c : cases) {
        WriteFile(book, chosen);
        Open(rtFactVenta, book);
        EXPECT_EQ(reads.Take(), 1) << c.what;
        const std::function<void()> save = [&] {
            if (c.inPlace) SaveInPlace(book, c.text);
            else SaveByReplacing(book, c.text);
        };
        if (c.when == When::BeforeGenerating) save();
        const std::string file =
            generate(baseHeader(c.text), c.when == When::AtTheLookupQuestion ? save : std::function<void()>(),
                     c.when == When::InTheColumnDialog ? save : std::function<void()>());
        EXPECT_EQ(file, expected[c.text]) << c.what;
        EXPECT_EQ(reads.Take(), 1) << c.what;
    }

    // Unchanged since it was chosen: read when chosen, never by a generation.
    WriteFile(book, chosen);
    Open(rtFactVenta, book);
    EXPECT_EQ(reads.Take(), 1);
    for (int n = 0; n < 2; ++n) EXPECT_EQ(generate("Base", {}, {}), expected[chosen]);
    EXPECT_EQ(reads.Take(), 0);
}

// The lookup is read when the generation starts, before the column dialogs:
// saved again while one is open (with the sales workbook, at the same
// moment), it is read again and the file takes the account it holds now.
TEST_F(GenerationTest, TheLookupSavedWhileAColumnDialogIsOpenIsReadAgain) {
    Set("Columna NIF", "A");
    Set("Columna Subcuenta", "B");
    const std::string sales = env.folders.Path("ventas.csv"), lookup = env.folders.Path("plan.csv");
    const std::string salesChosen = "Fecha;Factura;NIF;Total;Base;Tipo;Cuota\r\n15/01/2025;F-1;B1;121;100;21;21\r\n";
    const std::string salesSaved = "Fecha;Factura;NIF;Total;Base;Tipo;Cuota\r\n15/01/2025;F-1;B1;242;200;21;42\r\n";
    const std::string lookupChosen = "NIF;Cuenta\r\nB1;4300001\r\n", lookupSaved = "NIF;Cuenta\r\nB1;4300777\r\n";
    SetText("fnPlanContable", lookup);

    bool saved = false;  // from the second generation on, the column dialog offers the saved choice
    auto generate = [&](std::function<void()> inDialog) {
        TReplayColumns columns = SalesColumns();
        columns.Choices["NIF/CIF"] = "NIF";
        columns.WhileOpen = std::move(inDialog);
        TScriptedColumnDialogs dialogs({{rtFactVenta, columns}});
        {
            ScriptedPrompts p;
            if (saved) p.Expect("Asignación de Columnas Excel", "¿Cargar configuración existente?", TMsgDlgBtn::mbNo);
            ExpectDone(p);
            form->ToolButton2Click();
        }
        saved = true;
        EXPECT_TRUE(dialogs.Problems().empty()) << dialogs.Problems().front();
        return ReadFile(OutFile());
    };

    // What the saved books give when they are what is chosen.
    WriteFile(sales, salesSaved);
    WriteFile(lookup, lookupSaved);
    Open(rtFactVenta, sales);
    const std::string expected = generate({});
    ASSERT_NE(expected.find("4300777"), std::string::npos);

    WriteFile(sales, salesChosen);
    WriteFile(lookup, lookupChosen);
    Open(rtFactVenta, sales);
    ReadCount reads(lookup);
    EXPECT_NE(generate({}).find("4300001"), std::string::npos);
    EXPECT_EQ(reads.Take(), 1);  // when the generation starts, and only then
    EXPECT_EQ(generate([&] {
                  SaveByReplacing(sales, salesSaved);
                  SaveByReplacing(lookup, lookupSaved);
              }),
              expected);
    EXPECT_EQ(reads.Take(), 2);
}

// A header chosen in the column dialog, renamed or removed while the dialog
// is open: the generation stops before converting, naming the field and the
// header, and the old file stays as it was. Any other save meanwhile (an
// unchosen header renamed, the chosen ones moved or in other capitals) goes
// on from what the book holds then. A header two columns share must still
// lead to the column chosen: the generation stops when that column is gone
// or has moved.
TEST_F(GenerationTest, AChosenHeaderGoneWhileTheColumnDialogIsOpenStopsTheGeneration) {
    const std::string book = env.folders.Path("ventas.xlsx");
    const SheetRows chosen = {{"Fecha", "Factura", "CUENTA", "Total", "Base", "Tipo", "Cuota", "Nota"},
                              {"15/01/2025", "F-1", "4300777", "121", "100", "21", "21", "revisada"}};
    TReplayColumns columns = SalesColumns();
    columns.Choices["CUENTA CONTABLE"] = "CUENTA";
    // The customer's name in C and its code in H, both headed "Cliente": the
    // dialog offers "Cliente" and "Cliente (H)".
    const SheetRows twins = {{"Fecha", "Factura", "Cliente", "Total", "Base", "Tipo", "Cuota", "Cliente"},
                             {"15/01/2025", "F-1", "Pescadería Núñez", "121", "100", "21", "21", "4300777"}};
    TReplayColumns name = SalesColumns();
    name.Choices["NOMBRE CLIENTE"] = "Cliente";
    TReplayColumns nameAndCode = name;
    nameAndCode.Choices["CUENTA CONTABLE"] = "Cliente (H)";
    const std::string old("ANTIGUO\r\n\0\xff", 11);
    const auto stop = [](const char* header, const char* field, const char* what) {
        return std::string("La columna \"") + header + "\" asignada al campo " + field + " " + what +
               " en el Excel de facturas de venta: se ha guardado de nuevo mientras se asignaban las "
               "columnas.\nNo se ha generado el fichero. Vuelva a generarlo para asignar las columnas de nuevo.";
    };
    const auto gone = [&](const char* header, const char* field) { return stop(header, field, "ya no está"); };
    const auto moved = [&](const char* header, const char* field) { return stop(header, field, "se ha movido"); };
    const auto unclear = [](const char* header, const char* field) {
        return std::string("Ya no se puede saber cuál es la columna \"") + header + "\" asignada al campo " + field +
               ", entre varias con el mismo encabezado, en el Excel de facturas de venta: se ha guardado de nuevo "
               "mientras se asignaban las columnas.\nNo se ha generado el fichero. Vuelva a generarlo para asignar "
               "las columnas de nuevo.";
    };

    bool saved = false;  // from the second generation on, the dialog offers the saved choice
    auto generate = [&](const SheetRows& asChosen, const TReplayColumns& choices, const SheetRows& savedMeanwhile,
                        const std::string& error) {
        WriteWorkbook(book, {asChosen});
        Open(rtFactVenta, book);
        WriteFile(OutFile(), old);
        TReplayColumns c = choices;
        if (!savedMeanwhile.empty())
            c.WhileOpen = [&] {
                WriteWorkbook(book + ".nuevo", {savedMeanwhile});
                ASSERT_TRUE(RenameFile(book + ".nuevo", book));
            };
        TScriptedColumnDialogs dialogs({{rtFactVenta, c}});
        ScriptedPrompts p;
        p.Expect("Planora ", kLookupQuestion, TMsgDlgBtn::mbYes);
        if (saved) p.Expect("Asignación de Columnas Excel", "¿Cargar configuración existente?", TMsgDlgBtn::mbNo);
        if (error.empty()) ExpectDone(p);
        else ExpectError(p, error);
        form->ToolButton2Click();
        saved = true;
        EXPECT_TRUE(dialogs.Problems().empty()) << dialogs.Problems().front();
        EXPECT_FALSE(form->Generating());
        return ReadFile(OutFile());
    };
    const std::string expected = generate(chosen, columns, {}, "");
    ASSERT_NE(expected.find("4300777"), std::string::npos);

    struct Case {
        const char* what;
        SheetRows saved;
        std::string error;      // empty: the file is made, the same as from the book as chosen
        SheetRows chosen = {};  // empty: the book above
        const TReplayColumns* choices = nullptr;
    } cases[] = {
        {"cabecera de la cuenta renombrada",
         {{"Fecha", "Factura", "CTA", "Total", "Base", "Tipo", "Cuota", "Nota"},
          {"15/01/2025", "F-1", "4300777", "121", "100", "21", "21", "revisada"}},
         gone("CUENTA", "CUENTA CONTABLE")},
        {"columna de la base quitada",
         {{"Fecha", "Factura", "CUENTA", "Total", "Tipo", "Cuota", "Nota"},
          {"15/01/2025", "F-1", "4300777", "121", "21", "21", "revisada"}},
         gone("Base", "BASE IMPONIBLE 1")},
        {"una columna sin asignar renombrada",
         {{"Fecha", "Factura", "CUENTA", "Total", "Base", "Tipo", "Cuota", "Observaciones"},
          {"15/01/2025", "F-1", "4300777", "121", "100", "21", "21", "revisada"}},
         ""},
        {"columnas movidas y en minúsculas",
         {{"Nota", "cuenta", "Fecha", "Factura", "Total", "BASE", "Tipo", "Cuota"},
          {"revisada", "4300777", "15/01/2025", "F-1", "121", "100", "21", "21"}},
         ""},
        // The other "Cliente", the code, would be booked as the name.
        {"dos Cliente, la primera quitada",
         {{"Fecha", "Factura", "Total", "Base", "Tipo", "Cuota", "Cliente"},
          {"15/01/2025", "F-1", "121", "100", "21", "21", "4300777"}},
         gone("Cliente", "NOMBRE CLIENTE"),
         twins,
         &name},
        {"dos Cliente, una columna insertada antes de la segunda",
         {{"Fecha", "Factura", "Cliente", "Total", "Base", "Tipo", "Cuota", "Nota", "Cliente"},
          {"15/01/2025", "F-1", "Pescadería Núñez", "121", "100", "21", "21", "revisada", "4300777"}},
         moved("Cliente (H)", "CUENTA CONTABLE"),
         twins,
         &nameAndCode},
        {"dos Cliente, la segunda quitada",
         {{"Fecha", "Factura", "Cliente", "Total", "Base", "Tipo", "Cuota"},
          {"15/01/2025", "F-1", "Pescadería Núñez", "121", "100", "21", "21"}},
         "",
         twins,
         &name},
        // "Cliente" would now be the code in A.
        {"una Cliente nueva antes de la elegida",
         {{"Cliente", "Fecha", "Factura", "Cliente", "Total", "Base", "Tipo", "Cuota", "Código"},
          {"4300777", "15/01/2025", "F-1", "Pescadería Núñez", "121", "100", "21", "21", "4300777"}},
         moved("Cliente", "NOMBRE CLIENTE"),
         {{"Fecha", "Factura", "Cliente", "Total", "Base", "Tipo", "Cuota", "Código"},
          {"15/01/2025", "F-1", "Pescadería Núñez", "121", "100", "21", "21", "4300777"}},
         &name},
        // Copied cells inserted before the base: the copy would be booked,
        // and the VAT and total worked out from it.
        {"una copia de la base insertada antes",
         {{"Fecha", "Factura", "CUENTA", "Total", "Base", "Base", "Tipo", "Cuota", "Nota"},
          {"15/01/2025", "F-1", "4300777", "121", "50", "100", "21", "21", "revisada"}},
         unclear("Base", "BASE IMPONIBLE 1")},
        // The name and the code side by side, the name deleted: the code would be booked as the name.
        {"dos Cliente juntas, la elegida quitada",
         {{"Fecha", "Factura", "Cliente", "Total", "Base", "Tipo", "Cuota"},
          {"15/01/2025", "F-1", "4300777", "121", "100", "21", "21"}},
         unclear("Cliente", "NOMBRE CLIENTE"),
         {{"Fecha", "Factura", "Cliente", "Cliente", "Total", "Base", "Tipo", "Cuota"},
          {"15/01/2025", "F-1", "Pescadería Núñez", "4300777", "121", "100", "21", "21"}},
         &name},
    };
    for (const Case& c : cases) {
        const SheetRows& asChosen = c.chosen.empty() ? chosen : c.chosen;
        const TReplayColumns& choices = c.choices ? *c.choices : columns;
        const std::string want = c.chosen.empty() ? expected : generate(asChosen, choices, {}, "");
        const std::string file = generate(asChosen, choices, c.saved, c.error);
        if (c.error.empty()) EXPECT_EQ(file, want) << c.what;
        else EXPECT_EQ(file, old) << c.what;
    }
}

// A saved header already missing when the dialog opens: the dialog names it
// and leaves the field empty, and the generation accepted so goes on without
// it, as it always has (the default account).
TEST_F(GenerationTest, ASavedHeaderMissingWhenTheDialogOpensLeavesTheFieldEmpty) {
    env.data->ConfigIni->WriteString("EMITIDAS", "CUENTA CONTABLE", "'CUENTA'");
    Open(rtFactVenta, Book("ventas.xlsx", {{"Fecha", "Factura", "CTA", "Total", "Base", "Tipo", "Cuota"},
                                           {"15/01/2025", "F-1", "4300777", "121", "100", "21", "21"}}));
    TScriptedColumnDialogs dialogs({{rtFactVenta, SalesColumns()}});
    {
        ScriptedPrompts p;
        p.Expect("Planora ", kLookupQuestion, TMsgDlgBtn::mbYes);
        p.Expect("Asignación de Columnas Excel", "¿Cargar configuración existente?", TMsgDlgBtn::mbYes);
        p.Expect("Asignación de Columnas Excel",
                 "La columna \"CUENTA\" asignada al campo CUENTA CONTABLE ya no está en el Excel de facturas de "
                 "venta.\nSe muestra sin asignar: elija de nuevo su columna antes de aceptar.",
                 TMsgDlgBtn::mbOK, {TMsgDlgBtn::mbOK}, TMsgDlgType::mtWarning);
        ExpectDone(p);
        form->ToolButton2Click();
    }
    EXPECT_EQ(env.data->ConfigIni->ReadString("EMITIDAS", "CUENTA CONTABLE", "?"), "");
    const std::string file = ReadFile(OutFile());
    EXPECT_EQ(file.size(), 2u * 512u);
    EXPECT_NE(file.find("4300000000"), std::string::npos);
    EXPECT_EQ(file.find("4300777"), std::string::npos);
}

TEST_F(GenerationTest, ALinkedFileIsReplacedAtItsTargetWithItsPermissions) {
    // "suenlace.dat" in the output folder links into the folder the
    // accounting program imports from.
    const std::string import = env.folders.Path("importar");
    ForceDirectories(import);
    WriteFile(import + "/suenlace.dat", "OLD");
    ASSERT_EQ(::chmod((import + "/suenlace.dat").c_str(), 0640), 0);
    std::filesystem::create_symlink("../importar/suenlace.dat", out + "/suenlace.dat");
    Open(rtFactVenta, SalesBook());
    TScriptedColumnDialogs dialogs({{rtFactVenta, SalesColumns()}});
    ScriptedPrompts p;
    p.Expect("Planora ", kLookupQuestion, TMsgDlgBtn::mbYes);
    ExpectDone(p);
    form->ToolButton2Click();
    EXPECT_TRUE(std::filesystem::is_symlink(out + "/suenlace.dat"));
    EXPECT_EQ(ReadFile(import + "/suenlace.dat").size(), 2u * 512u);
    struct stat st {};
    ASSERT_EQ(::stat((import + "/suenlace.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Nothing left behind in either folder.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(import)) ++files;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(out)) ++files;
    EXPECT_EQ(files, 2);
}

TEST_F(GenerationTest, TheFileIsWrittenWholeAndTheEarlierBuilderIsEmptied) {
    Open(rtFactVenta, SalesBook());
    TScriptedColumnDialogs dialogs({{rtFactVenta, SalesColumns()}});
    {
        ScriptedPrompts p;
        p.Expect("Planora ", kLookupQuestion, TMsgDlgBtn::mbYes);
        ExpectDone(p);
        form->ToolButton2Click();
    }
    std::string bytes = ReadFile(OutFile());
    // One header and one VAT line: 510 characters and CR LF each.
    ASSERT_EQ(bytes.size(), 2u * 512u);
    EXPECT_EQ(bytes.substr(510, 2), "\r\n");
    EXPECT_EQ(bytes.substr(1022, 2), "\r\n");
    TEnlacePlanora* first = form->LinkBuilder;
    EXPECT_EQ(first->Entries.size(), 1u);

    // A blank "Ruta Fichero" writes into the application folder.
    Set("Ruta Fichero", "  ");
    {
        ScriptedPrompts p;
        p.Expect("Planora ", kLookupQuestion, TMsgDlgBtn::mbYes);
        p.Expect("Asignación de Columnas Excel", "¿Cargar configuración existente?", TMsgDlgBtn::mbYes);
        p.Expect("Proceso finalizado", "El fichero se ha generado correctamente en la ruta " + env.data->AppFolder);
        form->ToolButton2Click();
    }
    EXPECT_EQ(ReadFile(env.data->AppFolder + "//suenlace.dat"), bytes);
    EXPECT_NE(form->LinkBuilder, first);
    EXPECT_TRUE(first->Entries.empty());  // released, not destroyed
    EXPECT_EQ(form->LinkBuilder->Entries.size(), 1u);

    // Cancelled at the column dialog: the last generation's entries do not stay behind.
    {
        TReplayColumns cancel;
        cancel.Cancel = true;
        TScriptedColumnDialogs cancelling({{rtFactVenta, cancel}});
        ScriptedPrompts p;
        p.Expect("Planora ", kLookupQuestion, TMsgDlgBtn::mbYes);
        p.Expect("Asignación de Columnas Excel", "¿Cargar configuración existente?", TMsgDlgBtn::mbYes);
        ExpectError(p, kCancelled);
        form->ToolButton2Click();
    }
    EXPECT_TRUE(form->LinkBuilder->Entries.empty());

    // A missing output folder: the file system's error, nothing created.
    Set("Ruta Fichero", env.folders.Path("nowhere"));
    {
        ScriptedPrompts p;
        p.Expect("Planora ", kLookupQuestion, TMsgDlgBtn::mbYes);
        p.Expect("Asignación de Columnas Excel", "¿Cargar configuración existente?", TMsgDlgBtn::mbYes);
        p.ExpectPrefix("Error", "No se puede crear el archivo");
        form->ToolButton2Click();
    }
    EXPECT_FALSE(DirectoryExists(env.folders.Path("nowhere")));
}

// A file the user made read-only is refused, named, and kept as it was.
TEST_F(GenerationTest, AReadOnlyFileIsRefusedAndKept) {
    Open(rtFactVenta, SalesBook());
    TScriptedColumnDialogs dialogs({{rtFactVenta, SalesColumns()}});
    {
        ScriptedPrompts p;
        p.Expect("Planora ", kLookupQuestion, TMsgDlgBtn::mbYes);
        ExpectDone(p);
        form->ToolButton2Click();
    }
    const std::string bytes = "lo que el usuario guarda\r\n";
    WriteFile(OutFile(), bytes);
    ASSERT_EQ(::chmod(OutFile().c_str(), 0444), 0);
    {
        ScriptedPrompts p;
        p.Expect("Planora ", kLookupQuestion, TMsgDlgBtn::mbYes);
        p.Expect("Asignación de Columnas Excel", "¿Cargar configuración existente?", TMsgDlgBtn::mbYes);
        ExpectError(p, "No se puede crear el archivo \"" + OutFile() + "\". Acceso denegado.");
        form->ToolButton2Click();
    }
    EXPECT_EQ(ReadFile(OutFile()), bytes);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), std::filesystem::directory_iterator()), 1);
}

TEST_F(GenerationTest, TheBuilderKeptAfterTheWindowHoldsNoEntries) {
    Open(rtFactVenta, SalesBook());
    TScriptedColumnDialogs dialogs({{rtFactVenta, SalesColumns()}});
    {
        ScriptedPrompts p;
        p.Expect("Planora ", kLookupQuestion, TMsgDlgBtn::mbYes);
        ExpectDone(p);
        form->ToolButton2Click();
    }
    TEnlacePlanora* last = form->LinkBuilder;
    EXPECT_EQ(last->Entries.size(), 1u);
    form.reset();
    EXPECT_TRUE(last->Entries.empty());  // released, not destroyed
}

TEST_F(GenerationTest, NoOtherCommandWhileAGenerationRuns) {
    EXPECT_EQ(form->JvProgressDialog1()->Window()->windowModality(), Qt::ApplicationModal);
    Open(rtFactVenta, SalesBook());
    // The column dialog stands for any moment of the generation at which the
    // message loop runs: generate and clear must do nothing then.
    static TFPrincipal* window;
    window = form.get();
    static bool inside;
    inside = false;
    auto previous = TFPrincipal::ShowColumnDialog;
    TFPrincipal::ShowColumnDialog = [](TFSeleccionColumnas*) {
        inside = window->Generating();
        window->ToolButton2Click();
        window->ToolButton3Click();
        return false;
    };
    ScriptedPrompts p;
    p.Expect("Planora ", kLookupQuestion, TMsgDlgBtn::mbYes);
    ExpectError(p, kCancelled);
    form->ToolButton2Click();
    TFPrincipal::ShowColumnDialog = previous;
    EXPECT_TRUE(inside);
    EXPECT_TRUE(form->Workbook(rtFactVenta)->IsOpen());
    EXPECT_FALSE(form->Generating());
}

TEST_F(GenerationTest, TheProgressCancelEndsTheGenerationWhenOffered) {
    WriteFile(OutFile(), "OLD");
    Open(rtFactVenta, Book("v.xlsx", {{"Fecha", "Factura", "Total", "Base", "Tipo", "Cuota"},
                                      {"15/01/2025", "F-1", "121", "100", "21", "21"},
                                      {"15/01/2025", "F-2", "121", "100", "21", "21"},
                                      {"15/01/2025", "F-3", "121", "100", "21", "21"}}));
    TQtProgressDialog* progress = form->JvProgressDialog1();
    progress->SetShowCancel(true);
    // Pressed while the first row's message loop runs.
    QTimer::singleShot(0, [progress] { progress->Cancel(); });
    TScriptedColumnDialogs dialogs({{rtFactVenta, SalesColumns()}});
    ScriptedPrompts p;
    p.Expect("Planora ", kLookupQuestion, TMsgDlgBtn::mbYes);
    ExpectError(p, kCancelled);
    form->ToolButton2Click();
    EXPECT_EQ(ReadFile(OutFile()), "OLD");
    EXPECT_FALSE(progress->Visible());
    EXPECT_LT(form->LinkBuilder->Entries.size(), 3u);
}
