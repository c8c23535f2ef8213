// Comma-separated text (.csv): ";", "," or tabs, chosen from the first lines;
// in the form every text file is told by (a byte-order mark, else UTF-8 or
// Windows-1252), quoted fields. Every field is a text shown as it stands, of
// at most kMaxCellText characters as in any other workbook.
#include <algorithm>
#include <iterator>
#include <string>

#include "AnsiString.h"
#include "Workbook.h"

namespace workbook {

namespace {

// The separator, from the first lines (records: a quoted field may span lines),
// counted outside quotes. Only one the first line uses can be it; one that
// gives every sampled line the same number of fields (a table) beats one that
// does not; then the one the first line uses most; a tie goes to ";", then to
// tabs (a comma is common in a text or an amount, a tab hardly ever), then to
// ",". None on the first line: one column, split at ";".
char ChooseSeparator(std::string_view text) {
    constexpr char kCandidates[] = {';', '\t', ','};  // in the order ties go
    constexpr std::size_t kSampled = 20;
    std::size_t first[3] = {}, line[3] = {};
    bool regular[3] = {true, true, true};
    std::size_t records = 0;
    bool quoted = false, any = false;
    auto endRecord = [&] {
        if (any) {
            for (int k = 0; k < 3; ++k) {
                if (records == 0) first[k] = line[k];
                else if (line[k] != first[k]) regular[k] = false;
            }
            ++records;
        }
        std::fill(std::begin(line), std::end(line), 0);
        any = false;
    };
    for (std::size_t i = 0; i < text.size() && records < kSampled; ++i) {
        char c = text[i];
        if (c == '"') quoted = !quoted;
        if (!quoted && (c == '\n' || c == '\r')) {
            endRecord();
            continue;
        }
        any = true;
        if (quoted) continue;
        for (int k = 0; k < 3; ++k)
            if (c == kCandidates[k]) ++line[k];
    }
    if (records < kSampled) endRecord();
    int best = -1;
    for (int k = 0; k < 3; ++k) {
        if (first[k] == 0) continue;
        if (best < 0 || (regular[k] && !regular[best]) || (regular[k] == regular[best] && first[k] > first[best]))
            best = k;
    }
    return best < 0 ? ';' : kCandidates[best];
}

// Fields and records out of UTF-8 text given in pieces. A quoted field may
// span lines and "" in it stands for one quote; after its closing quote the
// field goes on unquoted, as a spreadsheet reads it.
class CsvParser {
public:
    CsvParser(char sep, const LoadLimits& limits) : sep_(sep), budget_(limits.maxCells) {
        wb_ = std::make_unique<Workbook>();
        wb_->sheets.emplace_back();
        sheet_ = &wb_->sheets.back();
        sheet_->name = "Hoja1";
    }

    void Feed(std::string_view text) {
        for (char c : text) {
            switch (state_) {
                case State::Quoted:
                    if (c == '"') {
                        state_ = State::QuoteInQuoted;
                    } else {
                        quotedLines_ = quotedLines_ || c == '\r' || c == '\n';
                        Append(c);
                    }
                    continue;
                case State::QuoteInQuoted:
                    if (c == '"') {  // a doubled quote
                        state_ = State::Quoted;
                        Append('"');
                        continue;
                    }
                    // Quotes spanning lines close where the field ends, as
                    // every spreadsheet writes them; text after the quote
                    // means it paired with one of a later record.
                    if (quotedLines_ && c != sep_ && c != '\r' && c != '\n') Unclosed();
                    if (overLong_) CellTextTooLong(sheet_->name, row_, column_);
                    state_ = State::Plain;
                    break;
                case State::AfterCr:
                    state_ = State::Plain;
                    if (c == '\n') continue;
                    break;
                case State::Plain: break;
            }
            if (c == '"' && field_.empty() && !fieldQuoted_) {
                fieldQuoted_ = true;
                state_ = State::Quoted;
            } else if (c == sep_) {
                EndField();
            } else if (c == '\r' || c == '\n') {
                EndRow();
                if (c == '\r') state_ = State::AfterCr;
            } else {
                Append(c);
            }
        }
    }

    std::unique_ptr<Workbook> Finish() {
        // A quote never closed would take every record after it into one
        // field: the file is refused rather than read with rows run together.
        if (state_ == State::Quoted) Unclosed();
        if (overLong_) CellTextTooLong(sheet_->name, row_, column_);
        if (!field_.empty() || !current_.cells.empty()) EndRow();
        sheet_->Finish();
        return std::move(wb_);
    }

private:
    enum class State { Plain, Quoted, QuoteInQuoted, AfterCr };

    // The row is where the quote opens: inside quotes no record ends.
    [[noreturn]] void Unclosed() const {
        throw EWorkbookError("El archivo de texto tiene en la fila " + std::to_string(row_) +
                             " unas comillas que no se cierran.");
    }

    void Append(char ch) {
        auto u = static_cast<unsigned char>(ch);
        if ((u & 0xC0) != 0x80) ++fieldUnits_;
        if (u >= 0xF0) ++fieldUnits_;
        if (fieldUnits_ > kMaxCellText) {
            // Inside quotes, read on to learn whether they close at all: an
            // unclosed quote is the fault to name, not the length it gathers.
            if (state_ != State::Quoted) CellTextTooLong(sheet_->name, row_, column_);
            overLong_ = true;
            return;
        }
        field_ += ch;
    }
    void EndField() {
        if (!field_.empty()) {
            if (column_ > kMaxColumns) throw EWorkbookError("El archivo de texto tiene más columnas de las admitidas.");
            if (row_ > kMaxRows) throw EWorkbookError("El archivo de texto tiene más filas de las admitidas.");
            if (budget_-- == 0) throw EWorkbookError("El archivo de texto tiene demasiadas celdas.");
            Cell c;
            c.column = column_;
            c.kind = CellKind::Text;
            c.text = wb_->AddText(std::move(field_));
            current_.cells.push_back(c);
            sheet_->Touch(row_, column_);
        }
        field_.clear();
        fieldUnits_ = 0;
        fieldQuoted_ = false;
        quotedLines_ = false;
        ++column_;
    }
    void EndRow() {
        EndField();
        if (!current_.cells.empty()) {
            wb_->ChargeRow(current_.cells.capacity());
            sheet_->rows.push_back(std::move(current_));
        }
        current_ = Row{++row_, {}};
        column_ = 1;
    }

    const char sep_;
    std::uint64_t budget_;
    std::unique_ptr<Workbook> wb_;
    Sheet* sheet_ = nullptr;
    State state_ = State::Plain;
    std::uint32_t row_ = 1, column_ = 1;
    std::string field_;
    std::uint64_t fieldUnits_ = 0;  // the field's length in UTF-16 units, as a spreadsheet counts
    bool fieldQuoted_ = false;
    bool overLong_ = false;     // a quoted field past the limit, read to its end
    bool quotedLines_ = false;  // a line break inside the field's quotes
    Row current_{1, {}};
};

constexpr std::size_t kPiece = 1 << 20;

// One reading of the text in a form: the workbook, or the refusal. Unmarked
// UTF-8 (`checked`) is read as it stands, its bytes checked as they come; the
// reading stops at the first one that is not UTF-8 (`notUtf8`).
struct Reading {
    std::unique_ptr<Workbook> book;
    std::string refusal;
    bool notUtf8 = false;
};

Reading ReadAs(TextBytes& bytes, unicode::Form form, bool checked, const LoadLimits& limits) {
    const std::uint64_t size = bytes.Size();
    // The separator from the first records, within the first few mebibytes;
    // decoding changes no ASCII byte, so a damaged character cannot move it.
    std::string sample;
    {
        constexpr std::size_t kSample = 4 * kPiece;
        unicode::Decoder decoder(form);
        for (std::uint64_t at = 0; at < size && at < kSample; at += kPiece)
            decoder.Decode(bytes.Read(at, kPiece), at + kPiece >= size || at + kPiece >= kSample, sample);
    }
    CsvParser parser(ChooseSeparator(sample), limits);
    sample = std::string();

    Reading r;
    try {
        unicode::Decoder decoder(form);
        utf8::Checker checker;
        std::string text;
        for (std::uint64_t at = 0; at < size; at += kPiece) {
            std::string_view piece = bytes.Read(at, kPiece);
            if (checked) {
                // The parser counts characters by their lead bytes, wherever a piece ends.
                if (!checker.Add(piece, at + kPiece >= size)) {
                    r.notUtf8 = true;
                    return r;
                }
                parser.Feed(piece);
                continue;
            }
            text.clear();
            decoder.Decode(piece, at + kPiece >= size, text);
            parser.Feed(text);
        }
        r.book = parser.Finish();
    } catch (const EWorkbookError& e) {
        r.refusal = e.Message();
    }
    return r;
}

std::unique_ptr<Workbook> Result(Reading r) {
    if (!r.book) throw EWorkbookError(r.refusal);
    return std::move(r.book);
}

}  // namespace

// The text is read in pieces of a mebibyte: memory holds what the cells hold,
// and a field past the limit stops the reading there, however large the file.
// Text without a mark is read once as UTF-8, its bytes checked on the way, and
// again as Windows-1252 only when a byte is not UTF-8.
std::unique_ptr<Workbook> ReadCsv(TextBytes& bytes, const LoadLimits& limits) {
    const std::uint64_t size = bytes.Size();
    std::string start(bytes.Read(0, 260));
    if (unicode::MarkedForm(start) != unicode::Form::None) {
        return Result(ReadAs(bytes, unicode::TextForm(start, true, [] { return false; }), false, limits));
    }
    Reading asUtf8 = ReadAs(bytes, unicode::Form::Utf8, true, limits);
    if (asUtf8.book) return std::move(asUtf8.book);
    auto asCp1252 = [&] { return Result(ReadAs(bytes, unicode::Form::None, false, limits)); };
    if (asUtf8.notUtf8) return asCp1252();
    // Refused before the end: the bytes read so far are UTF-8, and read as
    // Windows-1252 they hold the same records with fields no shorter, so that
    // reading stops there or sooner. When it says the same, the rest of the
    // file cannot change the answer; otherwise the rest decides the form.
    Reading again = ReadAs(bytes, unicode::Form::None, false, limits);
    if (again.refusal == asUtf8.refusal) return Result(std::move(asUtf8));
    const unicode::Form form = unicode::TextForm(start, true, [&] {
        utf8::Checker checker;
        for (std::uint64_t at = 0; at < size; at += kPiece)
            if (!checker.Add(bytes.Read(at, kPiece), at + kPiece >= size)) return false;
        return true;
    });
    return Result(form == unicode::Form::Utf8 ? std::move(asUtf8) : std::move(again));
}

std::unique_ptr<Workbook> ReadCsv(std::string_view bytes, const LoadLimits& limits) {
    MemoryBytes source(bytes);
    return ReadCsv(source, limits);
}

}  // namespace workbook
