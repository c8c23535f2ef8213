#include "ApuntesA3.h"

TApunteConIva::TApunteConIva() : Header(std::make_unique<TRegCabeceraIva>()) {}

TAnsiStringList TApunteConIva::GetLines() {
    TAnsiStringList lines;
    lines.Add(Header->BuildLine());
    for (auto& v : VatLines) lines.Add(v->BuildLine());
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
