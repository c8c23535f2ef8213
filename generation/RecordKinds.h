#pragma once
// The five record types of a generation and everything that differs between
// them: the configuration's column section, the template of their fields and
// every message, caption and progress text that names the type. The window,
// the column assignment and the conversions all read them here.
#include <memory>

#include "PrincipalLogic.h"

class TPlantillaPlanora;

struct TRecordKind {
    TRecordType Type;
    const char* Section;        // the column section of the configuration ("EMITIDAS", ...)
    const char* NameCaption;    // invoices: the caption of the name field; others: ""
    const char* Name;           // "facturas de venta", as the separate-VAT warning names it
    const char* MergedOf;       // "de facturas de venta", "del libro diario", ...
    const char* What;           // the first-row field as the messages name it ("para facturas de venta")
    const char* DialogCaption;  // the column dialog's caption
    const char* Title;          // the type as that caption names it ("Facturas de Venta")
    // The workbook is missing: at the checks, at the column assignment, at the conversion.
    const char* MissingForCheck;
    const char* MissingForColumns;
    const char* MissingForConversion;
    // The first-data-row edit is empty: at the column assignment, at the conversion.
    const char* EmptyFirstRowForColumns;
    const char* EmptyFirstRowForConversion;
    // The progress text of a row, followed by "row/last)" (and the sheet for the journal and chart).
    const char* RowProgress;
    // The journal's pass over its opening rows, the same way; others: "".
    const char* OpeningRowProgress;
    // A new template of the type's fields.
    std::unique_ptr<TPlantillaPlanora> (*NewTemplate)();
};

// The kind of a record type (rtFactVenta ... rtPlanContable).
const TRecordKind& RecordKind(int type);
