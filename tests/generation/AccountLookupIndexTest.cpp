// The tax-number lookup's index answers what the scan of the lookup lists
// gives: the first suitable row, tax numbers compared without case.
#include "AccountLookupIndex.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "InvoiceConversions.h"

namespace {

TStringList List(std::initializer_list<const char*> items) {
    TStringList l;
    for (const char* i : items) l.Add(i);
    return l;
}

TEST(AccountLookupIndexTest, FirstSuitableRowCaseIgnored) {
    const TStringList taxIds =
        List({"B12345678", "b12345678", "A11111111", "C22222222", "", "ñ-1", "D33333333", "D33333333", "E4", "F5"});
    const TStringList subAccounts =
        List({"4000001", "4300007", "4000009", "43", "4300099", "4300005", "4300001", "4300002", "", "4300008"});
    struct Case {
        TInvoiceKind kind;
        const char* key;
        const char* expected;
    } cases[] = {
        {TInvoiceKind::Sales, "B12345678", "4300007"},  // the second row, case ignored
        {TInvoiceKind::Purchases, "B12345678", "4000001"},
        {TInvoiceKind::CapitalGoods, "b12345678", "4000001"},
        {TInvoiceKind::Sales, "A11111111", ""},        // no sub-account beginning with 430
        {TInvoiceKind::Purchases, "C22222222", "43"},  // a short one is not a customer's
        {TInvoiceKind::Sales, "Z99999999", ""},
        {TInvoiceKind::Sales, "", ""},                  // an empty tax number is never looked up
        {TInvoiceKind::Sales, "Ñ-1", "4300005"},        // capitals beyond ASCII too
        {TInvoiceKind::Sales, "d33333333", "4300001"},  // of two equal rows, the first
        {TInvoiceKind::Purchases, "D33333333", ""},
        {TInvoiceKind::Purchases, "E4", ""},  // an empty sub-account stops the search: nothing
        {TInvoiceKind::Sales, "E4", ""},
        {TInvoiceKind::Purchases, "F5", ""},  // more tax numbers than sub-accounts
    };
    TStringList shorter = subAccounts;
    shorter.Delete(9);
    const TAccountLookupIndex index(taxIds, shorter);
    for (const Case& c : cases) {
        EXPECT_EQ(index.SubAccountFor(c.kind, c.key), c.expected) << c.key;
        EXPECT_EQ(LookUpSubAccount(c.kind, c.key, taxIds, shorter), c.expected) << c.key;
    }
}

// Many small lists full of repeats, case variants and empty texts: the index
// and the scan agree on every key.
TEST(AccountLookupIndexTest, AgreesWithTheScan) {
    std::mt19937 random(11);
    const char* const taxIds[] = {"", "a1", "A1", "b2", "ñ", "Ñ", "é9", "É9", "x"};
    const char* const subs[] = {"", "430", "4300001", "43", "4000001", "4301", "600", "4300002"};
    const char* const keys[] = {"", "a1", "A1", "B2", "ñ", "É9", "x", "X", "zz"};
    for (int round = 0; round < 300; ++round) {
        TStringList t, s;
        const int n = static_cast<int>(random() % 12);
        for (int i = 0; i < n; ++i) {
            t.Add(taxIds[random() % std::size(taxIds)]);
            s.Add(subs[random() % std::size(subs)]);
        }
        const TAccountLookupIndex index(t, s);
        for (const char* key : keys)
            for (TInvoiceKind kind : {TInvoiceKind::Sales, TInvoiceKind::Purchases, TInvoiceKind::CapitalGoods})
                ASSERT_EQ(index.SubAccountFor(kind, key), LookUpSubAccount(kind, key, t, s))
                    << "round " << round << " key " << key;
    }
}

}  // namespace
