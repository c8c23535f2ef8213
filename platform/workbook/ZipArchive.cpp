#include "ZipArchive.h"

#include <expat.h>
#include <zip.h>

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>
#include <vector>

#include "Workbook.h"

namespace workbook {

namespace {

EWorkbookError Damaged() {
    return EWorkbookError("El archivo no es un libro válido: el archivo comprimido está dañado o incompleto.");
}

// Two entries of one name leave it open which copy is the book: one program
// reads the first, another the last. Such a package is refused as damaged.
// Names are compared exactly, as zip names are case-sensitive.
bool HasRepeatedName(zip* z) {
    zip_int64_t count = zip_get_num_entries(z, 0);
    std::unordered_set<std::string_view> seen;
    seen.reserve(static_cast<std::size_t>(std::max<zip_int64_t>(count, 0)));
    for (zip_int64_t i = 0; i < count; ++i) {
        // The names as the parts are looked up by.
        const char* name = zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
        if (name != nullptr && !seen.insert(name).second) return true;
    }
    return false;
}

// Reads n bytes at an offset of the archive; false when they are not there.
using RawReader = std::function<bool(std::uint64_t offset, std::size_t n, std::string& out)>;

std::uint64_t Le(std::string_view b, std::size_t at, std::size_t bytes) {
    std::uint64_t v = 0;
    for (std::size_t k = bytes; k-- > 0;) v = v << 8 | static_cast<unsigned char>(b[at + k]);
    return v;
}

constexpr std::size_t kEndRecord = 22, kLocator = 20, kZip64End = 56, kCentralHeader = 46;

struct Directory {
    std::uint64_t offset = 0, size = 0;
    bool readable = false;  // false: named by a zip64 record that is not there
};

// Whether an end record at `at` of the file could be the one libzip takes, and
// the directory it names. libzip tries each one in its window and keeps one
// whose directory it can read: a directory that does not begin with a central
// header (unless it is empty) or that runs into the record is none.
bool Candidate(std::uint64_t at, std::string_view record, bool zip64, const RawReader& read, Directory& dir) {
    std::uint64_t entries = Le(record, 10, 2);
    dir = Directory{Le(record, 16, 4), Le(record, 12, 4), true};
    if (zip64) {
        // The locator just before the record points at the zip64 record, and
        // libzip then takes the directory from it alone.
        std::string locator, big;
        if (!read(at - kLocator, kLocator, locator)) return false;
        const std::uint64_t bigAt = Le(locator, 8, 8);
        if (bigAt > at - kLocator || at - kLocator - bigAt < kZip64End || !read(bigAt, kZip64End, big) ||
            big.compare(0, 4, "PK\x06\x06") != 0) {
            dir = Directory{};
            return true;
        }
        entries = Le(big, 32, 8);
        dir = Directory{Le(big, 48, 8), Le(big, 40, 8), true};
    }
    if (dir.size == 0 && entries == 0) return true;
    std::string magic;
    return dir.offset <= at && dir.size <= at - dir.offset && read(dir.offset, 4, magic) &&
           magic == std::string_view("PK\x01\x02", 4);
}

// The central directory libzip opened, looked for as it looks for it: an end
// record's signature in the last 65,577 bytes with a whole record after it.
// False when more than one record there names a directory: which one is the
// book is then libzip's guess, and a check that walks another one sees other
// names than the reader. Such a package is refused as damaged.
bool FindDirectory(std::uint64_t size, const RawReader& read, std::optional<Directory>& found) {
    constexpr std::size_t kWindow = 65535 + kEndRecord + kLocator;
    const std::size_t window = static_cast<std::size_t>(std::min<std::uint64_t>(size, kWindow));
    const std::uint64_t base = size - window;
    std::string tail;
    if (window < kEndRecord || !read(base, window, tail)) return true;
    const std::string_view magic("PK\x05\x06", 4);
    for (std::size_t at = window == kWindow ? kLocator : 0; (at = tail.find(magic, at)) != std::string::npos; ++at) {
        if (window - at < kEndRecord) break;
        const bool zip64 = at >= kLocator && tail.compare(at - kLocator, 4, "PK\x06\x07") == 0;
        Directory dir;
        if (!Candidate(base + at, std::string_view(tail).substr(at, kEndRecord), zip64, read, dir)) continue;
        if (found) return false;
        found = dir;
    }
    return true;
}

// Whether the directory libzip opened is one this check cannot follow, or one
// holding a name with a NUL byte. libzip shows that byte as a blank, but a
// program that takes names as C strings cuts the name there, so "sheet1.xml"
// followed by a NUL and more is another copy of "sheet1.xml" to it. The
// directory is read a window at a time, so a hostile record naming the whole
// file as its directory costs no more memory than a small one.
bool DirectoryRefused(std::uint64_t size, const RawReader& read, std::uint64_t entries) {
    std::optional<Directory> dir;
    if (!FindDirectory(size, read, dir)) return true;
    if (!dir) return entries != 0;
    if (!dir->readable) return true;
    constexpr std::size_t kChunk = 1 << 20;
    std::string buf;
    std::uint64_t bufAt = 0;
    // `n` bytes at `at` of the directory, or nullptr when it ends before them.
    auto bytes = [&](std::uint64_t at, std::size_t n) -> const char* {
        if (at > dir->size || dir->size - at < n) return nullptr;
        if (buf.empty() || at < bufAt || at - bufAt > buf.size() || buf.size() - (at - bufAt) < n) {
            const std::size_t len = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, dir->size - at));
            if (!read(dir->offset + at, len, buf)) return nullptr;
            bufAt = at;
        }
        return buf.data() + (at - bufAt);
    };
    std::uint64_t walked = 0, at = 0;
    for (; at < dir->size && walked < entries; ++walked) {
        const char* header = bytes(at, kCentralHeader);
        if (header == nullptr || std::memcmp(header, "PK\x01\x02", 4) != 0) return true;
        const std::string_view h(header, kCentralHeader);
        const std::size_t nameLength = static_cast<std::size_t>(Le(h, 28, 2));
        const std::uint64_t next = at + kCentralHeader + nameLength + Le(h, 30, 2) + Le(h, 32, 2);
        const char* name = bytes(at + kCentralHeader, nameLength);
        if (name == nullptr || next > dir->size) return true;
        if (std::memchr(name, '\0', nameLength) != nullptr) return true;
        at = next;
    }
    // Another count of entries than libzip's is another directory than its.
    return walked != entries;
}

RawReader FromMemory(std::string_view bytes) {
    return [bytes](std::uint64_t offset, std::size_t n, std::string& out) {
        if (offset > bytes.size() || bytes.size() - offset < n) return false;
        out.assign(bytes.substr(static_cast<std::size_t>(offset), n));
        return true;
    };
}

RawReader FromDescriptor(int fd) {
    return [fd](std::uint64_t offset, std::size_t n, std::string& out) {
        out.assign(n, '\0');
        std::size_t done = 0;
        while (done < n) {
            ssize_t got = ::pread(fd, out.data() + done, n - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    };
}

std::uint64_t FileSize(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

}  // namespace

ZipArchive::ZipArchive(std::string_view bytes, std::uint64_t maxInflatedBytes) : budget_(maxInflatedBytes) {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
    if (src != nullptr) {
        zip_ = zip_open_from_source(src, ZIP_RDONLY, &err);
        if (zip_ == nullptr) zip_source_free(src);
    }
    zip_error_fini(&err);
    if (zip_ == nullptr) throw Damaged();
    RefuseRepeatedNames(bytes.size(), FromMemory(bytes));
}

ZipArchive::ZipArchive(ByPath, const std::string& path, std::uint64_t maxInflatedBytes) : budget_(maxInflatedBytes) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw EFOpenError("No se puede abrir el archivo \"" + path + "\". " + SysErrorMessage(errno));
    if (!S_ISREG(st.st_mode))
        throw EFOpenError("No se puede abrir el archivo \"" + path + "\". " + SysErrorMessage(EISDIR));
    int code = 0;
    zip_ = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (zip_ == nullptr) {
        if (code == ZIP_ER_OPEN || code == ZIP_ER_READ)
            throw EFOpenError("No se puede abrir el archivo \"" + path + "\". " + SysErrorMessage(errno ? errno : EIO));
        throw Damaged();
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    struct Closer {
        int fd;
        ~Closer() {
            if (fd >= 0) ::close(fd);
        }
    } closer{fd};
    RefuseRepeatedNames(fd >= 0 ? FileSize(fd) : 0, FromDescriptor(fd));
}

ZipArchive::ZipArchive(ByDescriptor, int fd, std::uint64_t maxInflatedBytes) : budget_(maxInflatedBytes) {
    int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    FILE* file = copy >= 0 ? ::fdopen(copy, "rb") : nullptr;
    if (file == nullptr) {
        if (copy >= 0) ::close(copy);
        throw EWorkbookError("No se puede leer el archivo.");
    }
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_filep_create(file, 0, -1, &err);
    if (src == nullptr) {
        std::fclose(file);
    } else {
        zip_ = zip_open_from_source(src, ZIP_RDONLY, &err);
        if (zip_ == nullptr) zip_source_free(src);  // closes the file
    }
    zip_error_fini(&err);
    if (zip_ == nullptr) throw Damaged();
    RefuseRepeatedNames(FileSize(fd), FromDescriptor(fd));
}

ZipArchive::~ZipArchive() {
    if (zip_ != nullptr) zip_discard(zip_);
}

void ZipArchive::RefuseRepeatedNames(std::uint64_t size, const RawReader& read) {
    const zip_int64_t entries = zip_get_num_entries(zip_, 0);
    if (!HasRepeatedName(zip_) &&
        !DirectoryRefused(size, read, static_cast<std::uint64_t>(std::max<zip_int64_t>(entries, 0))))
        return;
    zip_discard(zip_);
    zip_ = nullptr;
    throw Damaged();
}

zip_int64_t ZipArchive::Locate(const std::string& name) const {
    // The exact name first: another entry that differs from it only in case is another part.
    zip_int64_t index = zip_name_locate(zip_, name.c_str(), 0);
    if (index >= 0) return index;
    index = zip_name_locate(zip_, name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) return index;
    // Without the exact name, two that differ from it only in case leave it
    // open which one is the part, as two copies of one name do.
    zip_int64_t count = zip_get_num_entries(zip_, 0);
    for (zip_int64_t i = index + 1; i < count; ++i) {
        const char* other = zip_get_name(zip_, static_cast<zip_uint64_t>(i), 0);
        if (other != nullptr && ::strcasecmp(other, name.c_str()) == 0) throw Damaged();
    }
    return index;
}

bool ZipArchive::Has(const std::string& name) const { return Locate(name) >= 0; }

namespace {

constexpr std::size_t kChunk = 65536;
// Parts at least this large are inflated by a worker thread, a few chunks ahead
// of the parser, as a spreadsheet program reads in a process of its own; the
// chunks reach the sink in the same order and the same errors stop them.
constexpr zip_uint64_t kAheadBytes = 1024 * 1024;
constexpr std::size_t kAheadChunks = 4;

}  // namespace

void ZipArchive::Stream(const std::string& name, const std::function<void(const char*, std::size_t)>& sink) {
    zip_int64_t index = Locate(name);
    if (index < 0) throw EWorkbookError("Falta la parte \"" + name + "\" del libro.");
    zip_file_t* f = zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0);
    if (f == nullptr) throw EWorkbookError("No se puede descomprimir la parte \"" + name + "\" del libro.");
    struct Closer {
        zip_file_t* f;
        ~Closer() { zip_fclose(f); }
    } closer{f};
    auto damaged = [&] { return EWorkbookError("La parte \"" + name + "\" del libro está dañada o incompleta."); };
    auto tooLarge = [] {
        return EWorkbookError("El libro descomprimido es demasiado grande; el archivo puede estar dañado.");
    };

    zip_stat_t st;
    zip_stat_init(&st);
    bool large = zip_stat_index(zip_, static_cast<zip_uint64_t>(index), 0, &st) == 0 &&
                 (st.valid & ZIP_STAT_SIZE) != 0 && st.size >= kAheadBytes;
    if (!large) {
        std::vector<char> buf(kChunk);
        for (;;) {
            zip_int64_t n = zip_fread(f, buf.data(), kChunk);
            if (n < 0) throw damaged();
            if (n == 0) break;
            if (static_cast<std::uint64_t>(n) > budget_) throw tooLarge();
            budget_ -= static_cast<std::uint64_t>(n);
            sink(buf.data(), static_cast<std::size_t>(n));
        }
        return;
    }

    // A ring of chunks: the worker fills, this thread hands them on in order.
    enum class End { None, Done, Damaged, TooLarge };
    struct Ring {
        std::mutex m;
        std::condition_variable cv;
        std::vector<char> data = std::vector<char>(kAheadChunks * kChunk);
        std::size_t sizes[kAheadChunks] = {};
        std::size_t filled = 0, head = 0;  // chunks ready; the next to hand on
        End end = End::None;
        bool cancel = false;
    } ring;
    std::thread worker([&] {
        for (std::size_t slot = 0;; slot = (slot + 1) % kAheadChunks) {
            {
                std::unique_lock<std::mutex> lock(ring.m);
                ring.cv.wait(lock, [&] { return ring.cancel || ring.filled < kAheadChunks; });
                if (ring.cancel) return;
            }
            zip_int64_t n = zip_fread(f, ring.data.data() + slot * kChunk, kChunk);
            End end = n < 0                                     ? End::Damaged
                      : n == 0                                  ? End::Done
                      : static_cast<std::uint64_t>(n) > budget_ ? End::TooLarge
                                                                : End::None;
            if (end == End::None) budget_ -= static_cast<std::uint64_t>(n);
            std::lock_guard<std::mutex> lock(ring.m);
            if (end != End::None) {
                ring.end = end;
            } else {
                ring.sizes[slot] = static_cast<std::size_t>(n);
                ++ring.filled;
            }
            ring.cv.notify_all();
            if (end != End::None) return;
        }
    });
    struct Joiner {
        Ring& ring;
        std::thread& worker;
        ~Joiner() {
            {
                std::lock_guard<std::mutex> lock(ring.m);
                ring.cancel = true;
            }
            ring.cv.notify_all();
            worker.join();
        }
    } joiner{ring, worker};
    for (;;) {
        std::size_t slot, size;
        {
            std::unique_lock<std::mutex> lock(ring.m);
            ring.cv.wait(lock, [&] { return ring.filled > 0 || ring.end != End::None; });
            if (ring.filled == 0) {
                if (ring.end == End::Damaged) throw damaged();
                if (ring.end == End::TooLarge) throw tooLarge();
                return;
            }
            slot = ring.head;
            size = ring.sizes[slot];
        }
        sink(ring.data.data() + slot * kChunk, size);
        std::lock_guard<std::mutex> lock(ring.m);
        ring.head = (ring.head + 1) % kAheadChunks;
        --ring.filled;
        ring.cv.notify_all();
    }
}

std::string ZipArchive::ReadAll(const std::string& name) {
    std::string out;
    Stream(name, [&](const char* p, std::size_t n) { out.append(p, n); });
    return out;
}

std::string_view LocalName(const char* name) {
    // One pass: names are short and every element and attribute comes here.
    const char* start = name;
    const char* p = name;
    for (; *p != '\0'; ++p)
        if (*p == ':') start = p + 1;
    return std::string_view(start, static_cast<std::size_t>(p - start));
}

const char* XmlHandler::Attr(const char** attrs, std::string_view localName) {
    for (const char** a = attrs; a != nullptr && *a != nullptr; a += 2)
        if (LocalName(a[0]) == localName) return a[1];
    return nullptr;
}

struct XmlCallbacks {
    static void Start(void* ud, const XML_Char* name, const XML_Char** attrs) {
        auto* h = static_cast<XmlHandler*>(ud);
        if (h->error_) return;
        try {
            // Every open element costs the parser memory: a deep file stops here.
            if (++h->depth_ > kMaxXmlDepth)
                throw EWorkbookError("La parte \"" + h->entry_ + "\" del libro anida más de " +
                                     std::to_string(kMaxXmlDepth) + " elementos XML; el archivo puede estar dañado.");
            h->Start(LocalName(name), attrs);
        } catch (...) {
            h->error_ = std::current_exception();
            XML_StopParser(h->parser_, XML_FALSE);
        }
    }
    static void End(void* ud, const XML_Char* name) {
        auto* h = static_cast<XmlHandler*>(ud);
        if (h->error_) return;
        try {
            --h->depth_;
            h->End(LocalName(name));
        } catch (...) {
            h->error_ = std::current_exception();
            XML_StopParser(h->parser_, XML_FALSE);
        }
    }
    static void Chars(void* ud, const XML_Char* s, int len) {
        auto* h = static_cast<XmlHandler*>(ud);
        if (h->error_) return;
        try {
            h->Text(std::string_view(s, static_cast<std::size_t>(len)));
        } catch (...) {
            h->error_ = std::current_exception();
            XML_StopParser(h->parser_, XML_FALSE);
        }
    }
    // Office files never declare a document type; refusing one keeps entity tricks out.
    static void Doctype(void* ud, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        auto* h = static_cast<XmlHandler*>(ud);
        if (!h->error_) h->error_ = std::make_exception_ptr(EWorkbookError("El libro contiene XML no admitido (DTD)."));
        XML_StopParser(h->parser_, XML_FALSE);
    }
};

namespace {

struct ParserGuard {
    XML_Parser p;
    ~ParserGuard() { XML_ParserFree(p); }
};

// What went wrong in a damaged part, in a few Spanish words.
const char* XmlFault(XML_Error code) {
    switch (code) {
        case XML_ERROR_NO_MEMORY: return "memoria insuficiente";
        case XML_ERROR_SYNTAX: return "error de sintaxis";
        case XML_ERROR_NO_ELEMENTS: return "no hay ningún elemento";
        case XML_ERROR_INVALID_TOKEN: return "carácter o marca no válidos";
        case XML_ERROR_UNCLOSED_TOKEN: return "etiqueta sin cerrar";
        case XML_ERROR_PARTIAL_CHAR: return "carácter incompleto";
        case XML_ERROR_TAG_MISMATCH: return "etiqueta de cierre que no corresponde";
        case XML_ERROR_DUPLICATE_ATTRIBUTE: return "atributo repetido";
        case XML_ERROR_JUNK_AFTER_DOC_ELEMENT: return "contenido tras el final del documento";
        case XML_ERROR_UNDEFINED_ENTITY: return "entidad no definida";
        case XML_ERROR_BAD_CHAR_REF: return "referencia a un carácter no válido";
        case XML_ERROR_MISPLACED_XML_PI: return "declaración XML fuera de lugar";
        case XML_ERROR_UNKNOWN_ENCODING: return "codificación desconocida";
        case XML_ERROR_INCORRECT_ENCODING: return "codificación incorrecta";
        case XML_ERROR_UNCLOSED_CDATA_SECTION: return "sección CDATA sin cerrar";
        case XML_ERROR_UNBOUND_PREFIX: return "prefijo de espacio de nombres no declarado";
        case XML_ERROR_XML_DECL: return "declaración XML mal formada";
        default: return "XML mal formado";
    }
}

XML_Parser NewParser(XmlHandler* h) {
    XML_Parser p = XML_ParserCreate("UTF-8");
    if (p == nullptr) throw std::bad_alloc();
    XML_SetUserData(p, h);
    XML_SetElementHandler(p, XmlCallbacks::Start, XmlCallbacks::End);
    XML_SetCharacterDataHandler(p, XmlCallbacks::Chars);
    XML_SetStartDoctypeDeclHandler(p, XmlCallbacks::Doctype);
    return p;
}

}  // namespace

void XmlHandler::Parse(ZipArchive& zip, const std::string& entry) {
    ParserGuard g{NewParser(this)};
    parser_ = g.p;
    error_ = nullptr;
    entry_ = entry;
    depth_ = 0;
    auto fail = [&]() {
        if (error_) std::rethrow_exception(error_);
        throw EWorkbookError("La parte \"" + entry + "\" del libro no es XML válido (línea " +
                             std::to_string(XML_GetCurrentLineNumber(g.p)) + ": " + XmlFault(XML_GetErrorCode(g.p)) +
                             ").");
    };
    zip.Stream(entry, [&](const char* p, std::size_t n) {
        if (XML_Parse(g.p, p, static_cast<int>(n), XML_FALSE) != XML_STATUS_OK) fail();
    });
    if (XML_Parse(g.p, "", 0, XML_TRUE) != XML_STATUS_OK) fail();
    if (error_) std::rethrow_exception(error_);
}

void XmlHandler::ParseText(std::string_view xml, const std::string& entry) {
    ParserGuard g{NewParser(this)};
    parser_ = g.p;
    error_ = nullptr;
    entry_ = entry;
    depth_ = 0;
    if (XML_Parse(g.p, xml.data(), static_cast<int>(xml.size()), XML_TRUE) != XML_STATUS_OK || error_) {
        if (error_) std::rethrow_exception(error_);
        throw EWorkbookError("La parte \"" + entry + "\" del libro no es XML válido.");
    }
}

}  // namespace workbook
