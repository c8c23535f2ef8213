/*
 * Builds the per-tax-number map once in the constructor and answers each query with one hash
 * lookup. The constructor walks the list in order and keeps only the first customer row and the
 * first other row per uppercased key.
 */
#include "AccountLookupIndex.h"

#include "SysUtils.h"

namespace {
// Two texts are the same tax number exactly when these keys are equal: the
// lists compare characters by their capitals.
std::string KeyOf(const std::string& text) { return AnsiUpperCase(std::string_view(text)); }

bool IsCustomer(const std::string& subAccount) {
    return subAccount.compare(0, 3, "430") == 0 && subAccount.size() >= 3;
}
}  // namespace

TAccountLookupIndex::TAccountLookupIndex(const TStringList& taxIds, const TStringList& subAccounts)
    : subAccounts_(subAccounts) {
    rows_.reserve(static_cast<std::size_t>(taxIds.Count()));
    for (int i = 0; i < taxIds.Count(); ++i) {
        TRows& r = rows_[KeyOf(taxIds[i])];
        // A tax-number row past the end of the sub-account list counts as Other, as if its
        // sub-account were empty.
        int& first = IsCustomer(i < subAccounts.Count() ? subAccounts[i] : std::string()) ? r.Customer : r.Other;
        if (first < 0) first = i;
    }
}

std::string TAccountLookupIndex::SubAccountFor(TInvoiceKind kind, const std::string& cleanedTaxId) const {
    if (cleanedTaxId.empty()) return {};
    auto it = rows_.find(KeyOf(cleanedTaxId));
    if (it == rows_.end()) return {};
    int row = kind == TInvoiceKind::Sales ? it->second.Customer : it->second.Other;
    // Guards against a row index past the sub-account list, which yields an empty answer.
    if (row < 0 || row >= subAccounts_.Count()) return {};
    return subAccounts_[row];
}
