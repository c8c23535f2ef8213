#pragma once
// The tax-number lookup of one conversion as an index, built once from the
// two lookup lists: for every tax number (case ignored, as the lists compare
// it) the first row whose sub-account is a customer's ("430...") and the first
// whose is not. It answers what a scan of the lists from the top gives, in
// one step instead of one pass over the lists per invoice.
#include <string>
#include <unordered_map>

#include "Classes.h"
#include "InvoiceConversions.h"

class TAccountLookupIndex {
public:
    // The lists are read, not copied: they must outlive the index.
    TAccountLookupIndex(const TStringList& taxIds, const TStringList& subAccounts);

    // As LookUpSubAccount with the same lists.
    std::string SubAccountFor(TInvoiceKind kind, const std::string& cleanedTaxId) const;

private:
    struct TRows {
        int Customer = -1;  // first row of the tax number with a sub-account beginning with "430"
        int Other = -1;     // first row with any other sub-account (the empty one included)
    };
    const TStringList& subAccounts_;
    std::unordered_map<std::string, TRows> rows_;
};
