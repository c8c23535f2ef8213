#pragma once
// Accounting entries: each groups the records of one booking and owns them.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Classes.h"
#include "RegistrosA3.h"

class TApunteA3 {
public:
    virtual ~TApunteA3() = default;
    // One line per record, in the entry's order.
    virtual TAnsiStringList GetLines() = 0;
    // The same lines appended to `out`, each followed by `lineEnd`; answers
    // how many. What the file is written from, with no list made on the way.
    virtual int AppendLines(std::string& out, std::string_view lineEnd) const = 0;
};

// An invoice: its header, its VAT lines, and due dates (none are made here).
class TApunteConIva : public TApunteA3 {
public:
    TApunteConIva();
    TAnsiStringList GetLines() override;
    int AppendLines(std::string& out, std::string_view lineEnd) const override;

    std::vector<std::unique_ptr<TRegLineaIva>> VatLines;
    std::unique_ptr<TRegCabeceraIva> Header;
    std::vector<std::unique_ptr<TRegVencimiento>> DueDates;
};

// Account records (create or modify), and extended ones (none are made here).
class TApunteCuentas : public TApunteA3 {
public:
    TAnsiStringList GetLines() override;
    int AppendLines(std::string& out, std::string_view lineEnd) const override;

    std::vector<std::unique_ptr<TRegCuentasAltaModificacion>> Accounts;
    std::vector<std::unique_ptr<TRegCuentasAmpliada>> ExtendedAccounts;
};

// Journal lines.
class TApunteSinIva : public TApunteA3 {
public:
    TAnsiStringList GetLines() override;
    int AppendLines(std::string& out, std::string_view lineEnd) const override;

    std::vector<std::unique_ptr<TRegSinIva>> Lines;
};
