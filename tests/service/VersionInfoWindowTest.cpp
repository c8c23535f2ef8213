#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <cstdlib>
#include <string>

#include "uFVersionInfo.h"
#include "ui_uFVersionInfo.h"

TEST(VersionInfoWindow, ShowsEveryKeyOfTheProgramsBlock) {
    TFVersionInfo window;
    EXPECT_EQ(window.windowTitle().toStdString(), "BrivonAppSvc");
    // By itself it reads the file of the program it runs in: here the test's.
    EXPECT_EQ(window.Form().lbInternalName->text().toStdString(), "service_tests");

    window.VersionInfo1()->SetFileName(PLANORA_SERVICE_PROGRAM);
    struct Row {
        const char* key;
        const char* kind;
        std::string shown;
    } rows[] = {
        {"Comments", "TVersionInfoCommentsLabel", ""},
        {"CompanyName", "TVersionInfoCompanyNameLabel", PLANORA_EXPECTED_COMPANY},
        {"FileDescription", "TVersionInfoFileDescriptionLabel", "BrivonAppSvc"},
        {"FileVersion", "TVersionInfoFileVersionLabel", PLANORA_EXPECTED_VERSION},
        {"InternalName", "TVersionInfoInternalNameLabel", "brivonappsvc"},
        {"LegalCopyright", "TVersionInfoLegalCopyrightLabel", PLANORA_EXPECTED_COPYRIGHT},
        {"LegalTrademarks", "TVersionInfoLegalTrademarksLabel", ""},
        {"OriginalFileName", "TVersionInfoOriginalFileNameLabel", "brivonappsvc"},
        {"ProductName", "TVersionInfoProductNameLabel", PLANORA_EXPECTED_PRODUCT},
        {"ProductVersion", "TVersionInfoProductVersionLabel", PLANORA_EXPECTED_VERSION},
        {"Telefono", "TVersionInfoGenericLabel", PLANORA_EXPECTED_TELEPHONE},
    };
    auto* grid = qobject_cast<QGridLayout*>(window.layout());
    ASSERT_NE(grid, nullptr);
    auto labels = window.Labels();
    ASSERT_EQ(labels.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        auto* caption = qobject_cast<QLabel*>(grid->itemAtPosition(static_cast<int>(i), 0)->widget());
        ASSERT_NE(caption, nullptr) << r.key;
        EXPECT_EQ(caption->text().toStdString(), r.key);
        EXPECT_EQ(grid->itemAtPosition(static_cast<int>(i), 1)->widget(), labels[i]) << r.key;
        EXPECT_STREQ(labels[i]->metaObject()->className(), r.kind);
        EXPECT_EQ(labels[i]->text().toStdString(), r.shown) << r.key;
        EXPECT_EQ(labels[i]->VersionInfo(), window.VersionInfo1()) << r.key;
    }

    // With PLANORA_SCREENSHOTS set to a folder, the window is saved there to be looked at.
    if (const char* dir = std::getenv("PLANORA_SCREENSHOTS")) {
        window.show();
        QApplication::processEvents();
        EXPECT_TRUE(window.grab().save(QString::fromUtf8(dir) + "/brivonappsvc.png"));
    }
}
