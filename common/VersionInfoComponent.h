#pragma once
// TAppVersionInfo: reads the version block of one executable (by default the
// running program's own) and offers its numbers, flags, file date and texts.
// Display controls attach to it with a message and are told, by another
// message, each time it re-reads or clears its data.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes.h"
#include "Component.h"
#include "SysUtils.h"
#include "VersionBlock.h"

// The three component messages; the sender calls the receiver's Dispatch.
inline constexpr std::uint32_t CM_VERSIONINFOCHANGE = 0xF000;    // component -> each attached control
inline constexpr std::uint32_t CM_VERSIONINFOUIATTACH = 0xF001;  // control -> component
inline constexpr std::uint32_t CM_VERSIONINFOUIDETACH = 0xF002;  // control -> component

// The record of the three messages: the id, then the control that attaches or
// detaches, or the component that changed.
struct TCMVersionInfoUi : TMessage {
    TComponent* Sender = nullptr;
};

// The file-time form of the fixed part's date (100-ns steps since 1601-01-01).
struct TFileTime {
    std::uint32_t dwLowDateTime = 0;
    std::uint32_t dwHighDateTime = 0;
};

class TAppVersionInfo : public TComponent {
public:
    explicit TAppVersionInfo(TComponent* owner = nullptr);
    ~TAppVersionInfo() override;

    void Dispatch(TMessage& message) override;

    // Properties.
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool value);
    const std::string& FileName() const { return fileName_; }
    virtual void SetFileName(const std::string& value);
    int LanguageCharsetIndex() const { return languageCharsetIndex_; }
    void SetLanguageCharsetIndex(int value) { languageCharsetIndex_ = value; }  // no check, no re-read
    bool HasVersionInfo() const { return hasVersionInfo_; }
    const TStringList& Translations() const { return translations_; }
    // The 32-bit table entry of a translation line (language low, code page high).
    std::uint32_t TranslationValue(int index) const;
    TNotifyEvent OnChange;

    std::uint32_t GetFileVersionMajor() const { return fixed_.FileVersionMS >> 16; }
    std::uint32_t GetFileVersionMinor() const { return fixed_.FileVersionMS & 0xFFFF; }
    std::uint32_t GetFileVersionRelease() const { return fixed_.FileVersionLS >> 16; }
    std::uint32_t GetFileVersionBuild() const { return fixed_.FileVersionLS & 0xFFFF; }
    std::uint32_t GetProductVersionMajor() const { return fixed_.ProductVersionMS >> 16; }
    std::uint32_t GetProductVersionMinor() const { return fixed_.ProductVersionMS & 0xFFFF; }
    std::uint32_t GetProductVersionRelease() const { return fixed_.ProductVersionLS >> 16; }
    std::uint32_t GetProductVersionBuild() const { return fixed_.ProductVersionLS & 0xFFFF; }

    bool GetIsDebugBuild() const { return fixed_.FileFlags & 0x01; }
    bool GetIsPreRelease() const { return fixed_.FileFlags & 0x02; }
    bool GetIsPatched() const { return fixed_.FileFlags & 0x04; }
    bool GetIsPrivateBuild() const { return fixed_.FileFlags & 0x08; }
    bool GetIsSpecialBuild() const { return fixed_.FileFlags & 0x20; }
    bool GetIsDll() const { return fixed_.FileType == 2; }

    // The high field in the low 32 bits, the low field in the high 32 bits.
    std::uint64_t GetRawFileVersion() const;
    std::uint64_t GetRawProductVersion() const;
    TFileTime GetRawFileDate() const;
    // The file date without time-zone conversion; EOSError for a date the
    // system's file-time conversion rejects.
    TDateTime GetFileDate() const;

    std::string GetComments() const { return QueryStringValue("Comments"); }
    std::string GetCompanyName() const { return QueryStringValue("CompanyName"); }
    std::string GetFileDescription() const { return QueryStringValue("FileDescription"); }
    std::string GetFileVersion() const { return QueryStringValue("FileVersion"); }
    std::string GetInternalName() const { return QueryStringValue("InternalName"); }
    std::string GetLegalCopyright() const { return QueryStringValue("LegalCopyright"); }
    std::string GetLegalTrademarks() const { return QueryStringValue("LegalTrademarks"); }
    std::string GetOriginalFileName() const { return QueryStringValue("OriginalFileName"); }
    std::string GetProductName() const { return QueryStringValue("ProductName"); }
    std::string GetProductVersion() const { return QueryStringValue("ProductVersion"); }

    // Any key of the selected translation; "" while disabled, without data,
    // when the key is missing or the selected translation does not exist.
    std::string QueryStringValue(const std::string& key) const;
    // A value of the loaded block by sub-block path; nothing without a block.
    std::optional<versioninfo::VersionValue> QueryValue(const std::string& subBlock) const;
    std::string BuildStringFileInfo(const std::string& key) const;

    virtual std::string GetAboutBoxString() const;
    virtual void ShowAboutBox() const;

    // The file that holds this code (the program itself: the code is linked in).
    static std::string GetCurrentModuleFileName();
    // The system's name of a language identifier.
    static std::string TranslateVersionLanguageName(std::uint32_t languageId);

protected:
    virtual void ClearVersionInfoData();
    virtual void FreeVersionInfoMemory();
    virtual void ReadVersionInfoFromFile();
    virtual void DoChanged();
    void CMVersionInfoUiAttach(TCMVersionInfoUi& message);
    void CMVersionInfoUiDetach(TCMVersionInfoUi& message);

private:
    void ReadThenNotify();
    void InitializeFixedFileInfoField();
    void InitializeTranslationTable();

    std::string fileName_;
    bool enabled_ = false;
    std::unique_ptr<std::string> versionBlock_;
    std::vector<TComponent*> attached_;
    bool hasVersionInfo_ = false;
    TStringList translations_;
    std::vector<std::uint32_t> translationValues_;
    versioninfo::FixedFileInfo fixed_;
    int languageCharsetIndex_ = -1;
};
