// The electronic ID-card reader over a simulated card, and the connector's
// exchange rules (hex text, 61 xx, 6C xx, failures).
#include <gtest/gtest.h>

#include "DNIeReader.h"
#include "SimulatedDnie.h"

using namespace dnietest;

namespace {

// The simulated card is shared with the reader's FakeReaders, so a test can change its ATR, image,
// forced answers or removal point after connecting, and the next exchange sees the change.
struct Card {
    std::shared_ptr<SimulatedDnie> sim;
    std::unique_ptr<TDNIeReader> reader;
};

// Opens and connects but reads nothing, so each test decides when DNIe_Read runs and what the card
// holds at that moment.
Card Connected(const std::string& image) {
    Card c{std::make_shared<SimulatedDnie>(image), nullptr};
    c.reader = std::make_unique<TDNIeReader>(nullptr, std::make_shared<FakeReaders>(c.sim));
    c.reader->Open();
    c.reader->Connect();
    return c;
}

// Properties come back as AnsiString; converting them to UTF-8 lets them be compared with the
// UTF-8 literals below.
std::string Ansi(const AnsiString& a) { return a.ToUtf8(); }

// Used after good and failed reads alike, to show either the new holder or that nothing changed.
void ExpectHolder(TDNIeReader& r, const std::string& tipo, const std::string& pais, const std::string& dni,
                  const std::string& apellidosNombre, const std::string& primer, const std::string& segundo,
                  const std::string& nombre) {
    EXPECT_EQ(Ansi(r.TipoDoc()), tipo);
    EXPECT_EQ(Ansi(r.Nacionalidad()), pais);
    EXPECT_EQ(Ansi(r.DNI()), dni);
    EXPECT_EQ(Ansi(r.ApellidosNombre()), apellidosNombre);
    EXPECT_EQ(r.PrimerApellido(), primer);
    EXPECT_EQ(Ansi(r.SegundoApellido()), segundo);
    EXPECT_EQ(Ansi(r.Nombre()), nombre);
}

}  // namespace

TEST(DNIeReader, RecognisesTheCardByItsAtr) {
    struct Case {
        std::string atrHex;
        const char* version;
        bool dnie;
    };
    // The second ATR differs from the first in several bytes and is still recognised. One changed
    // byte in the third, or a missing last byte in the fourth, is not recognised, so only some
    // bytes decide the match.
    Case cases[] = {
        {"3B 7F 38 00 00 00 6A 44 4E 49 65 10 02 4C 34 01 13 03 90 00", "DNIe 2.0", true},
        {"3B 7F 96 00 00 00 6A 44 4E 49 65 20 01 01 55 04 21 03 90 00", "DNIe 2.0", true},
        {"3B 7F 38 00 00 00 6A 44 4E 49 66 10 02 4C 34 01 13 03 90 00", "Unknown", false},
        {"3B 7F 38 00 00 00 6A 44 4E 49 65 10 02 4C 34 01 13 03 90", "Unknown", false},
        {"3B 8F 80 01 80 4F 0C A0 00 00 03 06 03 00 01 00 00 00 00 6A", "Unknown", false},
        {"", "Unknown", false},
    };
    for (const Case& c : cases) {
        // The ATR is replaced after Connect, so these expectations hold only if EsDNIe and Version
        // look at the ATR when they are called.
        Card card = Connected(CertificateDirectory(Holder()));
        card.sim->atr = Hex(c.atrHex);
        EXPECT_EQ(card.reader->EsDNIe(), c.dnie) << c.atrHex;
        EXPECT_EQ(Ansi(card.reader->Version()), c.version) << c.atrHex;
    }
    // Without any card both calls give the negative answer rather than throwing.
    TDNIeReader notConnected(nullptr, std::make_shared<FakeReaders>(nullptr));
    EXPECT_FALSE(notConnected.EsDNIe());
    EXPECT_EQ(Ansi(notConnected.Version()), "Unknown");
}

TEST(DNIeReader, ReadsTheHolder) {
    struct Case {
        const char* name;
        Holder h;
        std::vector<std::string> expected;  // apellidosNombre, primer, segundo, nombre
    };
    Holder plain;
    plain.surname = "A";
    plain.given = "C";
    plain.commonName = "A B, C (D)";
    Holder accented;
    accented.surname = "MUÑOZ";
    accented.given = "JOSÉ ŁUKASZ";
    accented.commonName = "MUÑOZ PÉREZ, JOSÉ ŁUKASZ (AUTENTICACIÓN)";
    Holder longName;
    longName.surname = "FERNÁNDEZ DE CÓRDOBA Y MONTEMAYOR DE LOS RÍOS";
    longName.given = "MARÍA DE LAS MERCEDES";
    longName.commonName = longName.surname + " GUTIÉRREZ-SOLANA, " + longName.given + " (AUTENTICACIÓN)";
    Holder withOne;
    withOne.surname = "GARCÍA 1";
    withOne.given = "LUIS 1º";
    withOne.commonName = "GARCÍA 1 LÓPEZ, LUIS 1º (FIRMA)";
    Holder noBracket;
    noBracket.surname = "ROS";
    noBracket.given = "ANA";
    noBracket.commonName = "ROS VIDAL, ANA";
    // Traced split of the common name: the bracketed end is dropped to give apellidosNombre, and
    // the first surname is the surname field. The second surname is the text between it and the
    // comma, and the given name follows the comma. For "A B, C (D)" that gives "A B, C", "A", "B"
    // and "C"; Ł, which Windows-1252 lacks, becomes ?.
    Case cases[] = {
        {"A B, C (D)", plain, {"A B, C", "A", "B", "C"}},
        {"accents; a letter Windows-1252 lacks",
         accented,
         {"MUÑOZ PÉREZ, JOSÉ ?UKASZ", "MUÑOZ", "PÉREZ", "JOSÉ ?UKASZ"}},
        {"long names",
         longName,
         {longName.surname + " GUTIÉRREZ-SOLANA, " + longName.given, longName.surname, "GUTIÉRREZ-SOLANA",
          longName.given}},
        {"names holding a 1", withOne, {"GARCÍA 1 LÓPEZ, LUIS 1º", "GARCÍA 1", "LÓPEZ", "LUIS 1º"}},
        {"a common name without a bracket is kept whole", noBracket, {"ROS VIDAL, ANA", "ROS", "VIDAL", "ANA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Card card = Connected(CertificateDirectory(c.h));
        // ASSERT, because after a failed read the property checks would only repeat the failure.
        ASSERT_TRUE(card.reader->DNIe_Read());
        ExpectHolder(*card.reader, "DNIE", "ES", "12345678Z", c.expected[0], c.expected[1], c.expected[2],
                     c.expected[3]);
        EXPECT_EQ(Ansi(card.reader->NSerie()), "BAA123456789AB");
        EXPECT_EQ(card.reader->FechaExpedicion(), EncodeDate(2021, 3, 15));
        EXPECT_EQ(Ansi(card.reader->Version()), "DNIe 2.0");
    }
}

TEST(DNIeReader, T0ExchangesAndStatusWords) {
    // SELECT answered "61 xx": the connector fetches the rest with GET RESPONSE.
    Card t0 = Connected(CertificateDirectory(Holder()));
    ASSERT_TRUE(t0.reader->DNIe_Read());
    // Each SELECT is followed by a GET RESPONSE for the 0C bytes the card announced, then two READ
    // BINARY commands of FF bytes at 00 50 and 00 90.
    const std::vector<std::string> expected = {"00 A4 00 00 02 50 15", "00 C0 00 00 0C", "00 A4 00 00 02 60 04",
                                               "00 C0 00 00 0C",       "00 B0 00 50 FF", "00 B0 00 90 FF"};
    EXPECT_EQ(t0.sim->Log(), expected);

    // A directory shorter than the second block: "6C xx", resent with that length.
    Card shortImage = Connected(CertificateDirectory(Holder(), 0x120));
    ASSERT_TRUE(shortImage.reader->DNIe_Read());
    // Both blocks are resent with the length the card gave: 0x50 + 0xD0 and 0x90 + 0x90 both make
    // the 0x120 passed to CertificateDirectory.
    const std::vector<std::string> reads = {"00 B0 00 50 FF", "00 B0 00 50 D0", "00 B0 00 90 FF", "00 B0 00 90 90"};
    // The first four log entries are the two SELECTs and their GET RESPONSEs, skipped to compare
    // the reads alone.
    EXPECT_EQ(std::vector<std::string>(shortImage.sim->Log().begin() + 4, shortImage.sim->Log().end()), reads);
    EXPECT_EQ(Ansi(shortImage.reader->DNI()), "12345678Z");

    // The same with "62 82" (end of file reached) and no T=0 answers.
    Card endOfFile = Connected(CertificateDirectory(Holder(), 0x120));
    endOfFile.sim->wrongLengthAtEnd = false;
    endOfFile.sim->t0 = false;
    ASSERT_TRUE(endOfFile.reader->DNIe_Read());
    // Four commands means no GET RESPONSE and no resend, yet the short directory is still decoded.
    EXPECT_EQ(endOfFile.sim->Log().size(), 4u);
    EXPECT_EQ(Ansi(endOfFile.reader->Nombre()), "JUAN");
}

TEST(DNIeReader, RefusedCommandsChangeNothingButTheVersion) {
    struct Case {
        const char* command;
        const char* answer;
    };
    // Each case forces one command's answer: a refusing status word, a single byte, data ending in
    // a refusing status word, or nothing at all.
    Case cases[] = {
        {"00 A4 00 00 02 50 15", "6A 82"},  // file not found: once taken as success
        {"00 A4 00 00 02 50 15", "6D 00"}, {"00 A4 00 00 02 60 04", "69 82"}, {"00 A4 00 00 02 60 04", "90"},
        {"00 B0 00 50 FF", "6B 00"},       {"00 B0 00 50 FF", "41 42 69 86"}, {"00 B0 00 90 FF", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " -> " + c.answer);
        Card card = Connected(CertificateDirectory(Holder()));
        ASSERT_TRUE(card.reader->DNIe_Read());
        // Forced answers are keyed by the command's spaced, upper-case hex text, the form Log
        // records.
        card.sim->forced[c.command] = Hex(c.answer);
        // A different holder after the good read makes any value taken from the failed read show
        // up in ExpectHolder.
        card.sim->image =
            CertificateDirectory(Holder{"X", "FR", "1", "Y", "Z", "Y Y, Z", "BAA123456789AB20220101ABCDEF"});
        EXPECT_FALSE(card.reader->DNIe_Read());
        ExpectHolder(*card.reader, "DNIE", "ES", "12345678Z", "ESPAÑOL ESPAÑOL, JUAN", "ESPAÑOL", "ESPAÑOL", "JUAN");
        EXPECT_EQ(card.reader->FechaExpedicion(), EncodeDate(2021, 3, 15));
    }
    // An unrecognised ATR makes DNIe_Read give false before any command is sent, as the empty log
    // shows.
    Card other = Connected(CertificateDirectory(Holder()));
    other.sim->atr = Hex("3B 8F 80 01 80 4F 0C A0 00 00 03 06 03 00 01 00 00 00 00 6A");
    EXPECT_FALSE(other.reader->DNIe_Read());
    EXPECT_EQ(Ansi(other.reader->Version()), "Unknown");
    EXPECT_EQ(other.sim->Log().size(), 0u);
}

TEST(DNIeReader, ValuesNeverRunPastTheBytesRead) {
    // A directory cut inside the common name: the values before it are read,
    // the cut one is empty, and so are the date and serial text after it.
    Holder h;
    std::string whole = CertificateDirectory(h, 0);
    Card card = Connected(whole.substr(0, whole.find("AUTENTICA")));
    // With wrongLengthAtEnd off, the cut image ends with 62 82 instead of a 6C xx resend.
    card.sim->wrongLengthAtEnd = false;
    ASSERT_TRUE(card.reader->DNIe_Read());
    // The first surname and the given name still come through, while the two values split from the
    // cut common name are empty.
    ExpectHolder(*card.reader, "DNIE", "ES", "12345678Z", "", "ESPAÑOL", "", "JUAN");
    EXPECT_EQ(card.reader->FechaExpedicion(), 0);
    EXPECT_EQ(Ansi(card.reader->NSerie()), "");
}

TEST(DNIeReader, ASuccessfulReadReplacesEveryProperty) {
    // The next card's unreadable date gives 0, not the previous card's date.
    Card card = Connected(CertificateDirectory(Holder()));
    // None of these blocks gives a date: one has a non-digit month, one has 30 February, and one
    // is a block a character short of 28, which also empties the serial.
    for (const char* block :
         {"XYZ987654321CD2021XX15ABCDEF", "XYZ987654321CD20210230ABCDEF", "XYZ987654321CD2021031"}) {
        SCOPED_TRACE(block);
        card.sim->image = CertificateDirectory(Holder());
        ASSERT_TRUE(card.reader->DNIe_Read());
        // Each round starts from a valid date, so a later 0 cannot be a value left from before.
        ASSERT_EQ(card.reader->FechaExpedicion(), EncodeDate(2021, 3, 15));
        Holder next;
        next.block = block;
        next.given = "PEDRO";
        card.sim->image = CertificateDirectory(next, 0);
        card.sim->wrongLengthAtEnd = false;
        ASSERT_TRUE(card.reader->DNIe_Read());
        EXPECT_EQ(card.reader->FechaExpedicion(), 0);
        EXPECT_EQ(Ansi(card.reader->Nombre()), "PEDRO");
        // Only a 28-character block yields a serial, made of its first 14 characters.
        EXPECT_EQ(Ansi(card.reader->NSerie()), std::string(block).size() == 28 ? "XYZ987654321CD" : "");
    }
}

TEST(DNIeReader, PatternsMatchAtWholeBytesOnly) {
    // The OU pattern shifted by half a byte, then no OU at all: nothing is found.
    std::string shifted = Hex("10 60 35 50 40 B0 C0 54 41 42 43 44 45");
    Holder h;
    h.ou = "";
    std::string image = CertificateDirectory(h);
    // Written 0x100 past 0x50 into an image whose Holder has no ou.
    image.replace(0x50 + 0x100, shifted.size(), shifted);
    Card card = Connected(image);
    ASSERT_TRUE(card.reader->DNIe_Read());
    // An empty TipoDoc shows that a match straddling bytes is not taken.
    EXPECT_EQ(Ansi(card.reader->TipoDoc()), "");

    struct Case {
        std::string data;
        std::string value;
    };
    // Traced lengths: the byte after the pattern is the length, so 03 gives ABC. With 81 the
    // length is the next byte, and with 82 the next two: 81 02 gives AB and 82 00 01 gives A.
    // Lengths led by 83, missing lengths, lengths past the data and cut two-byte lengths all give
    // empty text.
    Case cases[] = {
        {Hex("06 03 55 04 0B 0C 03 41 42 43"), "ABC"},
        {Hex("06 03 55 04 0B 0C 04 41 42 43"), ""},  // length past the end
        {Hex("06 03 55 04 0B 0C"), ""},              // no length byte
        {Hex("06 03 55 04 0B 0C 81 02 41 42"), "AB"},
        {Hex("06 03 55 04 0B 0C 82 00 01 41"), "A"},
        {Hex("06 03 55 04 0B 0C 82 00"), ""},
        {Hex("06 03 55 04 0B 0C 83 00 00 01 41"), ""},  // no longer forms on a card
        {Hex("06 03 55 04 0B 0C 00 06 03 55 04 0B 0C 01 41"), ""},
    };
    // The pattern is hex text while the data are raw bytes. In the last case the first match has
    // length 00 and the result is empty, so a later match holding A is never used.
    for (const Case& c : cases)
        EXPECT_EQ(TDNIeReader::FFindDataFromPattern(c.data, "060355040B0C"), c.value)
            << TPCSCConnector::StringToHex(c.data);
}

TEST(DNIeReader, CardRemovedKeepsTheProperties) {
    for (std::size_t at : {0, 1, 4, 5}) {
        SCOPED_TRACE(at);
        Card card = Connected(CertificateDirectory(Holder()));
        ASSERT_TRUE(card.reader->DNIe_Read());
        Holder other;
        other.given = "PEDRO";
        card.sim->image = CertificateDirectory(other);
        // at counts from the second read's first command, so the card goes at its first, second,
        // fifth or sixth exchange.
        card.sim->removedAt = static_cast<int>(card.sim->Log().size() + at);
        // Removal must surface as an EPCSCError rather than a false result.
        try {
            card.reader->DNIe_Read();
            ADD_FAILURE() << "no error";
        } catch (const EPCSCError& e) {
            EXPECT_EQ(e.Message(), "Error de comunicación con la tarjeta: se ha retirado la tarjeta.");
        }
        ExpectHolder(*card.reader, "DNIE", "ES", "12345678Z", "ESPAÑOL ESPAÑOL, JUAN", "ESPAÑOL", "ESPAÑOL", "JUAN");
        EXPECT_EQ(card.reader->FechaExpedicion(), EncodeDate(2021, 3, 15));
    }

    TDNIeReader noReaders(nullptr, std::make_shared<FakeReaders>(nullptr, std::vector<std::string>{}));
    try {
        noReaders.Connect();
        ADD_FAILURE() << "connected without readers";
    } catch (const EPCSCError& e) {
        EXPECT_EQ(e.Message(), "Error de comunicación con la tarjeta: no hay ningún lector de tarjetas conectado.");
    }
    EXPECT_FALSE(noReaders.DNIe_Read());  // no card: not an ID card
}

TEST(PCSCConnector, HexTextAndExchanges) {
    // Lower-case digits and spaces are accepted on input; StringToHex writes upper-case pairs
    // separated by single spaces.
    EXPECT_EQ(TPCSCConnector::HexToString("00a4 0F"), std::string("\x00\xA4\x0F", 3));
    EXPECT_EQ(TPCSCConnector::StringToHex(std::string("\x00\xA4\x0F", 3)), "00 A4 0F");
    EXPECT_EQ(TPCSCConnector::StringToHex(""), "");
    // A non-hex digit and an odd number of digits both throw EConvertError.
    EXPECT_THROW(TPCSCConnector::HexToString("0G"), EConvertError);
    EXPECT_THROW(TPCSCConnector::HexToString("00A"), EConvertError);

    auto sim = std::make_shared<SimulatedDnie>(CertificateDirectory(Holder()));
    TPCSCConnector c(nullptr, std::make_shared<FakeReaders>(sim, std::vector<std::string>{"Uno", "Dos"}));
    // Before Connect the ATR text is empty, and sending throws instead of reaching the card.
    EXPECT_EQ(c.AttrCardATRHex(), "");
    try {
        c.GetResponseFromCardHex("00A4000002501500");
        ADD_FAILURE() << "sent without a card";
    } catch (const EPCSCError& e) {
        EXPECT_EQ(e.Message(), "Error de comunicación con la tarjeta: no hay ninguna tarjeta conectada.");
    }
    ASSERT_TRUE(c.Open());
    // Each reader name ends with CR LF, the last one included.
    EXPECT_EQ(c.ReaderList().Text(), "Uno\r\nDos\r\n");
    // With these two readers, number 2 makes Connect throw while number 1 connects.
    c.UseReaderNum = 2;
    EXPECT_THROW(c.Connect(), EPCSCError);
    c.UseReaderNum = 1;
    ASSERT_TRUE(c.Connect());
    EXPECT_EQ(c.AttrCardATRHex(), "3B 7F 38 00 00 00 6A 44 4E 49 65 10 02 4C 34 01 13 03 90 00");
    // The caller sees no 61 xx step: the fetched data arrive followed by 90 00, and commands
    // without spaces are accepted.
    EXPECT_EQ(c.GetResponseFromCardHex("00A40000025015"), "6F 0A 84 02 50 15 85 04 00 00 01 90 90 00");
    EXPECT_EQ(c.GetResponseFromCardHex("00 B0 01 8E 05"), "00 00 90 00");  // "6C 02", resent for 2 bytes
    EXPECT_EQ(c.GetResponseFromCardHex("00C0000010"), "6F 00");
    // A status word other than 61 xx or 6C xx comes back unchanged.
    EXPECT_EQ(c.GetResponseFromCardHex("80 CA 9F 7F 00"), "6D 00");

    // A card that never stops answering "61 xx" is followed a bounded number of times.
    sim->forced["00 C0 00 00 01"] = Hex("41 61 01");
    sim->forced["80 CA 00 00"] = Hex("61 01");
    std::string answer = c.GetResponseFromCardHex("80CA0000");
    // Hex text of n bytes has 3n − 1 characters, so 197 characters are 66 bytes: 64 fetched 41
    // bytes and the last 61 01. That pins the fetch limit at 64.
    EXPECT_EQ(answer.size(), 64u * 3 + 5);
    c.Disconnect();
    // After Disconnect the connector reports no connection.
    EXPECT_FALSE(c.Connected());
}
