#pragma once
// The program's link writer: the builders that turn workbook rows (invoices,
// journal rows, chart rows) and value lists into entries of "suenlace.dat".
// Settings are read afresh from the current configuration for every call;
// each builder appends its entry only once all its records are complete, so
// a row that fails adds nothing.
#include "Classes.h"
#include "EnlaceA3.h"
#include "FacturaExcel.h"

class TEnlacePlanora : public TEnlaceA3 {
public:
    // Also empties the main window's pending line position: a letter left by
    // the last journal row of one file never reaches the next file.
    TEnlacePlanora();

    // The document-list machinery of the base is not used by this program.
    void Generate(int mode) override {}
    void Reserved3() override {}
    void ProcessDocument(TStringList& fields) override {}
    void Reserved7() override {}

    // Items: 0 number, 1 sales/purchases account ("7..." is a sale), 2 date,
    // 3 postal code, 4 name, 5 tax number, 6 base, 7 VAT %, 8 VAT amount,
    // 9 total, 10 description, 11 collection/payment account, 12 customer or
    // supplier account, 13 surcharge %, 14 surcharge amount, last the company.
    void AddInvoiceFromValues(TStringList& values) override;
    // Nothing when the total is 0.
    void AddPaymentFromValues(TStringList& values) override;
    void AddAccountFromValues(TStringList& values) override;

    // One invoice entry; the row may come back with its total and VAT amounts
    // corrected when they do not add up.
    void AddSalesInvoice(TFacturaExcel* row);
    // Purchases and capital goods.
    void AddPurchaseInvoice(TFacturaExcel* row);

    // Items: 0 entry number, 1 description, 2 date, 3 account description,
    // 4 debit account, 5 credit account, 6 debit, 7 credit, 8 position
    // ("I", "M", "U"), 9 company, 10 the DEBE/HABER cell. A row whose debit
    // and credit are both zero adds nothing and only moves its position letter.
    void AddJournalRow(const TStringList& items);
    // Same items; an account entry carrying the signed opening balance.
    void AddOpeningBalanceRow(const TStringList& items);
    // Whether a journal or opening row is booked on the debit side: in
    // same-column mode its DEBE/HABER cell says so, otherwise a debit amount
    // that is set. Converts the debit amount (EConvertError when it is not one).
    static bool IsDebitRow(const TStringList& items);
    // Items: the chart template's fields in order, then the fiscal year, then
    // the company.
    void AddChartAccountRow(const TStringList& items);

    // Removes, from the end, the journal entries of the last n accounting
    // entries (counted by their first lines). Invoices and account entries
    // stay where they are, and nothing at an index below `floor` is touched.
    void DropLastEntries(int n, int floor = 0);

private:
    struct InvoiceKind;
    void AddInvoice(TFacturaExcel& row, const InvoiceKind& kind);
    // Zero rows move their letter; true when the row is one.
    bool HandleZeroRow(const TStringList& items);
    AnsiString& PendingPosition();

    // Stands in for the main window's text while there is no main window.
    AnsiString ownPendingPosition_;
};
