#include "UpdateRecords.h"

#include <cstdlib>
#include <tuple>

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

std::string InstallerFileName(const std::string& url, const std::string& versionText) {
    std::string scheme = UrlScheme(url);
    if (scheme != "http" && scheme != "https") throw Exception("Dirección de instalador no válida: " + url);
    std::string path = url;
    for (char& c : path)
        if (c == '/') c = '\\';
    auto cut = path.find_last_of("\\:");
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    bool bad = name.empty() || name == "." || name == "..";
    for (unsigned char c : name)
        if (c < 32 || c == 127 || std::string_view("*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos)
            bad = true;
    if (bad) throw Exception("Nombre de instalador no válido: " + name);
    auto dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    std::string stem = StringReplaceAll(name, ext, "");
    return stem + " " + versionText + ext;
}
