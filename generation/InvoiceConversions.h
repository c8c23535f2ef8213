#pragma once
// The invoice side of a generation, without widgets: the tax-number lookup
// loaded from the chart-of-accounts workbook, and the sales, purchase and
// capital-goods conversions that turn workbook rows into invoice entries.
// The main window gathers what they read from its controls; tests and the
// replay program call them the same way.
#include <string>

#include "Classes.h"

class TEnlacePlanora;
class TExcel;
class TProgressDialog;

enum class TInvoiceKind { Sales, Purchases, CapitalGoods };

// What a conversion reads from the main window.
struct TInvoiceConversionInput {
    bool Ticked = false;         // the type's record-type box
    TExcel* Workbook = nullptr;  // the type's holder
    std::string FirstDataRow;    // the first-data-row edit, as typed
    std::string TrailingRows;    // the trailing-rows edit, as typed
    std::string Company;         // eA3_NumeroEmpresa
    bool LookupOpen = false;     // the lookup workbook is open: tax numbers are looked up
};

// The tax-number lookup of one generation: item i of both lists comes from
// the same lookup row (tax numbers cleaned, sub-accounts trimmed).
struct TAccountLookupLists {
    TStringList TaxIds;
    TStringList SubAccounts;
};

// The last row and column (from 1) of a worksheet's used range, from its
// first row and column plus its counts: the range need not start at A1.
struct TUsedExtent {
    int LastRow = 0;
    int LastColumn = 0;  // also the number of columns from A to the last one
};
TUsedExtent UsedExtent(TExcel& book, int worksheet = 0);

// Fills the lists from the lookup workbook: one item per row from the first
// data row to the last used row, skipping rows without a sub-account. Raises
// the Spanish messages of the lookup (merged first row, empty first row, the
// columns not configured). Nothing happens when the holder is closed.
void LoadAccountLookup(TExcel* holder, const std::string& firstDataRow, bool firstRowVisible, TStringList& taxIds,
                       TStringList& subAccounts, TProgressDialog& progress);

// One invoice workbook into invoice entries of the builder. Returns at once
// when the type is not ticked.
void ConvertInvoices(TInvoiceKind kind, const TInvoiceConversionInput& input, const TStringList& taxIds,
                     const TStringList& subAccounts, TEnlacePlanora& builder, TProgressDialog& progress);

// The sub-account that the lookup gives a cleaned tax number for this kind of
// invoice: sales take the first match beginning with "430", purchases and
// capital goods the first that does not; empty when none qualifies or the
// tax number is empty.
std::string LookUpSubAccount(TInvoiceKind kind, const std::string& cleanedTaxId, const TStringList& taxIds,
                             const TStringList& subAccounts);

// The first-data-row edit as a row number: the type's empty-row message when
// empty, the class library's conversion error when not a number, and a
// message naming the field when the header row above it would be row 0.
// `what` is the type as the messages name it ("para facturas de venta").
int FirstDataRowOf(const std::string& text, const std::string& emptyMessage, const std::string& what);
