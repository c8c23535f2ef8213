#pragma once
// Small workbooks made at test time: hand-zipped XML where a case needs exact
// control over the file.
#include <string>
#include <utility>
#include <vector>

namespace wbfix {

// A path in a temporary folder of this test process.
std::string TempPath(const std::string& name);
void WriteFile(const std::string& path, const std::string& bytes);
void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries);

// <worksheet><sheetData>rows</sheetData>after</worksheet>
std::string SheetXml(const std::string& rows, const std::string& after = {}, const std::string& before = {});
// A workbook with one worksheet per sheet XML (named Hoja1, Hoja2, ...), and
// optional shared strings, styles and workbook properties.
void WriteXlsx(const std::string& path, const std::vector<std::string>& sheets, const std::string& sharedStrings = {},
               const std::string& styles = {}, const std::string& workbookPr = {});
// The bytes of such a workbook.
std::string XlsxBytes(const std::vector<std::string>& sheets, const std::string& sharedStrings = {},
                      const std::string& styles = {}, const std::string& workbookPr = {});
// An OpenDocument spreadsheet whose body holds the given table elements.
void WriteOds(const std::string& path, const std::string& tables);

}  // namespace wbfix
