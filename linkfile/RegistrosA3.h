#pragma once
// The records of "suenlace.dat": each renders one line of exactly 510
// Windows-1252 characters. Setters check, cut, pad and format their values, so
// every field text always has its final width.
#include "AnsiString.h"
#include "SysUtils.h"

constexpr int kLineLength = 510;

class TRegistroA3 {
public:
    TRegistroA3();
    virtual ~TRegistroA3() = default;
    TRegistroA3(const TRegistroA3&) = delete;
    TRegistroA3& operator=(const TRegistroA3&) = delete;

    virtual AnsiString BuildLine();
    virtual void SetDefaults();
    // One of "0129VBC", else "0".
    virtual void SetRecordType(const AnsiString& value);

    void SetCompany(const AnsiString& value);
    // A zero date, or one that cannot be written, stands for today.
    void SetDate(TDateTime value);
    void SetCodeAt509(const AnsiString& value);  // "E" or "P"
    TDateTime GetDate() const;

    const AnsiString& Line() const { return line_; }
    const AnsiString& Company() const { return company_; }
    const AnsiString& RecordType() const { return recordType_; }

protected:
    // Writes a field text of its exact width at a 1-based position.
    void Put(int position, const AnsiString& field);
    // Trimmed, inner control characters as blanks, cut and padded to the width.
    static AnsiString TextField(const AnsiString& value, int width);
    // Trimmed first character when allowed, else the default.
    static AnsiString LetterCode(const AnsiString& value, const char* allowed, const char* fallback);
    static AnsiString AmountField(double value);
    static AnsiString PercentField(double value);
    static AnsiString DateField(TDateTime value);
    // Reads an amount or percentage field back ("." as point); 0 when it does not convert.
    static double FieldNumber(const AnsiString& field);
    // Reads a "yyyymmdd" field back; today when it is empty or does not parse.
    static TDateTime FieldDate(const AnsiString& field);

    AnsiString line_;
    AnsiString formatCode_;
    AnsiString company_;
    AnsiString date_;
    AnsiString recordType_;
    AnsiString codeAt509_;
    AnsiString codeAt510_;
};

// Record type "0": one journal line.
class TRegSinIva : public TRegistroA3 {
public:
    TRegSinIva();
    AnsiString BuildLine() override;
    void SetDefaults() override;
    // A journal line always stays type "0".
    void SetRecordType(const AnsiString& value) override;
    virtual void SetDebitCredit(const AnsiString& value);  // "D" or "H"
    virtual void SetLinePosition(const AnsiString& value);  // "I", "M" or "U"

    void SetAccount(const AnsiString& value);
    void SetAccountDescription(const AnsiString& value);
    void SetDocumentReference(const AnsiString& value);
    void SetEntryDescription(const AnsiString& value);
    void SetAmount(double value);
    double GetAmount() const;

    const AnsiString& Account() const { return account_; }
    const AnsiString& DebitCredit() const { return debitCredit_; }
    // Read directly by the journal builder.
    AnsiString LinePosition;

protected:
    AnsiString account_;
    AnsiString accountDescription_;
    AnsiString debitCredit_;
    AnsiString documentReference_;
    AnsiString entryDescription_;
    AnsiString amount_;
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
    AnsiString BuildLine() override;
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

    const AnsiString& InvoiceKind() const { return invoiceKind_; }
    TRegCabeceraIvaAmpliada* ExtendedHeader() const { return extendedHeader_; }

private:
    TRegCabeceraIvaAmpliada* extendedHeader_ = nullptr;
    // A header whose kind was never set still writes a valid "1".
    AnsiString invoiceKind_ = "1";
    AnsiString taxId_;
    AnsiString name_;
    AnsiString postalCode_;
    AnsiString invoiceDate_;
};

// Record type "9": one VAT line of an invoice.
class TRegLineaIva : public TRegistroA3 {
public:
    TRegLineaIva();
    AnsiString BuildLine() override;
    void SetDefaults() override;
    virtual void SetCodeAt58(const AnsiString& value);       // "C" or "A"
    virtual void SetLinePosition(const AnsiString& value);   // "M" or "U"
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

    const AnsiString& InvoiceSubtype() const { return invoiceSubtype_; }
    const AnsiString& CodeAt173() const { return codeAt173_; }
    const AnsiString& LinePosition() const { return linePosition_; }

    // Recompute a pair whose amount reads 0.
    bool RecomputeWhenZero = false;
    // Recompute a pair whatever its amount.
    bool AlwaysRecompute = false;

private:
    enum class Pair { Vat, Surcharge, Retention };
    void Recompute(Pair pair);

    AnsiString invoiceKind_;  // never set; takes no part in the line
    AnsiString codeAt177_;
    AnsiString account_;
    AnsiString accountDescription_;
    AnsiString codeAt58_;
    AnsiString documentReference_;
    AnsiString linePosition_;
    AnsiString entryDescription_;
    AnsiString invoiceSubtype_;
    AnsiString taxBase_;
    AnsiString vatPercent_;
    AnsiString vatAmount_;
    AnsiString surchargePercent_;
    AnsiString surchargeAmount_;
    AnsiString retentionPercent_;
    AnsiString retentionAmount_;
    AnsiString codeAt173_;
    AnsiString flagAt175_;
};

// Record type "C": create or modify an account.
class TRegCuentasAltaModificacion : public TRegistroA3 {
public:
    TRegCuentasAltaModificacion();
    AnsiString BuildLine() override;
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

private:
    AnsiString account_, accountDescription_, openingBalanceFlag_, openingBalance_, taxId_, streetType_,
        streetName_, streetNumber_, fieldAt129_, floor_, door_, municipality_, postalCode_, province_,
        fieldAt175_, phone_, fieldAt190_, fieldAt194_, email_, flagAt238_, fieldAt241_, fieldAt253_;
};

// The extended account record: part of the format, created by nothing here.
class TRegCuentasAmpliada : public TRegistroA3 {
public:
    TRegCuentasAmpliada();
    AnsiString BuildLine() override;
    void SetDefaults() override;

    void SetFieldAt74(const AnsiString& value);
    void SetFieldAt88(const AnsiString& value);
    void SetFieldAt118(const AnsiString& value);
    void SetFieldAt138(const AnsiString& value);
    void SetFieldAt158(const AnsiString& value);
    void SetFlagAt183(const AnsiString& value);  // "S" or "N"

private:
    AnsiString codeAt73_, fieldAt74_, fieldAt88_, fieldAt118_, fieldAt138_, fieldAt158_, flagAt183_;
};

// A due-date record: part of the format, with no layout of its own here.
class TRegVencimiento : public TRegistroA3 {
public:
    AnsiString BuildLine() override = 0;
    void SetDefaults() override = 0;
};
