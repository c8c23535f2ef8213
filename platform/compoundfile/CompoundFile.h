#pragma once
// A compound file (OLE2 structured storage) opened read-only: its top-level
// streams by name, each read whole within a bound the caller gives or in pieces.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Exceptions.h"

namespace compoundfile {

// Why a compound file could not be opened or read, in Spanish.
PLANORA_EXCEPTION(ECompoundFileError, Exception);

// True when the bytes begin with the compound-file signature.
bool HasSignature(std::string_view bytes);

class CompoundFile {
public:
    // The bytes are not copied: they must outlive the object.
    static std::unique_ptr<CompoundFile> OpenMemory(std::string_view bytes);
    // Regular files only: a folder, device or named pipe is refused without blocking.
    static std::unique_ptr<CompoundFile> OpenFile(const std::string& path);
    // An open regular file, read where its streams lie instead of whole; the
    // descriptor stays the caller's (a duplicate of it is kept).
    static std::unique_ptr<CompoundFile> OpenDescriptor(int fd);
    ~CompoundFile();
    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;

    // Names (UTF-8) of the top-level streams and storages, in directory order.
    std::vector<std::string> Names() const;
    // Whether a top-level stream of that name exists (case-insensitive).
    bool HasStream(std::string_view name) const;
    // The stream's size in bytes; raises when it is missing.
    std::uint64_t StreamSize(std::string_view name) const;
    // The whole stream; raises when it is missing, larger than maxBytes or cut short.
    std::string ReadStream(std::string_view name, std::uint64_t maxBytes) const;

    // A stream read in pieces, for one too large to hold whole. It keeps the
    // compound file open: the file must outlive it.
    class Stream {
    public:
        ~Stream();
        Stream(const Stream&) = delete;
        Stream& operator=(const Stream&) = delete;
        std::uint64_t Size() const { return size_; }
        // n bytes from `at` into out; raises when they lie beyond the stream or its sector chain breaks.
        void Read(std::uint64_t at, std::size_t n, char* out);

        struct Input;

    private:
        friend class CompoundFile;
        Stream(std::unique_ptr<Input> input, std::uint64_t size);
        std::unique_ptr<Input> input_;
        std::uint64_t size_;
    };
    // The stream of that name; raises when it is missing.
    std::unique_ptr<Stream> OpenStream(std::string_view name) const;

    struct Impl;  // libgsf's objects, kept out of this header

private:
    explicit CompoundFile(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace compoundfile
