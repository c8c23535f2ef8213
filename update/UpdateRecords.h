#pragma once
// What the update check learns from the update service and compares: a
// four-part version, the program's catalogue entry and one offered update
// (whose installer download lives in UpdateDownload.cpp).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AnsiString.h"
#include "Classes.h"
#include "SysUtils.h"

class TActualizacion;
class TPrograma;
class THttpClient;

// Where a download reports its status lines: text and icon (0 information,
// 1 error, -1 continuation line).
using TStatusCallback = std::function<void(const AnsiString& text, short icon)>;

class TVersion {
public:
    TVersion(int major, int minor, int release, int build);
    ~TVersion();
    TVersion(const TVersion&) = delete;
    TVersion& operator=(const TVersion&) = delete;

    void ClearUpdates();
    // Copies the four numbers; the own update list is emptied.
    void Assign(const TVersion& other);
    // major, minor and release with at least two digits, build with at least
    // `width`, joined and read as a 32-bit integer; -1 when that fails.
    int AsNumber(unsigned short width) const;
    // Compares the four numbers in turn (the key above stops ordering once a
    // part outgrows its digits).
    bool IsNewerThan(const TVersion& other) const;
    std::string AsText() const;

    int major, minor, release, build;
    std::vector<std::unique_ptr<TActualizacion>> Updates;
};

class TPrograma {
public:
    TPrograma();
    ~TPrograma();
    TPrograma(const TPrograma&) = delete;
    TPrograma& operator=(const TPrograma&) = delete;

    void ClearVersions();
    void ClearUpdates();
    // "codigo" (EConvertError when it is not an integer), "nombre", "descripcion".
    void LoadFromValues(const TAnsiStringList& values);

    std::int16_t codigo = 0;
    AnsiString ApplicationCode;
    AnsiString nombre;
    AnsiString descripcion;
    std::vector<std::unique_ptr<TVersion>> Versions;
    std::vector<std::unique_ptr<TActualizacion>> Updates;
};

class TActualizacion {
public:
    TActualizacion();
    ~TActualizacion();
    TActualizacion(const TActualizacion&) = delete;
    TActualizacion& operator=(const TActualizacion&) = delete;

    // In order: "fecha", the four addresses, "major" to "build"; a conversion
    // error leaves the later members as they were.
    void LoadFromValues(const TAnsiStringList& values);

    // Fetches the installer into the updates folder; true with the stored
    // file's path, false (path untouched) otherwise. Status lines go to Status.
    bool Download(std::string& resultPath);
    // Ends a running download; it then reports "Descarga cancelada".
    void Cancel();
    bool Cancelled() const { return cancelled; }

    AnsiString urlActualizacion;
    AnsiString urlInstruccionesActualizacion;
    AnsiString urlInstalacion;
    AnsiString urlInstruccionesInstalacion;
    int major = 1, minor = 0, release = 0, build = 0;
    TDateTime fecha;
    THttpClient* Connection = nullptr;  // not owned
    TStatusCallback Status;
    TPrograma* Program = nullptr;  // not owned

    // The download's limits; tests shorten the stall.
    static long StallTimeoutMs;
    static std::int64_t MaxInstallerBytes;

private:
    bool cancelled = false;
};

// Loads an answer of the service into a list (the class library's comma text).
TAnsiStringList ValuesFromCommaText(const AnsiString& text);

// The installer's file name for an address and version: the last segment of
// the path (no query, no fragment), percent-decoded, without its extension, a
// blank, the version, the extension. Raises Exception for an address that is not http or https
// ("Dirección de instalador no válida: ") or a name a file cannot have
// ("Nombre de instalador no válido: ").
std::string InstallerFileName(const std::string& url, const std::string& versionText);
