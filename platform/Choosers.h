#pragma once
// File and folder choosers go through one service, like message boxes, so
// that the Qt window shows them and tests answer them from a script.
#include <optional>
#include <string>

enum class TChooserKind { OpenFile, SaveFile, Folder };

struct ChooserRequest {
    TChooserKind Kind = TChooserKind::OpenFile;
    std::string Title;
    // The class library's filter: "description|patterns|description|patterns",
    // patterns separated by ";" (e.g. "Archivos de texto (*.txt)|*.txt;*.csv").
    std::string Filter;
    std::string InitialDir;
    std::string FileName;
};

class IChooserService {
public:
    virtual ~IChooserService() = default;
    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<std::string> Choose(const ChooserRequest& request) = 0;
};

// The service in use. Until one is installed every chooser is cancelled (and
// noted on standard error), so a program without a window never blocks.
IChooserService& Choosers();
void SetChooserService(IChooserService* service);  // not owned; nullptr restores the fallback

std::optional<std::string> ChooseOpenFile(const std::string& title, const std::string& filter,
                                          const std::string& initialDir = {}, const std::string& fileName = {});
std::optional<std::string> ChooseSaveFile(const std::string& title, const std::string& filter,
                                          const std::string& initialDir = {}, const std::string& fileName = {});
std::optional<std::string> ChooseFolder(const std::string& title, const std::string& initialDir = {});

const char* ChooserKindName(TChooserKind kind);
