#pragma once
// The class library's ini-file class with the rules of Windows private profile
// files: section and key names compare without regard to case, the first
// matching section and key win, one pair of enclosing quotes is removed on
// read, and every write reaches the disk at once (the writes under a
// TIniWriteScope together, in one replacement of the file).
//
// The file is kept parsed in memory and read again only when it changed on
// disk, because callers read keys for every row they convert; a TIniReadScope
// makes that check once for all the keys of one row.
#include <cstdint>
#include <string>
#include <vector>

#include "Classes.h"
#include "SysUtils.h"

class TIniFile {
public:
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return fileName_; }

    // A missing file, section or key gives the default; a key present with an
    // empty value gives "".
    std::string ReadString(const std::string& section, const std::string& ident, const std::string& def) const;
    // The class library's integer syntax (sign, "$" or "0x" hexadecimal); anything else gives the default.
    int ReadInteger(const std::string& section, const std::string& ident, int def) const;
    // Read as an integer; non-zero is true.
    bool ReadBool(const std::string& section, const std::string& ident, bool def) const;
    // Spain's short date and long time; an empty or unreadable value gives the default.
    TDateTime ReadDateTime(const std::string& section, const std::string& ident, TDateTime def) const;

    // Each write updates the key in place, or appends it at the end of its
    // section (a new section at the end of the file), and saves the file.
    // EIniFileException when the file cannot be written or the value holds a line break.
    void WriteString(const std::string& section, const std::string& ident, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& ident, int value);
    void WriteBool(const std::string& section, const std::string& ident, bool value);  // "1" / "0"
    void WriteDateTime(const std::string& section, const std::string& ident, TDateTime value);

    // The key names of the first matching section, in file order (the list is cleared first).
    void ReadSection(const std::string& section, TStringList& keys) const;
    // Every section name, in file order.
    void ReadSections(TStringList& sections) const;
    // name=value lines of the section, each value read as ReadString reads it.
    void ReadSectionValues(const std::string& section, TStringList& values) const;
    // True when the section holds at least one key, as the class library answers.
    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& ident) const;

    void DeleteKey(const std::string& section, const std::string& ident);
    // Removes every section of that name with its keys.
    void EraseSection(const std::string& section);

    // Writes already reach the disk; kept for callers written against the class library.
    void UpdateFile() {}

private:
    friend class TIniReadScope;
    friend class TIniWriteScope;
    struct Line {
        enum Kind { Other, Section, Key } kind = Other;
        std::string text;       // the line as read (UTF-8), written back unchanged unless edited
        std::string name;       // section or key name, trimmed
        std::string value;      // key value, trimmed, quotes kept
        bool hasValue = false;  // a key line without "=" reads as missing
    };
    struct Stamp {
        bool exists = false;
        std::int64_t size = -1, mtimeNs = 0, ctimeNs = 0;
        std::uint64_t inode = 0, writes = 0;
        bool operator==(const Stamp&) const = default;
    };

    // Reads the file again when it changed since the last look; inside a
    // TIniReadScope only when `evenInScope` (writes edit what is on disk now).
    void Refresh(bool evenInScope = false) const;
    Stamp CurrentStamp() const;
    void Save();
    void Changed();  // after an edit: saved now, or when the write scope saves
    [[noreturn]] void RaiseWriteError() const;

    int FindSection(const std::string& section) const;  // index of the header line, -1
    int SectionEnd(int header) const;                   // index after the section's last line
    int FindKey(int header, const std::string& ident) const;

    std::string fileName_;
    std::string key_;  // the absolute path, naming the file among this process's writes
    mutable std::vector<Line> lines_;
    mutable TTextEncoding encoding_ = TTextEncoding::Ansi;
    mutable bool bom_ = false;
    mutable bool readFailed_ = false;  // the file exists but could not be read
    mutable Stamp stamp_;
    mutable bool loaded_ = false;
    mutable int scopes_ = 0;  // TIniReadScope objects alive on this file
    int writeScopes_ = 0;     // TIniWriteScope objects alive on this file
    bool unsaved_ = false;    // edits a write scope holds back; never read over
};

// While one lives, reads of the file look at the disk once, when the scope
// begins, instead of at every key: a builder reads the keys of one row or
// invoice under one, so each row still reads them afresh. Writes through the
// same object are read back at once; scopes may nest. A null file is allowed.
class TIniReadScope {
public:
    explicit TIniReadScope(const TIniFile* ini);
    ~TIniReadScope();
    TIniReadScope(const TIniReadScope&) = delete;
    TIniReadScope& operator=(const TIniReadScope&) = delete;

private:
    const TIniFile* ini_;
};

// While one lives, writes through the file object stay in memory, where its
// reads see them, and Save writes them all in one replacement of the file: a
// section of many keys costs one write, and the file never holds half of it.
// Left without Save (an exception on the way), the writes are dropped and the
// object reads the file as it is. Scopes may nest; Save saves what is pending.
class TIniWriteScope {
public:
    explicit TIniWriteScope(TIniFile& ini);
    ~TIniWriteScope();
    TIniWriteScope(const TIniWriteScope&) = delete;
    TIniWriteScope& operator=(const TIniWriteScope&) = delete;
    // EIniFileException when the file cannot be written (it stays as it was).
    void Save();

private:
    TIniFile& ini_;
};
