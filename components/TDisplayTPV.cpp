/*
 * Drives a serial customer display: each command text from TESCCommands, or built here, passes
 * through ASCIITOHEX, which turns backslash escapes into bytes, and Send writes the result to the
 * port. The constructor reads DEC.ini into the command set before any call, and the destructor
 * detaches the ini from it before freeing both. Port open, configure and send failures go to Log,
 * which appends a dated windows-1252 line to display.log and raises EFCreateError only when that
 * log cannot be written.
 */
#include "TDisplayTPV.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "Exceptions.h"
#include "OemCodePage.h"
#include "SysUtils.h"
#include "VistaPaths.h"

namespace {
const char* const kModePlaceholder = "<MODE>";

// Keeps only the low 8 bits; for example 300 gives the byte 44.
AnsiString Byte(std::uint32_t v) { return AnsiString(1, static_cast<char>(v & 0xFF)); }

// Empty when the all-users folder is unknown: the files are then never
// looked for at the root.
std::string Folder() {
    TVistaPaths* paths = TVistaPaths::GetInstance();
    if (paths->GetCommonAppDataPath().empty()) return {};
    return paths->GetCommonAppDataPath() + paths->AppSubfolder;
}
}  // namespace

TDisplayTPV::TDisplayTPV(TComponent* owner) : TComponent(owner) {
    // The mask holds no backslash, so its conversion in SetMode passes its bytes unchanged; the
    // placeholder marks where the mode character goes.
    modeMask_ = AnsiString::FromBytes(std::string("\x04\x01M") + kModePlaceholder + "\x17");
    commands_ = std::make_unique<TESCCommands>();
    ini_ = std::make_unique<TIniFile>(CommandFilePath());
    commands_->Ini = ini_.get();
    // Values found in the file replace the built-in defaults; missing keys keep them.
    commands_->ReadIniFile();
}

TDisplayTPV::~TDisplayTPV() {
    // Detached first so the command set never holds the freed ini.
    commands_->Ini = nullptr;
    ini_.reset();
    commands_.reset();
    port_.Close();
}

std::string TDisplayTPV::CommandFilePath() { return Folder().empty() ? std::string() : Folder() + "/DEC.ini"; }
std::string TDisplayTPV::LogFilePath() { return Folder().empty() ? std::string() : Folder() + "/display.log"; }

void TDisplayTPV::InitPort() {
    port_.Close();
    // On failure the port stays closed, and Send then logs instead of writing.
    if (!port_.Open(Port)) {
        Log("Error abriendo puerto");
        return;
    }
    // A device that refuses the settings stays open as it is.
    if (!port_.Configure()) Log("Error configurando puerto");
}

void TDisplayTPV::Send(const AnsiString& bytes) {
    if (!port_.IsOpen()) {
        // EBADF stands for the closed port, as no system call has set errno at this point.
        Log("Error, el puerto no está abierto | " + std::to_string(EBADF));
        return;
    }
    if (!port_.WriteAll(bytes.Bytes(), SendTimeoutMs)) {
        // Saved at once, before Log's own calls can change errno.
        int code = errno;
        Log("Error enviando datos al puerto | " + std::to_string(code));
    }
}

void TDisplayTPV::Log(const std::string& message) {
    const std::string path = LogFilePath();
    if (path.empty())
        throw EFCreateError(
            "No se puede crear el archivo \"display.log\": no se conoce la carpeta de datos de la aplicación");
    // The time and message are converted from UTF-8 to windows-1252 and end in CR LF.
    std::string line = cp1252::FromUtf8(FormatDateTime("dd/mm/yyyy hh:mm:ss", Now()) + " | " + message) + "\r\n";
    int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) throw EFCreateError("No se puede crear el archivo \"" + path + "\". " + SysErrorMessage(errno));
    // Earlier lines stay as they are; a last line without its break gets one first.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        char last = 0;
        // Only the final byte is read; a file ending in "abc" without a break gets CR LF before
        // the new line, so the new line starts on its own.
        if (::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n') line = "\r\n" + line;
    }
    std::size_t done = 0;
    while (done < line.size()) {
        ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        // An interrupted write is retried; a write of zero bytes counts as EIO so the loop cannot
        // spin.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int e = n < 0 ? errno : EIO;
            ::close(fd);
            throw EFCreateError("No se puede escribir el archivo \"" + path + "\". " + SysErrorMessage(e));
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

AnsiString TDisplayTPV::ASCIITOHEX(const AnsiString& text) {
    const std::string& s = text.Bytes();
    const std::size_t length = s.size();
    std::string out;
    out.reserve(length);
    // Example: the text \1FB gives the byte 0x1F followed by the letter B; A\0D gives A and 0x0D.
    for (std::size_t i = 0; i < length; ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // The two characters after the backslash, fewer at the end of the text.
        char digits[3] = {0, 0, 0};
        for (std::size_t k = 0; k < 2 && i + 1 + k < length; ++k) digits[k] = s[i + 1 + k];
        // A backslash at the very end, or one followed by a letter past F, gives the byte 0, as
        // HexToInt then returns 0.
        out += static_cast<char>(HexToInt(digits) & 0xFF);
        // Both characters are skipped even when HexToInt stopped at the first, so \AZ gives 0x0A
        // and the Z is dropped.
        i += 2;
    }
    return AnsiString::FromBytes(out);
}

int TDisplayTPV::HexToInt(const char* text) {
    int value = 0;
    // At most four characters, ending early at the terminator or the first character not taken;
    // for example "1F" is 31 and "2G" is 2.
    for (int k = 0; k < 4 && text[k] != '\0'; ++k) {
        const unsigned char c = static_cast<unsigned char>(text[k]);
        int digit;
        if (c >= 42 && c <= 63) digit = c & 0x0F;
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else break;
        value = value * 16 + digit;
    }
    return value;
}

// The OEM text is sent without ASCIITOHEX, so a backslash reaches the display as it is.
void TDisplayTPV::Print(const AnsiString& text) { Send(CharToOem(text)); }

void TDisplayTPV::SetMode(char c) {
    // The character goes in after the conversion: a backslash is sent as itself.
    const std::string& mask = modeMask_.Bytes();
    const std::string placeholder = kModePlaceholder;
    AnsiString bytes;
    std::size_t start = 0;
    for (;;) {
        // Each piece of the mask between placeholders is converted on its own; SetMode('A') with
        // the default mask sends 0x04, 0x01, M, A, 0x17.
        std::size_t k = mask.find(placeholder, start);
        bytes += ConstructCommand(
            AnsiString::FromBytes(mask.substr(start, k == std::string::npos ? std::string::npos : k - start)));
        if (k == std::string::npos) break;
        bytes += c;
        start = k + placeholder.size();
    }
    Send(bytes);
}

void TDisplayTPV::SelectCharacterSet(char c) {
    // The escape \04 becomes 0x04, followed by 0x01 and I; the character and the final 0x0F are
    // added after the conversion.
    Send(ConstructCommand(AnsiString::FromBytes("\\04\x01I")) + AnsiString(1, c) + AnsiString::FromBytes("\x0F"));
}

void TDisplayTPV::TurnAnunciatorONOFF(std::uint32_t a, std::uint32_t b) {
    // Indices are zero-based and must lie inside RowCount by ColCount; both go as decimal text, so
    // a = 1, b = 5 sends 0x1F, 0x23, '1', '5'.
    if (a >= RowCount || b >= ColCount) return;
    SendCommand(AnsiString::FromBytes("\\1F\\23" + std::to_string(a) + std::to_string(b)));
}

void TDisplayTPV::CursorRight() { SendCommand(commands_->CursorRight); }
void TDisplayTPV::CursorLeft() { SendCommand(commands_->CursorLeft); }
void TDisplayTPV::CursorUp() { SendCommand(commands_->CursorUp); }
void TDisplayTPV::CursorDown() { SendCommand(commands_->CursorDown); }
void TDisplayTPV::CursorMostRight() { SendCommand(commands_->CursorMostRight); }
void TDisplayTPV::CursorMostLeft() { SendCommand(commands_->CursorMostLeft); }
void TDisplayTPV::CursorHome() { SendCommand(commands_->CursorHome); }
void TDisplayTPV::CursorBottom() { SendCommand(commands_->CursorBottom); }
void TDisplayTPV::CursorPosition(std::uint32_t x, std::uint32_t y) {
    // The coordinate bytes are added after the conversion, so a value of 0x5C is not read as an
    // escape.
    Send(ConstructCommand(commands_->CursorPosition) + Byte(x) + Byte(y));
}
void TDisplayTPV::Clear() { SendCommand(commands_->Clear); }
void TDisplayTPV::ClearCursorLine() { SendCommand(commands_->ClearCursorLine); }
// A null text sends the Blink command alone.
void TDisplayTPV::Blink(const char* text) { SendCommand(commands_->Blink + AnsiString::FromBytes(text ? text : "")); }
void TDisplayTPV::Initialize() { SendCommand(commands_->Initialize); }
void TDisplayTPV::SelectOverwriteMode() { SendCommand(commands_->SelectOverwriteMode); }
void TDisplayTPV::SelectVerticalScrollMode() { SendCommand(commands_->SelectVerticalScrollMode); }
void TDisplayTPV::SelectHorizontalScrollMode() { SendCommand(commands_->SelectHorizontalScrollMode); }
void TDisplayTPV::SelfTest() { SendCommand(commands_->SelfTest); }
void TDisplayTPV::DisplayTime(std::uint16_t h, std::uint16_t m) {
    if (h > 23 || m > 59) return;
    // The hour and minute go as raw bytes, for example 14 and 5 as 0x0E and 0x05.
    Send(ConstructCommand(commands_->DisplayTime) + Byte(h) + Byte(m));
}
void TDisplayTPV::DisplayTimeContinuously() { SendCommand(commands_->DisplayTimeContinuously); }
