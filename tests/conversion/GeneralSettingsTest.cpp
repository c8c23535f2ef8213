// The keys of "GENERAL": the dialog and the generation read a missing key
// with their own defaults, a written key the same way, and the generation
// reads the file afresh.
#include <gtest/gtest.h>

#include <memory>

#include "GeneralSettings.h"
#include "IniFiles.h"
#include "PlanoraData.h"
#include "TempFolders.h"
#include "VistaPaths.h"

namespace {

// Each test builds a fresh data module on a temporary program folder and publishes it through the
// global PlanoraData, which the ReadGeneral* functions use instead of taking an ini argument.
class GeneralSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TVistaPaths::ResetForTests();
        data = std::make_unique<TPlanoraData>(folders.Path("bin"));
        PlanoraData = data.get();
        // Erasing the section makes every key start out missing, so the values checked below are
        // the readers' defaults and not values left by an earlier run.
        data->ConfigIni->EraseSection(GeneralSection);
    }
    void TearDown() override {
        // The global is cleared before the module is destroyed, so no later test sees a pointer to
        // a freed module.
        PlanoraData = nullptr;
        data.reset();
        TVistaPaths::ResetForTests();
    }
    TempFolders folders;
    std::unique_ptr<TPlanoraData> data;
};

// For ColumnaNif and ColumnaSubcuenta the two readers disagree on a missing key ("A" or "B" in the
// dialog, "-1" in the generation); for the other text keys listed they agree.
TEST_F(GeneralSettingsTest, MissingKeysGiveEachReaderItsDefault) {
    struct Case {
        TGeneralKey key;
        const char* dialog;
        const char* generation;
    } cases[] = {
        {TGeneralKey::ColumnaNif, "A", "-1"},
        {TGeneralKey::ColumnaSubcuenta, "B", "-1"},
        {TGeneralKey::CCVentas, "7000000000", "7000000000"},
        {TGeneralKey::CCDefectoProveed, "4000000000", "4000000000"},
        {TGeneralKey::MascaraDebe, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadDialogText(*data->ConfigIni, c.key), c.dialog) << GeneralKeyInfo(c.key).Name;
        EXPECT_EQ(ReadGeneralText(c.key), c.generation) << GeneralKeyInfo(c.key).Name;
    }
    EXPECT_TRUE(ReadGeneralBool(TGeneralKey::FacturasRectificativas));
    EXPECT_FALSE(ReadGeneralBool(TGeneralKey::FacturasMultiplesFilas));
    EXPECT_EQ(ReadGeneralInteger(TGeneralKey::DescripcionApunte), 0);
    // Without a configuration the generation still has its defaults.
    PlanoraData = nullptr;
    EXPECT_EQ(ReadGeneralText(TGeneralKey::ColumnaNif), "-1");
    EXPECT_TRUE(ReadGeneralBool(TGeneralKey::FacturasRectificativas));
}

TEST_F(GeneralSettingsTest, WrittenKeysReadBackAndAChangeOnDiskIsSeen) {
    TIniFile& ini = *data->ConfigIni;
    WriteGeneralText(ini, TGeneralKey::ColumnaNif, "C");
    WriteGeneralBool(ini, TGeneralKey::AsientosCierre, true);
    WriteGeneralInteger(ini, TGeneralKey::DescripcionApunte, 1);
    // The raw read checks the section and key name that ColumnaNif is stored under on disk.
    EXPECT_EQ(ini.ReadString("GENERAL", "Columna NIF", ""), "C");
    EXPECT_EQ(ReadGeneralText(TGeneralKey::ColumnaNif), "C");
    EXPECT_EQ(ReadDialogText(ini, TGeneralKey::ColumnaNif), "C");
    EXPECT_TRUE(ReadGeneralBool(TGeneralKey::AsientosCierre));
    EXPECT_EQ(ReadGeneralInteger(TGeneralKey::DescripcionApunte), 1);

    // Another program changes the file: the next read sees it.
    TIniFile other(ini.FileName());
    other.WriteString("GENERAL", "Columna NIF", "D");
    EXPECT_EQ(ReadGeneralText(TGeneralKey::ColumnaNif), "D");
}

// The expected keys show the number as two digits with a leading zero, then one space, then the
// name.
TEST_F(GeneralSettingsTest, SubtypeKeys) {
    EXPECT_EQ(SubtypeKey(1, "Emitidas"), "01 Emitidas");
    EXPECT_EQ(SubtypeKey(8, "Recibidas"), "08 Recibidas");
}

}  // namespace
