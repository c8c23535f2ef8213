/*
 * Checks the TVistaPaths singleton against the folders a TempFolders fixture sets up. The tests
 * cover four things: that one instance is shared, that its paths are those folders, that a
 * sub-folder is made under both application-data folders, and which all-users folder names
 * CheckStoredFolders rejects. The instance is reset around every test and after each environment
 * change, so each one is built from the environment it then sees.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "FileUtils.h"
#include "TempFolders.h"
#include "VistaPaths.h"

class VistaPathsTest : public ::testing::Test {
protected:
    // Resetting on both sides keeps an instance built from one test's environment from leaking
    // into the next test.
    void SetUp() override { TVistaPaths::ResetForTests(); }
    void TearDown() override { TVistaPaths::ResetForTests(); }
    // Built with the fixture, before SetUp runs, so its folders exist before the first GetInstance
    // builds the instance.
    TempFolders folders;
};

TEST_F(VistaPathsTest, OneInstanceWithTheBareFolders) {
    TVistaPaths* p = TVistaPaths::GetInstance();
    EXPECT_EQ(p, TVistaPaths::GetInstance());
    EXPECT_EQ(p->GetAppDataPath(), folders.AppData());
    EXPECT_EQ(p->GetCommonAppDataPath(), folders.CommonAppData());
    EXPECT_EQ(p->GetCommonDocumentsPath(), folders.CommonDocuments());
    EXPECT_EQ(p->AppSubfolder, "");
}

TEST_F(VistaPathsTest, SubfolderIsCreatedUnderBothApplicationDataFolders) {
    TVistaPaths* p = TVistaPaths::GetInstance();
    EXPECT_FALSE(p->CreateAppDataSubfolder());  // the empty sub-folder already exists
    // Leading and trailing slashes are accepted, and this call alone makes both levels of the
    // nested path under each of the two folders.
    p->SetAppSubfolder("/Uno/Dos/");
    EXPECT_TRUE(DirectoryExists(folders.AppData() + "/Uno/Dos"));
    EXPECT_TRUE(DirectoryExists(folders.CommonAppData() + "/Uno/Dos"));
    EXPECT_FALSE(p->CreateAppDataSubfolder());
    EXPECT_FALSE(p->CreateCommonAppDataSubfolder());
    EXPECT_EQ(p->GetAppDataPath(), folders.AppData());  // never with the sub-folder
}

// The all-users folders go into the settings files in Windows-1252: one with a
// letter those files lack (a user "ayşe") is named with its letter and the
// variable that moves it; the per-user folders, never stored, do not count.
TEST_F(VistaPathsTest, AnAllUsersFolderTheSettingsFilesCannotHoldIsNamed) {
    const std::string root = folders.Root();
    const std::optional<std::string> none;
    struct {
        const char* what;
        std::optional<std::string> home, dataHome, commonAppData, commonDocuments;
        // An empty reason means nothing is rejected. The last two cases show that a home holding ş
        // is accepted once both all-users folders point elsewhere, and that ñ, ú and € pass.
        std::string reason;
    } cases[] = {
        {"everything under the home", root + "/ayşe", none, none, none,
         "La carpeta \"" + root +
             "/ayşe/.local/share\" contiene la letra \"ş\", que no se puede guardar en la "
             "configuración.\nIndique otra carpeta en la variable de entorno PLANORA_COMMON_APPDATA."},
        {"the data home", root + "/ñandú", root + "/data-ayşe", none, none,
         "La carpeta \"" + root +
             "/data-ayşe\" contiene la letra \"ş\", que no se puede guardar en la "
             "configuración.\nIndique otra carpeta en la variable de entorno PLANORA_COMMON_APPDATA."},
        {"the documents", root + "/ñandú", none, root + "/datos", root + "/Łódź",
         "La carpeta \"" + root +
             "/Łódź\" contiene la letra \"Ł\", que no se puede guardar en la "
             "configuración.\nIndique otra carpeta en la variable de entorno PLANORA_COMMON_DOCUMENTS."},
        {"both moved away from the home", root + "/ayşe", none, root + "/datos", root + "/documentos", ""},
        {"letters Windows-1252 holds", root + "/ñandú €", none, none, none, ""},
    };
    for (const auto& c : cases) {
        ScopedEnvironment env;
        // XDG_CONFIG_HOME gets no value in every case, so no case depends on its setting outside
        // the test.
        env.Set("HOME", c.home)
            .Set("XDG_DATA_HOME", c.dataHome)
            .Set("XDG_CONFIG_HOME", none)
            .Set("PLANORA_COMMON_APPDATA", c.commonAppData)
            .Set("PLANORA_COMMON_DOCUMENTS", c.commonDocuments);
        // The reset must follow the environment changes, because the next GetInstance builds a new
        // instance that takes its folders from them.
        TVistaPaths::ResetForTests();
        EXPECT_EQ(TVistaPaths::GetInstance()->CheckStoredFolders(), c.reason) << c.what;
    }
}
