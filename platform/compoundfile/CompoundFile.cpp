/*
 * Opens an OLE2 compound file through libgsf, from a memory buffer or a regular file, and serves
 * its top-level streams by name. Each Open function ends in OpenInput, which wraps a libgsf input
 * in a root infile and stores both in Impl. Every lookup goes through Impl::Find, which returns a
 * fresh child reference, so each call starts at the beginning of its stream. Stream keeps one such
 * child for reads at chosen offsets, while ReadStream reads a whole child in bounded pieces. Every
 * failure raises ECompoundFileError with a Spanish message.
 */
#include "CompoundFile.h"

#include <fcntl.h>
#include <gsf/gsf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace compoundfile {

namespace {

// libgsf reports damaged files on the terminal as well as in its answers;
// the answers are enough.
void Quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// libgsf is set up once per process, however many files are opened and from whatever thread, and
// its log handlers are installed before the first parse can report anything.
void InitOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        // Its checks of a damaged file's structure are assertions (critical messages) too.
        auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE |
                                                  G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG);
        // Handlers are installed per log domain, so messages from other GLib users still reach the
        // terminal.
        for (const char* domain : {"libgsf", "libgsf:msole", "libgsf:utils"})
            g_log_set_handler(domain, levels, Quiet, nullptr);
    });
}

// The deleter behind both smart pointers; a null pointer is skipped, so an empty pointer can be
// destroyed or reset without a call into GLib.
struct Unref {
    void operator()(void* p) const {
        if (p != nullptr) g_object_unref(p);
    }
};
using InputPtr = std::unique_ptr<GsfInput, Unref>;
using InfilePtr = std::unique_ptr<GsfInfile, Unref>;

// Stream names match when they are equal after folding ASCII letters only: "workbook" matches
// "Workbook", but bytes outside ASCII, such as accented letters, must be identical.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// One message for every structural failure, so a damaged file and a file of another kind look the
// same to the user.
[[noreturn]] void Damaged() {
    throw ECompoundFileError("El archivo no es un documento compuesto válido o está dañado.");
}

}  // namespace

// Input shorter than the 8-byte signature is simply not a compound file, never an out-of-bounds
// read.
bool HasSignature(std::string_view bytes) {
    static const char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

// The members are destroyed in reverse order, so the root infile is released before the input it
// parses.
struct CompoundFile::Impl {
    InputPtr source;
    InfilePtr root;

    // A new reference to the top-level stream of that name, or none.
    InputPtr Find(std::string_view name) const {
        // Entries are scanned in directory order and the first stream whose name matches wins.
        int n = gsf_infile_num_children(root.get());
        for (int i = 0; i < n; ++i) {
            const char* childName = gsf_infile_name_by_index(root.get(), i);
            if (childName == nullptr || !SameName(childName, name)) continue;
            InputPtr child(gsf_infile_child_by_index(root.get(), i));
            if (!child) Damaged();
            // A storage is not a stream.
            if (GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0) continue;
            return child;
        }
        return nullptr;
    }
};

CompoundFile::CompoundFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
CompoundFile::~CompoundFile() = default;

namespace {

// libgsf's own error text is freed unread; whether a root came back is what decides success.
std::unique_ptr<CompoundFile::Impl> OpenInput(InputPtr source) {
    if (!source) Damaged();
    GError* err = nullptr;
    GsfInfile* root = gsf_infile_msole_new(source.get(), &err);
    if (err != nullptr) g_error_free(err);
    if (root == nullptr) Damaged();
    auto impl = std::make_unique<CompoundFile::Impl>();
    impl->source = std::move(source);
    impl->root.reset(root);
    return impl;
}

}  // namespace

// The signature is checked before any libgsf object is made, so bytes of another format fail at
// once with the usual message.
std::unique_ptr<CompoundFile> CompoundFile::OpenMemory(std::string_view bytes) {
    InitOnce();
    if (!HasSignature(bytes)) Damaged();
    // FALSE tells libgsf not to free the buffer, which is why the caller's bytes must outlive the
    // object.
    InputPtr source(gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.data()),
                                         static_cast<gsf_off_t>(bytes.size()), FALSE));
    return std::unique_ptr<CompoundFile>(new CompoundFile(OpenInput(std::move(source))));
}

std::unique_ptr<CompoundFile> CompoundFile::OpenFile(const std::string& path) {
    // Non-blocking, so that a named pipe with no writer cannot hold the open.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw ECompoundFileError("No se puede abrir el archivo.");
    // The path's descriptor is closed when this function returns, whether or not opening succeeds;
    // OpenDescriptor has kept its own duplicate by then.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    return OpenDescriptor(fd);
}

std::unique_ptr<CompoundFile> CompoundFile::OpenDescriptor(int fd) {
    InitOnce();
    // Checking the type before reading refuses folders, devices and pipes, which cannot be read at
    // arbitrary offsets.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) throw ECompoundFileError("La ruta indicada no es un archivo.");
    // The object works on a duplicate, so the caller's descriptor stays open and stays theirs.
    int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) throw ECompoundFileError("No se puede abrir el archivo.");
    std::FILE* f = ::fdopen(own, "rb");
    if (f == nullptr) {
        ::close(own);
        throw ECompoundFileError("No se puede abrir el archivo.");
    }
    // The duplicate shares the caller's position: the input seeks before it reads.
    std::rewind(f);
    // The input owns the FILE from here on and closes it.
    InputPtr source(gsf_input_stdio_new_FILE("", f, FALSE));
    // Here the FILE never reached an owner, so it is closed before raising.
    if (!source) {
        std::fclose(f);
        Damaged();
    }
    return std::unique_ptr<CompoundFile>(new CompoundFile(OpenInput(std::move(source))));
}

// A null name is kept as an empty string, so the list still has one element per directory entry.
std::vector<std::string> CompoundFile::Names() const {
    std::vector<std::string> names;
    int n = gsf_infile_num_children(impl_->root.get());
    for (int i = 0; i < n; ++i) {
        const char* name = gsf_infile_name_by_index(impl_->root.get(), i);
        names.emplace_back(name != nullptr ? name : "");
    }
    return names;
}

bool CompoundFile::HasStream(std::string_view name) const { return impl_->Find(name) != nullptr; }

std::uint64_t CompoundFile::StreamSize(std::string_view name) const {
    InputPtr child = impl_->Find(name);
    if (!child) throw ECompoundFileError("Falta el flujo \"" + std::string(name) + "\" en el documento.");
    gsf_off_t size = gsf_input_size(child.get());
    if (size < 0) Damaged();
    return static_cast<std::uint64_t>(size);
}

struct CompoundFile::Stream::Input {
    InputPtr child;
};

CompoundFile::Stream::Stream(std::unique_ptr<Input> input, std::uint64_t size)
    : input_(std::move(input)), size_(size) {}
CompoundFile::Stream::~Stream() = default;

// The end is checked as n > size_ - at rather than at + n > size_, so the sum cannot wrap: with
// size 100, at 90 and n 20, 20 > 10 raises. A zero-length read at the very end passes the check
// and does nothing.
void CompoundFile::Stream::Read(std::uint64_t at, std::size_t n, char* out) {
    if (at > size_ || n > size_ - at) Damaged();
    if (n == 0) return;
    if (gsf_input_seek(input_->child.get(), static_cast<gsf_off_t>(at), G_SEEK_SET)) Damaged();
    if (gsf_input_read(input_->child.get(), n, reinterpret_cast<guint8*>(out)) == nullptr) Damaged();
}

std::unique_ptr<CompoundFile::Stream> CompoundFile::OpenStream(std::string_view name) const {
    InputPtr child = impl_->Find(name);
    if (!child) throw ECompoundFileError("Falta el flujo \"" + std::string(name) + "\" en el documento.");
    gsf_off_t size = gsf_input_size(child.get());
    if (size < 0) Damaged();
    auto input = std::make_unique<Stream::Input>();
    input->child = std::move(child);
    return std::unique_ptr<Stream>(new Stream(std::move(input), static_cast<std::uint64_t>(size)));
}

// The declared size is compared with maxBytes before the buffer is allocated, so a damaged size
// field cannot trigger a huge allocation.
std::string CompoundFile::ReadStream(std::string_view name, std::uint64_t maxBytes) const {
    InputPtr child = impl_->Find(name);
    if (!child) throw ECompoundFileError("Falta el flujo \"" + std::string(name) + "\" en el documento.");
    gsf_off_t size = gsf_input_size(child.get());
    if (size < 0) Damaged();
    if (static_cast<std::uint64_t>(size) > maxBytes)
        throw ECompoundFileError("El flujo \"" + std::string(name) + "\" del documento es demasiado grande.");
    std::string out(static_cast<std::size_t>(size), '\0');
    // In pieces, so that a damaged sector chain fails where it breaks.
    std::size_t done = 0;
    while (done < out.size()) {
        // Pieces are at most 1 MiB: a 2.5 MiB stream is read as 1, 1 and 0.5 MiB.
        std::size_t n = std::min<std::size_t>(out.size() - done, 1 << 20);
        if (gsf_input_read(child.get(), n, reinterpret_cast<guint8*>(out.data() + done)) == nullptr) Damaged();
        done += n;
    }
    return out;
}

}  // namespace compoundfile
