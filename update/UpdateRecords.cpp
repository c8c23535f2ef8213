#include "UpdateRecords.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <tuple>

#include "AnsiString.h"
#include "Exceptions.h"
#include "HttpClient.h"

namespace {
// At least `width` digits, the minus sign in front of them.
std::string Padded(int value, int width) {
    long long v = value;
    bool negative = v < 0;
    std::string digits = std::to_string(negative ? -v : v);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

std::string Value(const TAnsiStringList& values, const char* name) { return values.Values(name).ToUtf8(); }

int IntegerValue(const TAnsiStringList& values, const char* name) { return StrToInt(Value(values, name)); }
}  // namespace

// --------------------------------------------------------------- TVersion ----

TVersion::TVersion(int major_, int minor_, int release_, int build_)
    : major(major_), minor(minor_), release(release_), build(build_) {}

TVersion::~TVersion() { ClearUpdates(); }

void TVersion::ClearUpdates() { Updates.clear(); }

void TVersion::Assign(const TVersion& other) {
    major = other.major;
    minor = other.minor;
    release = other.release;
    build = other.build;
    ClearUpdates();
}

int TVersion::AsNumber(unsigned short width) const {
    std::string text = Padded(major, 2) + Padded(minor, 2) + Padded(release, 2) + Padded(build, width);
    int value = 0;
    return TryStrToInt(text, value) ? value : -1;
}

bool TVersion::IsNewerThan(const TVersion& other) const {
    return std::tie(major, minor, release, build) > std::tie(other.major, other.minor, other.release, other.build);
}

std::string TVersion::AsText() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(release) + "." +
           std::to_string(build);
}

// -------------------------------------------------------------- TPrograma ----

TPrograma::TPrograma() = default;

TPrograma::~TPrograma() {
    ClearVersions();
    ClearUpdates();
}

void TPrograma::ClearVersions() { Versions.clear(); }
void TPrograma::ClearUpdates() { Updates.clear(); }

void TPrograma::LoadFromValues(const TAnsiStringList& values) {
    codigo = static_cast<std::int16_t>(IntegerValue(values, "codigo") & 0xFFFF);
    nombre = values.Values("nombre");
    descripcion = values.Values("descripcion");
}

// --------------------------------------------------------- TActualizacion ----

long TActualizacion::StallTimeoutMs = 30000;
std::int64_t TActualizacion::MaxInstallerBytes = std::int64_t(2) << 30;

TActualizacion::TActualizacion() : fecha(Now()) {}
TActualizacion::~TActualizacion() = default;

void TActualizacion::LoadFromValues(const TAnsiStringList& values) {
    std::string f = Value(values, "fecha");
    TDateTime d = 0;
    if (!TryStrToDateTime(f, d)) throw EConvertError("'" + f + "' no es una fecha y hora válida");
    fecha = d;
    urlActualizacion = values.Values("urlActualizacion");
    urlInstruccionesActualizacion = values.Values("urlInstruccionesActualizacion");
    urlInstalacion = values.Values("urlInstalacion");
    urlInstruccionesInstalacion = values.Values("urlInstruccionesInstalacion");
    major = IntegerValue(values, "major");
    minor = IntegerValue(values, "minor");
    release = IntegerValue(values, "release");
    build = IntegerValue(values, "build");
}

void TActualizacion::Cancel() {
    if (Connection) Connection->Cancel();
    cancelled = true;
}

TAnsiStringList ValuesFromCommaText(const AnsiString& text) {
    TAnsiStringList list;
    list.SetCommaText(text);
    return list;
}

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%XX" escapes decoded; a "%" that starts none stays as it is.
std::string PercentDecoded(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        int hi = s[i] == '%' && i + 2 < s.size() ? HexValue(s[i + 1]) : -1;
        int lo = hi >= 0 ? HexValue(s[i + 2]) : -1;
        if (lo >= 0) {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The characters that change the direction text is shown in: a name holding
// one can show as another ("\u202Eexe.txt" shows as "txt.exe").
bool IsBidiControl(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// A name a file of this program may have: not a path, no control character, no character Windows refuses,
// nothing that shows it as another name.
bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || !utf8::IsValid(name)) return false;
    for (std::size_t i = 0; i < name.size();) {
        char32_t c = utf8::Next(name, i);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || IsBidiControl(c) ||
            std::u32string_view(U"/\\*?\"<>|").find(c) != std::u32string_view::npos)
            return false;
    }
    return true;
}
}  // namespace

std::string InstallerFileName(const std::string& url, const std::string& versionText) {
    std::string scheme = UrlScheme(url);
    if (scheme != "http" && scheme != "https") throw Exception("Dirección de instalador no válida: " + url);
    // The path is what follows the host; query and fragment are no part of the name.
    std::size_t hostStart = url.find("://");
    hostStart = hostStart == std::string::npos ? scheme.size() + 1 : hostStart + 3;
    std::size_t pathStart = std::min(url.find_first_of("/?#", hostStart), url.size());
    std::size_t pathEnd = std::min(url.find_first_of("?#", pathStart), url.size());
    std::string path = url.substr(pathStart, pathEnd - pathStart);
    std::size_t slash = path.rfind('/');
    std::string segment = slash == std::string::npos ? std::string() : path.substr(slash + 1);
    std::string name = PercentDecoded(segment);
    if (!IsPlainFileName(name)) throw Exception("Nombre de instalador no válido: " + segment);
    auto dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    std::string stem = StringReplaceAll(name, ext, "");
    return stem + " " + versionText + ext;
}
