/*
 * Builds a two-stream compound document in memory and checks case-blind name lookup, stream sizes,
 * reads capped by a byte limit, reading the same bytes back from a file, and ECompoundFileError
 * for bytes that are no compound document or for a folder.
 */
#include <gtest/gtest.h>

#include "CompoundFile.h"
#include "WorkbookFixtures.h"

using compoundfile::CompoundFile;
using compoundfile::ECompoundFileError;
using wbfix::CompoundBytes;

TEST(CompoundFileTest, FindsAndBoundsStreams) {
    std::string bytes =
        CompoundBytes({{"\005SummaryInformation", std::string(48, 's')}, {"Workbook", std::string(5000, 'w')}});
    auto file = CompoundFile::OpenMemory(bytes);
    EXPECT_TRUE(file->HasStream("workbook"));  // names compare without regard to case
    EXPECT_TRUE(file->HasStream("\005SummaryInformation"));
    EXPECT_FALSE(file->HasStream("Book"));
    EXPECT_EQ(file->StreamSize("Workbook"), 5000u);
    EXPECT_EQ(file->ReadStream("\005SummaryInformation", 48), std::string(48, 's'));
    // The limit is inclusive: 48 reads the 48-byte stream, while 4999 refuses the 5000-byte
    // Workbook.
    EXPECT_THROW(file->ReadStream("Workbook", 4999), ECompoundFileError);
    EXPECT_THROW(file->ReadStream("Book", 1 << 20), ECompoundFileError);

    std::string path = wbfix::TempPath("resumen.doc");
    wbfix::WriteFile(path, bytes);
    EXPECT_EQ(CompoundFile::OpenFile(path)->ReadStream("Workbook", 1 << 20).size(), 5000u);
    EXPECT_THROW(CompoundFile::OpenMemory("no es un documento compuesto"), ECompoundFileError);
    EXPECT_THROW(CompoundFile::OpenFile(wbfix::TempPath("")), ECompoundFileError);  // a folder
}
