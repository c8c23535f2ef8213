#pragma once
// The headers a column dialog assigned, checked against the workbook as it is
// read again after the dialog: a header renamed or removed while the dialog
// was open would leave its field empty in every record without a word, and a
// header that several columns share would silently take another of them.
#include <optional>
#include <string>
#include <vector>

#include "ColumnHeaders.h"

class TIniFile;

// What became of a chosen column in the workbook read again.
enum class TColumnChange {
    Gone,       // no column holds it any more
    Moved,      // it is at another column, and its header no longer leads there
    Repointed,  // it is where it was, but its header now names another column or none
    Unclear,    // the header rows allow more than one column to be it (one with its header inserted or deleted by it)
    Unchecked,  // the header rows are too wide to follow the columns
};

struct TAssignedColumn {
    std::string Field;   // the field's caption
    std::string Header;  // the header chosen for it
    TColumnChange Change = TColumnChange::Gone;
};

// The first field of the record type's template, in template order, whose
// header in the type's column section no longer leads to the column the user
// chose; none when all do. Fields without a header do not count.
// `dialogCells` are the header-row cell texts the dialog was shown with,
// `cellsNow` those of the workbook read again (column A first). A header that
// one column alone has, in both, is found by its text wherever it moved (case
// ignored, as the conversions look it up). One that several columns share
// (before or after), or an empty one ("Columna E"), names a position: it must
// still lead to the very column chosen; where the header rows allow more
// than one column to be it, or they are wider than 3,000 columns and not the
// same, it counts as changed. Without the dialog's cells, only whether the
// header is still offered counts.
std::optional<TAssignedColumn> FirstAssignedColumnChanged(const TIniFile& ini, int recordType,
                                                          const columns::THeaderRow& dialogCells,
                                                          const columns::THeaderRow& cellsNow);

// What the generation says when it stops for that column.
std::string AssignedColumnMessage(int recordType, const TAssignedColumn& column);
