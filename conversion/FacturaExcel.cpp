#include "FacturaExcel.h"

TFacturaExcel::TFacturaExcel() { Clear(); }

void TFacturaExcel::Clear() {
    EntryDate = InvoiceDate = Account = CounterpartAccount = TaxId = Name = Subtype = AnsiString();
    InvoiceNumber = "0";
    Total = 0;
    TaxBase1 = VatPercent1 = VatAmount1 = 0;
    TaxBase2 = VatPercent2 = VatAmount2 = 0;
    TaxBase3 = VatPercent3 = VatAmount3 = 0;
    RetentionBase = RetentionPercent = RetentionAmount = 0;
    SurchargePercent1 = SurchargeAmount1 = 0;
    SurchargePercent2 = SurchargeAmount2 = 0;
    SurchargePercent3 = SurchargeAmount3 = 0;
}
