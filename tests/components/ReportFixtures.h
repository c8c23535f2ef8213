#pragma once
// Report files made at test time: compound documents with a SummaryInformation
// set written by libgsf's metadata writer, and packages with a hand-zipped core.xml.
#include <string>

namespace reportfix {

struct Props {
    std::string title, subject, author, comments, keywords;
};

// A ".rpt" or ".xls" stand-in: a compound document with those properties.
void WriteOleReport(const std::string& path, const Props& p);
// An ".xlsx"/".xlsm" stand-in: a package whose core.xml holds those properties.
void WritePackageReport(const std::string& path, const Props& p);

}  // namespace reportfix
