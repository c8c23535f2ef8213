/*
 * Fixed-width records of the link file, each a line of kLineLength blanks with fields written at
 * 1-based columns. Each record keeps its fields as space-padded byte arrays filled by setters that
 * trim, cut, validate or normalise their input. Render writes the base fields (format code,
 * company, date, record type, codes at 509 and 510) and each derived Render calls its base first
 * and then writes its own columns, some over the base's. The VAT line derives its tax amounts from
 * base and percentage as its setters run; getters parse the stored text back, giving 0 or today on
 * bad text.
 */
#include "RegistrosA3.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Decimal.h"
#include "Exceptions.h"
#include "Ustringsutils.h"

// ------------------------------------------------------------ TRegistroA3 ----

TRegistroA3::TRegistroA3() { TRegistroA3::SetDefaults(); }

// Called from the constructor by its qualified name, so each class's constructor runs its own
// SetDefaults after its base's.
void TRegistroA3::SetDefaults() {
    formatCode_ = '5';
    // SetCompany("0"), which stores this.
    std::memcpy(company_.Bytes, "00000", 5);
    SetDate(Date());
    SetRecordType("0");
    SetCodeAt509("E");
    codeAt510_ = 'N';
}

AnsiString TRegistroA3::BuildLine() {
    // Every column no field covers stays a blank.
    AnsiString line(kLineLength, ' ');
    Render(line.Bytes().data());
    return line;
}

void TRegistroA3::AppendLine(std::string& out) const {
    // The offset is taken before appending because append may move the buffer; Render then writes
    // over the new blanks only.
    const std::size_t at = out.size();
    out.append(kLineLength, ' ');
    Render(out.data() + at);
}

void TRegistroA3::Render(char* line) const {
    Put(line, 1, formatCode_);
    Put(line, 2, company_.View());
    Put(line, 7, date_.View());
    Put(line, 15, recordType_);
    Put(line, 509, codeAt509_);
    Put(line, 510, codeAt510_);
}

// " V" gives 'V'; "X" or an empty text gives '0'.
void TRegistroA3::SetRecordType(const AnsiString& value) { recordType_ = LetterCode(value, "0129VBC", '0'); }

void TRegistroA3::SetCompany(const AnsiString& value) {
    // Five digits are their own code (the header's company, handed to each of
    // its VAT lines): no need to normalise them again.
    const std::string& v = value.Bytes();
    // "00123" is stored as it is; "123" or " 4 " is trimmed, cut to 5 characters and normalised.
    if (v.size() == 5 && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        std::memcpy(company_.Bytes, v.data(), 5);
        return;
    }
    StoreExact(company_, NormalizeCode(Trim(value).SubString(1, 5), 5));
}

void TRegistroA3::SetDate(TDateTime value) { StoreDate(date_, value); }

void TRegistroA3::SetCodeAt509(const AnsiString& value) { codeAt509_ = LetterCode(value, "EP", 'E'); }

TDateTime TRegistroA3::GetDate() const { return FieldDate(date_.View()); }

void TRegistroA3::Put(char* line, int position, std::string_view field) {
    // Column 1 is offset 0, so Put(line, 509, c) writes byte 508; the field's size decides how
    // many bytes are copied.
    std::memcpy(line + (position - 1), field.data(), field.size());
}

namespace {
// What a text field drops at its ends: blanks, control characters and DEL.
bool Trimmed(char c) { return static_cast<unsigned char>(c) <= 32 || c == '\x7F'; }
}  // namespace

void TRegistroA3::StoreText(char* field, std::size_t width, std::string_view value) {
    // A line break from a multi-line cell must never split the record; a DEL
    // goes the same way, so one at either end is trimmed like a blank.
    std::size_t b = 0, e = value.size();
    while (b < e && Trimmed(value[b])) ++b;
    while (e > b && Trimmed(value[e - 1])) --e;
    // "\tABC\r\n" stores "ABC" padded to the width; an inner "A\nB" becomes "A B". Bytes above 127
    // are kept as they are.
    const std::size_t n = std::min(e - b, width);
    for (std::size_t i = 0; i < n; ++i) {
        const char c = value[b + i];
        field[i] = static_cast<unsigned char>(c) < 32 || c == '\x7F' ? ' ' : c;
    }
    std::memset(field + n, ' ', width - n);
}

void TRegistroA3::StoreExact(char* field, std::size_t width, std::string_view text) {
    // Unlike StoreText, nothing is trimmed or replaced: the text is only cut or padded with
    // blanks.
    const std::size_t n = std::min(text.size(), width);
    std::memcpy(field, text.data(), n);
    std::memset(field + n, ' ', width - n);
}

char TRegistroA3::LetterCode(const AnsiString& value, const char* allowed, char fallback) {
    const std::string& v = value.Bytes();
    // After trimming, the first byte is above 32, so strchr never matches the allowed list's
    // terminating NUL; only that first byte is tested, so "Exx" gives 'E' and a lower-case "e"
    // falls back.
    std::size_t b = 0, e = v.size();
    while (b < e && static_cast<unsigned char>(v[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(v[e - 1]) <= 32) --e;
    if (b == e || std::strchr(allowed, v[b]) == nullptr) return fallback;
    return v[b];
}

// Zero, the value every amount of a new record starts from, written without
// going through the formatter (which writes these very texts for it).
void TRegistroA3::StoreAmount(TFieldText<14>& field, double value) {
    if (value == 0) std::memcpy(field.Bytes, "+0000000000.00", 14);
    else StoreExact(field, FormatSignedAmount(14, 2, value));
}

void TRegistroA3::StorePercent(TFieldText<5>& field, double value) {
    // Percentages are five characters, "00.00", without a sign.
    if (value == 0) std::memcpy(field.Bytes, "00.00", 5);
    else StoreExact(field, FormatUnsignedAmount(5, 2, value));
}

void TRegistroA3::StoreDate(TFieldText<8>& field, TDateTime value) {
    // A non-finite value or day 0 becomes today, as does a date whose year falls outside 1 to
    // 9999. "%04d%02d%02d" gives the 8 digits YYYYMMDD; the buffer leaves room for the NUL, which
    // is not copied.
    if (!std::isfinite(value) || std::trunc(value) == 0) value = Date();
    int y, m, d;
    DecodeDate(value, y, m, d);
    if (y < 1 || y > 9999) DecodeDate(Date(), y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    std::memcpy(field.Bytes, buf, sizeof field.Bytes);
}

double TRegistroA3::FieldNumber(std::string_view field) {
    double v = 0;
    // Read with "." as the decimal separator; text that does not parse reads as 0.
    return TryStrToFloat(std::string(field), v, '.') ? v : 0.0;
}

TDateTime TRegistroA3::FieldDate(std::string_view field) {
    try {
        // A field that is not a valid compact date reads as today.
        return ParseCompactDate(AnsiString::FromBytes(field));
    } catch (const EConvertError&) {
        return Date();
    }
}

// ------------------------------------------------------------- TRegSinIva ----

TRegSinIva::TRegSinIva() { TRegSinIva::SetDefaults(); }

void TRegSinIva::SetDefaults() {
    // Set directly because this class's SetRecordType ignores its argument, which keeps the
    // journal line's type fixed.
    recordType_ = '0';
    SetAccount("");
    SetAccountDescription("");
    SetDocumentReference("");
    SetEntryDescription("");
    SetDebitCredit("D");
    SetLinePosition("I");
    SetAmount(0);
}

void TRegSinIva::Render(char* line) const {
    TRegistroA3::Render(line);
    Put(line, 16, account_.View());
    Put(line, 28, accountDescription_.View());
    Put(line, 58, debitCredit_);
    Put(line, 59, documentReference_.View());
    // Set directly by the journal builder: one character at most, like every field.
    Put(line, 69, LinePosition.IsEmpty() ? ' ' : LinePosition[1]);
    Put(line, 70, entryDescription_.View());
    Put(line, 100, amount_.View());
}

void TRegSinIva::SetRecordType(const AnsiString&) {}
void TRegSinIva::SetDebitCredit(const AnsiString& value) { debitCredit_ = LetterCode(value, "DH", 'D'); }
void TRegSinIva::SetLinePosition(const AnsiString& value) {
    // Kept as a one-character string, 'I', 'M' or 'U', with 'I' for anything else.
    LinePosition = AnsiString(1, LetterCode(value, "IMU", 'I'));
}
void TRegSinIva::SetAccount(const AnsiString& value) { StoreText(account_, value); }
void TRegSinIva::SetAccountDescription(const AnsiString& value) { StoreText(accountDescription_, value); }
void TRegSinIva::SetDocumentReference(const AnsiString& value) { StoreText(documentReference_, value); }
void TRegSinIva::SetEntryDescription(const AnsiString& value) { StoreText(entryDescription_, value); }
void TRegSinIva::SetAmount(double value) { StoreAmount(amount_, value); }
double TRegSinIva::GetAmount() const { return FieldNumber(amount_.View()); }

// -------------------------------------------------------- TRegCabeceraIva ----

TRegCabeceraIva::TRegCabeceraIva() { TRegCabeceraIva::SetDefaults(); }

TRegCabeceraIva::~TRegCabeceraIva() { delete extendedHeader_; }

void TRegCabeceraIva::SetDefaults() {
    LinePosition = "I";
    recordType_ = '1';
    SetTaxId("");
    SetName("");
    SetPostalCode("");
    // A reset record frees its owned extended header and drops it, so AppendLines and GetLines
    // emit none.
    delete extendedHeader_;
    extendedHeader_ = nullptr;
    // Today, like the base date, so Render leaves column 245 blank until one of the two dates
    // changes.
    SetInvoiceDate(Date());
}

void TRegCabeceraIva::Render(char* line) const {
    TRegSinIva::Render(line);
    // Column 58 (the journal's debit/credit) takes the invoice kind, and column 69 is always 'I'
    // whatever LinePosition holds.
    Put(line, 58, invoiceKind_);
    Put(line, 69, 'I');
    Put(line, 176, taxId_.View());
    Put(line, 190, name_.View());
    Put(line, 230, postalCode_.View());
    // Only a purchase dated apart from its entry carries its own invoice date;
    // otherwise the field is blank.
    if (invoiceKind_ == '2' && invoiceDate_.View() != date_.View()) Put(line, 245, invoiceDate_.View());
}

// Unlike the base, any first non-blank byte is accepted; an empty or all-blank text gives '1'.
void TRegCabeceraIva::SetRecordType(const AnsiString& value) {
    const std::string& v = value.Bytes();
    std::size_t b = 0;
    while (b < v.size() && static_cast<unsigned char>(v[b]) <= 32) ++b;
    recordType_ = b < v.size() ? v[b] : '1';
}

// The header's debit/credit is always blank and its position always "I", whatever is passed.
void TRegCabeceraIva::SetDebitCredit(const AnsiString&) { debitCredit_ = ' '; }
void TRegCabeceraIva::SetLinePosition(const AnsiString&) { LinePosition = "I"; }
void TRegCabeceraIva::SetInvoiceKind(const AnsiString& value) { invoiceKind_ = LetterCode(value, "123", '1'); }
void TRegCabeceraIva::SetTaxId(const AnsiString& value) { StoreText(taxId_, value); }
void TRegCabeceraIva::SetName(const AnsiString& value) { StoreText(name_, value); }
void TRegCabeceraIva::SetPostalCode(const AnsiString& value) { StoreText(postalCode_, value); }
void TRegCabeceraIva::SetInvoiceDate(TDateTime value) { StoreDate(invoiceDate_, value); }
TDateTime TRegCabeceraIva::GetInvoiceDate() const { return FieldDate(invoiceDate_.View()); }

// ----------------------------------------------------------- TRegLineaIva ----

namespace {
// A two-character code, kept only between the bounds (byte order) or equal to
// the extra value.
AnsiString TwoCharCode(const AnsiString& value, const char* low, const char* high, const char* extra) {
    // Compared as bytes after trimming and cutting to 2 characters: "05" is kept, "1" is above
    // "09" and becomes "01", as do "" and "A". With "11" as the extra value, "11" is kept and "12"
    // becomes "01".
    AnsiString t = Trim(value).SubString(1, 2);
    bool below = t < AnsiString(low);
    bool above = t > AnsiString(high) && !(extra && t == AnsiString(extra));
    return below || above ? AnsiString(low) : t;
}

// A field as written, scaled to an integer (cents for amounts, hundredths for percentages).
std::int64_t Scaled(std::string_view field) {
    // Text that does not parse, or does not scale, counts as 0; "+0000000121.00" gives 12100.
    auto d = Decimal::Parse(field);
    if (!d) return 0;
    return d->ToScaledInteger(2).value_or(0);
}
}  // namespace

TRegLineaIva::TRegLineaIva() { TRegLineaIva::SetDefaults(); }

void TRegLineaIva::SetDefaults() {
    recordType_ = '9';
    // With both switches off, the Recompute calls from the percentage setters below return at
    // once, so each default is stored as given.
    RecomputeWhenZero = false;
    AlwaysRecompute = false;
    SetAccount("0");
    SetAccountDescription("");
    SetCodeAt58("C");
    SetDocumentReference("");
    SetLinePosition("M");
    SetEntryDescription("");
    SetInvoiceSubtype("01");
    SetTaxBase(0);
    SetVatPercent(0);
    SetVatAmount(0);
    SetSurchargePercent(0);
    SetSurchargeAmount(0);
    SetRetentionPercent(0);
    SetRetentionAmount(0);
    SetCodeAt173("01");
    SetFlagAt175("S");
    // From here on an amount still at zero is filled from base and percentage whenever either
    // changes.
    RecomputeWhenZero = true;
    AlwaysRecompute = false;
    codeAt177_ = 'N';
}

void TRegLineaIva::Render(char* line) const {
    TRegistroA3::Render(line);
    Put(line, 16, account_.View());
    Put(line, 28, accountDescription_.View());
    Put(line, 58, codeAt58_);
    Put(line, 59, documentReference_.View());
    Put(line, 69, linePosition_);
    Put(line, 70, entryDescription_.View());
    Put(line, 100, invoiceSubtype_.View());
    Put(line, 102, taxBase_.View());
    Put(line, 116, vatPercent_.View());
    Put(line, 121, vatAmount_.View());
    Put(line, 135, surchargePercent_.View());
    Put(line, 140, surchargeAmount_.View());
    Put(line, 154, retentionPercent_.View());
    Put(line, 159, retentionAmount_.View());
    Put(line, 173, codeAt173_.View());
    Put(line, 175, flagAt175_);
    Put(line, 177, codeAt177_);
}

void TRegLineaIva::SetCodeAt58(const AnsiString& value) { codeAt58_ = LetterCode(value, "CA", 'C'); }
void TRegLineaIva::SetLinePosition(const AnsiString& value) { linePosition_ = LetterCode(value, "MU", 'M'); }
void TRegLineaIva::SetInvoiceSubtype(const AnsiString& value) {
    StoreExact(invoiceSubtype_, TwoCharCode(value, "01", "09", nullptr));
}
void TRegLineaIva::SetCodeAt173(const AnsiString& value) {
    StoreExact(codeAt173_, TwoCharCode(value, "01", "08", "11"));
}
void TRegLineaIva::SetFlagAt175(const AnsiString& value) { flagAt175_ = LetterCode(value, "SN", 'S'); }
void TRegLineaIva::SetAccount(const AnsiString& value) { StoreText(account_, value); }
void TRegLineaIva::SetAccountDescription(const AnsiString& value) { StoreText(accountDescription_, value); }
void TRegLineaIva::SetDocumentReference(const AnsiString& value) { StoreText(documentReference_, value); }
void TRegLineaIva::SetEntryDescription(const AnsiString& value) { StoreText(entryDescription_, value); }

void TRegLineaIva::SetTaxBase(double value) {
    StoreAmount(taxBase_, value);
    // A new base recomputes only the pairs whose percentage is above zero, and then only as the
    // switches allow.
    if (GetVatPercent() > 0) Recompute(Pair::Vat);
    if (GetSurchargePercent() > 0) Recompute(Pair::Surcharge);
    if (GetRetentionPercent() > 0) Recompute(Pair::Retention);
}
void TRegLineaIva::SetVatPercent(double value) {
    StorePercent(vatPercent_, value);
    Recompute(Pair::Vat);
}
void TRegLineaIva::SetSurchargePercent(double value) {
    StorePercent(surchargePercent_, value);
    Recompute(Pair::Surcharge);
}
void TRegLineaIva::SetRetentionPercent(double value) {
    StorePercent(retentionPercent_, value);
    Recompute(Pair::Retention);
}
// Amounts are stored as given and trigger nothing; a non-zero amount is then kept by later
// recomputes unless AlwaysRecompute is set.
void TRegLineaIva::SetVatAmount(double value) { StoreAmount(vatAmount_, value); }
void TRegLineaIva::SetSurchargeAmount(double value) { StoreAmount(surchargeAmount_, value); }
void TRegLineaIva::SetRetentionAmount(double value) { StoreAmount(retentionAmount_, value); }

double TRegLineaIva::GetTaxBase() const { return FieldNumber(taxBase_.View()); }
double TRegLineaIva::GetVatPercent() const { return FieldNumber(vatPercent_.View()); }
double TRegLineaIva::GetVatAmount() const { return FieldNumber(vatAmount_.View()); }
double TRegLineaIva::GetSurchargePercent() const { return FieldNumber(surchargePercent_.View()); }
double TRegLineaIva::GetSurchargeAmount() const { return FieldNumber(surchargeAmount_.View()); }
double TRegLineaIva::GetRetentionPercent() const { return FieldNumber(retentionPercent_.View()); }
double TRegLineaIva::GetRetentionAmount() const { return FieldNumber(retentionAmount_.View()); }

void TRegLineaIva::Recompute(Pair pair) {
    const TFieldText<5>* percent = &vatPercent_;
    TFieldText<14>* amount = &vatAmount_;
    if (pair == Pair::Surcharge) {
        percent = &surchargePercent_;
        amount = &surchargeAmount_;
    }
    if (pair == Pair::Retention) {
        percent = &retentionPercent_;
        amount = &retentionAmount_;
    }
    bool amountIsZero = FieldNumber(amount->View()) == 0;
    // With RecomputeWhenZero on, a VAT amount of 0 is computed, while one already at 5.00 stays
    // unless AlwaysRecompute is on.
    if (!((amountIsZero && RecomputeWhenZero) || AlwaysRecompute)) return;

    // Computed exactly in decimal from the fields as written, then rounded
    // half away from zero to the cent: 15 % of 121,00 is 18,15, always.
    std::int64_t baseCents = Scaled(taxBase_.View());
    // Under code "07" the retention falls on base plus VAT: base 200.00 and VAT 42.00 at 15.00 %
    // give (20000 + 4200) × 1500 / 10000 = 3630 cents.
    if (pair == Pair::Retention && codeAt173_.View() == "07") baseCents += Scaled(vatAmount_.View());
    // Both factors carry two decimals, hence the division by 10000: a base of 0.10 at 5.00 % gives
    // 10 × 500 / 10000 = 0.5, rounded away from zero to 1 cent.
    std::int64_t cents = DivRoundHalfAway(baseCents * Scaled(percent->View()), 10000);
    StoreAmount(*amount, static_cast<double>(cents) / 100.0);
}

// -------------------------------------------- TRegCuentasAltaModificacion ----

namespace {
bool IsStreetType(const AnsiString& v) {
    static const char* const kTypes[] = {"AL", "AP", "AV", "BL", "BO", "CH", "CL", "CM",
                                         "CO", "CR", "CS", "CT", "ED", "GL", "GR"};
    // Compared exactly, with no trimming or case change, so " AV" or "av" is not a street type.
    for (const char* t : kTypes)
        if (v.Bytes() == t) return true;
    return false;
}
}  // namespace

TRegCuentasAltaModificacion::TRegCuentasAltaModificacion() { TRegCuentasAltaModificacion::SetDefaults(); }

void TRegCuentasAltaModificacion::SetDefaults() {
    recordType_ = 'C';
    SetAccount("");
    SetAccountDescription("");
    SetOpeningBalanceFlag("N");
    SetOpeningBalance(0);
    SetTaxId("");
    SetStreetType("CL");
    SetStreetName("");
    SetStreetNumber("");
    SetFieldAt129("");
    SetFloor("");
    SetDoor("");
    SetMunicipality("");
    SetPostalCode("");
    SetProvince("");
    SetFieldAt175("");
    SetPhone("");
    SetFieldAt190("");
    SetFieldAt194("");
    SetEmail("");
    SetFlagAt238("N");
    SetFieldAt241("");
    SetFieldAt253("");
}

void TRegCuentasAltaModificacion::Render(char* line) const {
    TRegistroA3::Render(line);
    Put(line, 16, account_.View());
    Put(line, 28, accountDescription_.View());
    Put(line, 58, openingBalanceFlag_);
    Put(line, 59, openingBalance_.View());
    Put(line, 78, taxId_.View());
    Put(line, 92, streetType_.View());
    Put(line, 94, streetName_.View());
    Put(line, 124, streetNumber_.View());
    Put(line, 129, fieldAt129_.View());
    Put(line, 131, floor_.View());
    Put(line, 133, door_.View());
    Put(line, 135, municipality_.View());
    Put(line, 155, postalCode_.View());
    Put(line, 160, province_.View());
    Put(line, 175, fieldAt175_.View());
    Put(line, 178, phone_.View());
    Put(line, 190, fieldAt190_.View());
    Put(line, 194, fieldAt194_.View());
    Put(line, 206, email_.View());
    Put(line, 238, flagAt238_);
    Put(line, 241, fieldAt241_.View());
    Put(line, 253, fieldAt253_.View());
}

void TRegCuentasAltaModificacion::SetAccount(const AnsiString& v) { StoreText(account_, v); }
void TRegCuentasAltaModificacion::SetAccountDescription(const AnsiString& v) { StoreText(accountDescription_, v); }
void TRegCuentasAltaModificacion::SetOpeningBalanceFlag(const AnsiString& v) {
    openingBalanceFlag_ = LetterCode(v, "SN", 'N');
}
void TRegCuentasAltaModificacion::SetOpeningBalance(double v) { StoreAmount(openingBalance_, v); }
void TRegCuentasAltaModificacion::SetTaxId(const AnsiString& v) { StoreText(taxId_, v); }
void TRegCuentasAltaModificacion::SetStreetType(const AnsiString& v) {
    // Anything not in the list, including an empty text, is stored as "CL".
    StoreExact(streetType_, IsStreetType(v) ? v : AnsiString("CL"));
}
void TRegCuentasAltaModificacion::SetStreetName(const AnsiString& v) { StoreText(streetName_, v); }
void TRegCuentasAltaModificacion::SetStreetNumber(const AnsiString& v) { StoreText(streetNumber_, v); }
void TRegCuentasAltaModificacion::SetFieldAt129(const AnsiString& v) { StoreText(fieldAt129_, v); }
void TRegCuentasAltaModificacion::SetFloor(const AnsiString& v) { StoreText(floor_, v); }
void TRegCuentasAltaModificacion::SetDoor(const AnsiString& v) { StoreText(door_, v); }
void TRegCuentasAltaModificacion::SetMunicipality(const AnsiString& v) { StoreText(municipality_, v); }
void TRegCuentasAltaModificacion::SetPostalCode(const AnsiString& v) { StoreText(postalCode_, v); }
void TRegCuentasAltaModificacion::SetProvince(const AnsiString& v) { StoreText(province_, v); }
void TRegCuentasAltaModificacion::SetFieldAt175(const AnsiString& v) { StoreText(fieldAt175_, v); }
void TRegCuentasAltaModificacion::SetPhone(const AnsiString& v) { StoreText(phone_, v); }
void TRegCuentasAltaModificacion::SetFieldAt190(const AnsiString& v) { StoreText(fieldAt190_, v); }
void TRegCuentasAltaModificacion::SetFieldAt194(const AnsiString& v) { StoreText(fieldAt194_, v); }
void TRegCuentasAltaModificacion::SetEmail(const AnsiString& v) { StoreText(email_, v); }
void TRegCuentasAltaModificacion::SetFlagAt238(const AnsiString& v) { flagAt238_ = LetterCode(v, "SN", 'N'); }
void TRegCuentasAltaModificacion::SetFieldAt241(const AnsiString& v) { StoreText(fieldAt241_, v); }
void TRegCuentasAltaModificacion::SetFieldAt253(const AnsiString& v) { StoreText(fieldAt253_, v); }
double TRegCuentasAltaModificacion::GetOpeningBalance() const { return FieldNumber(openingBalance_.View()); }

// ---------------------------------------------------- TRegCuentasAmpliada ----

TRegCuentasAmpliada::TRegCuentasAmpliada() { TRegCuentasAmpliada::SetDefaults(); }

void TRegCuentasAmpliada::SetDefaults() {
    recordType_ = 'C';
    // Not settable through a setter: every extended account record writes 'B' at column 73.
    codeAt73_ = 'B';
    SetFieldAt74("");
    SetFieldAt88("");
    SetFieldAt118("");
    SetFieldAt138("");
    SetFieldAt158("");
    // An empty flag falls back to 'N', as does anything but "S" or "N".
    SetFlagAt183("");
}

void TRegCuentasAmpliada::Render(char* line) const {
    TRegistroA3::Render(line);
    Put(line, 73, codeAt73_);
    Put(line, 74, fieldAt74_.View());
    Put(line, 88, fieldAt88_.View());
    Put(line, 118, fieldAt118_.View());
    Put(line, 138, fieldAt138_.View());
    Put(line, 158, fieldAt158_.View());
    Put(line, 183, flagAt183_);
}

void TRegCuentasAmpliada::SetFieldAt74(const AnsiString& v) { StoreText(fieldAt74_, v); }
void TRegCuentasAmpliada::SetFieldAt88(const AnsiString& v) { StoreText(fieldAt88_, v); }
void TRegCuentasAmpliada::SetFieldAt118(const AnsiString& v) { StoreText(fieldAt118_, v); }
void TRegCuentasAmpliada::SetFieldAt138(const AnsiString& v) { StoreText(fieldAt138_, v); }
void TRegCuentasAmpliada::SetFieldAt158(const AnsiString& v) { StoreText(fieldAt158_, v); }
void TRegCuentasAmpliada::SetFlagAt183(const AnsiString& v) { flagAt183_ = LetterCode(v, "SN", 'N'); }
