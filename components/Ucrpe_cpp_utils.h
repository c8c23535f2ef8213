#pragma once
// Functions used around report files: the document-property summaries of
// reports and workbooks as five name=value lines, and the attributes of one
// parameter field of a loaded report.
#include <memory>
#include <string>

#include "Classes.h"
#include "Crpe.h"
#include "DocumentSummary.h"

// Clears the list and adds "Title=", "Subject=", "Author=", "Comments=",
// "KeyWords=" lines from a compound document's SummaryInformation set (".rpt",
// ".xls"); without that set the list stays empty. EFOpenError when the file
// cannot be read, compoundfile::ECompoundFileError when it is not a compound
// document: "El archivo \"<file>\" no es un documento OLE válido."
void CRPEGetSummary(const std::string& fileName, TStringList& list);
// The same five lines from an Office package's "docProps/core.xml" (".xlsx",
// ".xlsm"). EFOpenError, or EWorkbookError with the package's fault.
void Office_GetSummary(const std::string& fileName, TStringList& list);

// Kept for callers that passed a summary object; it is not used.
class TFileSummary;
// A copy of the file's SummaryInformation set, owned by the caller; null when
// the file has none. The file is closed before it returns.
std::unique_ptr<TSummaryInformation> CRPEGetSummaryInfo(TFileSummary* unused, const std::string& fileName);

// The five lines of a summary, in their fixed order.
void AddSummaryLines(const TSummaryInformation& info, TStringList& list);

// Parameter field i of the report (and entry j of its lists); an index outside
// a list raises EListError.
bool CRPEParamInSubreport(TCrpe* crpe, int i);
TCrParamFieldType CRPEGetParamType(TCrpe* crpe, int i);
std::string CRPEGetParamName(TCrpe* crpe, int i);
std::string CRPEGetParamPrompt(TCrpe* crpe, int i);
std::string CRPEGetParamPromptValue(TCrpe* crpe, int i);
std::string CRPEGetParamCurrentValue(TCrpe* crpe, int i);
bool CRPEGetParamValueLimit(TCrpe* crpe, int i);
std::string CRPEGetParamValueMin(TCrpe* crpe, int i);
std::string CRPEGetParamValueMax(TCrpe* crpe, int i);
bool CRPEGetParamAllowMultipleValues(TCrpe* crpe, int i);
int CRPEGetParamPromptValuesCount(TCrpe* crpe, int i);
std::string CRPEGetParamPromptValuesText(TCrpe* crpe, int i, int j);
std::string CRPEGetParamPromptValuesDesc(TCrpe* crpe, int i, int j);
bool CRPEIsParamRangeType(TCrpe* crpe, int i);
int CRPEGetParamRangeCount(TCrpe* crpe, int i);
std::string CRPEGetParamRangeStart(TCrpe* crpe, int i, int j);
std::string CRPEGetParamRangeEnd(TCrpe* crpe, int i, int j);
std::string CRPEGetBrowseField(TCrpe* crpe, int i);
