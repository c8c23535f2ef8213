#pragma once
// File and folder helpers (UTF-8 paths joined with "/").
#include <cstdint>
#include <optional>
#include <string>

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);  // symbolic links followed
// Creates the folder and every missing parent; true when it exists afterwards.
bool ForceDirectories(const std::string& path);
bool DeleteFile(const std::string& path);
// What tells one state of a file from another: device, inode, size and
// modification time. A file saved again, or replaced, has another stamp.
struct TFileStamp {
    std::uint64_t Device = 0, Inode = 0;
    std::int64_t Size = 0, ModifiedSeconds = 0, ModifiedNanoseconds = 0;
    bool operator==(const TFileStamp&) const = default;
};
// The stamp of the file at `path` (links followed); none when it cannot be read.
std::optional<TFileStamp> FileStamp(const std::string& path);
// Copies, replacing the target; false on failure.
bool CopyFile(const std::string& from, const std::string& to);
// Atomically replaces "to" with "from" (same folder); false on failure.
bool RenameFile(const std::string& from, const std::string& to);
std::string ExtractFilePath(const std::string& path);  // up to and including the last "/"
std::string ExtractFileName(const std::string& path);
std::string ExtractFileExt(const std::string& path);  // with its ".", or ""
std::string IncludeTrailingPathDelimiter(const std::string& path);
// The folder of the running program, with no trailing "/".
std::string ApplicationFolder();
std::string ApplicationExeName();
