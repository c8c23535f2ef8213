// The pole display's code page 850 bytes do not depend on the machine's
// locale: the table is read in child processes that take their locale from
// LC_ALL, as the programs do. Locales other than C are compiled for the test,
// so they run on machines that have none generated.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TempLocales.h"

namespace {
// Windows-1252 bytes and the 850 byte each must become: Spanish letters and
// signs, and characters 850 lacks, which get a fixed stand-in or "?".
struct Expected {
    unsigned char ansi, oem;
} const kExpected[] = {
    {0xF1, 0xA4}, {0xD1, 0xA5}, {0xE1, 0xA0}, {0xC9, 0x90}, {0xFC, 0x81}, {0xBF, 0xA8}, {0xA1, 0xAD},
    {0xBA, 0xA7}, {0xAA, 0xA6}, {0xE7, 0x87}, {0xB7, 0xFA}, {0xA0, 0xFF}, {0xFF, 0x98}, {0x83, 0x9F},
    {0x8A, 'S'},  {0x8E, 'Z'},  {0x9A, 's'},  {0x9E, 'z'},  {0x9F, 'Y'},  {0x91, '\''}, {0x92, '\''},
    {0x93, '"'},  {0x94, '"'},  {0x96, '-'},  {0x80, '?'},  {0x84, '?'},  {0x85, '?'},  {0x97, '?'},
    {0x99, '?'},  {0x81, '?'},  {0x41, 'A'},  {0x00, 0x00}, {0x7F, 0x7F},
};

// LOCPATH empty: the machine's own locales.
ChildResult TableUnder(const std::string& locale, const std::string& locpath = "") {
    std::vector<std::string> set{"LC_ALL=" + locale};
    if (!locpath.empty()) set.push_back("LOCPATH=" + locpath);
    return RunChild(PLANORA_OEM_TABLE_DUMP, {}, {"LOCPATH"}, set, 20000);
}

class OemTableUnderLocale : public testing::TestWithParam<const char*> {};

TEST_P(OemTableUnderLocale, EveryByteIsTheSameAsUnderC) {
    const std::string locale = GetParam();
    TempLocales made;
    const bool builtIn = locale.rfind("C", 0) == 0;  // C and C.UTF-8 come with the C library
    std::string why;
    if (!builtIn && !made.Make(locale, &why)) GTEST_SKIP() << locale << " cannot be made here: " << why;
    ChildResult child = TableUnder(locale, builtIn ? "" : made.LocPath());
    ASSERT_TRUE(child.Exited(0)) << child.Describe();
    ChildResult c = TableUnder("C");
    ASSERT_TRUE(c.Exited(0)) << c.Describe();
    ASSERT_EQ(child.out.size(), 256u);
    ASSERT_EQ(c.out.size(), 256u);
    for (std::size_t b = 0; b < 256; ++b)
        EXPECT_EQ(static_cast<unsigned char>(child.out[b]), static_cast<unsigned char>(c.out[b]))
            << "byte " << b << " under " << locale;
    for (const Expected& e : kExpected)
        EXPECT_EQ(static_cast<unsigned char>(child.out[e.ansi]), e.oem)
            << "byte " << int(e.ansi) << " under " << locale;
}

INSTANTIATE_TEST_SUITE_P(Locales, OemTableUnderLocale,
                         testing::Values("C", "C.UTF-8", "es_ES.UTF-8", "de_DE.UTF-8", "tr_TR.UTF-8"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });
}  // namespace
