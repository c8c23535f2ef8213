#pragma once
// What the entry builders read back from the main window: its two
// separate-VAT-register boxes and the journal's pending line position. The
// main window implements it; tests fake it.
#include "AnsiString.h"

class TPlanoraHost {
public:
    virtual ~TPlanoraHost() = default;
    // cbRegistroIvaVenta->Checked
    virtual bool cbRegistroIvaVenta() const = 0;
    // cbRegistroIvaCompra->Checked
    virtual bool cbRegistroIvaCompra() const = 0;
    // The line position a journal line waits for ("", "I", "M" or "U");
    // every new TEnlacePlanora empties it.
    virtual AnsiString& PendingLinePosition() = 0;
};

// The main window of the running program (nullptr until it exists).
extern TPlanoraHost* FPrincipal;
