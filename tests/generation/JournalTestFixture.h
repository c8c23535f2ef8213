/*
 * Builds journal workbooks at test time and runs the journal conversion over them, with the clock
 * fixed and the "LIBRODIARIO" columns mapped to the test header names. SetUp sets the clock, makes
 * a fresh builder and maps the columns; OpenJournal writes and opens the workbook; Input points a
 * conversion at that workbook, the chart, the progress dialog and the builder. After a conversion,
 * Lines, RawLines and Positions read the lines the builder collected. Refusal runs the conversion
 * and returns the message of any Exception it raises.
 */
#pragma once
// The journal conversion tests' fixture: small journal workbooks written at
// test time, the "LIBRODIARIO" section mapped, lines told in short.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ColumnHeaders.h"
#include "EnlacePlanora.h"
#include "IniFiles.h"
#include "JournalConversions.h"
#include "MsOffice.h"
#include "ProgressDialog.h"
#include "SysUtils.h"
#include "UiTestEnvironment.h"

using namespace conversions;

namespace {

const std::vector<std::string> kHeader = {"Asiento", "Fecha", "Concepto", "Cuenta", "Debe", "Haber", "Tipo"};

// One journal row: entry number, account, debit, credit, then the optional columns.
std::vector<std::string> J(const std::string& entry, const std::string& account, const std::string& debit,
                           const std::string& credit, const std::string& description = "Pago",
                           const std::string& date = "01/03/2024", const std::string& kind = "") {
    // The order matches kHeader: Asiento, Fecha, Concepto, Cuenta, Debe, Haber, Tipo.
    return {entry, date, description, account, debit, credit, kind};
}
const std::vector<std::string> kBlank = {};

std::string Number(const std::string& field) {
    std::ostringstream out;
    // Default stream formatting drops trailing zeros, so "100.50" gives "100.5" and "100.00" gives
    // "100"; std::stod throws std::invalid_argument on a field with no number.
    out << std::stod(field);
    return out.str();
}

// A line of "suenlace.dat" in short: "572 DI" for a journal line (account,
// side, position), "C 572 S 100" for an account record (account, opening
// flag, opening balance).
std::string Describe(const std::string& l) {
    // Character 14 being 'C' marks an account record: the account is in 15 to 26, the opening flag
    // at 57 and the balance in 58 to 71.
    if (l[14] == 'C') return "C " + Trim(l.substr(15, 12)) + " " + l[57] + " " + Number(l.substr(58, 14));
    // Any other line is a journal line: the trimmed account, the side at 57 and the position at
    // 68, joined without a space, as in "572 DI".
    return Trim(l.substr(15, 12)) + " " + l[57] + l[68];
}

class JournalConversionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Adding 0.5 to the encoded date sets the clock to noon on 20/05/2024; TearDown clears it
        // with std::nullopt.
        SetClockForTests(EncodeDate(2024, 5, 20) + 0.5);
        builder = std::make_unique<TEnlacePlanora>();
        MapJournal();
    }
    void TearDown() override {
        builder.reset();
        SetClockForTests(std::nullopt);
    }

    TIniFile& Ini() { return *env.data->ConfigIni; }
    void Map(const char* section, const std::string& caption, const std::string& header) {
        Ini().WriteString(section, caption, columns::QuoteColumnValue(header));
    }
    void MapJournal(bool entryNumber = true) {
        // Erasing first makes a second call, such as MapJournal(false), replace the mapping
        // instead of merging with it; with false, "NUM. ASIENTO" is mapped to an empty header.
        Ini().EraseSection("LIBRODIARIO");
        Map("LIBRODIARIO", "NUM. ASIENTO", entryNumber ? "Asiento" : "");
        Map("LIBRODIARIO", "DESC. APUNTE", "Concepto");
        Map("LIBRODIARIO", "FECHA", "Fecha");
        // Both account sides read the single "Cuenta" column; the amount columns tell debit from
        // credit.
        Map("LIBRODIARIO", "CUENTA DEBE", "Cuenta");
        Map("LIBRODIARIO", "CUENTA HABER", "Cuenta");
        Map("LIBRODIARIO", "IMPORTE DEBE", "Debe");
        Map("LIBRODIARIO", "IMPORTE HABER", "Haber");
    }
    void SetGeneral(const char* key, bool value) { Ini().WriteBool("GENERAL", key, value); }

    // Each sheet gets the header row first.
    void OpenJournal(std::vector<SheetRows> sheets) {
        // The sheets are taken by value, so prepending the header leaves the caller's rows
        // unchanged.
        for (SheetRows& rows : sheets) rows.insert(rows.begin(), kHeader);
        std::string path = env.folders.Path("diario.xlsx");
        WriteWorkbook(path, sheets);
        ASSERT_TRUE(journal.Open(AnsiString::FromUtf8(path)));
    }

    TJournalConversionInput Input() {
        TJournalConversionInput in;
        in.JournalTicked = true;
        in.JournalWorkbook = &journal;
        // Row 2 is the first data row because OpenJournal puts the header in row 1.
        in.JournalFirstDataRow = "2";
        in.JournalTrailingRows = "0";
        in.ClosingEntryCount = "0";
        in.ChartTicked = true;
        in.ChartWorkbook = &chart;
        in.ChartFirstDataRow = "2";
        in.ChartTrailingRows = "0";
        in.FiscalYear = "2021";
        in.Company = "1";
        in.Progress = &progress;
        in.Builder = builder.get();
        return in;
    }

    // The message that stopped the journal's conversion, or "(nothing raised)".
    std::string Refusal(const TJournalConversionInput& in) {
        try {
            // The result is discarded; exceptions that do not derive from Exception pass through
            // to the test.
            ConvertJournal(in);
        } catch (const Exception& e) {
            return e.Message();
        }
        return "(nothing raised)";
    }

    std::vector<std::string> Lines() {
        std::vector<std::string> out;
        TAnsiStringList lines = builder->CollectLines();
        for (int i = 0; i < lines.Count(); ++i) out.push_back(Describe(lines[i].Bytes()));
        return out;
    }
    std::vector<std::string> RawLines() {
        std::vector<std::string> out;
        TAnsiStringList lines = builder->CollectLines();
        for (int i = 0; i < lines.Count(); ++i) out.push_back(lines[i].Bytes());
        return out;
    }
    std::string Positions() {
        std::string s;
        // Takes one character per line, the position at offset 68, so three lines give a
        // three-letter string.
        for (const std::string& l : RawLines()) s += l[68];
        return s;
    }

    UiEnvironment env;
    std::unique_ptr<TEnlacePlanora> builder;
    TProgressDialog progress;
    TExcel journal;
    TExcel chart;
};

using Lines_ = std::vector<std::string>;

}  // namespace
