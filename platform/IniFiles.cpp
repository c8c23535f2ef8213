#include "IniFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>

#include "Classes.h"
#include "Exceptions.h"

namespace {
// Writes made by this process, per file: a second object on the same file
// sees them even when the file system's clock is too coarse to tell.
std::uint64_t WriteCount(const std::string& key, bool bump) {
    static std::mutex mutex;
    static std::map<std::string, std::uint64_t> counts;
    std::lock_guard<std::mutex> lock(mutex);
    std::uint64_t& c = counts[key];
    if (bump) ++c;
    return c;
}

std::string Key(const std::string& path) {
    std::error_code ec;
    auto abs = std::filesystem::absolute(path, ec);
    return ec ? path : abs.lexically_normal().string();
}

bool Blank(const std::string& s) { return Trim(s).empty(); }

std::string_view TrimmedView(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
    return s.substr(b, e - b);
}

// The name as the profile functions compare it: surrounding blanks ignored,
// case ignored. Every key read compares names line by line, so no copy is made.
bool SameName(const std::string& a, const std::string& b) { return SameText(TrimmedView(a), TrimmedView(b)); }
}  // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)), key_(Key(fileName_)) {}

// ------------------------------------------------------------------ reading ----
TIniFile::Stamp TIniFile::CurrentStamp() const {
    Stamp s;
    struct stat st {};
    if (::stat(fileName_.c_str(), &st) == 0) {
        s.exists = true;
        s.size = st.st_size;
        s.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        s.ctimeNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
        s.inode = st.st_ino;
    }
    s.writes = WriteCount(key_, false);
    return s;
}

namespace {
struct Parsed {
    TTextEncoding encoding = TTextEncoding::Ansi;
    bool bom = false;
    std::string text;
};

// Decoded as every text file is; unmarked, the bytes are UTF-8 when they all
// are, but plain ASCII stays Windows-1252, so that accented keys added later
// are written as Windows would write them.
Parsed Decode(const std::string& bytes) {
    Parsed p;
    p.text = DecodeText(bytes, p.encoding, true);
    p.bom = unicode::MarkedForm(bytes) != unicode::Form::None;
    if (!p.bom && p.encoding == TTextEncoding::Utf8 &&
        std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        p.encoding = TTextEncoding::Ansi;
    return p;
}
}  // namespace

TIniReadScope::TIniReadScope(const TIniFile* ini) : ini_(ini) {
    if (!ini_) return;
    if (ini_->scopes_ == 0) ini_->Refresh();
    ++ini_->scopes_;
}

TIniReadScope::~TIniReadScope() {
    if (ini_) --ini_->scopes_;
}

void TIniFile::Refresh(bool evenInScope) const {
    if (unsaved_) return;  // what a write scope holds back is newer than the disk
    if (loaded_ && scopes_ > 0 && !evenInScope) return;
    Stamp now = CurrentStamp();
    if (loaded_ && now == stamp_) return;
    lines_.clear();
    encoding_ = TTextEncoding::Ansi;
    bom_ = false;
    readFailed_ = false;
    if (now.exists) {
        std::string bytes;
        try {
            bytes = ReadFileBytes(fileName_);
        } catch (const Exception&) {
            // Unreadable reads as empty, like a missing file, but is never written over.
            readFailed_ = true;
        }
        Parsed p = Decode(bytes);
        encoding_ = p.encoding;
        bom_ = p.bom;
        for (std::string& text : textlist::SplitLines(p.text)) {
            Line l;
            l.text = std::move(text);
            std::string t = TrimLeft(l.text);
            if (!t.empty() && t[0] == '[') {
                auto close = t.rfind(']');
                if (close != std::string::npos) {
                    l.kind = Line::Section;
                    l.name = Trim(std::string_view(t).substr(1, close - 1));
                    lines_.push_back(std::move(l));
                    continue;
                }
            }
            if (t.empty() || t[0] == ';') {
                lines_.push_back(std::move(l));
                continue;
            }
            l.kind = Line::Key;
            auto eq = t.find('=');
            if (eq == std::string::npos) {
                l.name = Trim(t);
            } else {
                l.name = Trim(std::string_view(t).substr(0, eq));
                l.value = Trim(std::string_view(t).substr(eq + 1));
                l.hasValue = true;
            }
            lines_.push_back(std::move(l));
        }
    }
    stamp_ = now;
    loaded_ = true;
}

int TIniFile::FindSection(const std::string& section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Line::Section && SameName(lines_[i].name, section)) return static_cast<int>(i);
    return -1;
}

int TIniFile::SectionEnd(int header) const {
    std::size_t i = static_cast<std::size_t>(header) + 1;
    while (i < lines_.size() && lines_[i].kind != Line::Section) ++i;
    return static_cast<int>(i);
}

int TIniFile::FindKey(int header, const std::string& ident) const {
    if (header < 0) return -1;
    int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (lines_[static_cast<std::size_t>(i)].kind == Line::Key &&
            SameName(lines_[static_cast<std::size_t>(i)].name, ident))
            return i;
    return -1;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& ident, const std::string& def) const {
    Refresh();
    int k = FindKey(FindSection(section), ident);
    if (k < 0 || !lines_[static_cast<std::size_t>(k)].hasValue) return def;
    const std::string& v = lines_[static_cast<std::size_t>(k)].value;
    // One pair of enclosing quotes, single or double, goes.
    if (v.size() >= 2 && (v.front() == '\'' || v.front() == '"') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

int TIniFile::ReadInteger(const std::string& section, const std::string& ident, int def) const {
    return StrToIntDef(ReadString(section, ident, ""), def);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& ident, bool def) const {
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

TDateTime TIniFile::ReadDateTime(const std::string& section, const std::string& ident, TDateTime def) const {
    std::string s = ReadString(section, ident, "");
    TDateTime v;
    if (!s.empty() && TryStrToDateTime(s, v)) return v;
    return def;
}

void TIniFile::ReadSection(const std::string& section, TStringList& keys) const {
    keys.Clear();
    Refresh();
    int h = FindSection(section);
    if (h < 0) return;
    int end = SectionEnd(h);
    for (int i = h + 1; i < end; ++i)
        if (lines_[static_cast<std::size_t>(i)].kind == Line::Key) keys.Add(lines_[static_cast<std::size_t>(i)].name);
}

void TIniFile::ReadSections(TStringList& sections) const {
    sections.Clear();
    Refresh();
    for (const Line& l : lines_)
        if (l.kind == Line::Section) sections.Add(l.name);
}

void TIniFile::ReadSectionValues(const std::string& section, TStringList& values) const {
    TStringList keys;
    ReadSection(section, keys);
    values.Clear();
    for (const std::string& k : keys) values.Add(k + "=" + ReadString(section, k, ""));
}

bool TIniFile::SectionExists(const std::string& section) const {
    TStringList keys;
    ReadSection(section, keys);
    return keys.Count() > 0;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& ident) const {
    Refresh();
    return FindKey(FindSection(section), ident) >= 0;
}

// ------------------------------------------------------------------ writing ----
void TIniFile::RaiseWriteError() const { throw EIniFileException("No se puede escribir en " + fileName_); }

void TIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
    auto hasBreak = [](const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; };
    // What cannot be stored as one line, or would read back as another key or section, is refused.
    if (hasBreak(value) || hasBreak(section) || hasBreak(ident) || Trim(ident).empty() ||
        ident.find('=') != std::string::npos || TrimLeft(ident)[0] == '[' || TrimLeft(ident)[0] == ';' ||
        section.find(']') != std::string::npos)
        RaiseWriteError();
    Refresh(true);
    if (readFailed_) RaiseWriteError();

    int h = FindSection(section);
    if (h < 0) {
        if (!lines_.empty() && !Blank(lines_.back().text)) lines_.push_back(Line{});
        Line header;
        header.kind = Line::Section;
        header.name = Trim(section);
        header.text = "[" + section + "]";
        lines_.push_back(header);
        h = static_cast<int>(lines_.size()) - 1;
    }
    // The line as it reads back, for the reads and writes that come before
    // the file is read again (those of a write scope).
    int k = FindKey(h, ident);
    if (k >= 0) {
        Line& l = lines_[static_cast<std::size_t>(k)];
        l.text = l.name + "=" + value;
        l.value = Trim(value);
        l.hasValue = true;
    } else {
        // After the section's last non-blank line, so the blank line before the next section stays.
        int at = SectionEnd(h);
        while (at > h + 1 && Blank(lines_[static_cast<std::size_t>(at - 1)].text)) --at;
        Line l;
        l.kind = Line::Key;
        l.text = ident + "=" + value;
        l.name = Trim(ident);
        l.value = Trim(value);
        l.hasValue = true;
        lines_.insert(lines_.begin() + at, l);
    }
    Changed();
}

void TIniFile::WriteInteger(const std::string& section, const std::string& ident, int value) {
    WriteString(section, ident, IntToStr(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
    WriteString(section, ident, value ? "1" : "0");
}

void TIniFile::WriteDateTime(const std::string& section, const std::string& ident, TDateTime value) {
    WriteString(section, ident, DateTimeToStr(value));
}

void TIniFile::DeleteKey(const std::string& section, const std::string& ident) {
    Refresh(true);
    int k = FindKey(FindSection(section), ident);
    if (k < 0) return;
    if (readFailed_) RaiseWriteError();
    lines_.erase(lines_.begin() + k);
    Changed();
}

void TIniFile::EraseSection(const std::string& section) {
    Refresh(true);
    if (FindSection(section) < 0) return;
    if (readFailed_) RaiseWriteError();
    for (int h; (h = FindSection(section)) >= 0;) lines_.erase(lines_.begin() + h, lines_.begin() + SectionEnd(h));
    Changed();
}

void TIniFile::Changed() {
    if (writeScopes_ > 0) unsaved_ = true;
    else Save();
}

TIniWriteScope::TIniWriteScope(TIniFile& ini) : ini_(ini) { ++ini_.writeScopes_; }

TIniWriteScope::~TIniWriteScope() {
    if (--ini_.writeScopes_ > 0 || !ini_.unsaved_) return;
    ini_.unsaved_ = false;
    ini_.loaded_ = false;  // what was not saved is dropped: read the disk again
}

void TIniWriteScope::Save() {
    if (!ini_.unsaved_) return;
    ini_.unsaved_ = false;
    ini_.Save();
}

void TIniFile::Save() {
    std::string text;
    for (const Line& l : lines_) {
        text += l.text;
        text += "\r\n";
    }
    std::string bytes = EncodeText(text, encoding_, bom_);

    // Replaced in one step, so a full disk or a crash never leaves half a
    // file; a link keeps pointing at the file it names.
    bool ok = true;
    try {
        WriteFileAtomically(fileName_, bytes);
    } catch (const EFCreateError&) {
        ok = false;
    }
    WriteCount(key_, true);
    loaded_ = false;  // read back what is on disk now (or, after a failure, what stayed there)
    if (!ok) RaiseWriteError();
}
