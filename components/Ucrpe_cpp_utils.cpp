/*
 * Reads document summaries and exposes a loaded report's parameter fields through flat functions.
 * Compound documents go through CheckReadable, which turns open failures into EFOpenError, and
 * then ReadOleSummary, which opens the file and reads its summary stream; CRPEGetSummary and
 * CRPEGetSummaryInfo share that path. Office_GetSummary reads "docProps/core.xml" from a zip
 * package instead. AddSummaryLines formats either result, and each parameter accessor indexes
 * ParamFields through Param and copies out one attribute.
 */
#include "Ucrpe_cpp_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "CompoundFile.h"
#include "ZipArchive.h"

namespace {

// The file must open for reading as a regular file (EFOpenError with the system's reason otherwise).
void CheckReadable(const std::string& fileName) {
    // O_NONBLOCK keeps the open from waiting when the path names a FIFO or a device. errno is
    // saved at once because fstat and close can overwrite it.
    int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    int err = errno;
    struct stat st {};
    bool regular = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (fd >= 0) ::close(fd);
    if (fd < 0) throw EFOpenError("No se puede abrir el archivo \"" + fileName + "\". " + SysErrorMessage(err));
    // A path that opens but is not a regular file, or whose fstat fails, is reported with the
    // EISDIR message. The descriptor is already closed before either throw.
    if (!regular) throw EFOpenError("No se puede abrir el archivo \"" + fileName + "\". " + SysErrorMessage(EISDIR));
}

std::optional<TSummaryInformation> ReadOleSummary(const std::string& fileName) {
    // Checked first, so a missing or unreadable file raises EFOpenError and not the compound-file
    // message below.
    CheckReadable(fileName);
    try {
        auto file = compoundfile::CompoundFile::OpenFile(fileName);
        return docsummary::ReadSummaryStream(*file);
    } catch (const compoundfile::ECompoundFileError&) {
        // The library's own message is replaced by one that names the file.
        throw compoundfile::ECompoundFileError("El archivo \"" + fileName + "\" no es un documento OLE válido.");
    }
}

// Returns a reference, so each accessor below copies only the attribute it returns.
const TCrpeParamFieldsItem& Param(TCrpe* crpe, int i) { return crpe->ParamFields[i]; }

}  // namespace

void AddSummaryLines(const TSummaryInformation& info, TStringList& list) {
    list.Add("Title=" + info.Title);
    list.Add("Subject=" + info.Subject);
    list.Add("Author=" + info.Author);
    list.Add("Comments=" + info.Comments);
    list.Add("KeyWords=" + info.Keywords);
}

void CRPEGetSummary(const std::string& fileName, TStringList& list) {
    auto info = ReadOleSummary(fileName);
    // The list is cleared only after the read has succeeded, so a read that throws leaves the
    // earlier lines in place.
    list.Clear();
    if (info) AddSummaryLines(*info, list);
}

void Office_GetSummary(const std::string& fileName, TStringList& list) {
    workbook::ZipArchive zip(workbook::ZipArchive::ByPath{}, fileName, docsummary::kMaxCoreXmlBytes);
    std::string xml = zip.ReadAll("docProps/core.xml");
    // As above, the list is cleared only once the entry has been read.
    list.Clear();
    AddSummaryLines(docsummary::ParseCoreXml(xml), list);
}

std::unique_ptr<TSummaryInformation> CRPEGetSummaryInfo(TFileSummary*, const std::string& fileName) {
    auto info = ReadOleSummary(fileName);
    // Moves the optional's value onto the heap, or returns null when the file has no summary set.
    return info ? std::make_unique<TSummaryInformation>(std::move(*info)) : nullptr;
}

// A non-empty ReportName marks a parameter of a subreport; an empty one belongs to the main
// report.
bool CRPEParamInSubreport(TCrpe* crpe, int i) { return !Param(crpe, i).ReportName.empty(); }
TCrParamFieldType CRPEGetParamType(TCrpe* crpe, int i) { return Param(crpe, i).ParamType; }
std::string CRPEGetParamName(TCrpe* crpe, int i) { return Param(crpe, i).Name; }
std::string CRPEGetParamPrompt(TCrpe* crpe, int i) { return Param(crpe, i).Prompt; }
std::string CRPEGetParamPromptValue(TCrpe* crpe, int i) { return Param(crpe, i).PromptValue; }
std::string CRPEGetParamCurrentValue(TCrpe* crpe, int i) { return Param(crpe, i).CurrentValue; }
bool CRPEGetParamValueLimit(TCrpe* crpe, int i) { return Param(crpe, i).ValueLimit; }
std::string CRPEGetParamValueMin(TCrpe* crpe, int i) { return Param(crpe, i).ValueMin; }
std::string CRPEGetParamValueMax(TCrpe* crpe, int i) { return Param(crpe, i).ValueMax; }
bool CRPEGetParamAllowMultipleValues(TCrpe* crpe, int i) { return Param(crpe, i).Info.AllowMultipleValues; }
int CRPEGetParamPromptValuesCount(TCrpe* crpe, int i) { return Param(crpe, i).PromptValues.Count(); }
// j indexes this parameter's PromptValues; the count comes from CRPEGetParamPromptValuesCount.
std::string CRPEGetParamPromptValuesText(TCrpe* crpe, int i, int j) { return Param(crpe, i).PromptValues[j].Text; }
std::string CRPEGetParamPromptValuesDesc(TCrpe* crpe, int i, int j) {
    return Param(crpe, i).PromptValues[j].Description;
}
bool CRPEIsParamRangeType(TCrpe* crpe, int i) {
    return Param(crpe, i).Info.ValueType == TCrParamInfoValueType::vtRange;
}
int CRPEGetParamRangeCount(TCrpe* crpe, int i) { return Param(crpe, i).Ranges.Count(); }
// j indexes Ranges, which CRPEGetParamRangeCount counts.
std::string CRPEGetParamRangeStart(TCrpe* crpe, int i, int j) { return Param(crpe, i).Ranges[j].RangeStart; }
std::string CRPEGetParamRangeEnd(TCrpe* crpe, int i, int j) { return Param(crpe, i).Ranges[j].RangeEnd; }
std::string CRPEGetBrowseField(TCrpe* crpe, int i) { return Param(crpe, i).BrowseField; }
