/*
 * Sends every open-file, save-file and folder chooser through one replaceable IChooserService.
 * Each public chooser builds a ChooserRequest in Ask and passes it to Choosers(), which returns
 * the installed service. With none installed, it returns a fallback that writes the kind and title
 * to standard error and answers with nothing, as if cancelled. The installed pointer is only
 * stored, never owned, so it must outlive its use or be reset to nullptr.
 */
#include "Choosers.h"

#include <iostream>

namespace {
class CancellingChoosers : public IChooserService {
public:
    std::optional<std::string> Choose(const ChooserRequest& r) override {
        std::cerr << "[" << ChooserKindName(r.Kind) << "] " << r.Title << ": cancelled\n";
        return std::nullopt;
    }
};
CancellingChoosers fallback;
// Null selects the fallback in Choosers().
IChooserService* current = nullptr;

std::optional<std::string> Ask(TChooserKind kind, const std::string& title, const std::string& filter,
                               const std::string& initialDir, const std::string& fileName) {
    ChooserRequest r;
    r.Kind = kind;
    r.Title = title;
    r.Filter = filter;
    r.InitialDir = initialDir;
    r.FileName = fileName;
    // Resolved on each call, so a service installed or removed between calls takes effect at the
    // next one.
    return Choosers().Choose(r);
}
}  // namespace

IChooserService& Choosers() { return current ? *current : fallback; }
void SetChooserService(IChooserService* service) { current = service; }

std::optional<std::string> ChooseOpenFile(const std::string& title, const std::string& filter,
                                          const std::string& initialDir, const std::string& fileName) {
    return Ask(TChooserKind::OpenFile, title, filter, initialDir, fileName);
}
std::optional<std::string> ChooseSaveFile(const std::string& title, const std::string& filter,
                                          const std::string& initialDir, const std::string& fileName) {
    return Ask(TChooserKind::SaveFile, title, filter, initialDir, fileName);
}
std::optional<std::string> ChooseFolder(const std::string& title, const std::string& initialDir) {
    // A folder request carries no filter and no file name.
    return Ask(TChooserKind::Folder, title, {}, initialDir, {});
}

const char* ChooserKindName(TChooserKind kind) {
    switch (kind) {
        case TChooserKind::OpenFile: return "open file";
        case TChooserKind::SaveFile: return "save file";
        case TChooserKind::Folder: return "folder";
    }
    // Reached only by a value outside the three enumerators.
    return "?";
}
