#pragma once
// One invoice as read from a workbook row (up to three rows with several VAT
// lines): its texts as the cells display them, its amounts already parsed,
// and the company code of the link. The invoice builders read it and may
// write back a corrected total and VAT amounts.
#include <array>

#include "AnsiString.h"

// One VAT line of an invoice: its base, VAT and equivalence surcharge.
struct TVatLine {
    double TaxBase = 0;
    double VatPercent = 0;
    double VatAmount = 0;
    double SurchargePercent = 0;
    double SurchargeAmount = 0;
};

class TFacturaExcel {
public:
    TFacturaExcel();

    // Every text empty except InvoiceNumber ("0"), every amount 0; the company stays.
    void Clear();

    void SetEntryDate(const AnsiString& value) { EntryDate = value; }
    void SetInvoiceDate(const AnsiString& value) { InvoiceDate = value; }
    void SetInvoiceNumber(const AnsiString& value) { InvoiceNumber = value; }
    void SetAccount(const AnsiString& value) { Account = value; }
    void SetCounterpartAccount(const AnsiString& value) { CounterpartAccount = value; }
    void SetTaxId(const AnsiString& value) { TaxId = value; }
    void SetName(const AnsiString& value) { Name = value; }
    void SetSubtype(const AnsiString& value) { Subtype = value; }
    void SetCompany(const AnsiString& value) { Company = value; }

    AnsiString EntryDate;
    AnsiString InvoiceDate;
    AnsiString InvoiceNumber;
    AnsiString Account;
    AnsiString CounterpartAccount;
    AnsiString TaxId;
    AnsiString Name;
    AnsiString Subtype;

    double Total = 0;
    // Up to three VAT lines; a line with a zero base is not written.
    std::array<TVatLine, 3> VatLines{};
    double RetentionBase = 0, RetentionPercent = 0, RetentionAmount = 0;

    AnsiString Company;
};
