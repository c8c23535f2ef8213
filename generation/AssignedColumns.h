#pragma once
// The headers a column dialog assigned, checked against the workbook as it is
// read again after the dialog: a header renamed or removed while the dialog
// was open would leave its field empty in every record without a word.
#include <optional>
#include <string>
#include <vector>

class TIniFile;

struct TAssignedColumn {
    std::string Field;   // the field's caption
    std::string Header;  // the header chosen for it
};

// The first field of the record type's template, in template order, whose
// header in the type's column section is not in `headers` (case ignored, as
// the conversions look it up); none when all are there. Fields without a
// header do not count.
std::optional<TAssignedColumn> FirstAssignedColumnGone(const TIniFile& ini, int recordType,
                                                       const std::vector<std::string>& headers);

// What the generation says when it stops for that column.
std::string AssignedColumnGoneMessage(int recordType, const TAssignedColumn& gone);
