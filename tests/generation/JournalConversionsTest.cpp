// The journal and chart conversions on small workbooks written at test time,
// without a window: line positions, dates, opening and closing entries,
// several worksheets and chart rows by caption.
#include "JournalTestFixture.h"
#include "WorkbookFixtures.h"

// ------------------------------------------------------------- positions ----

TEST_F(JournalConversionTest, LinePositionsFollowTheEntryNumbers) {
    struct Case {
        std::vector<std::string> entries;
        bool entryColumn;
        std::string positions;
    };
    const Case cases[] = {
        {{"7", "7", "7", "8", "9", "9"}, true, "IMUIIU"},
        // An empty number between two entries ends the first; two empty ones are M then U.
        {{"1", "", "2", "2"}, true, "IUIU"},
        {{"1", "", "", "2", "2"}, true, "IMUIU"},
        // A one-row entry on the last data row is a "U".
        {{"1", "1", "2"}, true, "IUU"},
        // Without an entry-number column every row is an entry of its own.
        {{"7", "7", "8"}, false, "III"},
    };
    for (const Case& c : cases) {
        builder = std::make_unique<TEnlacePlanora>();
        MapJournal(c.entryColumn);
        SheetRows rows;
        for (std::size_t i = 0; i < c.entries.size(); ++i) rows.push_back(J(c.entries[i], "572", "10,00", ""));
        journal.Close();
        OpenJournal({rows});
        ConvertJournal(Input());
        EXPECT_EQ(Positions(), c.positions) << c.positions;
    }
}

TEST_F(JournalConversionTest, TrailingRowsAreLeftOutAndTheLastDataRowEndsItsEntry) {
    OpenJournal({{J("1", "572", "10,00", ""), J("1", "430", "", "10,00"), J("1", "570", "10,00", ""),
                  J("", "Total", "20,00", "")}});
    TJournalConversionInput in = Input();
    in.JournalTrailingRows = "1";
    ConvertJournal(in);
    EXPECT_EQ(Lines(), (Lines_{"572 DI", "430 HM", "570 DU"}));
}

// ------------------------------------------------------------------ dates ----

TEST(JournalDates, ShortDatesStayAndDayMonthNameYearIsRewritten) {
    struct Case {
        const char* text;
        const char* normalised;
    };
    const Case cases[] = {
        {"05/03/2024", "05/03/2024"}, {"5/3/24", "5/3/24"},          {"05-mar-24", "05/03/2024"},
        {"5-DIC-99", "05/12/1999"},   {"31-feb-24", "31-feb-24"},    {"05-xyz-24", "05-xyz-24"},
        {"2024-03-05", "2024-03-05"}, {"05-mar-2024", "05/03/2024"}, {"", ""},
        {"texto", "texto"},
    };
    for (const Case& c : cases) EXPECT_EQ(NormaliseJournalDate(c.text), c.normalised) << c.text;
}

TEST_F(JournalConversionTest, AnEmptyDateTakesTheLastDateAboveItAlsoOnTheNextSheet) {
    OpenJournal({{J("1", "572", "10,00", "", "Pago", "02-mar-24"), J("1", "430", "", "10,00", "Pago", "")},
                 {J("2", "572", "5,00", "", "Pago", ""), J("2", "430", "", "5,00", "Pago", "07/03/2024")}});
    ConvertJournal(Input());
    std::vector<std::string> dates;
    for (const std::string& l : RawLines()) dates.push_back(l.substr(6, 8));
    EXPECT_EQ(dates, (Lines_{"20240302", "20240302", "20240302", "20240307"}));
}

// A cell that holds a date gives its own date and time, whatever its format
// shows ("01/10/25" is 10 January), and carries it to the rows below; a
// zero row's date stays unread; a date outside 1900-9999 is refused as shown.
TEST_F(JournalConversionTest, ADateCellGivesTheDateItHoldsWhateverItsFormatShows) {
    struct Case {
        const char* code;
        std::string refused;  // the message for a moved row dated 0
    } cases[] = {
        {"m/d/yyyy h:mm", "'1/0/1900 0:00' no es una fecha válida (fila 2)."},
        {"mm/dd/yy", "'01/00/00' no es una fecha válida (fila 2)."},
        {"[$-409]d-mmm-yy", "'0-Jan-00' no es una fecha válida (fila 2)."},
    };
    for (const Case& c : cases) {
        SheetRows rows{kHeader,
                       J("1", "572", "10,00", "", "Pago", "45667.4375"),
                       J("1", "430", "", "10,00", "Pago", ""),
                       J("2", "600", "", "", "Pago", "0"),  // a zero row
                       J("3", "600", "7,00", "", "Pago", "45658"),
                       J("3", "400", "", "7,00", "Pago", "")};
        journal.Close();
        const std::string path = env.folders.Path("fechas.xlsx");
        WriteWorkbook(path, {rows}, {{1, c.code}});
        ASSERT_TRUE(journal.Open(AnsiString::FromUtf8(path)));
        builder = std::make_unique<TEnlacePlanora>();
        ConvertJournal(Input());
        std::vector<std::string> dates;
        for (const std::string& l : RawLines()) dates.push_back(l.substr(6, 8));
        EXPECT_EQ(dates, (Lines_{"20250110", "20250110", "20250101", "20250101"})) << c.code;

        journal.Close();
        rows[1][1] = "0";
        WriteWorkbook(path, {rows}, {{1, c.code}});
        ASSERT_TRUE(journal.Open(AnsiString::FromUtf8(path)));
        builder = std::make_unique<TEnlacePlanora>();
        EXPECT_EQ(Refusal(Input()), c.refused) << c.code;
    }
}

// -------------------------------------------------------------- worksheets ----

TEST_F(JournalConversionTest, EverySheetIsReadWithTheFirstSheetsHeadersAndItsOwnRowCount) {
    // The second sheet's header row says something else: it is not read.
    std::string path = env.folders.Path("dos.xlsx");
    WriteWorkbook(path,
                  {{kHeader, J("1", "572", "10,00", ""), J("1", "430", "", "10,00")},
                   {{"x", "y", "z"}, J("2", "600", "7,00", ""), J("2", "400", "", "3,00"), J("2", "401", "", "4,00")}});
    ASSERT_TRUE(journal.Open(AnsiString::FromUtf8(path)));
    ConvertJournal(Input());
    EXPECT_EQ(Lines(), (Lines_{"572 DI", "430 HU", "600 DI", "400 HM", "401 HU"}));
    EXPECT_FALSE(progress.Visible());
    EXPECT_EQ(progress.Text(), "Creando el fichero suenlace.dat con el Libro Diario...\n (4/3) (Hoja 2/2)");
}

TEST_F(JournalConversionTest, DebitAndCreditInOneColumnKeepTheRowsItemsInPlace) {
    SetGeneral("Debe Haber mismas columnas", true);
    Ini().WriteString("GENERAL", "Mascara debe", "D");
    OpenJournal({{J("1", "572", "10,00", "10,00", "Pago", "01/03/2024", "D"),
                  J("1", "430", "10,00", "10,00", "Pago", "01/03/2024", "H")}});
    // Without a DEBE/HABER column every line is a credit, with its own position.
    ConvertJournal(Input());
    EXPECT_EQ(Lines(), (Lines_{"572 HI", "430 HU"}));

    builder = std::make_unique<TEnlacePlanora>();
    Map("LIBRODIARIO", "DEBE/HABER", "Tipo");
    ConvertJournal(Input());
    EXPECT_EQ(Lines(), (Lines_{"572 DI", "430 HU"}));
}

// ---------------------------------------------------------------- opening ----

TEST_F(JournalConversionTest, OpeningRowsComeAfterTheSheetsOtherRowsAsOpeningBalances) {
    OpenJournal({{J("1", "572", "100,00", "", "Asiento de apertura"), J("1", "100", "", "100,00", "APERTURA"),
                  J("2", "600", "7,00", ""), J("2", "400", "", "7,00")}});
    TJournalConversionInput in = Input();
    in.OpeningText = "apertura";
    in.OpeningColumn = "c";
    ConvertJournal(in);
    EXPECT_EQ(Lines(), (Lines_{"600 DI", "400 HU", "C 572 S 100", "C 100 S -100"}));

    // Either text or column missing: nothing is held back.
    for (auto [text, column] : {std::pair{"apertura", ""}, std::pair{"", "C"}}) {
        builder = std::make_unique<TEnlacePlanora>();
        in.Builder = builder.get();
        in.OpeningText = text;
        in.OpeningColumn = column;
        ConvertJournal(in);
        EXPECT_EQ(Lines(), (Lines_{"572 DI", "100 HU", "600 DI", "400 HU"}));
    }
}

TEST_F(JournalConversionTest, AnOpeningBalanceDateIsADateOrEmptyNeverReplaced) {
    struct Case {
        const char* date;
        std::string outcome;  // the record's date, or the message
        const char* debit = "100,00";
    } cases[] = {
        {"2024-01-02", "20240102"},
        {"02-ENE-24", "20240102"},
        {"", "20240301"},  // empty: the date carried from the rows read before
        {"mañana", "'mañana' no es una fecha válida (fila 2)."},
        {"02/01/0024", "'02/01/0024' no es una fecha válida (fila 2)."},
        {"2024-01-02", "'100.5' no es un número válido (fila 2, columna Debe).", "100.5"},
        // A time, as a journal row's date may have.
        {"15/03/2024 10:30", "20240315"},
        {"15/03/2024 25:00", "'15/03/2024 25:00' no es una fecha válida (fila 2)."},
        // A zero row is dropped by the builder: its date is never read.
        {"mañana", "(no opening balance)", ""},
        {"02/01/0024", "(no opening balance)", "0,00"},
    };
    for (const Case& c : cases) {
        OpenJournal(
            {{J("1", "572", c.debit, "", "APERTURA", c.date), J("2", "600", "7,00", ""), J("2", "400", "", "7,00")}});
        builder = std::make_unique<TEnlacePlanora>();
        TJournalConversionInput in = Input();
        in.OpeningText = "apertura";
        in.OpeningColumn = "C";
        std::string got;
        try {
            ConvertJournal(in);
            const std::vector<std::string> lines = RawLines();
            got = lines.size() > 2 ? lines[2].substr(6, 8) : "(no opening balance)";
        } catch (const Exception& e) {
            got = e.Message();
        }
        EXPECT_EQ(got, c.outcome) << c.date;
        journal.Close();
    }
}

TEST_F(JournalConversionTest, AJournalRowsDateHasItsYearAndItsAmountsAreNumbersOrTheCellIsNamed) {
    struct Case {
        const char* date;
        const char* debit;
        const char* credit;
        std::string outcome;  // the first line's date, or the message
    } cases[] = {
        {"15/03/2024", "100,00", "", "20240315"},
        {"15/03/2024 10:30", "100,00", "", "20240315"},
        {"2024-03-15", "", "100,00", "20240315"},
        {"15-mar-2024", "100,00", "", "20240315"},
        // A date without a year is not given this year's.
        {"15/03", "100,00", "", "'15/03' no es una fecha válida (fila 2)."},
        {"15/03 10:30", "100,00", "", "'15/03 10:30' no es una fecha válida (fila 2)."},
        {"15/01/0025", "100,00", "", "'15/01/0025' no es una fecha válida (fila 2)."},
        {"1899-12-31", "", "100,00", "'1899-12-31' no es una fecha válida (fila 2)."},
        {"15/03/2024", "1234.5", "", "'1234.5' no es un número válido (fila 2, columna Debe)."},
        {"15/03/2024", "", "7.0", "'7.0' no es un número válido (fila 2, columna Haber)."},
        {"15/03/2024", "10000000000000", "",
         "El valor 10000000000000 no cabe en un campo de 14 caracteres del fichero de enlace (fila 2, columna Debe)."},
        // No-break spaces are blanks.
        {"\xC2\xA0"
         "15/03/2024",
         "",
         "100,00\xC2\xA0"
         "€",
         "20240315"},
        // What the entries never read stays unread: a zero row's date, the
        // credit of a debit row.
        {"pendiente", "", "", "20240301"},
        {"15/03/2024", "100,00", "n/a", "20240315"},
    };
    for (const Case& c : cases) {
        OpenJournal(
            {{J("1", "572", c.debit, c.credit, "Pago", c.date), J("2", "600", "7,00", "", "Pago", "01/03/2024")}});
        builder = std::make_unique<TEnlacePlanora>();
        std::string got;
        try {
            ConvertJournal(Input());
            got = RawLines().at(0).substr(6, 8);
        } catch (const Exception& e) {
            got = e.Message();
        }
        EXPECT_EQ(got, c.outcome) << c.date << " " << c.debit << " " << c.credit;
        journal.Close();
    }
}

TEST_F(JournalConversionTest, BlankRowsUnderAnOpeningRowGoAndLaterOpeningRowsFollowThem) {
    // Two opening rows, three blank rows under the first: the second opening
    // row is found again where it moved, and the window's workbook keeps its rows.
    OpenJournal({{J("1", "572", "100,00", "", "Apertura"), kBlank, kBlank, kBlank,
                  J("1", "100", "", "100,00", "Apertura"), J("2", "600", "7,00", ""), J("2", "400", "", "7,00")}});
    TJournalConversionInput in = Input();
    in.OpeningText = "APERTURA";
    in.OpeningColumn = "C";
    ConvertJournal(in);
    const Lines_ expected{"600 DI", "400 HU", "C 572 S 100", "C 100 S -100"};
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(journal.GetCellText("D", 6, 0).ToUtf8(), "100");
    EXPECT_EQ(journal.GetUsedRange(0)->Rows.Count, 8);

    builder = std::make_unique<TEnlacePlanora>();
    in.Builder = builder.get();
    ConvertJournal(in);
    EXPECT_EQ(Lines(), expected);
}

TEST_F(JournalConversionTest, TheOpeningPassReportsTheRowsWhereTheyNowStand) {
    // Rows 2, 3 and 6 are opening rows; the two blank rows under row 3 go, so
    // the last one is read, and reported, as row 4.
    OpenJournal({{J("1", "572", "100,00", "", "Apertura"), J("1", "100", "", "60,00", "Apertura"), kBlank, kBlank,
                  J("1", "101", "", "40,00", "Apertura")}});
    TJournalConversionInput in = Input();
    in.OpeningText = "APERTURA";
    in.OpeningColumn = "C";
    ConvertJournal(in);
    EXPECT_EQ(Lines(), (Lines_{"C 572 S 100", "C 100 S -60", "C 101 S -40"}));
    EXPECT_EQ(progress.Text(), "Asientos de apertura del Libro Diario...\n (4/2) (Hoja 1/1)");
    EXPECT_EQ(progress.Position(), 4);
}

// ---------------------------------------------------------------- closing ----

TEST_F(JournalConversionTest, ClosingTextOnTheFirstRowOfAnEntryDropsTheWholeEntry) {
    SetGeneral("Asientos Cierre", true);
    struct Case {
        const char* name;
        SheetRows rows;
        bool entryColumn;
        Lines_ lines;
    };
    const Case cases[] = {
        {"whole entry, its opening row too",
         {J("1", "600", "7,00", ""), J("1", "400", "", "7,00"), J("2", "129", "7,00", "", "Asiento de Cierre"),
          J("2", "572", "", "7,00", "apertura"), J("3", "570", "1,00", ""), J("3", "400", "", "1,00")},
         true,
         {"600 DI", "400 HU", "570 DI", "400 HU"}},
        {"text on a later row drops nothing",
         {J("1", "600", "7,00", ""), J("1", "400", "", "7,00", "CIERRE")},
         true,
         {"600 DI", "400 HU"}},
        {"one-row entry on the last row",
         {J("1", "600", "7,00", ""), J("1", "400", "", "7,00"), J("2", "129", "7,00", "", "cierre")},
         true,
         {"600 DI", "400 HU"}},
        {"no entry-number column: only the closing row",
         {J("1", "600", "7,00", ""), J("1", "129", "", "7,00", "Cierre"), J("1", "400", "", "7,00")},
         false,
         {"600 DI", "400 HI"}},
    };
    for (const Case& c : cases) {
        builder = std::make_unique<TEnlacePlanora>();
        MapJournal(c.entryColumn);
        journal.Close();
        OpenJournal({c.rows});
        TJournalConversionInput in = Input();
        in.ClosingTexts = {"xx", "cierre"};
        in.ClosingColumns = {"a", "C"};
        in.OpeningText = "APERTURA";
        in.OpeningColumn = "C";
        ConvertJournal(in);
        EXPECT_EQ(Lines(), c.lines) << c.name;
    }
}

TEST_F(JournalConversionTest, AClosingEntryAtTheEndOfTheSheetDropsNoOpeningRow) {
    // The opening row is the second line of its entry; the sheet ends with a
    // closing entry, whose dropping must not reach the opening pass.
    SetGeneral("Asientos Cierre", true);
    OpenJournal({{J("1", "600", "7,00", ""), J("1", "572", "7,00", "", "Pago", "01/03/2024", "APERTURA"),
                  J("2", "129", "7,00", "", "Cierre"), J("2", "400", "", "7,00")}});
    TJournalConversionInput in = Input();
    in.ClosingTexts = {"CIERRE"};
    in.ClosingColumns = {"C"};
    in.OpeningText = "APERTURA";
    in.OpeningColumn = "G";
    ConvertJournal(in);
    EXPECT_EQ(Lines(), (Lines_{"600 DI", "C 572 S 7"}));
}

TEST_F(JournalConversionTest, ClosingEntriesByCountAreTheSheetsLastEntriesBeforeItsOpeningBalances) {
    // Something already in the builder (an invoice or an earlier file) stays.
    TStringList invoice;
    for (const char* item : {"0", "Factura", "01/03/2024", "", "430", "", "5,00", "", "I", "1", ""}) invoice.Add(item);
    builder->AddJournalRow(invoice);
    OpenJournal(
        {{J("1", "100", "", "50,00", "Apertura"), J("2", "600", "7,00", ""), J("2", "400", "", "7,00"),
          J("3", "601", "8,00", ""), J("3", "401", "", "8,00"), J("4", "129", "9,00", ""), J("4", "402", "", "9,00")},
         {J("5", "602", "1,00", ""), J("5", "403", "", "1,00")}});
    TJournalConversionInput in = Input();
    in.OpeningText = "APERTURA";
    in.OpeningColumn = "C";
    in.ClosingEntryCount = "2";
    ConvertJournal(in);
    // Sheet 1 loses entries 3 and 4, not its opening balance; sheet 2 has only
    // one entry, and what came before it stays.
    EXPECT_EQ(Lines(), (Lines_{"430 DI", "600 DI", "400 HU", "C 100 S -50"}));

    // "Asientos Cierre" on: the count is not used; a count that is not a number drops nothing.
    for (auto [byText, count] : {std::pair{true, "2"}, std::pair{false, "x"}}) {
        SetGeneral("Asientos Cierre", byText);
        builder = std::make_unique<TEnlacePlanora>();
        in.Builder = builder.get();
        in.ClosingEntryCount = count;
        ConvertJournal(in);
        EXPECT_EQ(Lines().size(), 9u) << count;
    }
}

// ------------------------------------------------------------------ chart ----

TEST_F(JournalConversionTest, ChartRowsAreBuiltByCaptionOnEverySheet) {
    // A hand-edited section: fields in another order, an unknown key, a line
    // without "=", an unchosen field and a header that is not in the workbook.
    std::string config = Ini().FileName();
    Ini().EraseSection("PLANCONTABLE");
    Map("PLANCONTABLE", "NIF", "N.I.F.");
    Map("PLANCONTABLE", "OTRA COSA", "Cuenta");
    Map("PLANCONTABLE", "DECRIPCION SUBCUENTA", "nombre");
    Map("PLANCONTABLE", "EMAIL", "Correo");
    Map("PLANCONTABLE", "MUNICIPIO", "");
    Map("PLANCONTABLE", "SUBCUENTA", "Cuenta");
    Map("PLANCONTABLE", "CODIGO POSTAL", "CP");
    WriteFileBytes(config, ReadFileBytes(config) + "sin igual\r\n");

    std::string path = env.folders.Path("plan.xlsx");
    WriteWorkbook(path,
                  {{{"Nombre", "Cuenta", "N.I.F.", "CP"}, {"Banco", "572000001", "B-12.345.678", "28001"}},
                   {{"otra", "cabecera"}, {"Caja", "570000001", "", "08001"}, {"Proveedor", "400000009", "", ""}}});
    ASSERT_TRUE(chart.Open(AnsiString::FromUtf8(path)));
    ConvertChartOfAccounts(Input());

    std::vector<std::string> lines = RawLines();
    ASSERT_EQ(lines.size(), 3u);
    struct Want {
        const char* account;
        const char* name;
        const char* taxId;
        const char* postalCode;
    };
    const Want want[] = {{"572000001", "Banco", "B12345678", "28001"},
                         {"570000001", "Caja", "", "08001"},
                         {"400000009", "Proveedor", "", ""}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        EXPECT_EQ(l[14], 'C');
        EXPECT_EQ(Trim(l.substr(15, 12)), want[i].account);
        EXPECT_EQ(Trim(l.substr(27, 30)), want[i].name);
        EXPECT_EQ(l[57], 'N');
        EXPECT_EQ(Trim(l.substr(77, 14)), want[i].taxId);
        EXPECT_EQ(Trim(l.substr(154, 5)), want[i].postalCode);
        EXPECT_EQ(l.substr(6, 8), "20210101");
        EXPECT_EQ(l.substr(1, 5), "00001");
    }
    EXPECT_FALSE(progress.Visible());
    EXPECT_EQ(progress.Text(), "Creando el fichero suenlace.dat con el Plan Contable...\n (3/2) (Hoja 2/2)");
}

// ----------------------------------------------------------------- errors ----

TEST_F(JournalConversionTest, MissingWorkbookOrFirstRowStopsWithItsMessage) {
    struct Case {
        const char* name;
        void (*adjust)(TJournalConversionInput&);
        void (*convert)(const TJournalConversionInput&);
        const char* message;
    };
    const Case cases[] = {
        {"journal closed", [](TJournalConversionInput& in) { in.JournalWorkbook->Close(); }, ConvertJournal,
         "Es necesario seleccionar un excel para libro diario."},
        {"journal first row", [](TJournalConversionInput& in) { in.JournalFirstDataRow.clear(); }, ConvertJournal,
         "Es necesario indicar la primera fila con datos para el libro diario"},
        {"chart closed", [](TJournalConversionInput& in) { in.ChartWorkbook->Close(); }, ConvertChartOfAccounts,
         "Es necesario seleccionar un excel para el plan contable."},
        {"chart first row", [](TJournalConversionInput& in) { in.ChartFirstDataRow.clear(); }, ConvertChartOfAccounts,
         "Es necesario indicar la primera fila con datos para plan contable."},
    };
    std::string path = env.folders.Path("uno.xlsx");
    WriteWorkbook(path, {{kHeader, J("1", "572", "10,00", "")}});
    for (const Case& c : cases) {
        ASSERT_TRUE(journal.Open(AnsiString::FromUtf8(path)));
        ASSERT_TRUE(chart.Open(AnsiString::FromUtf8(path)));
        TJournalConversionInput in = Input();
        c.adjust(in);
        try {
            c.convert(in);
            ADD_FAILURE() << c.name;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message) << c.name;
        }
    }
    EXPECT_TRUE(Lines().empty());

    // A first row that is not a number is a conversion error; an unticked type does nothing.
    TJournalConversionInput in = Input();
    in.JournalFirstDataRow = "dos";
    EXPECT_THROW(ConvertJournal(in), EConvertError);
    in.ChartFirstDataRow = "dos";
    EXPECT_THROW(ConvertChartOfAccounts(in), EConvertError);
    journal.Close();
    chart.Close();
    in.JournalTicked = in.ChartTicked = false;
    ConvertJournal(in);
    ConvertChartOfAccounts(in);
    EXPECT_TRUE(Lines().empty());
}

// ------------------------------------------------------ workbook copies ----

TEST_F(JournalConversionTest, AWorkbookCopyTakesRowDeletionsForItself) {
    OpenJournal({{J("1", "572", "10,00", ""), J("2", "430", "", "10,00")}});
    std::unique_ptr<TExcel> copy = journal.OpenCopy();
    ASSERT_TRUE(copy->IsOpen());
    EXPECT_EQ(copy->FileName(), journal.FileName());
    copy->GetWorksheet(0).DeleteEntireRow("A2");
    EXPECT_EQ(copy->GetCellText("D", 2, 0).ToUtf8(), "430");
    EXPECT_EQ(journal.GetCellText("D", 2, 0).ToUtf8(), "572");
    EXPECT_EQ(journal.GetCellText("E", 2, 0).ToUtf8(), "10,00");
    copy.reset();
    EXPECT_EQ(journal.GetCellText("D", 3, 0).ToUtf8(), "430");

    journal.Close();
    EXPECT_THROW(journal.OpenCopy(), EOleException);
}

// ------------------------------------------------------ the main window ----

namespace {
// The book with its debit and credit cells below the header row written as
// numbers under `code`, each value as given ("1.2449999999999999": up to 17
// digits, as spreadsheets write them).
void WriteAmountNumbers(const std::string& path, const SheetRows& rows, const std::string& code) {
    const auto xml = [](std::string text) {
        for (const auto& [from, to] : {std::pair{"&", "&amp;"}, {"<", "&lt;"}, {"\"", "&quot;"}})
            text = StringReplaceAll(text, from, to);
        return text;
    };
    std::string sheet;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        sheet += "<row r=\"" + std::to_string(r + 1) + "\">";
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (rows[r][c].empty()) continue;
            const std::string ref = std::string(1, static_cast<char>('A' + c)) + std::to_string(r + 1);
            if (r > 0 && (c == 4 || c == 5)) sheet += "<c r=\"" + ref + "\" s=\"1\"><v>" + rows[r][c] + "</v></c>";
            else sheet += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + xml(rows[r][c]) + "</t></is></c>";
        }
        sheet += "</row>";
    }
    wbfix::WriteXlsx(path, {wbfix::SheetXml(sheet)}, "",
                     "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"" + xml(code) +
                         "\"/></numFmts><cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\" "
                         "applyNumberFormat=\"1\"/></cellXfs>");
}
}  // namespace

// Debit and credit cells that hold numbers give the file what the same numbers
// typed as text give, whatever the format shows; a date cell drawn as a time
// alone is no date.
TEST_F(JournalConversionTest, AmountCellsGiveTheirNumbersAndATimeIsNoDate) {
    const struct {
        const char* code;
        std::string debit, credit;  // in C notation, as the cells hold them
        std::string typed;          // the same amounts typed as text
    } cases[] = {
        {"#,##0", "1234.56", "1234.56", "1234,56"},
        {"#,##0.00;[Red]#,##0.00", "-10.5", "-10.5", "-10,5"},
        {"0.00 \"€\";(0.00 \"€\")", "-0.125", "-0.125", "-0,125"},
        // A formula's result, on the 15 digits it shows: =3*0,415.
        {"0.00", "1.2449999999999999", "1.2449999999999999", "1,25"},
        // Hidden amounts are amounts.
        {";;;", "100", "100", "100"},
    };
    for (const auto& c : cases) {
        const auto book = [&](const std::string& debit, const std::string& credit) {
            return SheetRows{kHeader, J("1", "572", debit, ""), J("1", "430", "", credit),
                             // An opening balance reads the same items.
                             J("2", "100", debit, "", "Apertura")};
        };
        journal.Close();
        const std::string path = env.folders.Path("importes.xlsx");
        WriteWorkbook(path, {book(c.typed, c.typed)});
        ASSERT_TRUE(journal.Open(AnsiString::FromUtf8(path)));
        builder = std::make_unique<TEnlacePlanora>();
        TJournalConversionInput in = Input();
        in.OpeningText = "Apertura";
        in.OpeningColumn = "C";
        ConvertJournal(in);
        const std::vector<std::string> typed = RawLines();
        ASSERT_EQ(typed.size(), 3u) << c.code;

        journal.Close();
        WriteAmountNumbers(path, book(c.debit, c.credit), c.code);
        ASSERT_TRUE(journal.Open(AnsiString::FromUtf8(path)));
        builder = std::make_unique<TEnlacePlanora>();
        in.Builder = builder.get();
        ConvertJournal(in);
        EXPECT_EQ(RawLines(), typed) << c.code;
    }

    const struct {
        const char* code;
        const char* value;
        const char* shown;
    } times[] = {{"hh:mm", "1.5", "12:00"},
                 {"[h]:mm:ss", "1.5", "36:00:00"},
                 // ... even where its text reads as a date (1 February 2003).
                 {"hh-mm-ss", "0.043090277777777776", "01-02-03"}};
    for (const auto& t : times) {
        journal.Close();
        const std::string path = env.folders.Path("horas.xlsx");
        WriteWorkbook(path, {{kHeader, J("1", "572", "10,00", "", "Pago", t.value), J("1", "430", "", "10,00")}},
                      {{1, t.code}});
        ASSERT_TRUE(journal.Open(AnsiString::FromUtf8(path)));
        builder = std::make_unique<TEnlacePlanora>();
        EXPECT_EQ(Refusal(Input()), std::string("'") + t.shown + "' no es una fecha válida (fila 2).") << t.code;
    }
}
