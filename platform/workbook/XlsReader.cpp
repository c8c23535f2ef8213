// Excel 97-2003 workbooks (.xls, BIFF8) and Excel 95 ones (BIFF5/7): the
// "Workbook" or "Book" stream of the compound file, read record by record.
// Every length is checked against the record and the stream before use; the
// cells keep their number formats, so they show what the spreadsheet shows,
// rendered as for .xlsx.
#include <iconv.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "AnsiString.h"
#include "CompoundFile.h"
#include "NumberFormat.h"
#include "SharedStrings.h"
#include "Workbook.h"

namespace workbook {

namespace {

enum : std::uint16_t {
    kFormula = 0x0006,
    kEof = 0x000A,
    kDateMode = 0x0022,
    kFilePass = 0x002F,
    kContinue = 0x003C,
    kCodePage = 0x0042,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kMulBlank = 0x00BE,
    kRString = 0x00D6,
    kXf = 0x00E0,
    kMergedCells = 0x00E5,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kDimensions = 0x0200,
    kBlank = 0x0201,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kRk = 0x027E,
    kFormat = 0x041E,
    kBof = 0x0809,
};

constexpr std::uint32_t kOverlong = 0xFFFFFFFF;  // a shared string beyond that limit

// A damaged record, reported by ReadXls naming the book's version.
struct DamagedBook {
    std::string what;
};

[[noreturn]] void Damaged(const std::string& what) { throw DamagedBook{what}; }

std::uint16_t U16(std::string_view d, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(d[at]) | static_cast<unsigned char>(d[at + 1]) << 8);
}

std::uint32_t U32(std::string_view d, std::size_t at) {
    return static_cast<std::uint32_t>(U16(d, at)) | static_cast<std::uint32_t>(U16(d, at + 2)) << 16;
}

double F64(std::string_view d, std::size_t at) {
    std::uint64_t bits = static_cast<std::uint64_t>(U32(d, at)) | static_cast<std::uint64_t>(U32(d, at + 4)) << 32;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

double RkValue(std::uint32_t rk) {
    double v;
    if (rk & 2) {
        v = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 1) ? v / 100 : v;
}

// The name iconv knows a Windows code page by.
std::string IconvName(unsigned number) {
    switch (number) {
        case 367:
        case 20127: return "ASCII";
        case 10000:
        case 32768: return "MACINTOSH";
        case 10007: return "MAC-CYRILLIC";
        case 10017: return "MACUKRAINIAN";
        case 10029: return "MAC-CENTRALEUROPE";
        case 10079: return "MAC-IS";
        case 20866: return "KOI8-R";
        case 21866: return "KOI8-U";
        case 20932:
        case 51932: return "EUC-JP";
        case 20936: return "GB2312";
        case 51949: return "EUC-KR";
        case 54936: return "GB18030";
        case 50220:
        case 50221:
        case 50222: return "ISO-2022-JP";
        case 50225: return "ISO-2022-KR";
        case 65001: return "UTF-8";
        default: break;
    }
    // 28591 to 28606: ISO-8859-1 to ISO-8859-16.
    if (number >= 28591 && number <= 28606) return "ISO-8859-" + std::to_string(number - 28590);
    return "CP" + std::to_string(number);
}

// What a code page does to single bytes, found once per page through the converter.
struct PageTraits {
    // ASCII's letters, digits and blank read as themselves. A page that changes
    // them (EBCDIC) would turn every text of the book into other letters.
    bool keepsAscii = false;
    // A letter is held back until the converter knows no combining mark
    // follows it (1255, 1258).
    bool holdsBack = false;
};

PageTraits Examine(iconv_t cd) {
    PageTraits t;
    t.keepsAscii = true;
    for (int b = 0; b < 256; ++b) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char byte = static_cast<char>(b);
        char* in = &byte;
        std::size_t inLeft = 1;
        char buf[16];
        char* o = buf;
        std::size_t oLeft = sizeof buf;
        bool converted = iconv(cd, &in, &inLeft, &o, &oLeft) != static_cast<std::size_t>(-1);
        bool nothingYet = o == buf;
        iconv(cd, nullptr, nullptr, &o, &oLeft);
        if (converted && nothingYet && o != buf) t.holdsBack = true;
        bool ascii = b == ' ' || (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
        if (ascii && !(converted && o - buf == 1 && buf[0] == byte)) t.keepsAscii = false;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return t;
}

PageTraits TraitsOf(unsigned number, iconv_t cd) {
    static std::mutex m;
    static std::unordered_map<unsigned, PageTraits> known;
    std::lock_guard<std::mutex> lock(m);
    auto it = known.find(number);
    if (it == known.end()) it = known.emplace(number, Examine(cd)).first;
    return it->second;
}

// The code page of Excel 95 texts, as the CODEPAGE record names it: Windows,
// DOS, ISO and Mac pages, UTF-8 and the Far East ones, decoded by iconv under
// the name it knows them by. Windows-1252, the Spanish one, needs no
// converter; 0 and UTF-16 (1200) cannot describe 8-bit texts, so such a book
// is read like one in Windows-1252. A page iconv does not know, or one that
// does not keep ASCII's letters, refuses the book.
class CodePage {
public:
    CodePage() = default;
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;
    ~CodePage() { Drop(); }

    void Set(unsigned number) {
        Drop();
        if (number == 1252 || number == 32769 || number == 0 || number == 1200) return;
        cd_ = iconv_open("UTF-8", IconvName(number).c_str());
        PageTraits traits;
        if (cd_ != kNone) traits = TraitsOf(number, cd_);
        if (!traits.keepsAscii) {
            Drop();
            throw EWorkbookError("El libro de Excel 95 usa la página de códigos " + std::to_string(number) +
                                 ", que no se puede leer; guárdelo como .xlsx.");
        }
        holdsBack_ = traits.holdsBack;
    }

    // A character that the page does not define becomes "?", and the text goes on after it.
    std::string ToUtf8(std::string_view bytes) {
        if (cd_ == kNone) return cp1252::ToUtf8(bytes);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        char buf[1024];
        char* in = const_cast<char*>(bytes.data());
        std::size_t inLeft = bytes.size();
        while (inLeft > 0) {
            char* o = buf;
            std::size_t oLeft = sizeof buf;
            std::size_t r = iconv(cd_, &in, &inLeft, &o, &oLeft);
            out.append(buf, static_cast<std::size_t>(o - buf));
            if (r != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
            // The letter held back comes before the "?" that follows it.
            if (holdsBack_) Flush(out);
            out += '?';
            if (errno != EILSEQ) break;  // a double-byte character cut at the end
            ++in;
            --inLeft;
        }
        Flush(out);
        return out;
    }

private:
    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));
    void Drop() {
        if (cd_ != kNone) iconv_close(cd_);
        cd_ = kNone;
        holdsBack_ = false;
    }
    // Writes what the converter holds back (the last letter, in pages with
    // combining marks) and returns it to its first state.
    void Flush(std::string& out) {
        char buf[64];
        while (true) {
            char* o = buf;
            std::size_t oLeft = sizeof buf;
            std::size_t r = iconv(cd_, nullptr, nullptr, &o, &oLeft);
            out.append(buf, static_cast<std::size_t>(o - buf));
            if (r != static_cast<std::size_t>(-1) || errno != E2BIG) break;
        }
    }
    iconv_t cd_ = kNone;
    bool holdsBack_ = false;
};

// The workbook stream, read through a window that moves along it: only the
// window and the record being read are held, however large the stream.
class StreamWindow {
public:
    explicit StreamWindow(compoundfile::CompoundFile::Stream& stream) : stream_(stream) {}
    std::uint64_t Size() const { return stream_.Size(); }
    // The n bytes from `at` (within the stream), valid until the next call.
    std::string_view Read(std::uint64_t at, std::size_t n) {
        if (at < at_ || at + n > at_ + window_.size()) {
            const std::size_t take =
                static_cast<std::size_t>(std::min<std::uint64_t>(std::max<std::size_t>(n, 1 << 20), Size() - at));
            window_.resize(take);
            try {
                stream_.Read(at, take, window_.data());
            } catch (const compoundfile::ECompoundFileError&) {
                Damaged("un sector del flujo no se puede leer");
            }
            at_ = at;
        }
        return std::string_view(window_).substr(static_cast<std::size_t>(at - at_), n);
    }

private:
    compoundfile::CompoundFile::Stream& stream_;
    std::string window_;
    std::uint64_t at_ = 0;
};

class RecordReader;

// One record; the data of the CONTINUE records that follow it is read on
// demand, as a shared-string table may run on for many megabytes.
struct Record {
    std::uint16_t type = 0;
    std::string data;
    RecordReader* reader = nullptr;
    std::string_view Data() const { return data; }
};

class RecordReader {
public:
    RecordReader(StreamWindow& stream, std::uint64_t pos) : s_(stream), pos_(pos) {}

    bool Next(Record& r) {
        // The CONTINUE records that nobody read belong to the record before.
        std::string_view skipped;
        while (inRecord_ && NextPiece(skipped, false)) {}
        if (pos_ >= s_.Size()) return false;
        if (s_.Size() - pos_ < 4) Damaged("un registro está cortado al final del flujo");
        std::string_view header = s_.Read(pos_, 4);
        r.type = U16(header, 0);
        std::string_view d;
        Piece(d, true);
        r.data.assign(d);
        r.reader = this;
        inRecord_ = true;
        return true;
    }
    // The data of the next CONTINUE record, valid until the next read; false when none follows.
    bool NextPiece(std::string_view& piece, bool read = true) {
        if (s_.Size() - std::min(pos_, s_.Size()) < 4 || U16(s_.Read(pos_, 4), 0) != kContinue) return false;
        Piece(piece, read);
        return true;
    }
    std::uint64_t Position() const { return pos_; }

private:
    void Piece(std::string_view& d, bool read) {
        std::size_t len = U16(s_.Read(pos_, 4), 2);
        if (len > s_.Size() - pos_ - 4) Damaged("un registro se sale del flujo");
        d = read ? s_.Read(pos_ + 4, len) : std::string_view();
        pos_ += 4 + len;
    }
    StreamWindow& s_;
    std::uint64_t pos_;
    bool inRecord_ = false;
};

// Reads across a record and its CONTINUE records. In BIFF8 the characters of
// a string that run on into the next piece are preceded there by a new
// option byte saying whether they are one or two bytes wide.
class PieceReader {
public:
    PieceReader(const Record& r, bool biff8, std::size_t skip = 0)
        : reader_(*r.reader), piece_(r.data), biff8_(biff8), pos_(skip) {
        if (pos_ > piece_.size()) Damaged("un registro es demasiado corto");
    }

    bool AtEnd() {
        while (pos_ == piece_.size()) {
            if (!NextPiece()) return true;
        }
        return false;
    }
    std::uint8_t Byte() {
        if (AtEnd()) Damaged("un texto se sale de su registro");
        return static_cast<std::uint8_t>(piece_[pos_++]);
    }
    std::uint16_t Word() {
        std::uint16_t lo = Byte();
        return static_cast<std::uint16_t>(lo | Byte() << 8);
    }
    std::uint32_t Long() {
        std::uint32_t lo = Word();
        return lo | static_cast<std::uint32_t>(Word()) << 16;
    }
    void Skip(std::uint64_t n) {
        while (n > 0) {
            if (AtEnd()) Damaged("un texto se sale de su registro");
            std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(n, piece_.size() - pos_));
            pos_ += take;
            n -= take;
        }
    }

    // A string: in BIFF8 count, options and characters (XLUnicodeString); in
    // BIFF5 count and 8-bit characters. Texts beyond the cell limit are read
    // past and answered as overlong.
    bool String(bool wideCount, std::string& out, CodePage& codePage) {
        std::uint32_t cch = wideCount ? Word() : Byte();
        bool high = false;
        std::uint16_t runs = 0;
        std::uint32_t ext = 0;
        if (biff8_) {
            std::uint8_t flags = Byte();
            high = (flags & 1) != 0;
            if (flags & 8) runs = Word();
            if (flags & 4) ext = Long();
        }
        std::u16string units;
        std::string bytes;
        std::uint32_t left = cch;
        while (left > 0) {
            if (pos_ == piece_.size()) {
                if (!NextPiece()) Damaged("un texto se sale de su registro");
                if (biff8_) high = (static_cast<std::uint8_t>(Byte()) & 1) != 0;
                continue;
            }
            std::size_t width = high ? 2 : 1;
            std::size_t avail = (piece_.size() - pos_) / width;
            if (avail == 0) Damaged("un texto se sale de su registro");
            std::size_t take = std::min<std::size_t>(avail, left);
            std::string_view chunk = piece_.substr(pos_, take * width);
            if (!biff8_) bytes.append(chunk);
            else if (high)
                for (std::size_t k = 0; k < take; ++k) units.push_back(U16(chunk, 2 * k));
            else
                for (char c : chunk) units.push_back(static_cast<unsigned char>(c));
            pos_ += take * width;
            left -= static_cast<std::uint32_t>(take);
        }
        Skip(4ull * runs);
        Skip(ext);
        out.clear();
        if (cch > kMaxCellText) return false;
        if (!biff8_) {
            out = codePage.ToUtf8(bytes);
            return true;
        }
        for (std::size_t k = 0; k < units.size(); ++k) {
            char32_t u = units[k];
            if (u >= 0xD800 && u < 0xDC00 && k + 1 < units.size() && units[k + 1] >= 0xDC00 && units[k + 1] < 0xE000) {
                utf8::Append(out, 0x10000 + ((u - 0xD800) << 10) + (units[k + 1] - 0xDC00));
                ++k;
            } else if (u >= 0xD800 && u < 0xE000) {
                out += '?';
            } else {
                utf8::Append(out, u);
            }
        }
        return true;
    }

private:
    // The next CONTINUE record's data, copied, as the window may move on.
    bool NextPiece() {
        std::string_view next;
        if (!reader_.NextPiece(next)) return false;
        buffer_.assign(next);
        piece_ = buffer_;
        pos_ = 0;
        return true;
    }
    RecordReader& reader_;
    std::string_view piece_;
    std::string buffer_;
    bool biff8_;
    std::size_t pos_ = 0;
};

// The English code of a BIFF error value; what is shown is its Spanish form.
const char* ErrorCode(std::uint8_t code) {
    switch (code) {
        case 0x00: return "#NULL!";
        case 0x07: return "#DIV/0!";
        case 0x0F: return "#VALUE!";
        case 0x17: return "#REF!";
        case 0x1D: return "#NAME?";
        case 0x24: return "#NUM!";
        default: return "#N/A";
    }
}

class BiffReader {
public:
    // `biff8` is what the stream's name says until its first record tells.
    BiffReader(StreamWindow& stream, bool biff8, const LoadLimits& limits, Workbook& wb)
        : s_(stream),
          wb_(wb),
          cellBudget_(limits.maxCells),
          byteBudget_(stream.Size()),
          sstBudget_(limits.maxCells),
          biff8_(biff8) {}

    std::string Version() const { return biff8_ ? "Excel 97-2003" : "Excel 95"; }

    void Read() {
        RecordReader rr(s_, 0);
        Record r;
        if (!rr.Next(r) || r.type != kBof || r.Data().size() < 4)
            throw EWorkbookError("El archivo no es un libro de " + Version() + " válido o está dañado.");
        std::uint16_t version = U16(r.Data(), 0);
        if (version == 0x0600) biff8_ = true;
        else if (version == 0x0500) biff8_ = false;
        else throw EWorkbookError("El libro es de una versión de Excel que no se puede leer; guárdelo como .xlsx.");
        if (U16(r.Data(), 2) != 0x0005)
            throw EWorkbookError("El archivo no es un libro de " + Version() + " válido o está dañado.");
        ReadGlobals(rr);
        BuildStyles();
        for (const SheetEntry& e : sheets_) ReadSheet(e);
    }

private:
    struct SheetEntry {
        std::uint32_t offset;
        std::string name;
    };

    void ReadGlobals(RecordReader& rr) {
        Record r;
        while (rr.Next(r)) {
            std::string_view d = r.Data();
            switch (r.type) {
                case kEof: return;
                case kFilePass: throw EWorkbookError("El libro está protegido con contraseña.");
                case kCodePage:
                    Need(d, 2);
                    // Excel 97-2003 texts are Unicode whatever the record says.
                    if (!biff8_) codePage_.Set(U16(d, 0));
                    break;
                case kDateMode:
                    Need(d, 2);
                    wb_.dates.kind = U16(d, 0) != 0 ? DateSystem::Excel1904 : DateSystem::Excel1900;
                    break;
                case kFormat: {
                    Need(d, 2);
                    PieceReader p(r, biff8_, 2);
                    std::string code;
                    if (p.String(biff8_, code, codePage_)) formats_[U16(d, 0)] = code;
                    break;
                }
                case kXf:
                    Need(d, 4);
                    xfFormats_.push_back(U16(d, 2));
                    break;
                case kBoundSheet: {
                    Need(d, 6);
                    PieceReader p(r, biff8_, 6);
                    std::string name;
                    p.String(false, name, codePage_);
                    // Charts, macro sheets and modules hold no cells.
                    if (d[5] == 0) sheets_.push_back({U32(d, 0), name});
                    break;
                }
                case kSst: ReadSst(r); break;
                default: break;
            }
        }
        Damaged("falta el final de la parte general del libro");
    }

    void ReadSst(const Record& r) {
        if (!biff8_) return;
        PieceReader p(r, true);
        p.Long();
        // The count the record declares only ends the reading; nothing is
        // reserved by it, as a damaged one may say four billion.
        std::uint32_t unique = p.Long();
        std::string text;
        for (std::uint32_t k = 0; k < unique && !p.AtEnd(); ++k) {
            const bool kept = p.String(true, text, codePage_);
            sstBudget_.Charge(text);
            if (kept) sst_.push_back(wb_.AddText(std::move(text)));
            else sst_.push_back(kOverlong);
        }
    }

    void BuildStyles() {
        std::unordered_map<std::string, std::uint32_t> seen{{"General", 0}};
        for (std::uint16_t f : xfFormats_) {
            auto it = formats_.find(f);
            std::string code = it != formats_.end() ? it->second : BuiltinFormatCode(f);
            auto s = seen.find(code);
            if (s == seen.end()) {
                s = seen.emplace(code, wb_.AppendFormat(code)).first;
            }
            styles_.push_back(s->second);
        }
    }

    static void Need(std::string_view d, std::size_t n) {
        if (d.size() < n) Damaged("un registro es demasiado corto");
    }

    [[noreturn]] void Bad(const std::string& what) const {
        throw EWorkbookError("La hoja \"" + sheet_->name + "\" " + what);
    }

    std::string CellName(std::uint32_t row, std::uint32_t col) const {
        return ColumnName(col + 1) + std::to_string(row + 1);
    }

    std::uint32_t Style(std::uint16_t ixfe) const { return ixfe < styles_.size() ? styles_[ixfe] : 0; }

    void ReadSheet(const SheetEntry& e) {
        if (e.offset >= s_.Size()) Damaged("la hoja \"" + e.name + "\" empieza fuera del flujo");
        wb_.sheets.emplace_back();
        sheet_ = &wb_.sheets.back();
        sheet_->name = e.name;
        RecordReader rr(s_, e.offset);
        Record r;
        if (!rr.Next(r) || r.type != kBof || r.Data().size() < 4)
            Damaged("la hoja \"" + e.name + "\" no empieza donde dice el libro");
        if (U16(r.Data(), 2) != 0x0010) {
            // A chart or macro sheet listed as a worksheet: nothing to read.
            wb_.sheets.pop_back();
            return;
        }
        std::uint64_t start = rr.Position();
        int nested = 0;  // charts embedded in the sheet carry their own BOF ... EOF
        pending_ = false;
        bool ended = false;
        while (!ended && rr.Next(r)) {
            if (r.type == kBof) {
                ++nested;
            } else if (r.type == kEof) {
                if (nested == 0) ended = true;
                else --nested;
            } else if (nested == 0) {
                SheetRecord(r);
            }
        }
        if (!ended) Damaged("falta el final de la hoja \"" + e.name + "\"");
        // Each sheet's records are read once; sheets that overlap would read them again and again.
        std::uint64_t used = rr.Position() - start;
        if (used > byteBudget_) Damaged("las hojas se solapan");
        byteBudget_ -= used;
        FlushRow();
        sheet_->Finish();
    }

    void SheetRecord(const Record& r) {
        std::string_view d = r.Data();
        switch (r.type) {
            case kNumber: {
                Need(d, 14);
                AddNumber(U16(d, 0), U16(d, 2), U16(d, 4), F64(d, 6));
                break;
            }
            case kRk: {
                Need(d, 10);
                AddNumber(U16(d, 0), U16(d, 2), U16(d, 4), RkValue(U32(d, 6)));
                break;
            }
            case kMulRk: {
                Need(d, 6);
                std::uint16_t row = U16(d, 0), first = U16(d, 2);
                std::size_t n = (d.size() - 6) / 6;
                if ((d.size() - 6) % 6 != 0 || n == 0 || std::size_t{U16(d, d.size() - 2)} != first + n - 1)
                    Damaged("un registro de números tiene una longitud incoherente");
                for (std::size_t k = 0; k < n; ++k)
                    AddNumber(row, static_cast<std::uint32_t>(first + k), U16(d, 4 + 6 * k),
                              RkValue(U32(d, 6 + 6 * k)));
                break;
            }
            case kLabelSst: {
                Need(d, 10);
                std::uint32_t isst = U32(d, 6);
                std::uint16_t row = U16(d, 0), col = U16(d, 2);
                if (isst >= sst_.size())
                    Bad("hace referencia a una cadena compartida que no existe (" + std::to_string(isst) + ").");
                if (sst_[isst] == kOverlong) TooLong(row, col);
                AddText(row, col, U16(d, 4), sst_[isst]);
                break;
            }
            case kLabel:
            case kRString: {
                Need(d, 6);
                PieceReader p(r, biff8_, 6);
                std::string text;
                if (!p.String(true, text, codePage_)) TooLong(U16(d, 0), U16(d, 2));
                AddText(U16(d, 0), U16(d, 2), U16(d, 4), wb_.AddText(std::move(text)));
                break;
            }
            case kBoolErr: {
                Need(d, 8);
                Cell c = NewCell(U16(d, 0), U16(d, 2), U16(d, 4));
                std::uint8_t v = static_cast<std::uint8_t>(d[6]);
                if (d[7] != 0) {
                    c.kind = CellKind::Error;
                    c.text = ErrorIndex(v);
                } else {
                    c.kind = CellKind::Boolean;
                    c.number = v != 0 ? 1 : 0;
                }
                Store(U16(d, 0), c);
                break;
            }
            case kFormula: ReadFormula(d); break;
            case kString: {
                if (!pending_) break;
                pending_ = false;
                PieceReader p(r, biff8_);
                std::string text;
                if (!p.String(true, text, codePage_)) TooLong(pendingRow_, pendingCell_.column - 1);
                if (text.empty()) break;
                pendingCell_.kind = CellKind::Text;
                pendingCell_.text = wb_.AddText(std::move(text));
                Store(pendingRow_, pendingCell_);
                break;
            }
            case kBlank: {
                Need(d, 6);
                NewCell(U16(d, 0), U16(d, 2), 0);
                break;
            }
            case kMulBlank: {
                Need(d, 6);
                std::uint16_t row = U16(d, 0), first = U16(d, 2);
                std::size_t n = (d.size() - 6) / 2;
                if ((d.size() - 6) % 2 != 0 || n == 0 || std::size_t{U16(d, d.size() - 2)} != first + n - 1)
                    Damaged("un registro de celdas vacías tiene una longitud incoherente");
                for (std::size_t k = 0; k < n; ++k) NewCell(row, static_cast<std::uint32_t>(first + k), 0);
                break;
            }
            case kMergedCells: {
                Need(d, 2);
                std::size_t n = U16(d, 0);
                if (d.size() < 2 + 8 * n) Damaged("un registro de celdas combinadas es demasiado corto");
                for (std::size_t k = 0; k < n; ++k) {
                    std::size_t at = 2 + 8 * k;
                    std::uint32_t r1 = U16(d, at), r2 = U16(d, at + 2), c1 = U16(d, at + 4), c2 = U16(d, at + 6);
                    if (std::max(c1, c2) >= kMaxColumns) Bad("tiene más columnas de las admitidas.");
                    if (sheet_->merges.size() >= 1000000) Bad("tiene demasiados rangos combinados.");
                    sheet_->merges.push_back(CellRange{std::min(r1, r2) + 1, std::min(c1, c2) + 1, std::max(r1, r2) + 1,
                                                       std::max(c1, c2) + 1});
                }
                break;
            }
            case kDimensions: {
                // The used range comes from the cells themselves, as for .xlsx; a
                // size no sheet can have means the file is damaged.
                Need(d, biff8_ ? 12 : 8);
                std::uint32_t r1 = biff8_ ? U32(d, 0) : U16(d, 0), r2 = biff8_ ? U32(d, 4) : U16(d, 2);
                std::uint32_t c1 = U16(d, biff8_ ? 8 : 4), c2 = U16(d, biff8_ ? 10 : 6);
                if (r1 > r2 || c1 > c2 || r2 > kMaxRows || c2 > kMaxColumns) Bad("declara un tamaño imposible.");
                break;
            }
            default: break;
        }
    }

    void ReadFormula(std::string_view d) {
        Need(d, 20);
        std::uint16_t row = U16(d, 0);
        Cell c = NewCell(row, U16(d, 2), U16(d, 4));
        if (U16(d, 12) != 0xFFFF) {
            c.number = Finite(row, c.column - 1, F64(d, 6));
            Store(row, c);
            return;
        }
        switch (static_cast<std::uint8_t>(d[6])) {
            case 0:  // the text follows in a STRING record
                pending_ = true;
                pendingRow_ = row;
                pendingCell_ = c;
                break;
            case 1:
                c.kind = CellKind::Boolean;
                c.number = d[8] != 0 ? 1 : 0;
                Store(row, c);
                break;
            case 2:
                c.kind = CellKind::Error;
                c.text = ErrorIndex(static_cast<std::uint8_t>(d[8]));
                Store(row, c);
                break;
            default: break;  // an empty text
        }
    }

    double Finite(std::uint32_t row, std::uint32_t col, double v) const {
        // Dates and amounts are computed from it; Excel never stores these.
        if (!std::isfinite(v)) Bad("tiene un valor numérico no válido en la celda " + CellName(row, col) + ".");
        return v;
    }

    [[noreturn]] void TooLong(std::uint32_t row, std::uint32_t col) const {
        CellTextTooLong(sheet_->name, row + 1, col + 1);
    }

    std::uint32_t ErrorIndex(std::uint8_t code) {
        auto it = errors_.find(code);
        if (it == errors_.end()) it = errors_.emplace(code, wb_.AddText(SpanishErrorText(ErrorCode(code)))).first;
        return it->second;
    }

    // A cell of the sheet (widening its used range) that is not stored yet.
    Cell NewCell(std::uint32_t row, std::uint32_t col, std::uint16_t ixfe) {
        if (col >= kMaxColumns) Bad("tiene más columnas de las admitidas.");
        pending_ = false;  // a text result belongs to the formula just before its STRING record
        sheet_->Touch(row + 1, col + 1);
        Cell c;
        c.column = col + 1;
        c.style = Style(ixfe);
        return c;
    }

    void AddNumber(std::uint32_t row, std::uint32_t col, std::uint16_t ixfe, double v) {
        Cell c = NewCell(row, col, ixfe);
        c.number = Finite(row, col, v);
        Store(row, c);
    }

    void AddText(std::uint32_t row, std::uint32_t col, std::uint16_t ixfe, std::uint32_t text) {
        Cell c = NewCell(row, col, ixfe);
        c.kind = CellKind::Text;
        c.text = text;
        Store(row, c);
    }

    // Cells come row by row; a row given again later is merged when the sheet finishes.
    void Store(std::uint32_t row, const Cell& c) {
        if (cellBudget_ == 0) throw EWorkbookError("El libro tiene demasiadas celdas.");
        --cellBudget_;
        if (!rowCells_.empty() && row != row_) FlushRow();
        row_ = row;
        rowCells_.push_back(c);
    }

    void FlushRow() {
        if (!rowCells_.empty()) {
            wb_.ChargeRow(rowCells_.capacity());
            sheet_->rows.push_back(Row{row_ + 1, std::move(rowCells_)});
        }
        rowCells_.clear();
    }

    StreamWindow& s_;
    Workbook& wb_;
    std::uint64_t cellBudget_;
    std::uint64_t byteBudget_;
    SharedStringBudget sstBudget_;  // over every SST record of the book
    bool biff8_ = true;
    CodePage codePage_;
    std::unordered_map<std::uint16_t, std::string> formats_;
    std::vector<std::uint16_t> xfFormats_;
    std::vector<std::uint32_t> styles_;
    std::vector<std::uint32_t> sst_;
    std::unordered_map<std::uint8_t, std::uint32_t> errors_;
    std::vector<SheetEntry> sheets_;
    Sheet* sheet_ = nullptr;
    std::uint32_t row_ = 0;
    std::vector<Cell> rowCells_;
    bool pending_ = false;
    std::uint32_t pendingRow_ = 0;
    Cell pendingCell_;
};

}  // namespace

namespace {

std::unique_ptr<Workbook> ReadCompound(const compoundfile::CompoundFile& file, const LoadLimits& limits) {
    std::unique_ptr<compoundfile::CompoundFile::Stream> stream;
    bool biff8 = true;
    try {
        // An Office Open workbook saved with a password to open is an encrypted package in a compound file.
        if (file.HasStream("EncryptionInfo") || file.HasStream("EncryptedPackage"))
            throw EWorkbookError("El libro está protegido con contraseña.");
        // Excel 95 names its stream "Book", Excel 97-2003 "Workbook".
        const char* name = file.HasStream("Workbook") ? "Workbook" : file.HasStream("Book") ? "Book" : nullptr;
        if (name == nullptr) throw EWorkbookError("El archivo no es un libro de Excel 97-2003 válido o está dañado.");
        biff8 = name[0] == 'W';
        // Read through a window: a stream as large as the file costs no more than a small one.
        stream = file.OpenStream(name);
    } catch (const compoundfile::ECompoundFileError&) {
        throw EWorkbookError("El archivo no es un libro de Excel 97-2003 válido o está dañado.");
    }
    StreamWindow window(*stream);
    auto wb = std::make_unique<Workbook>();
    BiffReader reader(window, biff8, limits, *wb);
    try {
        reader.Read();
    } catch (const DamagedBook& d) {
        throw EWorkbookError("El libro de " + reader.Version() + " está dañado: " + d.what + ".");
    }
    return wb;
}

// The book of a compound file `open` gives.
template <class Open>
std::unique_ptr<Workbook> ReadOpened(Open open, const LoadLimits& limits) {
    std::unique_ptr<compoundfile::CompoundFile> file;
    try {
        file = open();
    } catch (const compoundfile::ECompoundFileError&) {
        throw EWorkbookError("El archivo no es un libro de Excel 97-2003 válido o está dañado.");
    }
    return ReadCompound(*file, limits);
}

}  // namespace

std::unique_ptr<Workbook> ReadXls(std::string_view bytes, const LoadLimits& limits) {
    return ReadOpened([&] { return compoundfile::CompoundFile::OpenMemory(bytes); }, limits);
}

std::unique_ptr<Workbook> ReadXlsFile(int fd, const LoadLimits& limits) {
    return ReadOpened([&] { return compoundfile::CompoundFile::OpenDescriptor(fd); }, limits);
}

}  // namespace workbook
