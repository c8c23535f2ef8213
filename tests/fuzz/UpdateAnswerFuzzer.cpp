// The update service's answers as they arrive: the JSON decoder, the comma
// text loaded into both records, and the installer's name taken from any
// address. Nothing may crash, hang or leak; refusals are exceptions.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Exceptions.h"
#include "KiroClient.h"
#include "UpdateRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (bool integer : {false, true}) {
        for (int status : {200, 500}) {
            try {
                TKiroResult r = DecodeKiroAnswer(status, "HTTP/1.1 500 Internal Server Error", text, integer);
                // A decoded text goes on as the flows use it.
                if (const AnsiString* s = std::get_if<AnsiString>(&r)) {
                    TAnsiStringList values = ValuesFromCommaText(*s);
                    TActualizacion u;
                    try {
                        u.LoadFromValues(values);
                    } catch (const Exception&) {}
                }
            } catch (const TDBXError&) {}
        }
    }
    TAnsiStringList values = ValuesFromCommaText(AnsiString::FromBytes(text));
    TPrograma program;
    try {
        program.LoadFromValues(values);
    } catch (const Exception&) {}
    TActualizacion update;
    try {
        update.LoadFromValues(values);
    } catch (const Exception&) {}
    try {
        std::string name = InstallerFileName(text, "1.4.9.0");
        if (name.find_first_of("/\\") != std::string::npos) __builtin_trap();  // never a path
    } catch (const Exception&) {}
    TVersion a(update.major, update.minor, update.release, update.build), b(1, 4, 8, 4);
    (void)a.IsNewerThan(b);
    (void)a.AsNumber(3);
    return 0;
}
