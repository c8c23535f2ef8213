/*
 * Turns the three kinds of entry into link-file lines in two ways: GetLines gathers each record's
 * built line into a list, while AppendLines renders straight into one growing buffer and answers
 * the count. Both keep one order: an invoice gives its header, its VAT lines, the header's
 * extended header when present, then its due dates; an account entry gives plain records before
 * extended ones; a journal entry gives its lines as stored.
 */
#include "ApuntesA3.h"

TApunteConIva::TApunteConIva() : Header(std::make_unique<TRegCabeceraIva>()) {}

TAnsiStringList TApunteConIva::GetLines() {
    TAnsiStringList lines;
    lines.Add(Header->BuildLine());
    for (auto& v : VatLines) lines.Add(v->BuildLine());
    // The extended header comes after the VAT lines, not right after the header, here and in
    // AppendLines alike.
    if (Header->ExtendedHeader()) lines.Add(Header->ExtendedHeader()->BuildLine());
    for (auto& d : DueDates) lines.Add(d->BuildLine());
    return lines;
}

TAnsiStringList TApunteCuentas::GetLines() {
    TAnsiStringList lines;
    for (auto& a : Accounts) lines.Add(a->BuildLine());
    for (auto& a : ExtendedAccounts) lines.Add(a->BuildLine());
    return lines;
}

TAnsiStringList TApunteSinIva::GetLines() {
    TAnsiStringList lines;
    for (auto& l : Lines) lines.Add(l->BuildLine());
    return lines;
}

namespace {
template <class Record>
int AppendEach(const std::vector<std::unique_ptr<Record>>& records, std::string& out, std::string_view lineEnd) {
    for (const auto& r : records) {
        r->AppendLine(out);
        out += lineEnd;
    }
    return static_cast<int>(records.size());
}

// A kind with a layout of its own (the extended header, a due date) only
// builds its line.
void AppendBuilt(TRegistroA3& record, std::string& out, std::string_view lineEnd) {
    out += record.BuildLine().Bytes();
    out += lineEnd;
}
}  // namespace

int TApunteConIva::AppendLines(std::string& out, std::string_view lineEnd) const {
    Header->AppendLine(out);
    out += lineEnd;
    // The 1 is the header's own line: two VAT lines, an extended header and one due date answer 1
    // + 2 + 1 + 1 = 5.
    int n = 1 + AppendEach(VatLines, out, lineEnd);
    if (Header->ExtendedHeader()) {
        AppendBuilt(*Header->ExtendedHeader(), out, lineEnd);
        ++n;
    }
    for (const auto& d : DueDates) AppendBuilt(*d, out, lineEnd);
    return n + static_cast<int>(DueDates.size());
}

int TApunteCuentas::AppendLines(std::string& out, std::string_view lineEnd) const {
    return AppendEach(Accounts, out, lineEnd) + AppendEach(ExtendedAccounts, out, lineEnd);
}

int TApunteSinIva::AppendLines(std::string& out, std::string_view lineEnd) const {
    return AppendEach(Lines, out, lineEnd);
}
