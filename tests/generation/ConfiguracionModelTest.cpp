#include <gtest/gtest.h>

#include "ConfigTestFixture.h"
#include "ConfiguracionModel.h"
#include "IniFiles.h"

namespace {
class ConfiguracionModelTest : public ::testing::Test {
protected:
    ConfigFixture env;
    std::string defaultFolder = TConfiguracionModel::DefaultOutputFolder(*TVistaPaths::GetInstance());
};
}  // namespace

TEST_F(ConfiguracionModelTest, AFileWithoutTheSectionLoadsEveryDefault) {
    for (const char* text : {"", "[EMITIDAS]\r\nFecha='Fecha'\r\n"}) {
        std::string path = env.Config("sin_general.ini");
        if (*text) WriteFile(path, text);
        TIniFile ini(path);
        TConfiguracionSettings s = TConfiguracionModel::Load(ini, defaultFolder);
        EXPECT_EQ(s.FormatoFecha, 0);
        EXPECT_EQ(s.CCVentas, "7000000000");
        EXPECT_EQ(s.CCCompras, "6000000000");
        EXPECT_EQ(s.CCDefectoCliente, "4300000000");
        EXPECT_EQ(s.CCDefectoProveed, "4000000000");
        EXPECT_EQ(s.RutaFichero, env.folders.CommonAppData() + "//Brivon Zodudevidez//Planora//");
        EXPECT_TRUE(s.FactRectificativas);
        EXPECT_FALSE(s.FacturasMultiplesFilas);
        EXPECT_EQ(s.Emitidas, (std::array<std::string, 9>{"01", "02", "03", "04", "05", "06", "07", "08", "09"}));
        EXPECT_EQ(s.Recibidas, (std::array<std::string, 7>{"01", "02", "03", "04", "06", "07", "08"}));
        EXPECT_EQ(s.ColumnaNif, "A");
        EXPECT_EQ(s.ColumnaSubcuenta, "B");
        EXPECT_FALSE(s.AsientosCierre);
        EXPECT_FALSE(s.DebeHaberMismaColumna);
        EXPECT_EQ(s.MascaraDebe, "");
        EXPECT_EQ(s.DescripcionApunte, 0);
    }
}

TEST_F(ConfiguracionModelTest, SavingTheDefaultsWritesEveryKeyInOrder) {
    TIniFile ini(env.Config("nueva.ini"));
    int writes = 0;  // files written, each through a temporary file
    SetTemporaryFileWatchForTests([&](int) { ++writes; });
    TConfiguracionModel::Save(ini, TConfiguracionModel::Load(ini, defaultFolder));
    SetTemporaryFileWatchForTests({});
    EXPECT_EQ(ConfigFixture::Lf(ReadFile(ini.FileName())), env.DefaultsGolden());
    EXPECT_EQ(writes, 1);  // every key at once, not the file once a key
}

TEST_F(ConfiguracionModelTest, StoredValuesAreReadWithTheFileRules) {
    // Lower-case section, quotes, booleans as any integer, an unreadable integer.
    WriteFile(env.Config("c.ini"),
              "[General]\r\nformato fecha=x\r\nCC Ventas=\"7050000000\"\r\nRuta Fichero='/srv/a3'\r\n"
              "Facturas rectificativas=0\r\nFacturas Multiples Filas=2\r\n05 Emitidas=E5\r\n08 Recibidas=R8\r\n"
              "Columna NIF=C\r\nDebe Haber mismas columnas=1\r\nMascara debe=D\r\nDescripcion Apunte=1\r\n");
    TIniFile ini(env.Config("c.ini"));
    TConfiguracionSettings s = TConfiguracionModel::Load(ini, defaultFolder);
    EXPECT_EQ(s.FormatoFecha, 0);
    EXPECT_EQ(s.CCVentas, "7050000000");
    EXPECT_EQ(s.RutaFichero, "/srv/a3");
    EXPECT_FALSE(s.FactRectificativas);
    EXPECT_TRUE(s.FacturasMultiplesFilas);
    EXPECT_EQ(s.Emitidas[4], "E5");
    EXPECT_EQ(s.Recibidas[6], "R8");
    EXPECT_EQ(s.ColumnaNif, "C");
    EXPECT_TRUE(s.DebeHaberMismaColumna);
    EXPECT_EQ(s.MascaraDebe, "D");
    EXPECT_EQ(s.DescripcionApunte, 1);

    // Saving again updates the keys where they are and keeps the other sections.
    WriteFile(env.Config("d.ini"), "[EMITIDAS]\r\nFecha='Fecha'\r\n[GENERAL]\r\nCC Compras=1\r\n");
    TIniFile other(env.Config("d.ini"));
    TConfiguracionModel::Save(other, s);
    EXPECT_EQ(other.ReadString("EMITIDAS", "Fecha", ""), "Fecha");
    EXPECT_EQ(other.ReadString("GENERAL", "CC Compras", ""), "6000000000");
    EXPECT_EQ(other.ReadString("GENERAL", "Ruta Fichero", ""), "/srv/a3");
}

TEST_F(ConfiguracionModelTest, OutputFolderIsTheApplicationFolderWhenTheKeyIsMissingOrBlank) {
    const std::string app = env.data->AppFolder;
    struct {
        const char* file;
        std::string folder;
    } cases[] = {
        {"", app},
        {"[GENERAL]\r\nCC Ventas=1\r\n", app},
        {"[GENERAL]\r\nRuta Fichero=\r\n", app},
        {"[GENERAL]\r\nRuta Fichero=   \r\n", app},
        {"[GENERAL]\r\nRuta Fichero=''\r\n", app},
        {"[GENERAL]\r\nRuta Fichero=/srv/a3\r\n", "/srv/a3"},
        {"[GENERAL]\r\nRuta Fichero=/srv//a3//\r\n", "/srv//a3//"},
    };
    for (const auto& c : cases) {
        std::string path = env.Config("ruta.ini");
        DeleteFile(path);
        if (*c.file) WriteFile(path, c.file);
        TIniFile ini(path);
        EXPECT_EQ(TConfiguracionModel::OutputFolder(ini, app), c.folder) << c.file;
    }
}
