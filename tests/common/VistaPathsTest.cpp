#include <gtest/gtest.h>

#include "FileUtils.h"
#include "TempFolders.h"
#include "VistaPaths.h"

class VistaPathsTest : public ::testing::Test {
protected:
    void SetUp() override { TVistaPaths::ResetForTests(); }
    void TearDown() override { TVistaPaths::ResetForTests(); }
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
    p->SetAppSubfolder("/Uno/Dos/");
    EXPECT_TRUE(DirectoryExists(folders.AppData() + "/Uno/Dos"));
    EXPECT_TRUE(DirectoryExists(folders.CommonAppData() + "/Uno/Dos"));
    EXPECT_FALSE(p->CreateAppDataSubfolder());
    EXPECT_FALSE(p->CreateCommonAppDataSubfolder());
    EXPECT_EQ(p->GetAppDataPath(), folders.AppData());  // never with the sub-folder
}
