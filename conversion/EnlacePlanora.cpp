#include "EnlacePlanora.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "Decimal.h"
#include "Exceptions.h"
#include "GeneralSettings.h"
#include "PlanoraData.h"
#include "PlanoraHost.h"
#include "SysUtils.h"

namespace {
// Configuration reads; without a data module every key gives its default.
const TIniFile* Config() { return PlanoraData ? PlanoraData->ConfigIni.get() : nullptr; }

AnsiString ReadText(TGeneralKey key) { return AnsiString::FromUtf8(ReadGeneralText(key)); }

AnsiString A(const std::string& utf8) { return AnsiString::FromUtf8(utf8); }

AnsiString CleanTaxId(const AnsiString& text) { return A(TPlanoraData::CleanTaxId(text.ToUtf8())); }

// A short-date text, or today when it is not a date.
TDateTime DateOrToday(const std::string& text) {
    TDateTime d = 0;
    return TryStrToDate(text, d) ? d : Date();
}

// A date cell of an invoice or an opening balance: `empty` when the text is
// empty; a text that is not a date is never replaced silently. An opening
// balance's date, a journal row's, may carry a time.
TDateTime CellDate(const std::string& text, TDateTime empty, bool withTime = false) {
    if (Trim(TPlanoraData::PlainBlanks(text)).empty()) return empty;
    TDateTime d = 0;
    const bool ok = withTime ? TPlanoraData::TryParseDateTimeText(text, d) : TPlanoraData::TryParseDateText(text, d);
    if (!ok) throw EConvertError("'" + text + "' no es una fecha válida.");
    return d;
}

// ---------------------------------------------------------- money, exactly ----

// An amount exactly as read: its 15 significant digits, no digit dropped.
Decimal Exact(double value) {
    if (!std::isfinite(value))
        throw EConvertError("El importe " + (std::isnan(value) ? std::string("no numérico") : FloatToStr(value)) +
                            " de la factura no es válido");
    return Decimal::FromDouble(value);
}

// An amount (or a percentage, in hundredths) as the file writes it: rounded
// half away from zero to whole cents on its 15 significant digits, so
// =3*0,415 (1.2449999999999999) is the 1,25 the cell shows.
std::int64_t Written(double value) {
    const Decimal amount = Exact(value);
    // Far beyond any field, so that no sum of them overflows.
    constexpr std::int64_t kLimit = 100000000000000000;  // 10^17 cents
    if (auto v = amount.Rounded(2).ToScaledInteger(2); v && *v<kLimit&& * v> - kLimit) return *v;
    throw EConvertError("El importe " + amount.ToFixed(2) + " de la factura no es válido");
}

double CentsToAmount(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }

// base x percentage / 100, from cents and hundredths of a percent, rounded
// half away from zero to the cent. Too large a product (no field would hold
// it) is refused.
std::int64_t VatCents(std::int64_t baseCents, std::int64_t percentHundredths) {
    const __int128 product = static_cast<__int128>(baseCents) * percentHundredths;
    const __int128 magnitude = product < 0 ? -product : product;
    __int128 q = magnitude / 10000;
    if ((magnitude % 10000) * 2 >= 10000) ++q;
    if (q > static_cast<__int128>(INT64_MAX / 2)) throw EConvertError("El importe del IVA de la factura no es válido");
    return static_cast<std::int64_t>(product < 0 ? -q : q);
}

// Checks that the total is the sum of bases, VAT and surcharge amounts less the
// retention, all as the file writes them, to the cent. When it is not, each
// VAT amount whose percentage is set is recomputed from its written base and
// percentage, and the total is rewritten as the sum of the written parts, so
// that the entry balances in the cents it shows.
void CheckTotals(TFacturaExcel& row) {
    std::int64_t parts = -Written(row.RetentionAmount);
    for (const TVatLine& l : row.VatLines)
        parts += Written(l.TaxBase) + Written(l.VatAmount) + Written(l.SurchargeAmount);
    if (Written(row.Total) == parts) return;

    std::int64_t total = -Written(row.RetentionAmount);
    for (TVatLine& l : row.VatLines) {
        std::int64_t vat = Written(l.VatAmount);
        // A VAT amount without a percentage (an exempt line carrying a fixed
        // amount) is the user's figure and stays.
        if (const std::int64_t percent = Written(l.VatPercent); percent != 0) {
            vat = VatCents(Written(l.TaxBase), percent);
            l.VatAmount = CentsToAmount(vat);
        }
        total += Written(l.TaxBase) + vat + Written(l.SurchargeAmount);
    }
    row.Total = CentsToAmount(total);
}

}  // namespace

// What differs between a sales and a purchase invoice.
struct TEnlacePlanora::InvoiceKind {
    TGeneralKey defaultAccountKey;
    const char* invoiceKind;
    const char* descriptionPrefix;
    bool (TPlanoraHost::*separateRegister)() const;
    const char* subtypeSection;
    const char* subtypeSuffix;
    std::initializer_list<int> subtypeNumbers;
    TGeneralKey lineAccountKey;
    const char* lineText;
};

namespace {
const std::initializer_list<int> kIssuedSubtypes = {1, 2, 3, 4, 5, 6, 7, 8, 9};
const std::initializer_list<int> kReceivedSubtypes = {1, 2, 3, 4, 6, 7, 8};

// The subtype code for a row's "SUBTIPO FACTURA" text: a value of the section
// equal to the text gives the text itself; without that section, the subtype
// texts of the settings dialog ("01 Emitidas" = text) give their number.
AnsiString LookUpSubtype(const AnsiString& subtype, const char* section, const char* suffix,
                         std::initializer_list<int> numbers) {
    const TIniFile* ini = Config();
    if (!ini) return "01";
    if (ini->SectionExists(section)) {
        TStringList values;
        ini->ReadSectionValues(section, values);
        for (int i = 0; i < values.Count(); ++i)
            if (A(values.ValueFromIndex(i)) == subtype) return subtype;
        return "01";
    }
    for (int n : numbers) {
        std::string code = (n < 10 ? "0" : "") + std::to_string(n);
        std::string value = ini->ReadString(GeneralSection, SubtypeKey(n, suffix), code);
        if (!value.empty() && A(value) == subtype) return A(code);
    }
    return "01";
}
}  // namespace

TEnlacePlanora::TEnlacePlanora() { PendingPosition() = AnsiString(); }

AnsiString& TEnlacePlanora::PendingPosition() {
    return FPrincipal ? FPrincipal->PendingLinePosition() : ownPendingPosition_;
}

// ---------------------------------------------------------------- invoices ----

void TEnlacePlanora::AddSalesInvoice(TFacturaExcel* row) {
    static const InvoiceKind kSales{TGeneralKey::CCDefectoCliente,
                                    "1",
                                    "N/FRA. ",
                                    &TPlanoraHost::cbRegistroIvaVenta,
                                    "GENERAL EMITIDAS",
                                    "Emitidas",
                                    kIssuedSubtypes,
                                    TGeneralKey::CCVentas,
                                    "VENTAS"};
    AddInvoice(*row, kSales);
}

void TEnlacePlanora::AddPurchaseInvoice(TFacturaExcel* row) {
    static const InvoiceKind kPurchases{TGeneralKey::CCDefectoProveed,
                                        "2",
                                        "S/FRA. ",
                                        &TPlanoraHost::cbRegistroIvaCompra,
                                        "GENERAL RECIBIDAS",
                                        "Recibidas",
                                        kReceivedSubtypes,
                                        TGeneralKey::CCCompras,
                                        "COMPRAS"};
    AddInvoice(*row, kPurchases);
}

void TEnlacePlanora::AddInvoice(TFacturaExcel& row, const InvoiceKind& kind) {
    // The configuration is looked at on disk once for the whole entry.
    TIniReadScope keys(Config());
    auto entry = std::make_unique<TApunteConIva>();
    TRegCabeceraIva& header = *entry->Header;
    header.SetCompany(row.Company);

    CheckTotals(row);

    header.SetDate(CellDate(row.EntryDate.ToUtf8(), Date()));
    header.SetInvoiceDate(CellDate(row.InvoiceDate.ToUtf8(), header.GetDate()));
    header.SetRecordType("1");

    if (!row.Account.IsEmpty()) {
        header.SetAccount(row.Account);
        header.SetTaxId("");
    } else {
        header.SetAccount(ReadText(kind.defaultAccountKey));
        header.SetTaxId(CleanTaxId(row.TaxId));
    }

    header.SetAccountDescription(row.Name);
    header.SetInvoiceKind(kind.invoiceKind);
    header.SetDocumentReference(row.InvoiceNumber);
    header.SetLinePosition("I");
    header.SetEntryDescription(
        AnsiString(kind.descriptionPrefix) +
        (ReadGeneralInteger(TGeneralKey::DescripcionApunte) == 0 ? row.InvoiceNumber : row.Name));

    bool separateRegister = FPrincipal && (FPrincipal->*kind.separateRegister)();
    if (separateRegister) {
        header.SetAmount(0);
    } else {
        header.SetAmount(row.Total);
        if (ReadGeneralBool(TGeneralKey::FacturasRectificativas) && header.GetAmount() < 0) header.SetRecordType("2");
    }
    header.SetCodeAt509("E");

    AnsiString subtype = LookUpSubtype(row.Subtype, kind.subtypeSection, kind.subtypeSuffix, kind.subtypeNumbers);

    const int lineCount = static_cast<int>(row.VatLines.size());
    for (int n = 0; n < lineCount; ++n) {
        const TVatLine& v = row.VatLines[n];
        if (n > 0 && v.TaxBase == 0) continue;
        auto line = std::make_unique<TRegLineaIva>();
        line->SetCompany(header.Company());
        line->SetDate(header.GetDate());
        // The row's amounts go to the file as they are.
        line->RecomputeWhenZero = false;

        if (separateRegister) {
            line->SetAccount(header.Account());
            line->SetAccountDescription(row.Name);
        } else {
            line->SetAccount(!row.CounterpartAccount.IsEmpty() ? row.CounterpartAccount
                                                               : ReadText(kind.lineAccountKey));
            line->SetAccountDescription(kind.lineText);
        }
        line->SetCodeAt58("C");
        line->SetDocumentReference(row.InvoiceNumber);
        line->SetEntryDescription(kind.lineText);
        line->SetInvoiceSubtype(subtype);

        // The last line written: no later line has a base.
        bool last = true;
        for (int m = n + 1; m < lineCount; ++m) last = last && row.VatLines[m].TaxBase == 0;
        line->SetLinePosition(last ? "U" : "M");

        line->SetTaxBase(v.TaxBase);
        line->SetVatPercent(v.VatPercent);
        line->SetVatAmount(v.VatAmount);

        bool surcharge = n == 0 ? v.SurchargeAmount != 0 : (v.SurchargePercent != 0 || v.SurchargeAmount != 0);
        if (surcharge) {
            line->SetSurchargePercent(v.SurchargePercent);
            line->SetSurchargeAmount(v.SurchargeAmount);
        }
        if (n == 0 && row.RetentionAmount != 0) {
            line->SetRetentionPercent(row.RetentionPercent);
            line->SetRetentionAmount(row.RetentionAmount);
        } else if (n > 0) {
            line->SetRetentionPercent(0);
        }
        line->SetCodeAt173("01");
        line->SetCodeAt509("E");
        entry->VatLines.push_back(std::move(line));
    }
    Entries.push_back(std::move(entry));
}

// ------------------------------------------------------- journal and chart ----

bool TEnlacePlanora::HandleZeroRow(const TStringList& items) {
    if (TPlanoraData::ParseAmountText(items[6]) != 0) return false;
    if (TPlanoraData::ParseAmountText(items[7]) != 0) return false;
    const std::string& position = items[8];
    if (position == "U") {
        auto* journal = Entries.empty() ? nullptr : dynamic_cast<TApunteSinIva*>(Entries.back().get());
        if (journal && !journal->Lines.empty()) journal->Lines.back()->SetLinePosition("U");
    } else if (position == "I") {
        PendingPosition() = "I";
    }
    return true;
}

bool TEnlacePlanora::IsDebitRow(const TStringList& items) {
    if (ReadGeneralBool(TGeneralKey::DebeHaberMismaColumna)) return A(items[10]) == ReadText(TGeneralKey::MascaraDebe);
    return !items[6].empty() && TPlanoraData::ParseAmountText(items[6]) != 0;
}

void TEnlacePlanora::AddJournalRow(const TStringList& items) {
    TIniReadScope keys(Config());
    if (HandleZeroRow(items)) return;
    auto entry = std::make_unique<TApunteSinIva>();
    auto line = std::make_unique<TRegSinIva>();
    line->SetCompany(A(items[9]));
    line->SetEntryDescription(A(items[1]));
    TDateTime date = 0;
    // A date without a year must not be given this year's.
    if (!TPlanoraData::TryParseDateTimeText(items[2], date))
        throw EConvertError("'" + items[2] + "' no es una fecha y hora válida");
    line->SetDate(date);
    line->SetAccountDescription(A(items[3]));
    if (IsDebitRow(items)) {
        line->SetDebitCredit("D");
        line->SetAccount(A(items[4]));
        line->SetAmount(TPlanoraData::ParseAmountText(items[6]));
    } else {
        line->SetDebitCredit("H");
        line->SetAccount(A(items[5]));
        line->SetAmount(TPlanoraData::ParseAmountText(items[7]));
    }
    AnsiString& pending = PendingPosition();
    if (!pending.IsEmpty()) {
        line->SetLinePosition(pending);
        pending = AnsiString();
    } else {
        line->SetLinePosition(A(items[8]));
    }
    entry->Lines.push_back(std::move(line));
    Entries.push_back(std::move(entry));
}

void TEnlacePlanora::AddOpeningBalanceRow(const TStringList& items) {
    TIniReadScope keys(Config());
    if (HandleZeroRow(items)) return;
    auto entry = std::make_unique<TApunteCuentas>();
    auto account = std::make_unique<TRegCuentasAltaModificacion>();
    account->SetCompany(A(items[9]));
    if (!Trim(TPlanoraData::PlainBlanks(items[2])).empty()) account->SetDate(CellDate(items[2], 0, true));
    // The same sides as the journal line of the row, so a credit balance is
    // never booked as a debit.
    if (IsDebitRow(items)) {
        account->SetAccount(A(items[4]));
        account->SetOpeningBalance(TPlanoraData::ParseAmountText(items[6]));
    } else {
        account->SetAccount(A(items[5]));
        account->SetOpeningBalance(-TPlanoraData::ParseAmountText(items[7]));
    }
    account->SetAccountDescription(A(items[3]));
    account->SetOpeningBalanceFlag("S");
    entry->Accounts.push_back(std::move(account));
    Entries.push_back(std::move(entry));
}

void TEnlacePlanora::AddChartAccountRow(const TStringList& items) {
    // A row without an account is no account: an empty row of the sheet.
    if (Trim(items[0]).empty()) return;
    TIniReadScope keys(Config());
    auto entry = std::make_unique<TApunteCuentas>();
    auto account = std::make_unique<TRegCuentasAltaModificacion>();
    int count = items.Count();
    account->SetCompany(A(items[count - 1]));
    // The list ends with the fiscal year and the company, whatever number of
    // fields the configuration maps before them.
    if (count >= 13) account->SetDate(EncodeDate(StrToInt(items[count - 2]), 1, 1));
    else account->SetDate(Date());
    account->SetAccount(A(items[0]));
    account->SetAccountDescription(A(items[1]));
    account->SetOpeningBalanceFlag("N");
    account->SetOpeningBalance(0);
    account->SetTaxId(A(TPlanoraData::CleanTaxId(items[2])));
    account->SetStreetType("CL");
    account->SetStreetName(A(items[3]));
    account->SetStreetNumber(A(items[4]));
    account->SetFloor(A(items[5]));
    account->SetDoor(A(items[6]));
    account->SetPostalCode(A(items[7]));
    account->SetProvince(A(items[8]));
    account->SetPhone(A(items[9]));
    account->SetEmail(A(items[10]));
    account->SetMunicipality(A(items[11]));
    entry->Accounts.push_back(std::move(account));
    Entries.push_back(std::move(entry));
}

void TEnlacePlanora::DropLastEntries(int n, int floor) {
    if (n <= 0) return;
    int count = 0;
    int lowest = floor < 0 ? 0 : floor;
    for (int i = static_cast<int>(Entries.size()) - 1; i >= lowest && count < n; --i) {
        auto* journal = dynamic_cast<TApunteSinIva*>(Entries[static_cast<std::size_t>(i)].get());
        if (!journal) continue;
        bool first = !journal->Lines.empty() && journal->Lines.front()->LinePosition == AnsiString("I");
        Entries.erase(Entries.begin() + i);
        if (first) ++count;
    }
}

// ------------------------------------------------------------- value lists ----

namespace {
const std::string& Last(const TStringList& values) { return values[values.Count() - 1]; }

bool StartsWith7(const std::string& text) { return !text.empty() && text[0] == '7'; }
}  // namespace

void TEnlacePlanora::AddInvoiceFromValues(TStringList& values) {
    TIniReadScope keys(Config());
    bool sale = StartsWith7(values[1]);
    auto entry = std::make_unique<TApunteConIva>();
    TRegCabeceraIva& header = *entry->Header;
    header.SetCompany(A(Last(values)));
    header.SetDate(DateOrToday(values[2]));
    header.SetRecordType("1");
    header.SetInvoiceKind(sale ? "1" : "2");
    header.SetAccount(A(values[12]));
    header.SetAccountDescription(A(values[4]));
    header.SetDocumentReference(A(values[0]));
    header.SetEntryDescription("Factura");
    header.SetAmount(StrToFloat(values[9]));

    auto line = std::make_unique<TRegLineaIva>();
    line->SetCompany(header.Company());
    line->SetDate(header.GetDate());
    line->RecomputeWhenZero = false;
    line->SetAccount(A(values[1]));
    line->SetAccountDescription(sale ? "Ventas" : "Compras");
    line->SetCodeAt58("C");
    line->SetDocumentReference(A(values[0]));
    if (!values[10].empty()) line->SetEntryDescription(A(values[10]));
    else line->SetEntryDescription(AnsiString(sale ? "N/FRA. " : "S/FRA. ") + A(values[4]) + " Nº");
    line->SetInvoiceSubtype("01");
    line->SetTaxBase(StrToFloat(values[6]));
    line->SetVatPercent(StrToFloat(values[7]));
    line->SetVatAmount(StrToFloat(values[8]));
    line->SetSurchargePercent(StrToFloat(values[13]));
    line->SetSurchargeAmount(StrToFloat(values[14]));
    line->SetRetentionPercent(0);
    line->SetCodeAt173("01");
    line->SetLinePosition("M");
    entry->VatLines.push_back(std::move(line));

    std::erase_if(entry->VatLines, [](const auto& l) { return l->GetTaxBase() == 0; });

    if (entry->VatLines.empty()) {
        // A zero invoice still needs VAT lines: two that cancel each other.
        for (double base : {1.0, -1.0}) {
            auto adjust = std::make_unique<TRegLineaIva>();
            adjust->SetCompany(header.Company());
            adjust->SetDate(header.GetDate());
            adjust->RecomputeWhenZero = true;
            adjust->SetAccount(sale ? "7000000000" : "6000000000");
            adjust->SetAccountDescription(sale ? "Cuenta de Ventas" : "Cuenta de Compras");
            adjust->SetCodeAt58("C");
            adjust->SetDocumentReference(A(values[0]));
            adjust->SetEntryDescription("Ajuste por frac. importe 0");
            adjust->SetInvoiceSubtype("01");
            adjust->SetTaxBase(base);
            adjust->SetVatPercent(16.0);
            adjust->SetSurchargePercent(0);
            adjust->SetRetentionPercent(0);
            adjust->SetCodeAt173("01");
            adjust->SetLinePosition("M");
            entry->VatLines.push_back(std::move(adjust));
        }
    }
    entry->VatLines.back()->SetLinePosition("U");
    Entries.push_back(std::move(entry));
}

void TEnlacePlanora::AddPaymentFromValues(TStringList& values) {
    TIniReadScope keys(Config());
    double total = StrToFloat(values[9]);
    if (total == 0) return;
    bool collection = StartsWith7(values[1]) || StartsWith7(values[12]);
    AnsiString company = A(Last(values));
    TDateTime date = DateOrToday(values[2]);
    AnsiString reference = A(values[0]);
    AnsiString text = AnsiString(collection ? "Cobro Factura " : "Pago Factura ") + reference;

    auto entry = std::make_unique<TApunteSinIva>();
    auto first = std::make_unique<TRegSinIva>();
    first->SetCompany(company);
    first->SetDate(date);
    first->SetDebitCredit(collection ? "H" : "D");
    first->SetLinePosition("I");
    first->SetAccount(A(values[12]));
    first->SetAccountDescription(A(values[4]));
    first->SetDocumentReference(reference);
    first->SetEntryDescription(values[10].empty() ? text : A(values[10]));
    first->SetAmount(total);

    auto second = std::make_unique<TRegSinIva>();
    second->SetCompany(company);
    second->SetDate(date);
    second->SetDebitCredit(collection ? "D" : "H");
    second->SetLinePosition("U");
    second->SetAccount(A(values[11]));
    second->SetAccountDescription(collection ? "Cuenta Cobro" : "Cuenta Pago");
    second->SetDocumentReference(reference);
    second->SetEntryDescription(text);
    second->SetAmount(total);

    entry->Lines.push_back(std::move(first));
    entry->Lines.push_back(std::move(second));
    Entries.push_back(std::move(entry));
}

void TEnlacePlanora::AddAccountFromValues(TStringList& values) {
    TIniReadScope keys(Config());
    auto entry = std::make_unique<TApunteCuentas>();
    auto account = std::make_unique<TRegCuentasAltaModificacion>();
    account->SetCompany(A(Last(values)));
    account->SetDate(DateOrToday(values[2]));
    account->SetAccount(A(values[12]));
    account->SetAccountDescription(A(values[4]));
    account->SetOpeningBalanceFlag("N");
    account->SetOpeningBalance(0);
    account->SetTaxId(A(TPlanoraData::CleanTaxId(values[5])));
    account->SetStreetType("CL");
    account->SetPostalCode(A(values[3]));
    for (auto setter : {&TRegCuentasAltaModificacion::SetStreetName, &TRegCuentasAltaModificacion::SetMunicipality,
                        &TRegCuentasAltaModificacion::SetProvince, &TRegCuentasAltaModificacion::SetPhone,
                        &TRegCuentasAltaModificacion::SetEmail, &TRegCuentasAltaModificacion::SetFieldAt175,
                        &TRegCuentasAltaModificacion::SetFieldAt190, &TRegCuentasAltaModificacion::SetFieldAt194})
        (account.get()->*setter)(AnsiString());
    entry->Accounts.push_back(std::move(account));
    Entries.push_back(std::move(entry));
}
