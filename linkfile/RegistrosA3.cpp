#include "RegistrosA3.h"

#include <cmath>
#include <cstring>

#include "Decimal.h"
#include "Exceptions.h"
#include "Ustringsutils.h"

// ------------------------------------------------------------ TRegistroA3 ----

TRegistroA3::TRegistroA3() { TRegistroA3::SetDefaults(); }

void TRegistroA3::SetDefaults() {
    line_ = AnsiString(kLineLength, ' ');
    formatCode_ = "5";
    SetCompany("0");
    SetDate(Date());
    SetRecordType("0");
    SetCodeAt509("E");
    codeAt510_ = "N";
}

AnsiString TRegistroA3::BuildLine() {
    Put(1, formatCode_);
    Put(2, company_);
    Put(7, date_);
    Put(15, recordType_);
    Put(509, codeAt509_);
    Put(510, codeAt510_);
    return line_;
}

void TRegistroA3::SetRecordType(const AnsiString& value) { recordType_ = LetterCode(value, "0129VBC", "0"); }

void TRegistroA3::SetCompany(const AnsiString& value) { company_ = NormalizeCode(Trim(value).SubString(1, 5), 5); }

void TRegistroA3::SetDate(TDateTime value) { date_ = DateField(value); }

void TRegistroA3::SetCodeAt509(const AnsiString& value) { codeAt509_ = LetterCode(value, "EP", "E"); }

TDateTime TRegistroA3::GetDate() const { return FieldDate(date_); }

void TRegistroA3::Put(int position, const AnsiString& field) {
    std::string& line = line_.Bytes();
    const std::string& f = field.Bytes();
    // Fields always have their width; the guard keeps a line at 510 whatever happens.
    std::size_t at = static_cast<std::size_t>(position - 1);
    std::size_t n = std::min(f.size(), line.size() - at);
    line.replace(at, n, f, 0, n);
}

AnsiString TRegistroA3::TextField(const AnsiString& value, int width) {
    // A line break from a multi-line cell must never split the record; a DEL
    // goes the same way, so one at either end is trimmed like a blank.
    std::string s = Trim(ReplaceControlChars(value.Bytes()));
    s.resize(static_cast<std::size_t>(width), ' ');
    return AnsiString::FromBytes(s);
}

AnsiString TRegistroA3::LetterCode(const AnsiString& value, const char* allowed, const char* fallback) {
    AnsiString t = Trim(value);
    if (t.IsEmpty() || std::strchr(allowed, t[1]) == nullptr) return AnsiString(fallback);
    return t.SubString(1, 1);
}

AnsiString TRegistroA3::AmountField(double value) { return FormatSignedAmount(14, 2, value); }

AnsiString TRegistroA3::PercentField(double value) { return FormatUnsignedAmount(5, 2, value); }

AnsiString TRegistroA3::DateField(TDateTime value) {
    if (!std::isfinite(value) || std::trunc(value) == 0) value = Date();
    int y, m, d;
    DecodeDate(value, y, m, d);
    if (y < 1 || y > 9999) DecodeDate(Date(), y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    return AnsiString::FromBytes(buf);
}

double TRegistroA3::FieldNumber(const AnsiString& field) {
    double v = 0;
    return TryStrToFloat(field.Bytes(), v, '.') ? v : 0.0;
}

TDateTime TRegistroA3::FieldDate(const AnsiString& field) {
    if (field.IsEmpty()) return Date();
    try {
        return ParseCompactDate(field);
    } catch (const EConvertError&) {
        return Date();
    }
}

// ------------------------------------------------------------- TRegSinIva ----

TRegSinIva::TRegSinIva() { TRegSinIva::SetDefaults(); }

void TRegSinIva::SetDefaults() {
    recordType_ = "0";
    SetAccount("");
    SetAccountDescription("");
    SetDocumentReference("");
    SetEntryDescription("");
    SetDebitCredit("D");
    SetLinePosition("I");
    SetAmount(0);
}

AnsiString TRegSinIva::BuildLine() {
    TRegistroA3::BuildLine();
    Put(16, account_);
    Put(28, accountDescription_);
    Put(58, debitCredit_);
    Put(59, documentReference_);
    Put(69, LinePosition);
    Put(70, entryDescription_);
    Put(100, amount_);
    return line_;
}

void TRegSinIva::SetRecordType(const AnsiString&) {}
void TRegSinIva::SetDebitCredit(const AnsiString& value) { debitCredit_ = LetterCode(value, "DH", "D"); }
void TRegSinIva::SetLinePosition(const AnsiString& value) { LinePosition = LetterCode(value, "IMU", "I"); }
void TRegSinIva::SetAccount(const AnsiString& value) { account_ = TextField(value, 12); }
void TRegSinIva::SetAccountDescription(const AnsiString& value) { accountDescription_ = TextField(value, 30); }
void TRegSinIva::SetDocumentReference(const AnsiString& value) { documentReference_ = TextField(value, 10); }
void TRegSinIva::SetEntryDescription(const AnsiString& value) { entryDescription_ = TextField(value, 30); }
void TRegSinIva::SetAmount(double value) { amount_ = AmountField(value); }
double TRegSinIva::GetAmount() const { return FieldNumber(amount_); }

// -------------------------------------------------------- TRegCabeceraIva ----

TRegCabeceraIva::TRegCabeceraIva() { TRegCabeceraIva::SetDefaults(); }

TRegCabeceraIva::~TRegCabeceraIva() { delete extendedHeader_; }

void TRegCabeceraIva::SetDefaults() {
    LinePosition = "I";
    recordType_ = "1";
    SetTaxId("");
    SetName("");
    SetPostalCode("");
    delete extendedHeader_;
    extendedHeader_ = nullptr;
    SetInvoiceDate(Date());
}

AnsiString TRegCabeceraIva::BuildLine() {
    TRegSinIva::BuildLine();
    Put(15, recordType_);
    Put(58, invoiceKind_);
    Put(69, "I");
    Put(176, taxId_);
    Put(190, name_);
    Put(230, postalCode_);
    // Only a purchase dated apart from its entry carries its own invoice date;
    // otherwise the field is blank, never a date left from an earlier build.
    if (invoiceKind_ == AnsiString("2") && invoiceDate_ != date_) Put(245, invoiceDate_);
    else Put(245, AnsiString(8, ' '));
    return line_;
}

void TRegCabeceraIva::SetRecordType(const AnsiString& value) {
    AnsiString t = Trim(value);
    recordType_ = t.IsEmpty() ? AnsiString("1") : t.SubString(1, 1);
}

void TRegCabeceraIva::SetDebitCredit(const AnsiString&) { debitCredit_ = " "; }
void TRegCabeceraIva::SetLinePosition(const AnsiString&) { LinePosition = "I"; }
void TRegCabeceraIva::SetInvoiceKind(const AnsiString& value) { invoiceKind_ = LetterCode(value, "123", "1"); }
void TRegCabeceraIva::SetTaxId(const AnsiString& value) { taxId_ = TextField(value, 14); }
void TRegCabeceraIva::SetName(const AnsiString& value) { name_ = TextField(value, 40); }
void TRegCabeceraIva::SetPostalCode(const AnsiString& value) { postalCode_ = TextField(value, 5); }
void TRegCabeceraIva::SetInvoiceDate(TDateTime value) { invoiceDate_ = DateField(value); }
TDateTime TRegCabeceraIva::GetInvoiceDate() const { return FieldDate(invoiceDate_); }

// ----------------------------------------------------------- TRegLineaIva ----

namespace {
// A two-character code, kept only between the bounds (byte order) or equal to
// the extra value.
AnsiString TwoCharCode(const AnsiString& value, const char* low, const char* high, const char* extra) {
    AnsiString t = Trim(value).SubString(1, 2);
    bool below = t < AnsiString(low);
    bool above = t > AnsiString(high) && !(extra && t == AnsiString(extra));
    return below || above ? AnsiString(low) : t;
}

// A field as written, scaled to an integer (cents for amounts, hundredths for percentages).
std::int64_t Scaled(const AnsiString& field) {
    auto d = Decimal::Parse(field.Bytes());
    if (!d) return 0;
    return d->ToScaledInteger(2).value_or(0);
}
}  // namespace

TRegLineaIva::TRegLineaIva() { TRegLineaIva::SetDefaults(); }

void TRegLineaIva::SetDefaults() {
    recordType_ = "9";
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
    RecomputeWhenZero = true;
    AlwaysRecompute = false;
    codeAt177_ = "N";
}

AnsiString TRegLineaIva::BuildLine() {
    TRegistroA3::BuildLine();
    Put(15, recordType_);
    Put(16, account_);
    Put(28, accountDescription_);
    Put(58, codeAt58_);
    Put(59, documentReference_);
    Put(69, linePosition_);
    Put(70, entryDescription_);
    Put(100, invoiceSubtype_);
    Put(102, taxBase_);
    Put(116, vatPercent_);
    Put(121, vatAmount_);
    Put(135, surchargePercent_);
    Put(140, surchargeAmount_);
    Put(154, retentionPercent_);
    Put(159, retentionAmount_);
    Put(173, codeAt173_);
    Put(175, flagAt175_);
    Put(177, codeAt177_);
    return line_;
}

void TRegLineaIva::SetCodeAt58(const AnsiString& value) { codeAt58_ = LetterCode(value, "CA", "C"); }
void TRegLineaIva::SetLinePosition(const AnsiString& value) { linePosition_ = LetterCode(value, "MU", "M"); }
void TRegLineaIva::SetInvoiceSubtype(const AnsiString& value) { invoiceSubtype_ = TwoCharCode(value, "01", "09", nullptr); }
void TRegLineaIva::SetCodeAt173(const AnsiString& value) { codeAt173_ = TwoCharCode(value, "01", "08", "11"); }
void TRegLineaIva::SetFlagAt175(const AnsiString& value) { flagAt175_ = LetterCode(value, "SN", "S"); }
void TRegLineaIva::SetAccount(const AnsiString& value) { account_ = TextField(value, 12); }
void TRegLineaIva::SetAccountDescription(const AnsiString& value) { accountDescription_ = TextField(value, 30); }
void TRegLineaIva::SetDocumentReference(const AnsiString& value) { documentReference_ = TextField(value, 10); }
void TRegLineaIva::SetEntryDescription(const AnsiString& value) { entryDescription_ = TextField(value, 30); }

void TRegLineaIva::SetTaxBase(double value) {
    taxBase_ = AmountField(value);
    if (GetVatPercent() > 0) Recompute(Pair::Vat);
    if (GetSurchargePercent() > 0) Recompute(Pair::Surcharge);
    if (GetRetentionPercent() > 0) Recompute(Pair::Retention);
}
void TRegLineaIva::SetVatPercent(double value) {
    vatPercent_ = PercentField(value);
    Recompute(Pair::Vat);
}
void TRegLineaIva::SetSurchargePercent(double value) {
    surchargePercent_ = PercentField(value);
    Recompute(Pair::Surcharge);
}
void TRegLineaIva::SetRetentionPercent(double value) {
    retentionPercent_ = PercentField(value);
    Recompute(Pair::Retention);
}
void TRegLineaIva::SetVatAmount(double value) { vatAmount_ = AmountField(value); }
void TRegLineaIva::SetSurchargeAmount(double value) { surchargeAmount_ = AmountField(value); }
void TRegLineaIva::SetRetentionAmount(double value) { retentionAmount_ = AmountField(value); }

double TRegLineaIva::GetTaxBase() const { return FieldNumber(taxBase_); }
double TRegLineaIva::GetVatPercent() const { return FieldNumber(vatPercent_); }
double TRegLineaIva::GetVatAmount() const { return FieldNumber(vatAmount_); }
double TRegLineaIva::GetSurchargePercent() const { return FieldNumber(surchargePercent_); }
double TRegLineaIva::GetSurchargeAmount() const { return FieldNumber(surchargeAmount_); }
double TRegLineaIva::GetRetentionPercent() const { return FieldNumber(retentionPercent_); }
double TRegLineaIva::GetRetentionAmount() const { return FieldNumber(retentionAmount_); }

void TRegLineaIva::Recompute(Pair pair) {
    const AnsiString* percent = &vatPercent_;
    AnsiString* amount = &vatAmount_;
    if (pair == Pair::Surcharge) { percent = &surchargePercent_; amount = &surchargeAmount_; }
    if (pair == Pair::Retention) { percent = &retentionPercent_; amount = &retentionAmount_; }
    bool amountIsZero = FieldNumber(*amount) == 0;
    if (!((amountIsZero && RecomputeWhenZero) || AlwaysRecompute)) return;

    // Computed exactly in decimal from the fields as written, then rounded
    // half away from zero to the cent: 15 % of 121,00 is 18,15, always.
    std::int64_t baseCents = Scaled(taxBase_);
    if (pair == Pair::Retention && codeAt173_ == AnsiString("07")) baseCents += Scaled(vatAmount_);
    std::int64_t cents = DivRoundHalfAway(baseCents * Scaled(*percent), 10000);
    *amount = AmountField(static_cast<double>(cents) / 100.0);
}

// -------------------------------------------- TRegCuentasAltaModificacion ----

namespace {
bool IsStreetType(const AnsiString& v) {
    static const char* const kTypes[] = {"AL", "AP", "AV", "BL", "BO", "CH", "CL", "CM",
                                         "CO", "CR", "CS", "CT", "ED", "GL", "GR"};
    for (const char* t : kTypes)
        if (v.Bytes() == t) return true;
    return false;
}
}  // namespace

TRegCuentasAltaModificacion::TRegCuentasAltaModificacion() { TRegCuentasAltaModificacion::SetDefaults(); }

void TRegCuentasAltaModificacion::SetDefaults() {
    recordType_ = "C";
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

AnsiString TRegCuentasAltaModificacion::BuildLine() {
    TRegistroA3::BuildLine();
    Put(15, recordType_);
    Put(16, account_);
    Put(28, accountDescription_);
    Put(58, openingBalanceFlag_);
    Put(59, openingBalance_);
    Put(78, taxId_);
    Put(92, streetType_);
    Put(94, streetName_);
    Put(124, streetNumber_);
    Put(129, fieldAt129_);
    Put(131, floor_);
    Put(133, door_);
    Put(135, municipality_);
    Put(155, postalCode_);
    Put(160, province_);
    Put(175, fieldAt175_);
    Put(178, phone_);
    Put(190, fieldAt190_);
    Put(194, fieldAt194_);
    Put(206, email_);
    Put(238, flagAt238_);
    Put(241, fieldAt241_);
    Put(253, fieldAt253_);
    return line_;
}

void TRegCuentasAltaModificacion::SetAccount(const AnsiString& v) { account_ = TextField(v, 12); }
void TRegCuentasAltaModificacion::SetAccountDescription(const AnsiString& v) { accountDescription_ = TextField(v, 30); }
void TRegCuentasAltaModificacion::SetOpeningBalanceFlag(const AnsiString& v) { openingBalanceFlag_ = LetterCode(v, "SN", "N"); }
void TRegCuentasAltaModificacion::SetOpeningBalance(double v) { openingBalance_ = AmountField(v); }
void TRegCuentasAltaModificacion::SetTaxId(const AnsiString& v) { taxId_ = TextField(v, 14); }
void TRegCuentasAltaModificacion::SetStreetType(const AnsiString& v) { streetType_ = IsStreetType(v) ? v : AnsiString("CL"); }
void TRegCuentasAltaModificacion::SetStreetName(const AnsiString& v) { streetName_ = TextField(v, 30); }
void TRegCuentasAltaModificacion::SetStreetNumber(const AnsiString& v) { streetNumber_ = TextField(v, 5); }
void TRegCuentasAltaModificacion::SetFieldAt129(const AnsiString& v) { fieldAt129_ = TextField(v, 2); }
void TRegCuentasAltaModificacion::SetFloor(const AnsiString& v) { floor_ = TextField(v, 2); }
void TRegCuentasAltaModificacion::SetDoor(const AnsiString& v) { door_ = TextField(v, 2); }
void TRegCuentasAltaModificacion::SetMunicipality(const AnsiString& v) { municipality_ = TextField(v, 20); }
void TRegCuentasAltaModificacion::SetPostalCode(const AnsiString& v) { postalCode_ = TextField(v, 5); }
void TRegCuentasAltaModificacion::SetProvince(const AnsiString& v) { province_ = TextField(v, 15); }
void TRegCuentasAltaModificacion::SetFieldAt175(const AnsiString& v) { fieldAt175_ = TextField(v, 3); }
void TRegCuentasAltaModificacion::SetPhone(const AnsiString& v) { phone_ = TextField(v, 12); }
void TRegCuentasAltaModificacion::SetFieldAt190(const AnsiString& v) { fieldAt190_ = TextField(v, 4); }
void TRegCuentasAltaModificacion::SetFieldAt194(const AnsiString& v) { fieldAt194_ = TextField(v, 12); }
void TRegCuentasAltaModificacion::SetEmail(const AnsiString& v) { email_ = TextField(v, 30); }
void TRegCuentasAltaModificacion::SetFlagAt238(const AnsiString& v) { flagAt238_ = LetterCode(v, "SN", "N"); }
void TRegCuentasAltaModificacion::SetFieldAt241(const AnsiString& v) { fieldAt241_ = TextField(v, 12); }
void TRegCuentasAltaModificacion::SetFieldAt253(const AnsiString& v) { fieldAt253_ = TextField(v, 2); }
double TRegCuentasAltaModificacion::GetOpeningBalance() const { return FieldNumber(openingBalance_); }

// ---------------------------------------------------- TRegCuentasAmpliada ----

TRegCuentasAmpliada::TRegCuentasAmpliada() { TRegCuentasAmpliada::SetDefaults(); }

void TRegCuentasAmpliada::SetDefaults() {
    recordType_ = "C";
    codeAt73_ = "B";
    SetFieldAt74("");
    SetFieldAt88("");
    SetFieldAt118("");
    SetFieldAt138("");
    SetFieldAt158("");
    SetFlagAt183("");
}

AnsiString TRegCuentasAmpliada::BuildLine() {
    TRegistroA3::BuildLine();
    Put(15, recordType_);
    Put(73, codeAt73_);
    Put(74, fieldAt74_);
    Put(88, fieldAt88_);
    Put(118, fieldAt118_);
    Put(138, fieldAt138_);
    Put(158, fieldAt158_);
    Put(183, flagAt183_);
    return line_;
}

void TRegCuentasAmpliada::SetFieldAt74(const AnsiString& v) { fieldAt74_ = TextField(v, 14); }
void TRegCuentasAmpliada::SetFieldAt88(const AnsiString& v) { fieldAt88_ = TextField(v, 30); }
void TRegCuentasAmpliada::SetFieldAt118(const AnsiString& v) { fieldAt118_ = TextField(v, 20); }
void TRegCuentasAmpliada::SetFieldAt138(const AnsiString& v) { fieldAt138_ = TextField(v, 20); }
void TRegCuentasAmpliada::SetFieldAt158(const AnsiString& v) { fieldAt158_ = TextField(v, 25); }
void TRegCuentasAmpliada::SetFlagAt183(const AnsiString& v) { flagAt183_ = LetterCode(v, "SN", "N"); }
