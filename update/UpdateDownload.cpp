// The installer download: streamed to a temporary file beside the target and
// renamed over it only when the transfer is whole, so an older installer of
// the same name stays as it was whatever goes wrong.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "Application.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "HttpClient.h"
#include "UpdateRecords.h"
#include "VistaPaths.h"

namespace {
class TempFile {
public:
    explicit TempFile(const std::string& target) {
        path_ = ExtractFilePath(target) + "." + ExtractFileName(target) + ".XXXXXX";
        int fd = ::mkstemp(path_.data());
        if (fd < 0) {
            int err = errno;
            path_.clear();
            throw EInOutError("No se puede crear el fichero " + target + ": " + SysErrorMessage(err));
        }
        file_ = ::fdopen(fd, "wb");
    }
    ~TempFile() {
        if (file_) std::fclose(file_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    std::FILE* File() const { return file_; }
    // Flushes and closes; false when what was written did not reach the disk.
    bool Close() {
        bool ok = std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
        ok = std::fclose(file_) == 0 && ok;
        file_ = nullptr;
        return ok;
    }
    // Replaces the target with the file; it is no longer removed afterwards.
    void RenameTo(const std::string& target) {
        if (std::rename(path_.c_str(), target.c_str()) != 0)
            throw EInOutError("No se puede guardar el instalador " + target + ": " + SysErrorMessage(errno));
        path_.clear();
    }

private:
    std::string path_;
    std::FILE* file_ = nullptr;
};
}  // namespace

bool TActualizacion::Download(std::string& resultPath) {
    auto status = [this](const std::string& text, short icon) {
        if (Status) Status(AnsiString::FromUtf8(text), icon);
    };
    cancelled = false;
    try {
        std::string url = urlInstalacion.ToUtf8();
        TVersion offered(major, minor, release, build);
        // Address and name are checked before anything is created or sent.
        std::string fileName = InstallerFileName(url, offered.AsText());
        std::string code = Program ? Program->ApplicationCode.ToUtf8() : std::string();
        std::string sub = "/Brivon Zodudevidez/BVupdates/" + code + "/";
        TVistaPaths::GetInstance()->SetAppSubfolder(sub);
        std::string folder = TVistaPaths::GetInstance()->GetAppDataPath() + sub;
        if (!DirectoryExists(folder) && !ForceDirectories(folder))
            throw EInOutError("No se ha podido crear la carpeta " + folder);
        std::string target = folder + fileName;
        if (!Connection) throw EInvalidOperation("No hay conexión para la descarga");

        TempFile temp(target);
        THttpOptions options;
        options.ConnectTimeoutMs = StallTimeoutMs;
        options.StallTimeoutMs = StallTimeoutMs;
        options.MaxBytes = MaxInstallerBytes;
        options.TooLargeMessage = "El instalador supera el tamaño máximo";
        options.MaxRedirects = 0;
        options.VerifyTls = true;
        options.RequireDelimitedBody = true;
        options.Pump = [] { Application().ProcessMessages(); };
        THttpResponse response = Connection->GetToFile(url, temp.File(), options);
        if (cancelled) throw EAbort("Descarga cancelada");
        if (!temp.Close()) throw EInOutError("No se puede escribir el fichero " + target);
        if (response.Status != 200)
            throw TDBXError(
                response.StatusLine.empty() ? "HTTP " + std::to_string(response.Status) : response.StatusLine,
                response.Status);
        if (response.Received == 0) throw EInOutError("El instalador descargado está vacío");
        status("Descarga completa", 0);
        temp.RenameTo(target);
        resultPath = target;
        return true;
    } catch (const Exception& e) {
        // A cancel ends as a cancel, whatever the transfer said on its way out.
        if (cancelled) {
            status("Descarga cancelada", 1);
        } else {
            status("Error descargando actualización:", 1);
            status(e.Message(), -1);
        }
        return false;
    }
}
