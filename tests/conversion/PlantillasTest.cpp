/*
 * Checks the import templates: for each one its name, its column captions in order, its two
 * default settings lines and whether it has an extra list. It also checks that the journal
 * template's captions follow a GENERAL flag read on each call. Templates reach the configuration
 * through the global PlanoraData, which is set to a local module for the duration of the test.
 */
#include <gtest/gtest.h>

#include "FileUtils.h"
#include "PlanoraData.h"
#include "Plantillas.h"
#include "TempFolders.h"
#include "VistaPaths.h"

namespace {
// The three invoice templates share these 27 captions and differ only in the seventh, the
// counterpart's name; captions 2 and 24 hold the non-ASCII characters checked below.
std::vector<std::string> InvoiceCaptions(const std::string& seventh) {
    return {"FECHA",       "FECHA FACTURA",  "Nº FACTURA",      "CUENTA CONTABLE", "CONTRAPARTIDA",
            "NIF/CIF",     seventh,          "SUBTIPO FACTURA", "IMPORTE TOTAL",   "BASE IMPONIBLE 1",
            "% IVA 1",     "CUOTA IVA 1",    "% RECARGO 1",     "CUOTA RECARGO 1", "BASE IMPONIBLE 2",
            "% IVA 2",     "CUOTA IVA 2",    "% RECARGO 2",     "CUOTA RECARGO 2", "BASE IMPONIBLE 3",
            "% IVA 3",     "CUOTA IVA 3",    "% RECARGO 3",     "CUOTA RECARGO 3", "BASE RETENCIÓN",
            "% RETENCION", "CUOTA RETENCION"};
}
const std::vector<std::string> kJournal = {"NUM. ASIENTO", "DESC. APUNTE", "FECHA",        "DESC. CUENTA",
                                           "CUENTA DEBE",  "CUENTA HABER", "IMPORTE DEBE", "IMPORTE HABER"};
}  // namespace

TEST(Templates, NamesAndCaptions) {
    TempFolders folders;
    TVistaPaths::ResetForTests();
    TPlanoraData data(folders.Path("bin"));
    // Templates read the configuration through this global, so it is set before any template is
    // built and cleared at the end of the test.
    PlanoraData = &data;
    struct Case {
        std::unique_ptr<TPlantillaPlanora> t;
        const char* name;
        std::vector<std::string> captions;
    };
    Case cases[] = {
        {std::make_unique<TPlantillaPlanoraEmitidas>(), "EMITIDAS", InvoiceCaptions("NOMBRE CLIENTE")},
        {std::make_unique<TPlantillaPlanoraRecibidas>(), "RECIBIDAS", InvoiceCaptions("NOMBRE PROVEEDOR")},
        {std::make_unique<TPlantillaPlanoraBienesInversion>(), "BIENESINVERSION", InvoiceCaptions("NOMBRE PROVEEDOR")},
        {std::make_unique<TPlantillaPlanoraLibroDiario>(), "LIBRODIARIO", kJournal},
        {std::make_unique<TPlantillaPlanoraPlanContable>(),
         "PLANCONTABLE",
         {"SUBCUENTA", "DECRIPCION SUBCUENTA", "NIF", "VIA PUBLICA", "NUMERO", "PISO", "PUERTA", "CODIGO POSTAL",
          "PROVINCIA", "TELEFONO", "EMAIL", "MUNICIPIO"}},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.t->GetTemplateName().ToUtf8(), c.name);
        EXPECT_EQ(c.t->GetFieldNames().Items(), c.captions) << c.name;
        EXPECT_EQ(c.t->Settings().Items(),
                  (std::vector<std::string>{std::string("NOMBRE_PLANTILLA=\"") + c.name + "\"", "EXCEL_FILENAME="}));
        // Of the five templates, only the one for issued invoices exposes an extra list.
        EXPECT_EQ(c.t->GetExtraList() != nullptr, std::string(c.name) == "EMITIDAS");
    }
    // Keys are matched byte for byte in configurations written on Windows.
    EXPECT_EQ(AnsiString::FromUtf8(InvoiceCaptions("x")[2]).Bytes(), "N\xBA FACTURA");
    EXPECT_EQ(AnsiString::FromUtf8(InvoiceCaptions("x")[24]).Bytes(), "BASE RETENCI\xD3N");

    // GetFieldNames reads the flag on each call: with it true, the journal has a ninth caption,
    // "DEBE/HABER", at index 8, and with it false the list is kJournal again.
    TPlantillaPlanoraLibroDiario journal;
    data.ConfigIni->WriteBool("GENERAL", "Debe Haber mismas columnas", true);
    auto withSameColumns = journal.GetFieldNames();
    EXPECT_EQ(withSameColumns.Count(), 9);
    EXPECT_EQ(withSameColumns[8], "DEBE/HABER");
    data.ConfigIni->WriteBool("GENERAL", "Debe Haber mismas columnas", false);
    EXPECT_EQ(journal.GetFieldNames().Items(), kJournal);
    PlanoraData = nullptr;
    TVistaPaths::ResetForTests();
}
