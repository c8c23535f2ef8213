/*
 * Checks the update records with GoogleTest: version keys, text and ordering, splitting comma text
 * into name=value items, loading program and update records from those items, and building an
 * installer file name from a download address and a version text. Each test walks a table of cases
 * and tags each failed expectation with its input, so the failing row is named in the output. The
 * loading tests also check which fields are already set when a conversion error is thrown, which
 * pins down the order in which the loaders read their keys.
 */
#include <gtest/gtest.h>

#include "Exceptions.h"
#include "UpdateRecords.h"

namespace {
// Plain four-part version literal, so the case tables can use brace lists; Make turns it into a
// TVersion.
struct V {
    int a, b, c, d;
};
TVersion Make(V v) { return TVersion(v.a, v.b, v.c, v.d); }
}  // namespace

TEST(TVersion, KeyAndText) {
    struct Case {
        V v;
        int key;
        const char* text;
    } cases[] = {
        {{1, 4, 8, 4}, 10408004, "1.4.8.4"},
        {{1, 4, 10, 0}, 10410000, "1.4.10.0"},
        {{21, 99, 99, 999}, 219999999, "21.99.99.999"},
        {{1, 4, 8, 1000}, 104081000, "1.4.8.1000"},  // a wide build lengthens the key
        {{22, 0, 0, 1000}, -1, "22.0.0.1000"},       // ten digits above the 32-bit range
        {{215, 0, 0, 0}, -1, "215.0.0.0"},
        {{10, 0, 0, 12}, 100000012, "10.0.0.12"},
        {{1, -1, 0, 0}, -1, "1.-1.0.0"},  // a minus sign inside the digits
        {{-1, 0, 0, 0}, -10000000, "-1.0.0.0"},
    };
    for (const auto& c : cases) {
        TVersion v = Make(c.v);
        EXPECT_EQ(v.AsNumber(3), c.key) << c.text;
        // AsText keeps each part unpadded and signed, so it gives the expected text even when the
        // key is -1.
        EXPECT_EQ(v.AsText(), c.text);
    }
}

TEST(TVersion, NewerComparesThePartsInTurn) {
    struct Case {
        V a, b;
        bool newer;
    } cases[] = {
        {{1, 4, 9, 0}, {1, 4, 8, 4}, true},
        {{1, 4, 8, 4}, {1, 4, 8, 4}, false},
        {{1, 4, 8, 4}, {1, 4, 9, 0}, false},
        // The key would call these the other way round.
        {{1, 4, 8, 1000}, {1, 4, 9, 0}, false},
        {{1, 4, 9, 0}, {1, 4, 8, 1000}, true},
        {{215, 0, 0, 0}, {1, 4, 8, 4}, true},
        {{1, 4, 8, 4}, {215, 0, 0, 0}, false},
        {{2, 0, 0, 0}, {1, 99, 99, 999}, true},
    };
    for (const auto& c : cases) {
        TVersion a = Make(c.a), b = Make(c.b);
        EXPECT_EQ(a.IsNewerThan(b), c.newer) << a.AsText() << " against " << b.AsText();
    }
}

// Assign must replace all four numbers and clear the owned update list, so the record pushed
// through unique_ptr does not survive the assignment.
TEST(TVersion, AssignCopiesNumbersAndEmptiesItsUpdates) {
    TVersion a(1, 2, 3, 4), b(5, 6, 7, 8);
    a.Updates.push_back(std::make_unique<TActualizacion>());
    a.Assign(b);
    EXPECT_EQ(a.AsText(), "5.6.7.8");
    EXPECT_TRUE(a.Updates.empty());
}

// ValuesFromCommaText splits on commas and also on unquoted spaces, so an unquoted value with a
// space becomes two items. Double quotes group text, and a doubled quote inside them stands for
// one quote. Empty text gives no items, while a trailing comma gives a final empty item.
TEST(CommaText, SplitsAsTheClassLibrary) {
    struct Case {
        const char* text;
        std::vector<std::string> items;
    } cases[] = {
        {"", {}},
        {"codigo=7,nombre=Planora", {"codigo=7", "nombre=Planora"}},
        {"nombre=Planora Pro", {"nombre=Planora", "Pro"}},
        {"\"nombre=Planora Pro\",codigo=1", {"nombre=Planora Pro", "codigo=1"}},
        {"a=1,", {"a=1", ""}},
        {"\"x=say \"\"hi\"\"\"", {"x=say \"hi\""}},
    };
    for (const auto& c : cases) {
        TAnsiStringList list = ValuesFromCommaText(AnsiString(c.text));
        std::vector<std::string> got;
        for (const auto& s : list) got.push_back(s.ToUtf8());
        EXPECT_EQ(got, c.items) << c.text;
    }
}

// Key names match regardless of case, as CODIGO shows, and a quoted item keeps its space inside
// the value.
TEST(TPrograma, LoadFromValues) {
    TPrograma p;
    p.LoadFromValues(ValuesFromCommaText("CODIGO=70000,\"nombre=Planora Pro\",descripcion=Enlace"));
    // codigo is 16 bits wide, so 70000 keeps only its low 16 bits: 70000 & 0xFFFF = 4464.
    EXPECT_EQ(p.codigo, static_cast<std::int16_t>(70000 & 0xFFFF));
    EXPECT_EQ(p.nombre.ToUtf8(), "Planora Pro");
    EXPECT_EQ(p.descripcion.ToUtf8(), "Enlace");

    // A missing, empty or non-numeric codigo throws EConvertError; the trailing letter in 7a is
    // not skipped over.
    for (const char* bad : {"nombre=X", "codigo=,nombre=X", "codigo=7a,nombre=X"}) {
        TPrograma q;
        EXPECT_THROW(q.LoadFromValues(ValuesFromCommaText(bad)), EConvertError) << bad;
        // codigo is read before nombre, so the throw leaves nombre at its empty default.
        EXPECT_TRUE(q.nombre.IsEmpty()) << "nothing after codigo is read";
    }
}

// fecha is read before every other key and build after the rest; key case does not matter, as
// MAJOR shows.
TEST(TActualizacion, LoadFromValues) {
    const char* full =
        "\"fecha=12/03/2026 10:30:00\",urlActualizacion=http://a/,urlInstruccionesActualizacion=http://b/,"
        "urlInstalacion=http://h/setup.exe,urlInstruccionesInstalacion=http://h/notas.html,"
        "MAJOR=1,minor=4,release=9,build=0";
    TActualizacion u;
    u.LoadFromValues(ValuesFromCommaText(full));
    EXPECT_EQ(u.urlInstalacion.ToUtf8(), "http://h/setup.exe");
    EXPECT_EQ(u.urlInstruccionesInstalacion.ToUtf8(), "http://h/notas.html");
    EXPECT_EQ(u.urlActualizacion.ToUtf8(), "http://a/");
    EXPECT_EQ(u.major, 1);
    EXPECT_EQ(u.release, 9);
    // The date and time text is read in day/month/year order, confirmed by formatting it back with
    // the same pattern.
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", u.fecha), "12/03/2026 10:30:00");

    // Without build: everything before it is set, then the conversion error.
    TActualizacion partial;
    // Without build the loader throws only after the earlier keys are stored, so a caller that
    // catches the error holds a partly filled record.
    EXPECT_THROW(partial.LoadFromValues(
                     ValuesFromCommaText("fecha=12/03/2026,urlInstalacion=http://h/x.exe,major=2,minor=1,release=3")),
                 EConvertError);
    EXPECT_EQ(partial.urlInstalacion.ToUtf8(), "http://h/x.exe");
    EXPECT_EQ(partial.major, 2);
    EXPECT_EQ(partial.release, 3);
    // build keeps its default of 0 when its key is absent.
    EXPECT_EQ(partial.build, 0);

    // A bad date stops it before anything else.
    TActualizacion bad;
    EXPECT_THROW(bad.LoadFromValues(ValuesFromCommaText("fecha=mañana,urlInstalacion=http://h/x.exe,major=2")),
                 EConvertError);
    EXPECT_TRUE(bad.urlInstalacion.IsEmpty());
    // A new TActualizacion starts with major set to 1, and the failed load leaves that in place.
    EXPECT_EQ(bad.major, 1);
}

// InstallerFileName accepts only http or https addresses, in any letter case and with any port. It
// takes the last path segment after cutting off the query and fragment and percent-decodes it,
// leaving a lone % or a short escape as written. It then inserts a space and the version before
// the last extension, e.g. setup.exe gives setup 1.4.9.0.exe and v.1.2 gives v.1 1.4.9.0.2. A
// doubled .exe is kept once.
TEST(InstallerFileName, FromAddressAndVersion) {
    struct Case {
        const char* url;
        const char* name;  // nullptr: refused with that message prefix
        const char* error;
    } cases[] = {
        {"http://h/dl/setup.exe", "setup 1.4.9.0.exe", nullptr},
        {"https://h/dl/setup.exe.exe", "setup 1.4.9.0.exe", nullptr},
        {"http://h/dl/install", "install 1.4.9.0", nullptr},
        {"HTTP://h:8080/dl/planora.deb", "planora 1.4.9.0.deb", nullptr},
        // The segment as a file name: without query or fragment, percent-decoded.
        {"http://h/Planora%20Setup.exe", "Planora Setup 1.4.9.0.exe", nullptr},
        {"http://h/instalaci%C3%B3n%2B.exe", "instalación+ 1.4.9.0.exe", nullptr},
        {"http://h/instalación.exe", "instalación 1.4.9.0.exe", nullptr},
        {"http://h/cien%.exe", "cien% 1.4.9.0.exe", nullptr},
        {"http://h/cien%2.exe", "cien%2 1.4.9.0.exe", nullptr},
        {"http://h/v%2E1%2e2", "v.1 1.4.9.0.2", nullptr},
        {"http://h/setup%7Bx%7D", "setup{x} 1.4.9.0", nullptr},
        {"http://h/dl/setup.exe?x=1&y=/z.exe", "setup 1.4.9.0.exe", nullptr},
        {"http://h/dl/setup.exe#frag", "setup 1.4.9.0.exe", nullptr},
        {"http://h/dl/setup.exe?#", "setup 1.4.9.0.exe", nullptr},
        // A name that would be a path, a control character or a name no file may have.
        {"http://h/dl/a\\b.exe", nullptr, "Nombre de instalador no válido: a\\b.exe"},
        {"http://h/dl/a%5Cb.exe", nullptr, "Nombre de instalador no válido: a%5Cb.exe"},
        {"http://h/dl/..%2F..%2Fb.exe", nullptr, "Nombre de instalador no válido: ..%2F..%2Fb.exe"},
        {"http://h/dl/a%0Ab.exe", nullptr, "Nombre de instalador no válido: a%0Ab.exe"},
        {"http://h/dl/a%00.exe", nullptr, "Nombre de instalador no válido: a%00.exe"},
        {"http://h/dl/a%C2%85.exe", nullptr, "Nombre de instalador no válido: a%C2%85.exe"},
        {"http://h/dl/a%FF.exe", nullptr, "Nombre de instalador no válido: a%FF.exe"},
        {"http://h/dl/%2E%2E", nullptr, "Nombre de instalador no válido: %2E%2E"},
        {"http://h/dl/?setup.exe", nullptr, "Nombre de instalador no válido: "},
        {"http://h/dl/", nullptr, "Nombre de instalador no válido: "},
        {"http://h", nullptr, "Nombre de instalador no válido: "},
        {"http://h#/setup.exe", nullptr, "Nombre de instalador no válido: "},
        {"http://h/dl/..", nullptr, "Nombre de instalador no válido: .."},
        {"http://h/dl/.", nullptr, "Nombre de instalador no válido: ."},
        {"http://h/a|b.exe", nullptr, "Nombre de instalador no válido: a|b.exe"},
        {"http://h/a%7Cb.exe", nullptr, "Nombre de instalador no válido: a%7Cb.exe"},
        {"http://h/a\tb.exe", nullptr, "Nombre de instalador no válido: a\tb.exe"},
        {"http://h/a<b>.exe", nullptr, "Nombre de instalador no válido: a<b>.exe"},
        // Characters that turn the direction the name is shown in: "\u202Eexe 1.4.9.0.txt" shows as
        // "txt.0.9.4.1 exe". Their neighbours are ordinary characters.
        {"http://h/dl/%E2%80%AEexe.txt", nullptr, "Nombre de instalador no válido: %E2%80%AEexe.txt"},
        {"http://h/dl/\u202Eexe.txt", nullptr, "Nombre de instalador no válido: \u202Eexe.txt"},
        {"http://h/dl/a%E2%80%8E.exe", nullptr, "Nombre de instalador no válido: a%E2%80%8E.exe"},
        {"http://h/dl/a%E2%80%8F.exe", nullptr, "Nombre de instalador no válido: a%E2%80%8F.exe"},
        {"http://h/dl/a%E2%80%AA.exe", nullptr, "Nombre de instalador no válido: a%E2%80%AA.exe"},
        {"http://h/dl/a%E2%80%AC.exe", nullptr, "Nombre de instalador no válido: a%E2%80%AC.exe"},
        {"http://h/dl/a%E2%81%A6.exe", nullptr, "Nombre de instalador no válido: a%E2%81%A6.exe"},
        {"http://h/dl/a%E2%81%A9.exe", nullptr, "Nombre de instalador no válido: a%E2%81%A9.exe"},
        {"http://h/dl/a%D8%9C.exe", nullptr, "Nombre de instalador no válido: a%D8%9C.exe"},
        {"http://h/dl/a%E2%80%90.exe", "a\u2010 1.4.9.0.exe", nullptr},
        {"http://h/dl/a%E2%80%AF.exe", "a\u202F 1.4.9.0.exe", nullptr},
        {"http://h/dl/a%E2%81%B0.exe", "a\u2070 1.4.9.0.exe", nullptr},
        {"ftp://h/setup.exe", nullptr, "Dirección de instalador no válida: ftp://h/setup.exe"},
        {"file:///tmp/setup.exe", nullptr, "Dirección de instalador no válida: file:///tmp/setup.exe"},
        {"setup.exe", nullptr, "Dirección de instalador no válida: setup.exe"},
    };
    for (const auto& c : cases) {
        if (c.name) {
            EXPECT_EQ(InstallerFileName(c.url, "1.4.9.0"), c.name) << c.url;
        } else {
            // Refusal raises an Exception whose message quotes the segment as written in the
            // address, before decoding. Refused names include those that decode to a slash or
            // backslash, to . or .., to a control character including U+0085, to bytes that are
            // not valid UTF-8, to characters such as | < >, or to a direction control such as
            // U+202E. Neighbouring characters such as U+2010 and U+202F pass. An empty segment, as
            // when a query or fragment starts before any path, leaves nothing after the colon.
            try {
                InstallerFileName(c.url, "1.4.9.0");
                // Reached only when nothing was thrown, so an address that should be refused but
                // is accepted fails here.
                ADD_FAILURE() << c.url << " was accepted";
            } catch (const Exception& e) {
                // The caught message must equal the expected text in full.
                EXPECT_EQ(e.Message(), c.error);
            }
        }
    }
}
