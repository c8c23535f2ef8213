#pragma once
// File and folder helpers (UTF-8 paths joined with "/").
#include <string>

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);  // symbolic links followed
// Creates the folder and every missing parent; true when it exists afterwards.
bool ForceDirectories(const std::string& path);
bool DeleteFile(const std::string& path);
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
