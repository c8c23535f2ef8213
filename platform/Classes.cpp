#include "Classes.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "SysUtils.h"

namespace textlist {
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0, i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

namespace {
bool Sep(char c) { return c != '\0' && static_cast<unsigned char>(c) <= 32; }
}  // namespace

std::vector<std::string> ParseCommaText(std::string_view text) {
    // Text ends at its first NUL, as the class library's strings do.
    auto nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    std::vector<std::string> out;
    std::size_t p = 0;
    const std::size_t n = text.size();
    while (p < n && Sep(text[p])) ++p;
    while (p < n) {
        std::string field;
        if (text[p] == '"') {
            ++p;
            while (p < n) {
                if (text[p] == '"') {
                    if (p + 1 < n && text[p + 1] == '"') {
                        field += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                field += text[p++];
            }
        } else {
            std::size_t b = p;
            while (p<n&& static_cast<unsigned char>(text[p])> 32 && text[p] != ',') ++p;
            field.assign(text.substr(b, p - b));
        }
        out.push_back(std::move(field));
        while (p < n && Sep(text[p])) ++p;
        if (p < n && text[p] == ',') {
            if (p + 1 == n) out.emplace_back();
            do ++p;
            while (p < n && Sep(text[p]));
        }
    }
    return out;
}

std::string ToCommaText(const std::vector<std::string>& items) {
    if (items.size() == 1 && items[0].empty()) return "\"\"";
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string& s = items[i];
        bool quote = false;
        for (char c : s)
            if (c == '"' || c == ',' || static_cast<unsigned char>(c) <= 32) {
                quote = true;
                break;
            }
        if (quote) {
            out += '"';
            for (char c : s) {
                if (c == '"') out += '"';
                out += c;
            }
            out += '"';
        } else {
            out += s;
        }
        if (i + 1 < items.size()) out += ',';
    }
    return out;
}

bool SameName(std::string_view a, std::string_view b) { return SameText(a, b); }

void RaiseIndexError(int index) {
    throw EStringListError("Índice de lista fuera de límites (" + std::to_string(index) + ")");
}
}  // namespace textlist

std::string ReadFileBytes(const std::string& path) {
    // Non-blocking, so that a named pipe with no writer cannot hold the open, and only a
    // regular file is read: a folder or a device is refused instead of failing mid-read.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw EFOpenError("No se puede abrir el archivo \"" + path + "\". " + SysErrorMessage(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw EFOpenError("No se puede leer el archivo \"" + path + "\". " + SysErrorMessage(errno));
    if (!S_ISREG(st.st_mode))
        throw EFOpenError("No se puede abrir el archivo \"" + path + "\". La ruta indicada no es un archivo.");
    std::string data;
    data.reserve(static_cast<std::size_t>(st.st_size));
    char block[65536];
    for (;;) {
        ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EFOpenError("No se puede leer el archivo \"" + path + "\". " + SysErrorMessage(errno));
        if (n == 0) break;
        data.append(block, static_cast<std::size_t>(n));
    }
    return data;
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
    // A file without any write permission is refused even to whoever may
    // write anything (root), as Windows refuses a read-only one.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0)
        throw EFCreateError("No se puede crear el archivo \"" + path + "\". " + SysErrorMessage(EACCES));
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw EFCreateError("No se puede crear el archivo \"" + path + "\". " + SysErrorMessage(errno));
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    int e = errno;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) throw EFCreateError("No se puede escribir el archivo \"" + path + "\". " + SysErrorMessage(e ? e : EIO));
}

int CreateTempFile(std::string& pathTemplate, unsigned mode) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr std::size_t kCount = sizeof kLetters - 1;
    const std::size_t n = pathTemplate.size();
    if (n < 6 || pathTemplate.compare(n - 6, 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return -1;
    }
    thread_local std::mt19937_64 random([] {
        std::seed_seq seed{static_cast<std::uint64_t>(std::random_device{}()),
                           static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()),
                           static_cast<std::uint64_t>(::getpid())};
        return std::mt19937_64(seed);
    }());
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::uint64_t bits = random();
        for (std::size_t i = n - 6; i < n; ++i, bits /= kCount) pathTemplate[i] = kLetters[bits % kCount];
        // The kernel takes the umask (or the folder's default ACL) off, as
        // for any file the user makes; mkstemp would give 0600.
        int fd = ::open(pathTemplate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode & 0777));
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

namespace {
// The file a path names once every symbolic link at its end is
// followed (a dangling link names the file it would create).
std::string FollowLinks(const std::string& path) {
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        ssize_t n = ::readlink(p.c_str(), target.data(), target.size());
        if (n < 0) throw EFCreateError("No se puede crear el archivo \"" + path + "\". " + SysErrorMessage(errno));
        target.resize(static_cast<std::size_t>(n));
        if (!target.empty() && target[0] != '/') {
            std::size_t slash = p.rfind('/');
            if (slash != std::string::npos) target = p.substr(0, slash + 1) + target;
        }
        p = target;
    }
    throw EFCreateError("No se puede crear el archivo \"" + path + "\". " + SysErrorMessage(ELOOP));
}

// Writes all of `bytes`; 0, or the error.
int WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return 0;
}

// Gives the new file, still the writer's alone, the replaced one's owner and
// group, and only then its mode, before a byte is in it; 0, or the error.
// Where the writer may not give the owner away, the group is kept if it can
// be; where the group cannot be kept either, it gets no more than others had,
// and a set-user-id bit goes with an owner that changed: nobody but the writer
// reads the new contents who could not read the old ones.
int TakeOverAccess(int fd, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) return errno;
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        if (::fstat(fd, &now) != 0) return errno;
    }
    mode_t mode = old.st_mode & 07777;
    if (now.st_uid != old.st_uid) mode &= ~mode_t{S_ISUID};
    if (now.st_gid != old.st_gid) mode = (mode & ~mode_t{S_IRWXG | S_ISGID}) | (mode & (mode << 3) & S_IRWXG);
    return ::fchmod(fd, mode) != 0 ? errno : 0;
}

std::function<void(int)>& TemporaryFileWatch() {
    static std::function<void(int)> watch;
    return watch;
}

// Writes the folder holding `file` to the disk, so that a power cut after the
// rename cannot lose the new name (and with it the file); 0, or the error.
// The rename has already put the new contents in place, but a disk that
// fails to store the folder may give the old file back, or none, at the next
// start: that is reported, as a repeated write costs little and a file taken
// for saved that is not costs the import. Where the folder cannot be opened
// (a folder the writer may write but not read) or its file system cannot sync
// folders, nothing more can be done and the write stands.
int SyncFolder(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    int err = ::fsync(fd) != 0 ? errno : 0;
    ::close(fd);
    return err == EINVAL || err == ENOTSUP ? 0 : err;
}

// A temporary file beside the target, filled by `write` (0 or an error),
// renamed over the target only when whole.
void ReplaceAtomically(const std::string& path, const std::function<int(int)>& write) {
    // A link (into the folder another program imports from, say) keeps
    // pointing at the new contents: the file it names is the one replaced.
    const std::string target = FollowLinks(path);
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // The rename would only ask the folder; a file the user made read-only
    // is refused, as Windows refuses to write it. Whoever may write anything
    // (root) is refused only a file with no write permission at all.
    if (replacing && ((old.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)) {
        const int err = (old.st_mode & 0222) == 0 || errno == EPERM ? EACCES : errno;
        throw EFCreateError("No se puede crear el archivo \"" + path + "\". " + SysErrorMessage(err));
    }
    // Created for the writer alone: until it has the replaced file's owner and
    // group it has the writer's, or a set-group-id folder's, and a descriptor
    // opened then would keep reading whatever is written later. Only then does
    // it get its mode, before anything is written, so at no moment can anyone
    // open it who could not open the old file. A new file gets the usual
    // permissions at once.
    std::string tmp = target + ".tmp-XXXXXX";
    int fd = CreateTempFile(tmp, replacing ? 0600 : 0666);
    if (fd < 0) throw EFCreateError("No se puede crear el archivo \"" + path + "\". " + SysErrorMessage(errno));
    if (TemporaryFileWatch()) TemporaryFileWatch()(fd);
    int err = replacing ? TakeOverAccess(fd, old) : 0;
    try {
        if (!err) err = write(fd);
    } catch (...) {
        ::close(fd);
        ::unlink(tmp.c_str());
        throw;
    }
    if (!err && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && std::rename(tmp.c_str(), target.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(tmp.c_str());
        throw EFCreateError("No se puede escribir el archivo \"" + path + "\". " + SysErrorMessage(err));
    }
    if (int folderErr = SyncFolder(target))
        throw EFCreateError("No se puede escribir el archivo \"" + path + "\". " + SysErrorMessage(folderErr));
}
}  // namespace

void SetTemporaryFileWatchForTests(std::function<void(int fd)> watch) { TemporaryFileWatch() = std::move(watch); }

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
    ReplaceAtomically(path, [&](int fd) { return WriteAll(fd, bytes); });
}

void WriteFileAtomically(const std::string& path, const std::function<bool(std::string&)>& next) {
    ReplaceAtomically(path, [&](int fd) {
        std::string piece;
        for (;;) {
            piece.clear();
            if (!next(piece)) return 0;
            if (int err = WriteAll(fd, piece)) return err;
        }
    });
}

std::string DecodeText(std::string_view b, TTextEncoding& enc, bool unmarkedUtf8) {
    unicode::Form form = unicode::TextForm(b, unmarkedUtf8);
    switch (form) {
        case unicode::Form::None: enc = TTextEncoding::Ansi; break;
        case unicode::Form::Utf8: enc = TTextEncoding::Utf8; break;
        case unicode::Form::Utf16LE: enc = TTextEncoding::Utf16LE; break;
        case unicode::Form::Utf16BE: enc = TTextEncoding::Utf16BE; break;
        case unicode::Form::Utf32LE: enc = TTextEncoding::Utf32LE; break;
        case unicode::Form::Utf32BE: enc = TTextEncoding::Utf32BE; break;
    }
    return unicode::ToUtf8(b, form);
}

std::string EncodeText(std::string_view s, TTextEncoding enc, bool withBom) {
    switch (enc) {
        case TTextEncoding::Ansi: return cp1252::FromUtf8(s);
        case TTextEncoding::Utf8: return (withBom ? std::string("\xEF\xBB\xBF") : std::string()) + std::string(s);
        case TTextEncoding::Utf16LE:
        case TTextEncoding::Utf16BE: {
            bool le = enc == TTextEncoding::Utf16LE;
            std::string out;
            if (withBom) out = le ? "\xFF\xFE" : "\xFE\xFF";
            auto put = [&](char32_t u) {
                char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>((u >> 8) & 0xFF);
                if (le) {
                    out += lo;
                    out += hi;
                } else {
                    out += hi;
                    out += lo;
                }
            };
            std::size_t i = 0;
            while (i < s.size()) {
                char32_t cp = utf8::Next(s, i);
                if (cp >= 0x10000) {
                    cp -= 0x10000;
                    put(0xD800 + (cp >> 10));
                    put(0xDC00 + (cp & 0x3FF));
                } else {
                    put(cp);
                }
            }
            return out;
        }
        case TTextEncoding::Utf32LE:
        case TTextEncoding::Utf32BE: {
            bool le = enc == TTextEncoding::Utf32LE;
            std::string out;
            if (withBom) out = le ? std::string("\xFF\xFE\0\0", 4) : std::string("\0\0\xFE\xFF", 4);
            std::size_t i = 0;
            while (i < s.size()) {
                char32_t cp = utf8::Next(s, i);
                for (int k = 0; k < 4; ++k) out += static_cast<char>(cp >> (le ? 8 * k : 8 * (3 - k)) & 0xFF);
            }
            return out;
        }
    }
    return std::string(s);
}

void LoadFromFile(TStringList& list, const std::string& path) {
    std::string bytes = ReadFileBytes(path);
    TTextEncoding enc;
    std::string text = DecodeText(bytes, enc);
    list.SetText(text);
    list.SetEncoding(enc);
}

void SaveToFile(const TStringList& list, const std::string& path) {
    WriteFileBytes(path, EncodeText(list.Text(), list.Encoding()));
}

void LoadFromFile(TAnsiStringList& list, const std::string& path) {
    list.SetText(AnsiString::FromBytes(ReadFileBytes(path)));
}

void SaveToFile(const TAnsiStringList& list, const std::string& path) { WriteFileBytes(path, list.Text().Bytes()); }
