#include <gtest/gtest.h>

#include <cmath>

#include "Exceptions.h"
#include "RegistrosA3.h"

namespace {
struct Probe {
    int position;
    std::string text;  // UTF-8; compared as Windows-1252 bytes
};

// Checks the line is 510 bytes, each probe stands at its position, and every
// position no probe covers is blank except the ones listed in `others`.
void ExpectLayout(const AnsiString& line, const std::vector<Probe>& probes) {
    ASSERT_EQ(line.Length(), kLineLength);
    std::string covered(kLineLength, ' ');
    for (const Probe& p : probes) {
        AnsiString want = AnsiString::FromUtf8(p.text);
        EXPECT_EQ(line.SubString(p.position, want.Length()).ToUtf8(), p.text) << "at position " << p.position;
        for (int i = 0; i < want.Length(); ++i) covered[static_cast<std::size_t>(p.position - 1 + i)] = 'x';
    }
    for (int i = 0; i < kLineLength; ++i) {
        if (covered[static_cast<std::size_t>(i)] == ' ') {
            EXPECT_EQ(line[i + 1], ' ') << "position " << i + 1;
        }
    }
}

class RecordTest : public ::testing::Test {
protected:
    void SetUp() override { SetClockForTests(EncodeDate(2026, 12, 12) + 0.5); }
    void TearDown() override { SetClockForTests(std::nullopt); }
};
}  // namespace

TEST_F(RecordTest, JournalLineLiteral) {
    TRegSinIva r;
    r.SetCompany("1");
    r.SetDate(EncodeDate(2021, 3, 15));
    std::string expected =
        "5"
        "00001"
        "20210315"
        "0" +
        std::string(12, ' ') + std::string(30, ' ') + "D" + std::string(10, ' ') + "I" + std::string(30, ' ') +
        "+0000000000.00" + std::string(395, ' ') + "EN";
    EXPECT_EQ(r.BuildLine().Bytes(), expected);
}

TEST_F(RecordTest, JournalLineLayout) {
    TRegSinIva r;
    r.SetCompany("  12 34 ");
    r.SetDate(EncodeDate(2021, 3, 15));
    r.SetAccount("430000000001234");
    r.SetAccountDescription("  Muñoz € ");
    r.SetDebitCredit("H");
    r.SetDocumentReference("F-1\r\n2");
    r.SetLinePosition("U");
    r.SetEntryDescription("Factura");
    r.SetAmount(-1234.5);
    r.SetCodeAt509("P");
    AnsiString line = r.BuildLine();
    ExpectLayout(line, {{1, "5"},
                        {2, "01234"},
                        {7, "20210315"},
                        {15, "0"},
                        {16, "430000000001"},
                        {28, "Muñoz €" + std::string(23, ' ')},
                        {58, "H"},
                        {59, "F-1  2    "},
                        {69, "U"},
                        {70, "Factura"},
                        {100, "-0000001234.50"},
                        {509, "P"},
                        {510, "N"}});
    EXPECT_EQ(r.GetAmount(), -1234.5);
}

TEST_F(RecordTest, InvoiceHeaderLayout) {
    TRegCabeceraIva r;
    r.SetCompany("7");
    r.SetDate(EncodeDate(2021, 3, 15));
    r.SetRecordType("2");
    r.SetInvoiceKind("2");
    r.SetAccount("40000001");
    r.SetDebitCredit("H");
    r.SetLinePosition("U");
    r.SetTaxId("B12345678");
    r.SetName("Proveedor Ñandú, S.L.");
    r.SetPostalCode("28001");
    r.SetInvoiceDate(EncodeDate(2021, 3, 1));
    r.SetAmount(121);
    ExpectLayout(r.BuildLine(), {{1, "5"},
                                 {2, "00007"},
                                 {7, "20210315"},
                                 {15, "2"},
                                 {16, "40000001"},
                                 {58, "2"},
                                 {69, "I"},
                                 {100, "+0000000121.00"},
                                 {176, "B12345678"},
                                 {190, "Proveedor Ñandú, S.L."},
                                 {230, "28001"},
                                 {245, "20210301"},
                                 {509, "E"},
                                 {510, "N"}});
}

TEST_F(RecordTest, InvoiceDateOnlyForPurchasesDatedApart) {
    struct {
        const char* kind;
        int invoiceDay;
        bool written;
    } cases[] = {{"2", 1, true}, {"2", 15, false}, {"1", 1, false}, {"3", 1, false}};
    for (const auto& c : cases) {
        TRegCabeceraIva r;
        r.SetDate(EncodeDate(2021, 3, 15));
        r.SetInvoiceKind("2");
        r.SetInvoiceDate(EncodeDate(2021, 3, 1));
        r.BuildLine();  // an earlier build that wrote a date
        r.SetInvoiceKind(c.kind);
        r.SetInvoiceDate(EncodeDate(2021, 3, c.invoiceDay));
        AnsiString at245 = r.BuildLine().SubString(245, 8);
        EXPECT_EQ(at245.Bytes(),
                  c.written ? "202103" + std::string(c.invoiceDay < 10 ? "0" : "") + std::to_string(c.invoiceDay)
                            : std::string(8, ' '))
            << c.kind << " " << c.invoiceDay;
    }
}

TEST_F(RecordTest, HeaderWhoseKindWasNeverSetWritesOne) {
    TRegCabeceraIva r;
    AnsiString line = r.BuildLine();
    EXPECT_EQ(line.Length(), kLineLength);
    EXPECT_EQ(line[58], '1');
    EXPECT_EQ(line.SubString(7, 8).Bytes(), "20261212");
    EXPECT_EQ(line.SubString(245, 8).Bytes(), std::string(8, ' '));
}

TEST_F(RecordTest, VatLineLayout) {
    TRegLineaIva r;
    r.SetCompany("1");
    r.SetDate(EncodeDate(2021, 3, 15));
    r.SetAccount("70000000");
    r.SetAccountDescription("Ventas");
    r.SetCodeAt58("A");
    r.SetDocumentReference("F1");
    r.SetLinePosition("U");
    r.SetEntryDescription("Factura F1");
    r.SetInvoiceSubtype(" 05 ");
    r.SetTaxBase(100);
    r.SetVatPercent(21);
    r.SetSurchargePercent(5.2);
    r.SetRetentionPercent(15);
    r.SetCodeAt173("11");
    r.SetFlagAt175("N");
    ExpectLayout(r.BuildLine(), {{1, "5"},         {2, "00001"},
                                 {7, "20210315"},  {15, "9"},
                                 {16, "70000000"}, {28, "Ventas"},
                                 {58, "A"},        {59, "F1"},
                                 {69, "U"},        {70, "Factura F1"},
                                 {100, "05"},      {102, "+0000000100.00"},
                                 {116, "21.00"},   {121, "+0000000021.00"},
                                 {135, "05.20"},   {140, "+0000000005.20"},
                                 {154, "15.00"},   {159, "+0000000015.00"},
                                 {173, "11"},      {175, "N"},
                                 {177, "N"},       {509, "E"},
                                 {510, "N"}});
}

TEST_F(RecordTest, NewVatLineDefaults) {
    TRegLineaIva r;
    AnsiString line = r.BuildLine();
    EXPECT_EQ(line.SubString(15, 13).Bytes(), "90           ");
    EXPECT_EQ(line.SubString(58, 1).Bytes(), "C");
    EXPECT_EQ(line.SubString(69, 1).Bytes(), "M");
    EXPECT_EQ(line.SubString(100, 78).Bytes(),
              "01+0000000000.0000.00+0000000000.0000.00+0000000000.0000.00+0000000000.0001S N");
    EXPECT_TRUE(r.RecomputeWhenZero);
    EXPECT_FALSE(r.AlwaysRecompute);
}

TEST_F(RecordTest, AccountRecordLayout) {
    TRegCuentasAltaModificacion r;
    r.SetCompany("1");
    r.SetDate(EncodeDate(2021, 3, 15));
    r.SetAccount("43000001");
    r.SetAccountDescription("Cliente Uno");
    r.SetOpeningBalanceFlag("S");
    r.SetOpeningBalance(-50.25);
    r.SetTaxId("12345678Z");
    r.SetStreetType("AV");
    r.SetStreetName("de la Constitución");
    r.SetStreetNumber("12");
    r.SetFieldAt129("B");
    r.SetFloor("3");
    r.SetDoor("A");
    r.SetMunicipality("Madrid");
    r.SetPostalCode("28001");
    r.SetProvince("Madrid");
    r.SetFieldAt175("ES");
    r.SetPhone("910000000");
    r.SetFieldAt190("X1");
    r.SetFieldAt194("600000000");
    r.SetEmail("uno@example.com");
    r.SetFlagAt238("S");
    r.SetFieldAt241("Y2");
    r.SetFieldAt253("Z3");
    ExpectLayout(r.BuildLine(), {{1, "5"},
                                 {2, "00001"},
                                 {7, "20210315"},
                                 {15, "C"},
                                 {16, "43000001"},
                                 {28, "Cliente Uno"},
                                 {58, "S"},
                                 {59, "-0000000050.25"},
                                 {78, "12345678Z"},
                                 {92, "AV"},
                                 {94, "de la Constitución"},
                                 {124, "12"},
                                 {129, "B"},
                                 {131, "3"},
                                 {133, "A"},
                                 {135, "Madrid"},
                                 {155, "28001"},
                                 {160, "Madrid"},
                                 {175, "ES"},
                                 {178, "910000000"},
                                 {190, "X1"},
                                 {194, "600000000"},
                                 {206, "uno@example.com"},
                                 {238, "S"},
                                 {241, "Y2"},
                                 {253, "Z3"},
                                 {509, "E"},
                                 {510, "N"}});
}

TEST_F(RecordTest, ExtendedAccountRecordLayout) {
    TRegCuentasAmpliada r;
    r.SetDate(EncodeDate(2021, 3, 15));
    r.SetFieldAt74("A");
    r.SetFieldAt88("B");
    r.SetFieldAt118("C");
    r.SetFieldAt138("D");
    r.SetFieldAt158("E");
    r.SetFlagAt183("x");
    ExpectLayout(r.BuildLine(), {{1, "5"},
                                 {2, "00000"},
                                 {7, "20210315"},
                                 {15, "C"},
                                 {73, "B"},
                                 {74, "A"},
                                 {88, "B"},
                                 {118, "C"},
                                 {138, "D"},
                                 {158, "E"},
                                 {183, "N"},
                                 {509, "E"},
                                 {510, "N"}});
}

TEST_F(RecordTest, CodesFallBackToTheirDefaults) {
    struct {
        const char* value;
        const char* subtype;
        const char* at173;
    } cases[] = {{" 05 ", "05", "05"}, {"5", "01", "01"},  {"08", "08", "08"}, {"09", "09", "01"},  {"0A", "01", "01"},
                 {"", "01", "01"},     {"11", "01", "11"}, {"10", "01", "01"}, {"07x", "07", "07"}, {"00", "01", "01"}};
    for (const auto& c : cases) {
        TRegLineaIva r;
        r.SetInvoiceSubtype(c.value);
        r.SetCodeAt173(c.value);
        EXPECT_EQ(r.InvoiceSubtype().Bytes(), c.subtype) << c.value;
        EXPECT_EQ(r.CodeAt173().Bytes(), c.at173) << c.value;
    }
    TRegSinIva j;
    j.SetDebitCredit("h");
    EXPECT_EQ(j.DebitCredit().Bytes(), "D");
    j.SetLinePosition("");
    EXPECT_EQ(j.LinePosition.Bytes(), "I");
    TRegLineaIva v;
    v.SetLinePosition("");
    EXPECT_EQ(v.LinePosition().Bytes(), "M");
    for (const char* st : {"cl", "XX", "", "AV"}) {
        TRegCuentasAltaModificacion a;
        a.SetStreetType(st);
        EXPECT_EQ(a.BuildLine().SubString(92, 2).Bytes(), std::string(st) == "AV" ? "AV" : "CL") << st;
    }
    TRegistroA3 base;
    base.SetRecordType("V");
    EXPECT_EQ(base.RecordType().Bytes(), "V");
    base.SetRecordType("x");
    EXPECT_EQ(base.RecordType().Bytes(), "0");
    TRegSinIva journal;
    journal.SetRecordType("9");
    EXPECT_EQ(journal.RecordType().Bytes(), "0");
}

TEST_F(RecordTest, TextFieldsAreTrimmedCutAndNeverSplitTheLine) {
    TRegSinIva r;
    r.SetAccount("  ABC ");
    r.SetEntryDescription("línea uno\nlínea dos\tfin");
    AnsiString line = r.BuildLine();
    EXPECT_EQ(line.SubString(16, 12).Bytes(), "ABC         ");
    EXPECT_EQ(line.SubString(70, 30).ToUtf8(), "línea uno línea dos fin       ");
    EXPECT_EQ(line.Bytes().find_first_of("\r\n\t"), std::string::npos);

    // DEL is a control character too: a blank inside, trimmed at either end.
    struct {
        const char* value;
        const char* field;
    } cases[] = {{"A\x7F"
                  "B",
                  "A B         "},
                 {"\x7F"
                  "AB\x7F",
                  "AB          "},
                 {"\x7F\x01 C\x7F\n", "C           "}};
    for (const auto& c : cases) {
        TRegSinIva d;
        d.SetAccount(AnsiString::FromBytes(c.value));
        EXPECT_EQ(d.BuildLine().SubString(16, 12).Bytes(), c.field) << c.field;
        EXPECT_EQ(d.BuildLine().Bytes().find('\x7F'), std::string::npos);
    }
}

TEST_F(RecordTest, DatesAndNumbersReadBack) {
    TRegSinIva r;
    r.SetDate(0);
    EXPECT_EQ(r.GetDate(), EncodeDate(2026, 12, 12));
    r.SetDate(EncodeDate(2021, 3, 15) + 0.75);
    EXPECT_EQ(r.GetDate(), EncodeDate(2021, 3, 15));
    r.SetAmount(1234.56);
    EXPECT_EQ(r.GetAmount(), 1234.56);
    TRegCabeceraIva h;
    h.SetInvoiceDate(std::nan(""));
    EXPECT_EQ(h.GetInvoiceDate(), EncodeDate(2026, 12, 12));
}

TEST_F(RecordTest, OverflowingAmountsRaiseInsteadOfBreakingTheLine) {
    TRegSinIva r;
    EXPECT_THROW(r.SetAmount(1e10), EConvertError);
    TRegLineaIva v;
    EXPECT_THROW(v.SetVatPercent(100), EConvertError);
    EXPECT_EQ(r.BuildLine().Length(), kLineLength);
}

TEST_F(RecordTest, VatAmountsAreRecomputedExactly) {
    struct Case {
        const char* name;
        bool recomputeWhenZero, always;
        double base, vat, surcharge, retention;
        const char* code173;
        const char* vatAmount;
        const char* surchargeAmount;
        const char* retentionAmount;
    } cases[] = {
        {"21 % of 100", true, false, 100, 21, 0, 0, "01", "+0000000021.00", "+0000000000.00", "+0000000000.00"},
        {"retention on base plus VAT", true, false, 100, 21, 0, 15, "07", "+0000000021.00", "+0000000000.00",
         "+0000000018.15"},
        {"retention on base", true, false, 100, 21, 0, 15, "01", "+0000000021.00", "+0000000000.00", "+0000000015.00"},
        {"no recompute", false, false, 100, 21, 0, 15, "07", "+0000000000.00", "+0000000000.00", "+0000000000.00"},
        {"half cent rounds up", true, false, 1.15, 50, 0, 0, "01", "+0000000000.58", "+0000000000.00",
         "+0000000000.00"},
        {"21 % of 9,50", true, false, 9.5, 21, 0, 0, "01", "+0000000002.00", "+0000000000.00", "+0000000000.00"},
        {"negative base", true, false, -9.5, 21, 5.2, 0, "01", "-0000000002.00", "-0000000000.49", "+0000000000.00"},
        {"surcharge", true, false, 200, 21, 5.2, 0, "01", "+0000000042.00", "+0000000010.40", "+0000000000.00"},
    };
    for (const Case& c : cases) {
        TRegLineaIva r;
        r.RecomputeWhenZero = c.recomputeWhenZero;
        r.AlwaysRecompute = c.always;
        r.SetTaxBase(c.base);
        r.SetVatPercent(c.vat);
        r.SetSurchargePercent(c.surcharge);
        r.SetCodeAt173(c.code173);
        r.SetRetentionPercent(c.retention);
        AnsiString line = r.BuildLine();
        EXPECT_EQ(line.SubString(121, 14).Bytes(), c.vatAmount) << c.name;
        EXPECT_EQ(line.SubString(140, 14).Bytes(), c.surchargeAmount) << c.name;
        EXPECT_EQ(line.SubString(159, 14).Bytes(), c.retentionAmount) << c.name;
    }
}

TEST_F(RecordTest, RecomputeRules) {
    // A stored amount stays unless AlwaysRecompute; a base change recomputes
    // only pairs with a percentage.
    TRegLineaIva r;
    r.SetVatAmount(5);
    r.SetTaxBase(100);
    r.SetVatPercent(21);
    EXPECT_EQ(r.GetVatAmount(), 5);
    r.AlwaysRecompute = true;
    r.SetVatPercent(10);
    EXPECT_EQ(r.GetVatAmount(), 10);
    r.SetVatPercent(0);
    EXPECT_EQ(r.GetVatAmount(), 0);
    r.SetVatAmount(3);
    r.SetTaxBase(50);  // percentages all 0: nothing recomputed
    EXPECT_EQ(r.GetVatAmount(), 3);
}

TEST_F(RecordTest, CompanyCodes) {
    struct {
        const char* value;
        const char* code;
    } cases[] = {{"1", "00001"},     {"  12 34 ", "01234"}, {"00042", "00042"},  {"12345", "12345"},
                 {"00000", "00000"}, {"1234567", "12345"},  {"000001", "00000"}, {"", "00000"}};
    for (const auto& c : cases) {
        TRegLineaIva r;
        r.SetCompany(c.value);
        EXPECT_EQ(r.Company().Bytes(), c.code) << c.value;
        EXPECT_EQ(r.BuildLine().SubString(2, 5).Bytes(), c.code) << c.value;
    }
}
