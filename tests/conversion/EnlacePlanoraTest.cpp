/*
 * Tests TEnlacePlanora, which turns invoice rows, journal rows, opening balances, chart accounts
 * and value lists into 510-column text lines. The fixture fixes the clock at noon on 15/03/2024
 * and sets the globals PlanoraData and FPrincipal to fresh configuration data and a FakeHost. Only
 * then does it construct the builder. Each test adds rows and compares CollectLines with lines
 * assembled by Render, Pad, Amount and Pct at 1-based columns, writing configuration keys per case
 * and calling ClearEntries between cases. Invoice tests also check the VAT amounts and totals the
 * builder writes back into the row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "EnlacePlanora.h"
#include "Exceptions.h"
#include "FacturaExcel.h"
#include "PlanoraData.h"
#include "PlanoraHost.h"
#include "SysUtils.h"
#include "TempFolders.h"
#include "Ustringsutils.h"
#include "VistaPaths.h"

namespace {
// The main window as the builders see it.
class FakeHost : public TPlanoraHost {
public:
    // venta and compra are the sales and purchase separate-register boxes; each case sets them.
    bool cbRegistroIvaVenta() const override { return venta; }
    bool cbRegistroIvaCompra() const override { return compra; }
    // Returned by reference, so the builder can leave a position letter here and a test can read
    // or preset it between rows.
    AnsiString& PendingLinePosition() override { return pending; }
    bool venta = false, compra = false;
    AnsiString pending;
};

// A line of 510 blanks with the given texts at their 1-based positions.
std::string Render(std::initializer_list<std::pair<int, std::string>> fields) {
    // The line stays 510 long only while each text ends by column 510, because replace overwrites
    // text.size() characters starting at pos - 1.
    std::string line(510, ' ');
    for (const auto& [pos, text] : fields) line.replace(static_cast<std::size_t>(pos - 1), text.size(), text);
    return line;
}
std::string Pad(std::string s, std::size_t width) {
    // Longer text is cut and shorter text is blank-padded, so Pad("F-1", 10) is F-1 followed by
    // seven blanks.
    s.resize(width, ' ');
    return s;
}
// "121.00" -> "+0000000121.00", "-0.16" -> "-0000000000.16"
std::string Amount(const std::string& s) {
    bool negative = s[0] == '-';
    std::string digits = negative || s[0] == '+' ? s.substr(1) : s;
    // Digits are zero-filled to 13 characters after the sign: "121.00" has six characters, so
    // seven zeros precede it. The digits must fit in 13 characters.
    return std::string(1, negative ? '-' : '+') + std::string(13 - digits.size(), '0') + digits;
}
// "5.20" -> "05.20"
std::string Pct(const std::string& s) { return std::string(5 - s.size(), '0') + s; }

class LinkBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // TPlanoraData is built under the test clock. The globals are set before the builder is
        // made, because constructing a builder clears the host's pending letter (see
        // APendingLetterNeverReachesTheNextFile).
        TVistaPaths::ResetForTests();
        SetClockForTests(EncodeDate(2024, 3, 15) + 0.5);
        data = std::make_unique<TPlanoraData>(folders.Path("bin"));
        PlanoraData = data.get();
        FPrincipal = &host;
        link = std::make_unique<TEnlacePlanora>();
    }
    void TearDown() override {
        // Teardown runs in reverse order, so the builder is gone before the globals are cleared.
        link.reset();
        FPrincipal = nullptr;
        PlanoraData = nullptr;
        data.reset();
        SetClockForTests(std::nullopt);
        TVistaPaths::ResetForTests();
    }
    void Set(const std::string& key, const std::string& value, const std::string& section = "GENERAL") {
        // Writes into the configuration the builder reads; GENERAL is the default section.
        data->ConfigIni->WriteString(section, key, value);
    }
    std::vector<std::string> Lines() {
        std::vector<std::string> out;
        TAnsiStringList lines = link->CollectLines();
        // Bytes keeps the file's own encoding, so accented texts compare as raw bytes.
        for (int i = 0; i < lines.Count(); ++i) out.push_back(lines[i].Bytes());
        return out;
    }
    // The position letters of every line, in order ("IMU").
    std::string Positions() {
        std::string s;
        // Column 69 (index 68) holds each line's position letter.
        for (const auto& l : Lines()) s += l[68];
        return s;
    }

    TempFolders folders;
    FakeHost host;
    std::unique_ptr<TPlanoraData> data;
    std::unique_ptr<TEnlacePlanora> link;
};

// ------------------------------------------------------------------ invoices ----

TFacturaExcel BaseInvoice() {
    // A consistent sale: base 100 at 21 % with VAT 21 gives a total of 121, so the default
    // expectations need no correction.
    TFacturaExcel row;
    row.SetCompany("1");
    row.SetEntryDate("15/03/2024");
    row.SetInvoiceNumber("F-1");
    row.SetAccount("43000001");
    row.SetCounterpartAccount("70000001");
    row.SetTaxId("B-12.345.678");
    row.SetName("CLIENTE UNO");
    row.VatLines[0].TaxBase = 100;
    row.VatLines[0].VatPercent = 21;
    row.VatLines[0].VatAmount = 21;
    row.Total = 121;
    return row;
}

// The expected texts of one VAT line. The defaults are BaseInvoice's first line written as the
// last line of its entry (U).
struct VatExp {
    const char* pos = "U";
    const char* base = "100.00";
    const char* pct = "21.00";
    const char* vat = "21.00";
    const char* spct = "0.00";
    const char* samt = "0.00";
    const char* rpct = "0.00";
    const char* ramt = "0.00";
};

// One invoice scenario. fill edits the base invoice, general adds GENERAL keys, and box ticks the
// register box of the invoice's own kind; the remaining fields are the expected header and VAT
// line texts.
struct InvoiceCase {
    const char* name;
    std::function<void(TFacturaExcel&)> fill = [](TFacturaExcel&) {};
    bool purchase = false;
    bool box = false;  // the invoice kind's separate-VAT-register box
    std::vector<std::pair<std::string, std::string>> general = {};
    double total = 121;  // the row's total afterwards
    // header
    const char* type = "1";
    const char* amount = "121.00";
    const char* account = "43000001";
    const char* taxId = "";
    const char* entry = "N/FRA. F-1";
    const char* invoiceDate = "";
    // VAT lines
    const char* lineAccount = "70000001";
    const char* lineDesc = "VENTAS";
    std::vector<VatExp> lines = {VatExp{}};
};

std::string HeaderLine(const InvoiceCase& c) {
    return Render({{1, "5"},
                   {2, "00001"},
                   {7, "20240315"},
                   {15, c.type},
                   {16, Pad(c.account, 12)},
                   {28, Pad("CLIENTE UNO", 30)},
                   {58, c.purchase ? "2" : "1"},
                   {59, Pad("F-1", 10)},
                   {69, "I"},
                   {70, Pad(c.entry, 30)},
                   {100, Amount(c.amount)},
                   {176, Pad(c.taxId, 14)},
                   {245, Pad(c.invoiceDate, 8)},
                   {509, "E"},
                   {510, "N"}});
}

std::string VatLine(const InvoiceCase& c, const VatExp& v) {
    // Column 70 always carries VENTAS or COMPRAS by kind. Column 28 follows lineDesc, which the
    // negative-register case changes to the customer name.
    const char* text = c.purchase ? "COMPRAS" : "VENTAS";
    // VAT line layout: 9 at 15, C at 58, position at 69, 01 at 100, then base, rate, VAT,
    // surcharge rate and amount, and retention rate and amount from column 102, as 14-wide amounts
    // and 5-wide rates.
    return Render({{1, "5"},
                   {2, "00001"},
                   {7, "20240315"},
                   {15, "9"},
                   {16, Pad(c.lineAccount, 12)},
                   {28, Pad(c.lineDesc, 30)},
                   {58, "C"},
                   {59, Pad("F-1", 10)},
                   {69, v.pos},
                   {70, Pad(text, 30)},
                   {100, "01"},
                   {102, Amount(v.base)},
                   {116, Pct(v.pct)},
                   {121, Amount(v.vat)},
                   {135, Pct(v.spct)},
                   {140, Amount(v.samt)},
                   {154, Pct(v.rpct)},
                   {159, Amount(v.ramt)},
                   {173, "01"},
                   {175, "S"},
                   {177, "N"},
                   {509, "E"},
                   {510, "N"}});
}

TEST_F(LinkBuilderTest, InvoicesRenderWholeLinesAndTheirTotalsAreChecked) {
    auto purchaseAccounts = [](TFacturaExcel& r) {
        r.SetAccount("40000001");
        r.SetCounterpartAccount("60000001");
    };
    const InvoiceCase cases[] = {
        {.name = "consistent sale"},
        {.name = "one cent off: the total is rebuilt, the VAT stays",
         .fill = [](TFacturaExcel& r) { r.Total = 121.01; }},
        {.name = "surcharges belong to the total",
         .fill =
             [](TFacturaExcel& r) {
                 // 100 + 21 + 5,20 = 126,20 matches the typed total, so nothing changes.
                 r.VatLines[0].SurchargePercent = 5.2;
                 r.VatLines[0].SurchargeAmount = 5.2;
                 r.Total = 126.2;
             },
         .total = 126.2,
         .amount = "126.20",
         .lines = {{.spct = "5.20", .samt = "5.20"}}},
        {.name = "a total without the surcharge is rebuilt with it",
         .fill =
             [](TFacturaExcel& r) {
                 // Total is still 121 from the base invoice, so it is rebuilt as 100 + 21 + 5,20 =
                 // 126,20.
                 r.VatLines[0].SurchargePercent = 5.2;
                 r.VatLines[0].SurchargeAmount = 5.2;
             },
         .total = 126.2,
         .amount = "126.20",
         .lines = {{.spct = "5.20", .samt = "5.20"}}},
        {.name = "sale with retention",
         .fill =
             [](TFacturaExcel& r) {
                 // 100 + 21 - 15 = 106, because the retention is subtracted.
                 r.RetentionPercent = 15;
                 r.RetentionAmount = 15;
                 r.Total = 106;
             },
         .total = 106,
         .amount = "106.00",
         .lines = {{.rpct = "15.00", .ramt = "15.00"}}},
        {.name = "purchase with retention is not rewritten to 121",
         .fill =
             [&](TFacturaExcel& r) {
                 // The same figures as a purchase; its accounts are replaced, so the lines expect
                 // 40000001 and 60000001.
                 purchaseAccounts(r);
                 r.RetentionPercent = 15;
                 r.RetentionAmount = 15;
                 r.Total = 106;
             },
         .purchase = true,
         .total = 106,
         .amount = "106.00",
         .account = "40000001",
         .entry = "S/FRA. F-1",
         .lineAccount = "60000001",
         .lineDesc = "COMPRAS",
         .lines = {{.rpct = "15.00", .ramt = "15.00"}}},
        {.name = "a consistent credit note with retention is kept as typed and becomes type 2",
         .fill =
             [](TFacturaExcel& r) {
                 // -9,50 - 1,99 - (-1,43) = -10,06 matches the typed total. So -1,99 is kept,
                 // although 21 % of -9,50 (-1,995) would round to -2,00.
                 r.VatLines[0].TaxBase = -9.5;
                 r.VatLines[0].VatAmount = -1.99;  // one cent from the exact VAT, but the total agrees
                 r.RetentionPercent = 15;
                 r.RetentionAmount = -1.43;
                 r.Total = -10.06;
             },
         .total = -10.06,
         .type = "2",
         .amount = "-10.06",
         .lines = {{.base = "-9.50", .vat = "-1.99", .rpct = "15.00", .ramt = "-1.43"}}},
        {.name = "a VAT amount without percentage is kept",
         .fill =
             [](TFacturaExcel& r) {
                 // A zero rate does not recompute the VAT, so 5 stays and the total becomes 100 +
                 // 5 = 105 instead of the typed 110.
                 r.VatLines[0].VatPercent = 0;
                 r.VatLines[0].VatAmount = 5;
                 r.Total = 110;
             },
         .total = 105,
         .amount = "105.00",
         .lines = {{.pct = "0.00", .vat = "5.00"}}},
        {.name = "recomputed VAT is exact: 21 % of 9,50 is 2,00",
         .fill =
             [](TFacturaExcel& r) {
                 // 21 % of 9,50 is 1,995, which a double product stores just below the half cent.
                 // The builder still writes 2,00 and rebuilds the total 0 as 11,50.
                 r.VatLines[0].TaxBase = 9.5;
                 r.VatLines[0].VatAmount = 0;
                 r.Total = 0;
             },
         .total = 11.5,
         .amount = "11.50",
         .lines = {{.base = "9.50", .vat = "2.00"}}},
        {.name = "lines 1 and 3: M then U, the retention on line 1 only",
         .fill =
             [](TFacturaExcel& r) {
                 r.VatLines[2].TaxBase = 50;
                 r.VatLines[2].VatPercent = 10;
                 r.VatLines[2].VatAmount = 5;
                 r.RetentionPercent = 15;
                 r.RetentionAmount = 15;
                 r.Total = 161;
             },
         .total = 161,
         .amount = "161.00",
         .lines = {{.pos = "M", .rpct = "15.00", .ramt = "15.00"}, {.base = "50.00", .pct = "10.00", .vat = "5.00"}}},
        {.name = "all bases zero still give one line",
         .fill =
             [](TFacturaExcel& r) {
                 // With nothing to write, one VAT line is still produced, so the entry has its U
                 // line.
                 r.VatLines[0].TaxBase = 0;
                 r.VatLines[0].VatPercent = 0;
                 r.VatLines[0].VatAmount = 0;
                 r.Total = 0;
             },
         .total = 0,
         .amount = "0.00",
         .lines = {{.base = "0.00", .pct = "0.00", .vat = "0.00"}}},
        {.name = "negative total with a separate register: amount 0, type 1, header account on the lines",
         .fill =
             [](TFacturaExcel& r) {
                 // With the sales register box ticked, a negative total is written as 0,00 with
                 // type 1, and the VAT line takes the header's account and name.
                 r.VatLines[0].TaxBase = -100;
                 r.VatLines[0].VatAmount = -21;
                 r.Total = -121;
             },
         .box = true,
         .total = -121,
         .amount = "0.00",
         .lineAccount = "43000001",
         .lineDesc = "CLIENTE UNO",
         .lines = {{.base = "-100.00", .vat = "-21.00"}}},
        {.name = "a negative total that formats as zero stays type 1",
         .fill =
             [](TFacturaExcel& r) {
                 // -0,004 formats as 0,00, so the row keeps type 1 and is not treated as negative.
                 r.VatLines[0].TaxBase = 0;
                 r.VatLines[0].VatPercent = 0;
                 r.VatLines[0].VatAmount = 0;
                 r.Total = -0.004;
             },
         .total = -0.004,
         .amount = "0.00",
         .lines = {{.base = "0.00", .pct = "0.00", .vat = "0.00"}}},
        {.name = "rectifying invoices switched off",
         .fill =
             [](TFacturaExcel& r) {
                 // The same negative invoice with rectifying invoices off keeps type 1 and writes
                 // -121,00.
                 r.VatLines[0].TaxBase = -100;
                 r.VatLines[0].VatAmount = -21;
                 r.Total = -121;
             },
         .general = {{"Facturas rectificativas", "0"}},
         .total = -121,
         .amount = "-121.00",
         .lines = {{.base = "-100.00", .vat = "-21.00"}}},
        {.name = "surcharges: line 1 by amount, lines 2 and 3 by percentage or amount",
         .fill =
             [](TFacturaExcel& r) {
                 r.VatLines[0].SurchargePercent = 5.2;  // no amount: not written on line 1
                 r.VatLines[1].TaxBase = 10;
                 r.VatLines[1].SurchargeAmount = 0.52;  // no percentage: written
                 r.VatLines[2].TaxBase = 10;
                 r.VatLines[2].SurchargePercent = 1.4;  // no amount: written
                 // 100 + 21 + 10 + 0,52 + 10 = 141,52: a surcharge percentage without an amount
                 // adds nothing to the total.
                 r.Total = 141.52;
             },
         .total = 141.52,
         .amount = "141.52",
         .lines = {{.pos = "M"},
                   {.pos = "M", .base = "10.00", .pct = "0.00", .vat = "0.00", .samt = "0.52"},
                   {.base = "10.00", .pct = "0.00", .vat = "0.00", .spct = "1.40"}}},
        {.name = "no account: default customer account and cleaned tax number; name as description",
         .fill = [](TFacturaExcel& r) { r.SetAccount(""); },
         .general = {{"Descripcion Apunte", "1"}},
         .account = "4300000000",
         .taxId = "B12345678",
         .entry = "N/FRA. CLIENTE UNO"},
        {.name = "purchase without accounts: configured defaults, own invoice date, box ticked elsewhere",
         .fill =
             [](TFacturaExcel& r) {
                 // With both accounts empty, the header takes the configured CC Defecto Proveed
                 // and the VAT line takes 6000000000; the invoice date appears at column 245 as
                 // 20240310.
                 r.SetAccount("");
                 r.SetCounterpartAccount("");
                 r.SetInvoiceDate("10/03/2024");
             },
         .purchase = true,
         .general = {{"CC Defecto Proveed", "4000000099"}},
         .account = "4000000099",
         .taxId = "B12345678",
         .entry = "S/FRA. F-1",
         .invoiceDate = "20240310",
         .lineAccount = "6000000000",
         .lineDesc = "COMPRAS"},
        {.name = "an invoice date given as yyyy-mm-dd",
         .fill = [](TFacturaExcel& r) { r.SetInvoiceDate("2024-03-10"); },
         .purchase = true,
         .entry = "S/FRA. F-1",
         .invoiceDate = "20240310",
         .lineDesc = "COMPRAS"},
        {.name = "a base written 10,00: 10,00 + 2,10 is the 12,10 typed",
         .fill =
             [](TFacturaExcel& r) {
                 // 10,0049996 is written as 10,00, and 10,00 + 2,10 equals the typed 12,10, so the
                 // total and the VAT stay.
                 r.VatLines[0].TaxBase = 10.0049996;
                 r.VatLines[0].VatAmount = 2.10;
                 r.Total = 12.10;
             },
         .total = 12.10,
         .amount = "12.10",
         .lines = {{.base = "10.00", .vat = "2.10"}}},
        {.name = "a retention written 0,00 takes nothing from the 10,01 written",
         .fill =
             [](TFacturaExcel& r) {
                 // The base 10,005 shows as 10,01 on the line, so the check uses that figure
                 // rather than the double.
                 r.VatLines[0].TaxBase = 10.005;
                 r.VatLines[0].VatPercent = 0;
                 r.VatLines[0].VatAmount = 0;
                 r.RetentionAmount = 0.001;
                 r.Total = 10.01;  // 10,01 - 0,00 as the file writes them
             },
         .total = 10.01,
         .amount = "10.01",
         .lines = {{.base = "10.01", .pct = "0.00", .vat = "0.00"}}},
        // Values as a spreadsheet holds them: =3*0,415 is 1.2449999999999999,
        // the 1,25 it shows. The total checks against the written figures.
        {.name = "shown parts that add up keep their total: 1,25 + 0,26 twice is 3,02",
         .fill =
             [](TFacturaExcel& r) {
                 // Both lines hold 3 x 0,415 with VAT 0,26; the written 1,25 + 0,26 twice is the
                 // typed 3,02, so every figure is kept.
                 for (int n : {0, 1}) r.VatLines[n] = {.TaxBase = 3 * 0.415, .VatPercent = 21, .VatAmount = 0.26};
                 r.Total = 3.02;
             },
         .total = 3.02,
         .amount = "3.02",
         .lines = {{.pos = "M", .base = "1.25", .vat = "0.26"}, {.base = "1.25", .vat = "0.26"}}},
        {.name = "parts a cent off give a total that is their written sum",
         .fill =
             [](TFacturaExcel& r) {
                 // 3,03 differs from the written parts' 3,02, so the total is rebuilt from the
                 // written figures rather than from the doubles.
                 for (int n : {0, 1}) r.VatLines[n] = {.TaxBase = 3 * 0.415, .VatPercent = 21, .VatAmount = 0.26};
                 r.Total = 3.03;
             },
         .total = 3.02,
         .amount = "3.02",
         .lines = {{.pos = "M", .base = "1.25", .vat = "0.26"}, {.base = "1.25", .vat = "0.26"}}},
        {.name = "a recomputed VAT is the rate of the written base: 10 % of 1,25 is 0,13",
         .fill =
             [](TFacturaExcel& r) {
                 // VAT 0 at rate 10 is recomputed from the written base 1,25: 0,125 rounds to
                 // 0,13, giving a total of 1,25 + 0,13 = 1,38.
                 r.VatLines[0] = {.TaxBase = 3 * 0.415, .VatPercent = 10, .VatAmount = 0};
                 r.Total = 0;
             },
         .total = 1.38,
         .amount = "1.38",
         .lines = {{.base = "1.25", .pct = "10.00", .vat = "0.13"}}},
        {.name = "a written retention of 1,25 is what the total lacks",
         .fill =
             [](TFacturaExcel& r) {
                 // Rate 1,245 and amount 3 x 0,415 both show as 1,25. 100 + 21 - 1,25 = 119,75 is
                 // the typed total, so it stands.
                 r.RetentionPercent = 1.245;
                 r.RetentionAmount = 3 * 0.415;
                 r.Total = 119.75;
             },
         .total = 119.75,
         .amount = "119.75",
         .lines = {{.rpct = "1.25", .ramt = "1.25"}}},
        {.name = "a half-cent base recomputed with a half-cent surcharge",
         .fill =
             [](TFacturaExcel& r) {
                 // 477,5 x 0,21 shows as 100,28. Its VAT is 21 % of 100,28 = 21,0588, written
                 // 21,06, and the surcharge shows as 10,01.
                 r.VatLines[0] = {.TaxBase = 477.5 * 0.21,
                                  .VatPercent = 21,
                                  .VatAmount = 0,
                                  .SurchargePercent = 5.2,
                                  .SurchargeAmount = 10.005000000000001};
                 r.RetentionPercent = 1;
                 r.RetentionAmount = 1;
                 r.Total = 0;
             },
         .total = 130.35,  // 100,28 + 21,06 + 10,01 - 1,00
         .amount = "130.35",
         .lines =
             {{.base = "100.28", .vat = "21.06", .spct = "5.20", .samt = "10.01", .rpct = "1.00", .ramt = "1.00"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The section is erased so keys from an earlier case do not carry over.
        data->ConfigIni->EraseSection("GENERAL");
        for (const auto& [k, v] : c.general) Set(k, v);
        // Only the box of the invoice's own kind counts as the separate register.
        host.venta = c.box && !c.purchase;
        host.compra = c.box && c.purchase;
        link->ClearEntries();
        // A fresh row for each case, since the builder writes corrected figures back into it.
        TFacturaExcel row = BaseInvoice();
        c.fill(row);
        // The other kind's box is ticked and must not count.
        if (!c.box) (c.purchase ? host.venta : host.compra) = true;
        if (c.purchase) link->AddPurchaseInvoice(&row);
        else link->AddSalesInvoice(&row);

        // One header line, then one line per expected VAT line, each 510 columns wide.
        std::vector<std::string> expected{HeaderLine(c)};
        for (const auto& v : c.lines) expected.push_back(VatLine(c, v));
        std::vector<std::string> lines = Lines();
        ASSERT_EQ(lines.size(), expected.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].size(), 510u);
            EXPECT_EQ(lines[i], expected[i]) << "line " << i;
        }
        // Checks the total written back into the row, whether it was rebuilt or kept.
        EXPECT_DOUBLE_EQ(row.Total, c.total);
    }
}

TEST_F(LinkBuilderTest, DateTextsThatAreNotDatesRaiseAndAddNothing) {
    struct {
        const char* entryDate;
        const char* invoiceDate;
        const char* message;  // empty: accepted
        const char* header;   // the record date written
    } cases[] = {
        {"", "", "", "20240315"},  // empty: today, as always
        {"  ", "", "", "20240315"},
        {"2024-03-01", "", "", "20240301"},
        {"01-ene-2024", "  ", "", "20240101"},
        {"15-mar", "", "'15-mar' no es una fecha válida.", ""},
        {"15/03/2024", "pendiente", "'pendiente' no es una fecha válida.", ""},
    };
    // Each case adds a purchase invoice. A rejected date must leave Entries empty; an accepted one
    // appears in columns 7–14.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entryDate);
        link->ClearEntries();
        TFacturaExcel row = BaseInvoice();
        row.SetEntryDate(c.entryDate);
        row.SetInvoiceDate(c.invoiceDate);
        // A non-empty message marks a text that must raise EConvertError with exactly that
        // message.
        if (*c.message) {
            try {
                link->AddPurchaseInvoice(&row);
                ADD_FAILURE() << "nothing raised";
            } catch (const EConvertError& e) {
                EXPECT_EQ(e.Message(), c.message);
            }
            // A rejected row leaves no partial entry behind.
            EXPECT_TRUE(link->Entries.empty());
        } else {
            link->AddPurchaseInvoice(&row);
            // substr(6, 8) is columns 7–14, the record date; empty or blank texts give the clock's
            // date.
            EXPECT_EQ(Lines().at(0).substr(6, 8), c.header);
        }
    }
}

TEST_F(LinkBuilderTest, CorrectedVatAmountsAreWrittenBackIntoTheRow) {
    TFacturaExcel row = BaseInvoice();
    row.VatLines[0].VatAmount = 20;  // should be 21
    row.VatLines[1].TaxBase = 9.5;
    row.VatLines[1].VatPercent = 21;
    row.VatLines[1].VatAmount = 1.99;  // a binary product would say 1,99; it is 2,00
    row.Total = 130;
    link->AddSalesInvoice(&row);
    EXPECT_DOUBLE_EQ(row.VatLines[0].VatAmount, 21);
    EXPECT_DOUBLE_EQ(row.VatLines[1].VatAmount, 2);
    EXPECT_DOUBLE_EQ(row.Total, 132.5);
}

namespace {
// A field's text as whole cents (or hundredths of a percent): "+0000000121.35" is 12135.
long long FieldCents(const std::string& line, std::size_t pos, std::size_t width) {
    // pos is 1-based. Digits before the point form the whole part, skipping the sign; the two
    // digits after it are the cents, so "21.00" in a 5-wide rate field gives 2100.
    const std::string text = line.substr(pos - 1, width);
    const std::size_t point = text.find('.');
    long long whole = 0;
    for (char c : text.substr(0, point))
        if (c >= '0' && c <= '9') whole = whole * 10 + (c - '0');
    // Each field read here has a decimal point with two digits after it.
    const long long cents = whole * 100 + std::stoll(text.substr(point + 1, 2));
    // The sign comes only from the first character, so unsigned rate fields read as positive.
    return text[0] == '-' ? -cents : cents;
}
// An amount as the file writes it, in cents.
long long Written(double amount) { return FieldCents(FormatSignedAmount(14, 2, amount).Bytes(), 1, 14); }
}  // namespace

// Invoices of amounts as spreadsheets hold them (products and sums of
// decimals: 17-digit doubles, half cents), complete or with the VAT or the
// total missing or a cent off: the written entry always balances in the
// cents it shows, a total that the written parts already make keeps every
// figure, and a recomputed VAT is the written rate of the written base.
TEST_F(LinkBuilderTest, EveryWrittenInvoiceBalancesInItsCents) {
    // A fixed seed with a 64-bit linear congruential step makes the 4000 cases the same on every
    // run; next(n) takes the high bits modulo n.
    std::uint64_t seed = 20250131;
    auto next = [&](int n) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((seed >> 33) % static_cast<std::uint64_t>(n));
    };
    // 21 appears twice, so it is drawn twice as often as each other rate.
    const double rates[] = {0, 4, 5.5, 10, 21, 21};
    const double surcharges[] = {0.5, 1.4, 5.2};
    for (int k = 0; k < 4000; ++k) {
        TFacturaExcel row = BaseInvoice();
        double parts = 0;
        // One to three VAT lines; the others are zeroed so they stay out of the entry.
        const int lines = 1 + next(3);
        for (int n = 0; n < 3; ++n) {
            TVatLine& l = row.VatLines[n];
            l = {};
            if (n >= lines) continue;
            // A quantity times a price: 3 x 0,415 is 1.2449999999999999.
            l.TaxBase = (1 + next(40)) * ((next(9) == 0 ? -1 : 1) * (next(200000) + 1) / 1000.0);
            l.VatPercent = rates[next(6)];
            const double vat = l.TaxBase * l.VatPercent / 100;
            // VAT is zero one time in four, rounded to the cent one time in four, and otherwise
            // the raw product.
            switch (next(4)) {
                case 0: l.VatAmount = 0; break;                            // missing
                case 1: l.VatAmount = std::round(vat * 100) / 100; break;  // rounded in the book
                default: l.VatAmount = vat;                                // a formula's result
            }
            // A surcharge appears one time in four, its amount being the raw product.
            if (next(4) == 0) {
                l.SurchargePercent = surcharges[next(3)];
                l.SurchargeAmount = l.TaxBase * l.SurchargePercent / 100;
            }
            // parts is the unrounded sum, the total a spreadsheet would hold.
            parts += l.TaxBase + l.VatAmount + l.SurchargeAmount;
        }
        if (next(3) == 0) {
            row.RetentionPercent = 15;
            row.RetentionAmount = row.VatLines[0].TaxBase * 0.15;
            parts -= row.RetentionAmount;
        }
        // Total is 0 one time in five, the rounded sum plus a cent one time in five, and otherwise
        // the exact sum.
        switch (next(5)) {
            case 0: row.Total = 0; break;
            case 1: row.Total = std::round(parts * 100) / 100 + 0.01; break;
            default: row.Total = parts;  // the book's own sum
        }
        const bool purchase = next(2) == 0;
        if (purchase) row.SetCounterpartAccount("60000001");
        // A copy taken before the call, since the builder rewrites the row's VAT and total.
        const TFacturaExcel before = row;
        link->ClearEntries();
        purchase ? link->AddPurchaseInvoice(&row) : link->AddSalesInvoice(&row);

        const std::vector<std::string> written = Lines();
        SCOPED_TRACE(testing::Message() << "case " << k << ", total " << Written(before.Total));
        ASSERT_EQ(written.size(), static_cast<std::size_t>(lines) + 1);
        // given starts at minus the written retention and adds each written base, VAT and
        // surcharge, giving in cents the total the typed parts make.
        long long sum = 0, given = -Written(before.RetentionAmount);
        for (int n = 0; n < lines; ++n) {
            const std::string& l = written[static_cast<std::size_t>(n) + 1];
            const TVatLine& v = before.VatLines[static_cast<std::size_t>(n)];
            // Base + VAT + surcharge - retention, read from columns 102, 121, 140 and 159.
            sum += FieldCents(l, 102, 14) + FieldCents(l, 121, 14) + FieldCents(l, 140, 14) - FieldCents(l, 159, 14);
            given += Written(v.TaxBase) + Written(v.VatAmount) + Written(v.SurchargeAmount);
        }
        const long long header = FieldCents(written.front(), 100, 14);
        // The header amount must balance the lines to the cent.
        EXPECT_EQ(header, sum);
        for (int n = 0; n < lines; ++n) {
            const std::string& l = written[static_cast<std::size_t>(n) + 1];
            const long long vat = FieldCents(l, 121, 14), rate = FieldCents(l, 116, 5);
            // When the typed total matches the written parts, or the rate is 0, the typed VAT must
            // appear as written.
            if (Written(before.Total) == given || rate == 0) {
                EXPECT_EQ(vat, Written(before.VatLines[static_cast<std::size_t>(n)].VatAmount)) << "line " << n;
            } else {
                // Otherwise the VAT is the written base times the written rate, rounded half away
                // from zero. For example, base 125 cents at 1000 (10,00 %) gives 125000, and
                // (125000 + 5000) / 10000 = 13.
                const long long product = FieldCents(l, 102, 14) * rate;  // 10^-4 of a cent
                const long long exact = (std::llabs(product) + 5000) / 10000;
                EXPECT_EQ(vat, product < 0 ? -exact : exact) << "line " << n;
            }
        }
        if (Written(before.Total) == given) {
            // A consistent total is written unchanged.
            EXPECT_EQ(header, Written(before.Total));
        }
    }
}

TEST_F(LinkBuilderTest, AnInvoiceThatCannotBeWrittenAddsNothing) {
    // The row cannot be formatted, so it must raise and leave Entries empty.
    TFacturaExcel row = BaseInvoice();
    // More than the ten integer digits of an amount field.
    row.VatLines[0].TaxBase = 1e11;
    row.VatLines[0].VatPercent = 0;
    row.VatLines[0].VatAmount = 0;
    row.Total = 1e11;
    EXPECT_THROW(link->AddSalesInvoice(&row), EConvertError);
    EXPECT_TRUE(link->Entries.empty());
}

TEST_F(LinkBuilderTest, ClearingARowKeepsItsCompany) {
    TFacturaExcel row = BaseInvoice();
    // Clear resets the number to 0 and empties the name and total, but keeps the company.
    row.Clear();
    EXPECT_EQ(row.InvoiceNumber, AnsiString("0"));
    EXPECT_TRUE(row.Name.IsEmpty());
    EXPECT_EQ(row.Total, 0);
    EXPECT_EQ(row.Company, AnsiString("1"));
}

TEST_F(LinkBuilderTest, SubtypeLookup) {
    // Each case writes GENERAL keys such as "04 Emitidas", whose value is a dialog text, plus
    // optional GENERAL EMITIDAS or GENERAL RECIBIDAS sections.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> general;
        std::vector<std::pair<std::string, std::string>> emitidas, recibidas;
        bool purchase;
        const char* subtype;
        const char* expected;
    } cases[] = {
        {"nothing configured, empty subtype", {}, {}, {}, false, "", "01"},
        {"nothing configured: the dialog's defaults are the codes", {}, {}, {}, false, "03", "03"},
        {"a dialog text gives its number", {{"04 Emitidas", "Triangular"}}, {}, {}, false, "Triangular", "04"},
        {"case counts", {{"04 Emitidas", "Triangular"}}, {}, {}, false, "triangular", "01"},
        {"an emptied key is skipped", {{"03 Emitidas", ""}}, {}, {}, false, "03", "01"},
        {"purchases have no 05", {}, {}, {}, true, "05", "01"},
        {"purchases read their own keys", {{"06 Recibidas", "Importación"}}, {}, {}, true, "Importación", "06"},
        {"sales do not read purchase keys", {{"06 Recibidas", "Importación"}}, {}, {}, false, "Importación", "01"},
        {"the section comes first", {{"02 Emitidas", "05"}}, {{"x", "05"}}, {}, false, "05", "05"},
        {"a present section without the value gives 01", {}, {{"x", "05"}}, {}, false, "03", "01"},
        {"purchases read their own section", {}, {{"x", "07"}}, {{"y", "08"}}, true, "08", "08"},
        {"purchases ignore the sales section", {}, {{"x", "07"}}, {{"y", "08"}}, true, "07", "01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All three sections are erased so no case sees another case's keys.
        for (const char* s : {"GENERAL", "GENERAL EMITIDAS", "GENERAL RECIBIDAS"}) data->ConfigIni->EraseSection(s);
        for (const auto& [k, v] : c.general) Set(k, v);
        for (const auto& [k, v] : c.emitidas) Set(k, v, "GENERAL EMITIDAS");
        for (const auto& [k, v] : c.recibidas) Set(k, v, "GENERAL RECIBIDAS");
        link->ClearEntries();
        TFacturaExcel row = BaseInvoice();
        // A second VAT line, with total 131 = 100 + 21 + 10, checks that every line carries the
        // same subtype.
        row.VatLines[1].TaxBase = 10;
        row.Total = 131;
        row.SetSubtype(AnsiString::FromUtf8(c.subtype));
        if (c.purchase) link->AddPurchaseInvoice(&row);
        else link->AddSalesInvoice(&row);
        auto* invoice = dynamic_cast<TApunteConIva*>(link->Entries.at(0).get());
        ASSERT_NE(invoice, nullptr);
        ASSERT_EQ(invoice->VatLines.size(), 2u);
        // An empty subtype gives 01 and an unmapped code is kept. A text matches its key's number
        // case-sensitively, an emptied key is skipped, and purchases have no 05. A section that is
        // present decides alone: a value it lacks gives 01.
        for (const auto& line : invoice->VatLines) EXPECT_EQ(line->InvoiceSubtype(), AnsiString(c.expected));
    }
}

// ------------------------------------------------------------------- journal ----

TStringList JournalRow(const char* debit, const char* credit, const char* position, const char* side = "") {
    // Fields in order: company 1, entry text, date at index 2, description, debit account, credit
    // account, debit, credit, position letter, a fixed 1 and the side letter.
    TStringList l;
    for (const char* s : {"1", "Pago alquiler", "15/03/2024", "Alquiler", "62100000", "57200000"}) l.Add(s);
    l.Add(debit);
    l.Add(credit);
    l.Add(position);
    l.Add("1");
    l.Add(side);
    return l;
}

TEST_F(LinkBuilderTest, JournalLineRendersWhole) {
    // The Spanish text 1.234,50 reads as 1234,50 on the debit side, written with the debit account
    // and D.
    link->AddJournalRow(JournalRow("1.234,50", "", "I"));
    // A debit of 0,00 counts as empty, so the row is a credit: H with the credit account.
    link->AddJournalRow(JournalRow("0,00", "50,00", "U"));
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    auto line = [](const char* side, const char* account, const char* position, const char* amount) {
        // Journal lines: type 0 at 15, account at 16, description at 28, side at 58, position at
        // 69, entry text at 70 and amount at 100; columns 59–68 stay blank.
        return Render({{1, "5"},
                       {2, "00001"},
                       {7, "20240315"},
                       {15, "0"},
                       {16, Pad(account, 12)},
                       {28, Pad("Alquiler", 30)},
                       {58, side},
                       {69, position},
                       {70, Pad("Pago alquiler", 30)},
                       {100, Amount(amount)},
                       {509, "E"},
                       {510, "N"}});
    };
    EXPECT_EQ(lines[0], line("D", "62100000", "I", "1234.50"));
    EXPECT_EQ(lines[1], line("H", "57200000", "U", "50.00"));
}

TEST_F(LinkBuilderTest, ZeroRowsMoveTheirPositionLetter) {
    struct Row {
        const char *debit, *credit, *position;
    };
    struct Case {
        const char* name;
        std::vector<Row> rows;
        const char* positions;
        const char* pending;
    } cases[] = {
        {"zero middle row", {{"10", "", "I"}, {"", "", "M"}, {"", "10", "U"}}, "IU", ""},
        {"zero last row: the line before becomes U",
         {{"10", "", "I"}, {"", "10", "M"}, {"0,00", "0,00", "U"}},
         "IU",
         ""},
        {"zero first row: the next line takes the I", {{"", "", "I"}, {"10", "", "M"}, {"", "10", "U"}}, "IU", ""},
        {"zero U as the very first row", {{"", "", "U"}, {"10", "", "I"}}, "I", ""},
        {"two entries", {{"10", "", "I"}, {"", "10", "U"}, {"", "", "I"}, {"5", "", "M"}, {"", "5", "U"}}, "IUIU", ""},
        {"an I left pending", {{"10", "", "I"}, {"", "10", "U"}, {"", "", "I"}}, "IU", "I"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        link->ClearEntries();
        // pending is cleared so each case starts without a letter.
        host.pending = AnsiString();
        for (const auto& r : c.rows) link->AddJournalRow(JournalRow(r.debit, r.credit, r.position));
        EXPECT_EQ(Positions(), c.positions);
        EXPECT_EQ(host.pending, AnsiString(c.pending));
    }
}

TEST_F(LinkBuilderTest, AZeroURowAfterAnotherKindOfEntryChangesNothing) {
    TFacturaExcel row = BaseInvoice();
    link->AddSalesInvoice(&row);
    link->AddOpeningBalanceRow(JournalRow("", "300", "I"));
    std::vector<std::string> before = Lines();
    // After an invoice or an opening balance there is no journal line to turn into U, and a zero
    // opening-balance row adds nothing, so the lines and the two entries stay as they were.
    link->AddJournalRow(JournalRow("", "", "U"));
    link->AddOpeningBalanceRow(JournalRow("", "", "U"));
    EXPECT_EQ(Lines(), before);
    EXPECT_EQ(link->Entries.size(), 2u);
}

TEST_F(LinkBuilderTest, APendingLetterNeverReachesTheNextFile) {
    link->AddJournalRow(JournalRow("", "", "I"));
    EXPECT_EQ(host.pending, AnsiString("I"));
    // Constructing a new builder clears the host's pending letter, so the M below stays M.
    link = std::make_unique<TEnlacePlanora>();
    EXPECT_TRUE(host.pending.IsEmpty());
    link->AddJournalRow(JournalRow("10", "", "M"));
    EXPECT_EQ(Positions(), "M");
}

TEST_F(LinkBuilderTest, WithoutAMainWindowTheBuilderKeepsTheLetterItself) {
    FPrincipal = nullptr;
    link = std::make_unique<TEnlacePlanora>();
    link->AddJournalRow(JournalRow("", "", "I"));
    link->AddJournalRow(JournalRow("10", "", "M"));
    EXPECT_EQ(Positions(), "I");
}

TEST_F(LinkBuilderTest, DebitOrCredit) {
    // With separate columns, the nonzero amount decides the side, debit first when both are set
    // (10 and 5 gives D 10). With the same columns, the side field compared with Mascara debe
    // decides, case-sensitively, so d counts as credit.
    struct Case {
        bool sameColumns;
        const char *mask, *debit, *credit, *side;
        const char *expectedSide, *account, *amount;
    } cases[] = {
        {false, "", "0,00", "50,00", "", "H", "57200000", "50.00"},
        {false, "", "10,00", "5,00", "", "D", "62100000", "10.00"},
        {false, "", "", "7", "", "H", "57200000", "7.00"},
        {true, "D", "20,00", "20,00", "D", "D", "62100000", "20.00"},
        {true, "D", "20,00", "20,00", "d", "H", "57200000", "20.00"},
        {true, "D", "20,00", "20,00", "H", "H", "57200000", "20.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.debit) + "/" + c.credit + "/" + c.side);
        // Keys are written in every case, overwriting the previous case's values.
        Set("Debe Haber mismas columnas", c.sameColumns ? "1" : "0");
        Set("Mascara debe", c.mask);
        link->ClearEntries();
        link->AddJournalRow(JournalRow(c.debit, c.credit, "I", c.side));
        std::string line = Lines().at(0);
        // Offsets 57, 15 and 99 are columns 58, 16 and 100: side, account and amount.
        EXPECT_EQ(line.substr(57, 1), c.expectedSide);
        EXPECT_EQ(line.substr(15, 12), Pad(c.account, 12));
        EXPECT_EQ(line.substr(99, 14), Amount(c.amount));
    }
}

TEST_F(LinkBuilderTest, BadJournalTextsRaiseAndAddNothing) {
    // A debit that is not a number, and then a date that is not a date, each raise and leave no
    // entry.
    EXPECT_THROW(link->AddJournalRow(JournalRow("diez", "", "I")), EConvertError);
    TStringList row = JournalRow("10", "", "I");
    row[2] = "mañana";
    EXPECT_THROW(link->AddJournalRow(row), EConvertError);
    EXPECT_TRUE(link->Entries.empty());
}

TEST_F(LinkBuilderTest, OpeningBalances) {
    struct Case {
        bool sameColumns;
        const char *debit, *credit, *side;
        const char *account, *balance;
    } cases[] = {
        {false, "", "300", "", "57200000", "-300.00"},
        {false, "1.500,25", "", "", "62100000", "1500.25"},
        {true, "300", "300", "D", "62100000", "300.00"},
        {true, "300", "300", "H", "57200000", "-300.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.debit) + "/" + c.credit + "/" + c.side);
        Set("Debe Haber mismas columnas", c.sameColumns ? "1" : "0");
        Set("Mascara debe", "D");
        link->ClearEntries();
        // A preset letter that an opening balance must leave alone.
        host.pending = "I";
        TStringList row = JournalRow(c.debit, c.credit, "M", c.side);
        // The opening balance takes its date from the row, so 01/01/2024 gives 20240101.
        row[2] = "01/01/2024";
        link->AddOpeningBalanceRow(row);
        // Opening-balance layout: C at 15, S at 58, the signed balance at 59 (credit negative), CL
        // at 92 and N at 238.
        EXPECT_EQ(Lines().at(0), Render({{1, "5"},
                                         {2, "00001"},
                                         {7, "20240101"},
                                         {15, "C"},
                                         {16, Pad(c.account, 12)},
                                         {28, Pad("Alquiler", 30)},
                                         {58, "S"},
                                         {59, Amount(c.balance)},
                                         {92, "CL"},
                                         {238, "N"},
                                         {509, "E"},
                                         {510, "N"}}));
        // The pending letter is for journal lines only.
        EXPECT_EQ(host.pending, AnsiString("I"));
    }
    // Without a date the record keeps today; a text that is not a date is
    // never replaced by today.
    link->ClearEntries();
    TStringList undated = JournalRow("5", "", "I");
    // An empty date gives the clock's 20240315.
    undated[2] = "";
    link->AddOpeningBalanceRow(undated);
    EXPECT_EQ(Lines().at(0).substr(6, 8), "20240315");
    link->ClearEntries();
    undated[2] = "sin fecha";
    EXPECT_THROW(link->AddOpeningBalanceRow(undated), EConvertError);
    EXPECT_TRUE(link->Entries.empty());
    // A date with a time, as a journal row's.
    undated[2] = "02/01/2024 10:30";
    // The time part is dropped and the date 20240102 is written.
    link->AddOpeningBalanceRow(undated);
    EXPECT_EQ(Lines().at(0).substr(6, 8), "20240102");
}

TEST_F(LinkBuilderTest, ChartAccountLine) {
    TStringList row;
    // Twelve account fields, followed by the year and the company number.
    for (const char* s : {"43000001", "Cliente Uno", "B-12.345.678", "Mayor", "12", "3", "B", "28001", "Madrid",
                          "910000000", "uno@example.com", "Madrid"})
        row.Add(s);
    row.Add("2021");
    row.Add("7");
    // The year gives the record date 20210101, the company 7 gives 00007, and the tax id loses its
    // - and . signs.
    std::string expected = Render({{1, "5"},
                                   {2, "00007"},
                                   {7, "20210101"},
                                   {15, "C"},
                                   {16, Pad("43000001", 12)},
                                   {28, Pad("Cliente Uno", 30)},
                                   {58, "N"},
                                   {59, Amount("0.00")},
                                   {78, Pad("B12345678", 14)},
                                   {92, "CL"},
                                   {94, Pad("Mayor", 30)},
                                   {124, Pad("12", 5)},
                                   {131, "3 "},
                                   {133, "B "},
                                   {135, Pad("Madrid", 20)},
                                   {155, "28001"},
                                   {160, Pad("Madrid", 15)},
                                   {178, Pad("910000000", 12)},
                                   {206, Pad("uno@example.com", 30)},
                                   {238, "N"},
                                   {509, "E"},
                                   {510, "N"}});
    link->AddChartAccountRow(row);
    EXPECT_EQ(Lines().at(0), expected);

    // A section with one more field: the year is still the one before the company.
    TStringList longer = row;
    // The year and company are read from the end of the list, so an extra field before them
    // changes nothing.
    longer.Insert(12, "extra");
    link->ClearEntries();
    link->AddChartAccountRow(longer);
    EXPECT_EQ(Lines().at(0), expected);

    TStringList badYear = row;
    // A year that is not a number raises EConvertError and eleven fields raise EStringListError;
    // neither adds an entry.
    badYear[12] = "dos mil";
    EXPECT_THROW(link->AddChartAccountRow(badYear), EConvertError);
    TStringList shortRow;
    for (int i = 0; i < 11; ++i) shortRow.Add("x");
    EXPECT_THROW(link->AddChartAccountRow(shortRow), EStringListError);
    EXPECT_EQ(link->Entries.size(), 1u);

    // A row without an account (an empty row of the sheet) adds no record.
    for (const char* account : {"", "   "}) {
        // An empty or blank account adds no record and raises nothing.
        TStringList empty = row;
        empty[0] = account;
        link->AddChartAccountRow(empty);
    }
    EXPECT_EQ(link->Entries.size(), 1u);
}

TEST_F(LinkBuilderTest, DropLastEntriesRemovesJournalEntriesOnlyAndStopsAtTheFloor) {
    // What each entry is: V invoice, C account entry, or a journal line's position.
    auto build = [&] {
        // Entries: 0 is the invoice, then journal entries IU (1–2), IMU (3–5) and IU (6–7), then
        // the opening balance at 8.
        link->ClearEntries();
        TFacturaExcel row = BaseInvoice();
        link->AddSalesInvoice(&row);                               // 0 V
        for (const char* p : {"I", "U", "I", "M", "U", "I", "U"})  // 1..7
            link->AddJournalRow(JournalRow("10", "", p));
        link->AddOpeningBalanceRow(JournalRow("", "300", "I"));  // 8 C
    };
    auto kinds = [&] {
        std::string s;
        for (const auto& e : link->Entries) {
            // A journal entry is named by its first line's letter, and other entries by their
            // kind.
            if (auto* j = dynamic_cast<TApunteSinIva*>(e.get())) s += j->Lines.front()->LinePosition.Bytes();
            else s += dynamic_cast<TApunteConIva*>(e.get()) ? "V" : "C";
        }
        return s;
    };
    struct Case {
        int n, floor;
        const char* left;
    } cases[] = {
        {0, 0, "VIUIMUIUC"}, {-1, 0, "VIUIMUIUC"}, {1, 0, "VIUIMUC"}, {2, 0, "VIUC"},
        {2, 3, "VIUC"},      {5, 3, "VIUC"},       {5, 0, "VC"},      {2, 5, "VIUIMC"},
    };
    // n counts whole journal entries from the end, not lines: 1 drops IU at 6–7, and 2 also drops
    // IMU at 3–5. Entries starting below the floor stay, so floor 5 keeps IMU starting at 3. The
    // invoice and the opening balance are never dropped, and an n of 0 or less drops nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " from " + std::to_string(c.floor));
        build();
        link->DropLastEntries(c.n, c.floor);
        EXPECT_EQ(kinds(), c.left);
    }
}

// --------------------------------------------------------------- value lists ----

TStringList Values(const char* account, const char* base, const char* total, const char* customer = "43000001") {
    TStringList l;
    // Value list: invoice number, account, date, 28001, name, and a tax id with extra signs; then
    // base, rate, VAT (0 when the base is 0), total, an empty field, the payment account, the
    // customer account, two zeros and the company 3.
    for (const char* s : {"F-9", account, "15/03/2024", "28001", "Cliente Uno", "B-12.345.678/\"9\""}) l.Add(s);
    l.Add(base);
    l.Add("21");
    l.Add(std::string(base) == "0" ? "0" : "21");
    l.Add(total);
    l.Add("");
    l.Add("57000000");
    l.Add(customer);
    l.Add("0");
    l.Add("0");
    l.Add("3");
    return l;
}

TEST_F(LinkBuilderTest, InvoiceFromValues) {
    struct Case {
        const char *account, *base;
        const char* kind;
        std::vector<std::string> lines;  // account, description, entry text, position, base, VAT
    } cases[] = {
        {"70000001", "100", "1", {"70000001|Ventas|N/FRA. Cliente Uno Nº|U|100.00|21.00"}},
        {"60000001", "100", "2", {"60000001|Compras|S/FRA. Cliente Uno Nº|U|100.00|21.00"}},
        {"70000001",
         "0",
         "1",
         {"7000000000|Cuenta de Ventas|Ajuste por frac. importe 0|M|1.00|0.16",
          "7000000000|Cuenta de Ventas|Ajuste por frac. importe 0|U|-1.00|-0.16"}},
    };
    // A zero base becomes two lines on 7000000000, +1,00/+0,16 as M and -1,00/-0,16 as U, which
    // cancel each other.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.account) + " " + c.base);
        link->ClearEntries();
        TStringList values = Values(c.account, c.base, "121");
        // The account decides the kind: 70000001 writes 1 at column 58, and 60000001 writes 2 with
        // Compras texts.
        link->AddInvoiceFromValues(values);
        std::vector<std::string> lines = Lines();
        ASSERT_EQ(lines.size(), c.lines.size() + 1);
        // Columns 1–15: 5, company 00003, the date, and type 1.
        EXPECT_EQ(lines[0].substr(0, 15), "50000320240315" + std::string("1"));
        EXPECT_EQ(lines[0].substr(57, 1), c.kind);
        EXPECT_EQ(lines[0].substr(15, 12), Pad("43000001", 12));
        EXPECT_EQ(lines[0].substr(69, 30), Pad("Factura", 30));
        EXPECT_EQ(lines[0].substr(99, 14), Amount("121.00"));
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            const std::string& l = lines[i + 1];
            // Amounts as signed numbers without padding zeros.
            auto number = [](std::string field) {
                bool negative = field[0] == '-';
                field = field.substr(1);
                // Leading zeros are dropped except the one before the point, so 0000000001.00
                // becomes 1.00 and 0000000000.16 becomes 0.16.
                field.erase(0, std::min(field.find_first_not_of('0'), field.find('.') - 1));
                return (negative ? "-" : "") + field;
            };
            // The entry text is turned from the file's bytes into UTF-8 so it can be compared with
            // Nº.
            std::string got = Trim(l.substr(15, 12)) + "|" + Trim(l.substr(27, 30)) + "|" +
                              AnsiString::FromBytes(Trim(l.substr(69, 30))).ToUtf8() + "|" + l.substr(68, 1) + "|" +
                              number(l.substr(101, 14)) + "|" + number(l.substr(120, 14));
            EXPECT_EQ(got, c.lines[i]);
            EXPECT_EQ(l.substr(14, 1), "9");
        }
    }
}

TEST_F(LinkBuilderTest, PaymentFromValues) {
    TStringList zero = Values("70000001", "100", "0");
    // A total of 0 adds no payment.
    link->AddPaymentFromValues(zero);
    EXPECT_TRUE(link->Entries.empty());

    struct Case {
        const char *account, *customer;
        const char *first, *second, *text, *secondDescription;
    } cases[] = {
        {"70000001", "43000001", "H", "D", "Cobro Factura F-9", "Cuenta Cobro"},
        {"60000001", "70000009", "H", "D", "Cobro Factura F-9", "Cuenta Cobro"},
        {"60000001", "40000001", "D", "H", "Pago Factura F-9", "Cuenta Pago"},
    };
    // The customer account decides the direction: 43… and 70… give a collection, H then D with
    // Cobro texts, while 40… gives a payment, D then H with Pago texts.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.customer);
        link->ClearEntries();
        TStringList values = Values(c.account, "100", "121,50", c.customer);
        link->AddPaymentFromValues(values);
        std::vector<std::string> lines = Lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], Render({{1, "5"},
                                    {2, "00003"},
                                    {7, "20240315"},
                                    {15, "0"},
                                    {16, Pad(c.customer, 12)},
                                    {28, Pad("Cliente Uno", 30)},
                                    {58, c.first},
                                    {59, Pad("F-9", 10)},
                                    {69, "I"},
                                    {70, Pad(c.text, 30)},
                                    {100, Amount("121.50")},
                                    {509, "E"},
                                    {510, "N"}}));
        // The second line is U on the payment account 57000000.
        EXPECT_EQ(lines[1].substr(15, 12), Pad("57000000", 12));
        EXPECT_EQ(lines[1].substr(27, 30), Pad(c.secondDescription, 30));
        EXPECT_EQ(lines[1].substr(57, 1), c.second);
        EXPECT_EQ(lines[1].substr(68, 1), "U");
        EXPECT_EQ(lines[1].substr(69, 30), Pad(c.text, 30));
    }
}

TEST_F(LinkBuilderTest, AccountFromValues) {
    TStringList values = Values("70000001", "100", "121");
    link->AddAccountFromValues(values);
    // Account record from values: the tax id B-12.345.678/"9" is cleaned to B123456789, 28001 goes
    // at 155 and the company is 00003.
    EXPECT_EQ(Lines().at(0), Render({{1, "5"},
                                     {2, "00003"},
                                     {7, "20240315"},
                                     {15, "C"},
                                     {16, Pad("43000001", 12)},
                                     {28, Pad("Cliente Uno", 30)},
                                     {58, "N"},
                                     {59, Amount("0.00")},
                                     {78, Pad("B123456789", 14)},
                                     {92, "CL"},
                                     {155, "28001"},
                                     {238, "N"},
                                     {509, "E"},
                                     {510, "N"}}));
    // A base of cien raises EConvertError and a one-field list raises EStringListError, so the
    // account record stays the only entry.
    TStringList bad = Values("70000001", "cien", "121");
    EXPECT_THROW(link->AddInvoiceFromValues(bad), EConvertError);
    TStringList shortList;
    shortList.Add("F-9");
    EXPECT_THROW(link->AddInvoiceFromValues(shortList), EStringListError);
    EXPECT_EQ(link->Entries.size(), 1u);
}
}  // namespace
