#pragma once
// The records of "suenlace.dat": each renders one line of exactly 510
// Windows-1252 characters. Setters check, cut, pad and format their values, so
// every field text always has its final width. A record keeps only its field
// texts, in fixed arrays: a generation holds hundreds of thousands of records,
// and the line they make is built when it is asked for.
#include <cstddef>
#include <string>
#include <string_view>

#include "AnsiString.h"
#include "SysUtils.h"

constexpr int kLineLength = 510;

// A field text of its exact width.
template <std::size_t N>
struct TFieldText {
    char Bytes[N];
    std::string_view View() const { return {Bytes, N}; }
    AnsiString Text() const { return AnsiString::FromBytes(View()); }
};

class TRegistroA3 {
public:
    TRegistroA3();
    virtual ~TRegistroA3() = default;
    TRegistroA3(const TRegistroA3&) = delete;
    TRegistroA3& operator=(const TRegistroA3&) = delete;

    // The record's line, 510 characters.
    virtual AnsiString BuildLine();
    virtual void SetDefaults();
    // One of "0129VBC", else "0".
    virtual void SetRecordType(const AnsiString& value);

    // The same line appended to `out`, with no text made on the way.
    void AppendLine(std::string& out) const;

    void SetCompany(const AnsiString& value);
    // A zero date, or one that cannot be written, stands for today.
    void SetDate(TDateTime value);
    void SetCodeAt509(const AnsiString& value);  // "E" or "P"
    TDateTime GetDate() const;

    AnsiString Company() const { return company_.Text(); }
    AnsiString RecordType() const { return AnsiString(1, recordType_); }

protected:
    // Writes the kind's fields into a line of 510 blanks, its base's first.
    virtual void Render(char* line) const;
    // Writes a field text of its exact width at a 1-based position.
    static void Put(char* line, int position, std::string_view field);
    static void Put(char* line, int position, char field) { line[position - 1] = field; }
    // Trimmed, inner control characters as blanks, cut and padded to the width.
    static void StoreText(char* field, std::size_t width, std::string_view value);
    template <std::size_t N>
    static void StoreText(TFieldText<N>& field, const AnsiString& value) {
        StoreText(field.Bytes, N, value.Bytes());
    }
    // A text that already has its width (a code, an amount), kept as it is.
    static void StoreExact(char* field, std::size_t width, std::string_view text);
    template <std::size_t N>
    static void StoreExact(TFieldText<N>& field, const AnsiString& text) {
        StoreExact(field.Bytes, N, text.Bytes());
    }
    // Trimmed first character when allowed, else the default.
    static char LetterCode(const AnsiString& value, const char* allowed, char fallback);
    static void StoreAmount(TFieldText<14>& field, double value);
    static void StorePercent(TFieldText<5>& field, double value);
    static void StoreDate(TFieldText<8>& field, TDateTime value);
    // Reads an amount or percentage field back ("." as point); 0 when it does not convert.
    static double FieldNumber(std::string_view field);
    // Reads a "yyyymmdd" field back; today when it does not parse.
    static TDateTime FieldDate(std::string_view field);

    char formatCode_;
    TFieldText<5> company_;
    TFieldText<8> date_;
    char recordType_;
    char codeAt509_;
    char codeAt510_;
};

// Record type "0": one journal line.
class TRegSinIva : public TRegistroA3 {
public:
    TRegSinIva();
    void SetDefaults() override;
    // A journal line always stays type "0".
    void SetRecordType(const AnsiString& value) override;
    virtual void SetDebitCredit(const AnsiString& value);   // "D" or "H"
    virtual void SetLinePosition(const AnsiString& value);  // "I", "M" or "U"

    void SetAccount(const AnsiString& value);
    void SetAccountDescription(const AnsiString& value);
    void SetDocumentReference(const AnsiString& value);
    void SetEntryDescription(const AnsiString& value);
    void SetAmount(double value);
    double GetAmount() const;

    AnsiString Account() const { return account_.Text(); }
    AnsiString DebitCredit() const { return AnsiString(1, debitCredit_); }
    // Read directly by the journal builder.
    AnsiString LinePosition;

protected:
    void Render(char* line) const override;

    TFieldText<12> account_;
    TFieldText<30> accountDescription_;
    char debitCredit_;
    TFieldText<10> documentReference_;
    TFieldText<30> entryDescription_;
    TFieldText<14> amount_;
};

// The extended invoice header: declared for the format, never created here.
class TRegCabeceraIvaAmpliada : public TRegistroA3 {
public:
    AnsiString BuildLine() override = 0;
    void SetDefaults() override = 0;

private:
    AnsiString reserved_;
};

// Record types "1" (invoice) and "2" (rectifying invoice): an invoice header.
class TRegCabeceraIva : public TRegSinIva {
public:
    TRegCabeceraIva();
    ~TRegCabeceraIva() override;
    void SetDefaults() override;
    // Stored as given (its first character; "1" when empty).
    void SetRecordType(const AnsiString& value) override;
    // Position 58 carries the invoice kind instead.
    void SetDebitCredit(const AnsiString& value) override;
    // A header is always the first line of its entry.
    void SetLinePosition(const AnsiString& value) override;

    void SetInvoiceKind(const AnsiString& value);  // "1", "2" or "3", else "1"
    void SetTaxId(const AnsiString& value);
    void SetName(const AnsiString& value);
    void SetPostalCode(const AnsiString& value);
    void SetInvoiceDate(TDateTime value);
    TDateTime GetInvoiceDate() const;

    AnsiString InvoiceKind() const { return AnsiString(1, invoiceKind_); }
    TRegCabeceraIvaAmpliada* ExtendedHeader() const { return extendedHeader_; }

protected:
    void Render(char* line) const override;

private:
    TRegCabeceraIvaAmpliada* extendedHeader_ = nullptr;
    // A header whose kind was never set still writes a valid "1".
    char invoiceKind_ = '1';
    TFieldText<14> taxId_;
    TFieldText<40> name_;
    TFieldText<5> postalCode_;
    TFieldText<8> invoiceDate_;
};

// Record type "9": one VAT line of an invoice.
class TRegLineaIva : public TRegistroA3 {
public:
    TRegLineaIva();
    void SetDefaults() override;
    virtual void SetCodeAt58(const AnsiString& value);        // "C" or "A"
    virtual void SetLinePosition(const AnsiString& value);    // "M" or "U"
    virtual void SetInvoiceSubtype(const AnsiString& value);  // "01" to "09"
    virtual void SetCodeAt173(const AnsiString& value);       // "01" to "08" or "11"
    virtual void SetFlagAt175(const AnsiString& value);       // "S" or "N"

    void SetAccount(const AnsiString& value);
    void SetAccountDescription(const AnsiString& value);
    void SetDocumentReference(const AnsiString& value);
    void SetEntryDescription(const AnsiString& value);

    // Setting the base or a percentage recomputes the amounts as described by
    // RecomputeWhenZero and AlwaysRecompute.
    void SetTaxBase(double value);
    void SetVatPercent(double value);
    void SetVatAmount(double value);
    void SetSurchargePercent(double value);
    void SetSurchargeAmount(double value);
    void SetRetentionPercent(double value);
    void SetRetentionAmount(double value);

    double GetTaxBase() const;
    double GetVatPercent() const;
    double GetVatAmount() const;
    double GetSurchargePercent() const;
    double GetSurchargeAmount() const;
    double GetRetentionPercent() const;
    double GetRetentionAmount() const;

    AnsiString InvoiceSubtype() const { return invoiceSubtype_.Text(); }
    AnsiString CodeAt173() const { return codeAt173_.Text(); }
    AnsiString LinePosition() const { return AnsiString(1, linePosition_); }

    // Recompute a pair whose amount reads 0.
    bool RecomputeWhenZero = false;
    // Recompute a pair whatever its amount.
    bool AlwaysRecompute = false;

protected:
    void Render(char* line) const override;

private:
    enum class Pair { Vat, Surcharge, Retention };
    void Recompute(Pair pair);

    // The invoice kind of the format is never set and takes no part in the
    // line, so it is not kept.
    char codeAt177_;
    TFieldText<12> account_;
    TFieldText<30> accountDescription_;
    char codeAt58_;
    TFieldText<10> documentReference_;
    char linePosition_;
    TFieldText<30> entryDescription_;
    TFieldText<2> invoiceSubtype_;
    TFieldText<14> taxBase_;
    TFieldText<5> vatPercent_;
    TFieldText<14> vatAmount_;
    TFieldText<5> surchargePercent_;
    TFieldText<14> surchargeAmount_;
    TFieldText<5> retentionPercent_;
    TFieldText<14> retentionAmount_;
    TFieldText<2> codeAt173_;
    char flagAt175_;
};

// Record type "C": create or modify an account.
class TRegCuentasAltaModificacion : public TRegistroA3 {
public:
    TRegCuentasAltaModificacion();
    void SetDefaults() override;

    void SetAccount(const AnsiString& value);
    void SetAccountDescription(const AnsiString& value);
    void SetOpeningBalanceFlag(const AnsiString& value);  // "S" or "N"
    void SetOpeningBalance(double value);
    void SetTaxId(const AnsiString& value);
    void SetStreetType(const AnsiString& value);  // AL AP AV ... GR, else "CL"
    void SetStreetName(const AnsiString& value);
    void SetStreetNumber(const AnsiString& value);
    void SetFieldAt129(const AnsiString& value);
    void SetFloor(const AnsiString& value);
    void SetDoor(const AnsiString& value);
    void SetMunicipality(const AnsiString& value);
    void SetPostalCode(const AnsiString& value);
    void SetProvince(const AnsiString& value);
    void SetFieldAt175(const AnsiString& value);
    void SetPhone(const AnsiString& value);
    void SetFieldAt190(const AnsiString& value);
    void SetFieldAt194(const AnsiString& value);
    void SetEmail(const AnsiString& value);
    void SetFlagAt238(const AnsiString& value);  // "S" or "N"
    void SetFieldAt241(const AnsiString& value);
    void SetFieldAt253(const AnsiString& value);

    double GetOpeningBalance() const;

protected:
    void Render(char* line) const override;

private:
    TFieldText<12> account_;
    TFieldText<30> accountDescription_;
    char openingBalanceFlag_;
    TFieldText<14> openingBalance_;
    TFieldText<14> taxId_;
    TFieldText<2> streetType_;
    TFieldText<30> streetName_;
    TFieldText<5> streetNumber_;
    TFieldText<2> fieldAt129_, floor_, door_;
    TFieldText<20> municipality_;
    TFieldText<5> postalCode_;
    TFieldText<15> province_;
    TFieldText<3> fieldAt175_;
    TFieldText<12> phone_;
    TFieldText<4> fieldAt190_;
    TFieldText<12> fieldAt194_;
    TFieldText<30> email_;
    char flagAt238_;
    TFieldText<12> fieldAt241_;
    TFieldText<2> fieldAt253_;
};

// The extended account record: part of the format, created by nothing here.
class TRegCuentasAmpliada : public TRegistroA3 {
public:
    TRegCuentasAmpliada();
    void SetDefaults() override;

    void SetFieldAt74(const AnsiString& value);
    void SetFieldAt88(const AnsiString& value);
    void SetFieldAt118(const AnsiString& value);
    void SetFieldAt138(const AnsiString& value);
    void SetFieldAt158(const AnsiString& value);
    void SetFlagAt183(const AnsiString& value);  // "S" or "N"

protected:
    void Render(char* line) const override;

private:
    char codeAt73_;
    TFieldText<14> fieldAt74_;
    TFieldText<30> fieldAt88_;
    TFieldText<20> fieldAt118_, fieldAt138_;
    TFieldText<25> fieldAt158_;
    char flagAt183_;
};

// A due-date record: part of the format, with no layout of its own here.
class TRegVencimiento : public TRegistroA3 {
public:
    AnsiString BuildLine() override = 0;
    void SetDefaults() override = 0;
};
