#pragma once
// String lists with the class library's rules: name=value access, comma text,
// and loading and saving with the encoding a file was read in.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "AnsiString.h"
#include "Exceptions.h"

enum class TTextEncoding { Ansi, Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

namespace textlist {
// Splits text into lines at CR LF, CR or LF; a final line break adds no empty line.
std::vector<std::string> SplitLines(std::string_view text);
// The class library's comma text: blanks and control characters outside
// quotes separate fields, "" inside quotes is one quote, a trailing comma adds
// an empty field.
std::vector<std::string> ParseCommaText(std::string_view text);
std::string ToCommaText(const std::vector<std::string>& items);
// Case-insensitive comparison used for names and IndexOf.
bool SameName(std::string_view a, std::string_view b);
[[noreturn]] void RaiseIndexError(int index);
}  // namespace textlist

// A list of texts. S is std::string (UTF-8) or AnsiString (Windows-1252 bytes).
template <class S>
class TStringListT {
public:
    using value_type = S;

    int Count() const { return static_cast<int>(items_.size()); }
    const S& operator[](int i) const {
        Check(i);
        return items_[static_cast<std::size_t>(i)];
    }
    S& operator[](int i) {
        Check(i);
        return items_[static_cast<std::size_t>(i)];
    }
    const S& Strings(int i) const { return (*this)[i]; }
    void Put(int i, S s) { (*this)[i] = std::move(s); }

    int Add(S s) {
        items_.push_back(std::move(s));
        return Count() - 1;
    }
    void Insert(int i, S s) {
        if (i < 0 || i > Count()) textlist::RaiseIndexError(i);
        items_.insert(items_.begin() + i, std::move(s));
    }
    void Delete(int i) {
        Check(i);
        items_.erase(items_.begin() + i);
    }
    void Clear() { items_.clear(); }
    void AddStrings(const TStringListT& other) {
        items_.insert(items_.end(), other.items_.begin(), other.items_.end());
    }
    void Assign(const TStringListT& other) {
        items_ = other.items_;
        encoding_ = other.encoding_;
    }

    // Case-insensitive, as the class library's unsorted list.
    int IndexOf(const S& s) const {
        for (int i = 0; i < Count(); ++i)
            if (textlist::SameName(Raw(items_[static_cast<std::size_t>(i)]), Raw(s))) return i;
        return -1;
    }

    // name=value access: the name is the text before the first "=".
    int IndexOfName(std::string_view name) const {
        for (int i = 0; i < Count(); ++i) {
            std::string_view line = Raw(items_[static_cast<std::size_t>(i)]);
            auto eq = line.find('=');
            if (eq != std::string_view::npos && textlist::SameName(line.substr(0, eq), name)) return i;
        }
        return -1;
    }
    S Names(int i) const {
        std::string_view line = Raw((*this)[i]);
        auto eq = line.find('=');
        return Make(eq == std::string_view::npos ? std::string_view() : line.substr(0, eq));
    }
    S ValueFromIndex(int i) const {
        std::string_view line = Raw((*this)[i]);
        auto eq = line.find('=');
        return Make(eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1));
    }
    S Values(std::string_view name) const {
        int i = IndexOfName(name);
        return i < 0 ? S() : ValueFromIndex(i);
    }
    // Replaces the line in place, appends a new one, or removes it for an empty value.
    void SetValue(std::string_view name, const S& value) {
        int i = IndexOfName(name);
        if (Raw(value).empty()) {
            if (i >= 0) Delete(i);
            return;
        }
        std::string line(name);
        line += '=';
        line += Raw(value);
        if (i < 0) Add(Make(line));
        else items_[static_cast<std::size_t>(i)] = Make(line);
    }

    S CommaText() const {
        std::vector<std::string> raw;
        raw.reserve(items_.size());
        for (const S& s : items_) raw.emplace_back(Raw(s));
        return Make(textlist::ToCommaText(raw));
    }
    void SetCommaText(const S& text) {
        items_.clear();
        for (auto& f : textlist::ParseCommaText(Raw(text))) items_.push_back(Make(f));
    }

    // Every line followed by CR LF.
    S Text() const {
        std::string out;
        for (const S& s : items_) {
            out += Raw(s);
            out += "\r\n";
        }
        return Make(out);
    }
    void SetText(const S& text) {
        items_.clear();
        for (auto& l : textlist::SplitLines(Raw(text))) items_.push_back(Make(l));
    }

    TTextEncoding Encoding() const { return encoding_; }
    void SetEncoding(TTextEncoding e) { encoding_ = e; }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    std::vector<S>& Items() { return items_; }
    const std::vector<S>& Items() const { return items_; }

private:
    static std::string_view Raw(const std::string& s) { return s; }
    static std::string_view Raw(const AnsiString& s) { return s.Bytes(); }
    static S Make(std::string_view v) {
        if constexpr (std::is_same_v<S, AnsiString>) return AnsiString::FromBytes(v);
        else return S(v);
    }
    void Check(int i) const {
        if (i < 0 || i >= Count()) textlist::RaiseIndexError(i);
    }

    std::vector<S> items_;
    TTextEncoding encoding_ = TTextEncoding::Ansi;
};

// UTF-8 lines (the class library's Unicode string list).
using TStringList = TStringListT<std::string>;
// Windows-1252 lines, written to disk byte for byte.
using TAnsiStringList = TStringListT<AnsiString>;

// Reads a file as lines: Windows-1252 unless a byte-order mark names UTF-8,
// UTF-16 or UTF-32, remembering which, so that SaveToFile writes it back the same way.
// EFOpenError when the file cannot be read.
void LoadFromFile(TStringList& list, const std::string& path);
// Writes every line with CR LF in the list's encoding (with its byte-order mark).
// EFCreateError when the file cannot be written.
void SaveToFile(const TStringList& list, const std::string& path);
// Byte for byte: Windows-1252 lines, CR LF after each.
void LoadFromFile(TAnsiStringList& list, const std::string& path);
void SaveToFile(const TAnsiStringList& list, const std::string& path);

// Decodes bytes read from a file to UTF-8, in the form unicode::TextForm
// decides (the byte-order mark; without one, Windows-1252, or UTF-8 when
// `unmarkedUtf8` and every byte is UTF-8); what is no character becomes U+FFFD.
std::string DecodeText(std::string_view bytes, TTextEncoding& encoding, bool unmarkedUtf8 = false);
std::string EncodeText(std::string_view utf8, TTextEncoding encoding, bool withBom = true);

// Whole-file helpers raising EFOpenError / EFCreateError with the system's reason.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, std::string_view bytes);
// Creates and opens (read-write) a new file named as the template with its
// last six characters, "XXXXXX", made unique, as mkstemp does, but with the
// permissions any new file of the user's gets (`mode`, 0666 unless given,
// less the umask) instead of 0600. The descriptor, or -1 with errno.
int CreateTempFile(std::string& pathTemplate, unsigned mode = 0666);
// Writes a temporary file beside the target and renames it over the target only
// when it is whole, so a failure leaves the old file as it was (EFCreateError);
// the folder is then written to the disk too, so the new name survives a power
// cut. A symbolic link stays and the file it names (or would create) is
// replaced. A replaced file keeps its mode, and its owner and group where the
// writer may give them, from before the first byte, and nobody else can open
// the temporary file before it has them; one the writer may not write (for
// root: one without any write permission) is refused and kept.
void WriteFileAtomically(const std::string& path, std::string_view bytes);
// The same, with the bytes written as they are made: `next` empties and
// fills its buffer with the next piece and answers false when there is none.
// Nothing is renamed over the target when `next` raises; its exception passes.
void WriteFileAtomically(const std::string& path, const std::function<bool(std::string&)>& next);
// Tests only: `watch` sees every temporary file of the two writers above the
// moment it is created, before it is given an owner, a group or a mode; an
// empty function ends the watch.
void SetTemporaryFileWatchForTests(std::function<void(int fd)> watch);
