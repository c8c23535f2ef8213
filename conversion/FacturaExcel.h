#pragma once
// One invoice as read from a workbook row (up to three rows with several VAT
// lines): its texts as the cells display them, its amounts already parsed,
// and the company code of the link. The invoice builders read it and may
// write back a corrected total and VAT amounts.
#include "AnsiString.h"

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
    double TaxBase1 = 0, VatPercent1 = 0, VatAmount1 = 0;
    double TaxBase2 = 0, VatPercent2 = 0, VatAmount2 = 0;
    double TaxBase3 = 0, VatPercent3 = 0, VatAmount3 = 0;
    double RetentionBase = 0, RetentionPercent = 0, RetentionAmount = 0;
    double SurchargePercent1 = 0, SurchargeAmount1 = 0;
    double SurchargePercent2 = 0, SurchargeAmount2 = 0;
    double SurchargePercent3 = 0, SurchargeAmount3 = 0;

    AnsiString Company;
};
