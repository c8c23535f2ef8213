/*
 * Reads identity fields from a card through the PC/SC connector. DNIe_Read first matches the
 * card's ATR text against two masks, then sends two fixed commands whose answers must end in
 * status 90 00. It then reads two overlapping binary blocks and joins them into one byte string.
 * Most fields are found by searching a byte pattern and reading the length-prefixed value after
 * it, then trimmed and converted into ANSI strings on the members. The serial number and issue
 * date come from a fixed window instead. A failed step before the fields are taken returns false
 * and leaves every member as it was.
 */
#include "DNIeReader.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

const char kMask20[] = "3B 7F ?? ?? ?? ?? 6A 44 4E 49 65 ?? ?? ?? ?? ?? ?? 03 90 00";
const char kMask30[] = "3B 7F ???? ?? ?? ?? 6A 44 4E 49 65 ?? ?? ?? ?? ?? ?? 03 90 00";

// File-mask matching as the masks above need it: "?" is any one character, letter case ignored.
bool MatchesMask(const std::string& text, const std::string& mask) {
    // Lengths must be equal, so each "?" stands for exactly one character and the ATR text must be
    // spaced like the mask. Letter case is ignored, so "3b 7f" matches "3B 7F".
    if (text.size() != mask.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (mask[i] == '?') continue;
        if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(mask[i])))
            return false;
    }
    return true;
}

bool EndsWith(const std::string& answer, unsigned char sw1, unsigned char sw2) {
    // An answer of fewer than two bytes never matches.
    return answer.size() >= 2 && static_cast<unsigned char>(answer[answer.size() - 2]) == sw1 &&
           static_cast<unsigned char>(answer.back()) == sw2;
}

// The data of a READ BINARY answer, without its status word; nullopt when the card refused it.
std::optional<std::string> ReadData(const std::string& answer) {
    // Only answers ending in one of the two accepted status words keep their data; a shorter
    // answer or any other status gives nullopt.
    if (!EndsWith(answer, 0x90, 0x00) && !EndsWith(answer, 0x62, 0x82)) return std::nullopt;
    return answer.substr(0, answer.size() - 2);
}

std::string CutBefore(const std::string& s, char c) {
    auto p = s.find(c);
    return p == std::string::npos ? s : s.substr(0, p);
}

std::string RemoveFirst(const std::string& s, const std::string& what) {
    if (what.empty()) return s;
    auto p = s.find(what);
    // Only the first occurrence is removed.
    return p == std::string::npos ? s : s.substr(0, p) + s.substr(p + what.size());
}

// The card's UTF8String bytes as valid UTF-8 (a broken sequence becomes U+FFFD).
std::string AsUtf8(const std::string& bytes) {
    if (utf8::IsValid(bytes)) return bytes;
    std::string out;
    // The loop has no step of its own: Next moves i past each character it decodes.
    for (std::size_t i = 0; i < bytes.size();) utf8::Append(out, utf8::Next(bytes, i));
    return out;
}

AnsiString Ansi(const std::string& utf8Text) { return AnsiString::FromUtf8(utf8Text); }

}  // namespace

TDNIeReader::TDNIeReader(TComponent* owner, std::shared_ptr<ICardReaders> readers)
    : TPCSCConnector(owner, std::move(readers)) {}

bool TDNIeReader::FEsDNIe() {
    // The ATR text and both masks are trimmed before matching, and the 2.0 mask is tried first.
    // version_ is written on every call, as "Unknown" when neither mask matches.
    std::string t = Trim(AttrCardATRHex());
    if (MatchesMask(t, Trim(std::string(kMask20)))) {
        version_ = "DNIe 2.0";
    } else if (MatchesMask(t, Trim(std::string(kMask30)))) {
        version_ = "DNIe 3.0";
    } else {
        version_ = "Unknown";
        return false;
    }
    return true;
}

bool TDNIeReader::FDNIe_Root() { return EndsWith(GetResponseFromCard(HexToString("00A40000025015")), 0x90, 0x00); }

bool TDNIeReader::FDNIe_CDF() { return EndsWith(GetResponseFromCard(HexToString("00A40000026004")), 0x90, 0x00); }

std::string TDNIeReader::FFindDataFromPattern(const std::string& data, const std::string& patternHex) {
    std::string pattern = HexToString(patternHex);
    auto p = data.find(pattern);
    // Only the first match of the pattern is used.
    if (p == std::string::npos) return {};
    std::size_t at = p + pattern.size();
    if (at >= data.size()) return {};
    // When the length byte is below 0x80 it is the length itself. The bytes 0x81 and 0x82 say that
    // 1 or 2 following bytes hold the length, so 82 01 04 gives 260. Any other byte from 0x80 up
    // is refused.
    std::size_t length = static_cast<unsigned char>(data[at]);
    ++at;
    if (length == 0x81 || length == 0x82) {
        std::size_t n = length - 0x80;
        if (data.size() - at < n) return {};
        length = 0;
        for (std::size_t i = 0; i < n; ++i) length = length << 8 | static_cast<unsigned char>(data[at + i]);
        at += n;
    } else if (length >= 0x80) {
        return {};
    }
    // A value that runs past the end of the data gives "" rather than a shorter piece.
    if (data.size() - at < length) return {};
    return data.substr(at, length);
}

bool TDNIeReader::DNIe_Read() {
    if (!FEsDNIe() || !FDNIe_Root() || !FDNIe_CDF()) return false;
    auto first = ReadData(GetResponseFromCard(HexToString("00b00050ff")));
    if (!first) return false;
    auto second = ReadData(GetResponseFromCard(HexToString("00b00090ff")));
    if (!second) return false;
    // The blocks overlap (0x50 and 0x90, up to 255 bytes each): the second adds
    // only what lies past the end of the first, so a value that runs over the
    // end of the first block reads on in file order.
    constexpr std::size_t kFirstOffset = 0x50, kSecondOffset = 0x90;
    // With a full first block of 255 bytes, 0x50 + 255 - 0x90 = 191 leading bytes of the second
    // block are dropped. A first block of 64 bytes or fewer gives an overlap of 0, and the two
    // blocks are joined as they are.
    const std::size_t overlap = std::min(second->size(), kFirstOffset + first->size() > kSecondOffset
                                                             ? kFirstOffset + first->size() - kSecondOffset
                                                             : std::size_t(0));
    const std::string data = *first + second->substr(overlap);

    std::string tipoDoc = AsUtf8(FFindDataFromPattern(data, "060355040B0C"));
    std::string nacionalidad = AsUtf8(FFindDataFromPattern(data, "060355040613"));
    std::string dni = AsUtf8(FFindDataFromPattern(data, "060355040513"));
    // The common name keeps only what stands before its first "(".
    std::string commonName = CutBefore(AsUtf8(FFindDataFromPattern(data, "06035504030C")), '(');
    std::string surname = Trim(AsUtf8(FFindDataFromPattern(data, "06035504040C")));
    std::string given = Trim(AsUtf8(FFindDataFromPattern(data, "060355042A0C")));

    // The serial and date block keeps its fixed window: 28 bytes from one byte after the pattern.
    std::string block;
    auto p = data.find(HexToString("1F041D"));
    // The window needs 4 + 28 bytes from the start of the pattern; otherwise block stays empty and
    // neither serial nor date is read.
    if (p != std::string::npos && data.size() - p >= 4 + 28) block = data.substr(p + 4, 28);
    TDateTime issued = 0;
    if (!block.empty()) {
        int y = 0, m = 0, d = 0;
        TDateTime date = 0;
        auto digits = [](const std::string& s, int& out) {
            for (char c : s)
                if (c < '0' || c > '9') return false;
            out = std::stoi(s);
            return true;
        };
        // Window bytes 14-17, 18-19 and 20-21 hold the year, month and day. The all-digit check
        // keeps stoi from throwing, and TryEncodeDate refuses a date that does not exist, which
        // leaves issued at 0.
        if (digits(block.substr(14, 4), y) && digits(block.substr(18, 2), m) && digits(block.substr(20, 2), d) &&
            TryEncodeDate(y, m, d, date))
            issued = date;
    }

    // With common name "A B, C", surname "A" and given name "C", the three removals leave " B, "
    // and then " B ", which is trimmed to "B". Each removal takes only the first match.
    std::string secondSurname = RemoveFirst(RemoveFirst(RemoveFirst(commonName, surname), given), ",");
    tipoDoc_ = Ansi(Trim(tipoDoc));
    nacionalidad_ = Ansi(Trim(nacionalidad));
    dni_ = Ansi(Trim(dni));
    apellidosNombre_ = Ansi(Trim(commonName));
    primerApellido_ = surname;
    segundoApellido_ = Ansi(Trim(secondSurname));
    nombre_ = Ansi(given);
    fechaExpedicion_ = issued;
    // The serial is the first 14 bytes of the window, or fewer if the window is shorter, trimmed;
    // an empty window gives an empty serial.
    nSerie_ = AnsiString::FromBytes(Trim(block.substr(0, std::min<std::size_t>(14, block.size()))));
    // Fields whose pattern was not found are stored empty, and the read still counts as a success.
    return true;
}
