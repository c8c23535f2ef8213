/*
 * Resetting an invoice to its empty state; the constructor calls Clear, so a new invoice starts
 * out already cleared.
 */
#include "FacturaExcel.h"

TFacturaExcel::TFacturaExcel() { Clear(); }

void TFacturaExcel::Clear() {
    EntryDate = InvoiceDate = Account = CounterpartAccount = TaxId = Name = Subtype = AnsiString();
    InvoiceNumber = "0";
    Total = 0;
    // Assigning {} sets every field of all three fixed VAT lines back to zero.
    VatLines = {};
    RetentionBase = RetentionPercent = RetentionAmount = 0;
}
