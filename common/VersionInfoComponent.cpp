/*
 * Keeps the parsed version block of one executable and tells attached controls each time that data
 * is read again or cleared. Enabling the component, or setting a file name while it is enabled,
 * runs ReadVersionInfoFromFile. That method clears the data, loads the raw block, and then fills
 * the fixed part and the translation table from it. DoChanged then sends the change message to
 * each attached control and calls OnChange. Texts are looked up by a StringFileInfo path built
 * from the selected translation line. Controls join and leave through the attach and detach
 * messages handled in Dispatch, and are sent opRemove when the component is destroyed.
 */
#include "VersionInfoComponent.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Exceptions.h"
#include "FileUtils.h"
#include "Prompt.h"

TAppVersionInfo::TAppVersionInfo(TComponent* owner) : TComponent(owner) {}

TAppVersionInfo::~TAppVersionInfo() {
    // The controls still attached are told that this component is going away,
    // so that none of them keeps pointing at it.
    std::vector<TComponent*> controls;
    // The list is swapped out first, so a control that detaches from inside Notification changes
    // the emptied member and not the vector being walked.
    controls.swap(attached_);
    for (TComponent* c : controls) c->Notification(this, TOperation::opRemove);
    versionBlock_.reset();
}

void TAppVersionInfo::Dispatch(TMessage& message) {
    switch (message.Msg) {
        case CM_VERSIONINFOUIATTACH: CMVersionInfoUiAttach(static_cast<TCMVersionInfoUi&>(message)); break;
        case CM_VERSIONINFOUIDETACH: CMVersionInfoUiDetach(static_cast<TCMVersionInfoUi&>(message)); break;
        default: TComponent::Dispatch(message); break;
    }
}

void TAppVersionInfo::CMVersionInfoUiAttach(TCMVersionInfoUi& message) {
    TComponent* c = message.Sender;
    // Null senders and controls already in the list are ignored, so each control is told once per
    // change.
    if (c && std::find(attached_.begin(), attached_.end(), c) == attached_.end()) attached_.push_back(c);
}

void TAppVersionInfo::CMVersionInfoUiDetach(TCMVersionInfoUi& message) {
    auto it = std::find(attached_.begin(), attached_.end(), message.Sender);
    // Only the first matching entry is removed; an unknown sender changes nothing.
    if (it != attached_.end()) attached_.erase(it);
}

void TAppVersionInfo::SetEnabled(bool value) {
    // Setting the same value neither reads nor notifies.
    if (value == enabled_) return;
    enabled_ = value;
    if (value) ReadThenNotify();
    else {
        // Disabling clears the parsed data and tells the controls, which then read empty texts.
        ClearVersionInfoData();
        DoChanged();
    }
}

void TAppVersionInfo::SetFileName(const std::string& value) {
    // The name is stored trimmed. While disabled the file is not read until the component is
    // enabled, while enabled every call reads again, even with an unchanged name.
    fileName_ = Trim(value);
    if (enabled_) ReadThenNotify();
    else DoChanged();
}

void TAppVersionInfo::ReadThenNotify() {
    try {
        ReadVersionInfoFromFile();
    } catch (...) {
        // The failed read has cleared the data: the controls and OnChange are
        // told before the error goes on, so none keeps the previous file's texts.
        DoChanged();
        throw;
    }
    DoChanged();
}

void TAppVersionInfo::DoChanged() {
    // Read the count at every step: a control may detach while it is told.
    for (std::size_t i = 0; i < attached_.size(); ++i) {
        TCMVersionInfoUi message;
        message.Msg = CM_VERSIONINFOCHANGE;
        message.Sender = this;
        attached_[i]->Dispatch(message);
    }
    // OnChange runs only after every attached control has been told.
    if (OnChange) OnChange(this);
}

void TAppVersionInfo::ClearVersionInfoData() {
    hasVersionInfo_ = false;
    languageCharsetIndex_ = -1;
    // Both translation containers are cleared together, because InitializeTranslationTable fills
    // them in step so that one index means the same entry in each.
    translations_.Clear();
    translationValues_.clear();
    fixed_ = versioninfo::FixedFileInfo{};
}

void TAppVersionInfo::FreeVersionInfoMemory() { versionBlock_.reset(); }

void TAppVersionInfo::ReadVersionInfoFromFile() {
    std::string path = fileName_;
    // An empty name means the running program's own executable.
    if (path.empty()) path = ApplicationExeName();
    if (path.empty()) path = GetCurrentModuleFileName();
    hasVersionInfo_ = false;
    ClearVersionInfoData();
    // A missing file raises nothing: the data stays cleared and hasVersionInfo_ stays false.
    if (!FileExists(path)) return;
    // Raises EOSError when the file is there but cannot be read.
    std::optional<std::string> block = versioninfo::ReadFileVersionBlock(path);
    // A block whose root cannot be read counts as no version information.
    if (!block || !versioninfo::QueryValue(*block, "\\")) return;
    FreeVersionInfoMemory();
    // The block must be stored before the two initialisers run, since they read through the member
    // QueryValue, which answers nothing without a block.
    versionBlock_ = std::make_unique<std::string>(std::move(*block));
    InitializeFixedFileInfoField();
    InitializeTranslationTable();
    // This is set last, so it is true only once both the fixed part and the translations are
    // filled.
    hasVersionInfo_ = true;
}

void TAppVersionInfo::InitializeFixedFileInfoField() {
    auto root = QueryValue("\\");
    // The root value's bytes become the fixed part; without a root value it keeps its
    // default-initialised state.
    fixed_ = root ? versioninfo::ToFixedFileInfo(root->Bytes) : versioninfo::FixedFileInfo{};
}

void TAppVersionInfo::InitializeTranslationTable() {
    auto value = QueryValue("\\VarFileInfo\\Translation");
    std::string_view bytes = value ? value->Bytes : std::string_view();
    auto add = [this](std::uint16_t language, std::uint16_t codePage) {
        char line[9];
        std::snprintf(line, sizeof line, "%.4X%.4X", static_cast<unsigned>(language), static_cast<unsigned>(codePage));
        translations_.Add(line);
        translationValues_.push_back(static_cast<std::uint32_t>(language) |
                                     (static_cast<std::uint32_t>(codePage) << 16));
    };
    // Each 4-byte entry holds two little-endian 16-bit values, language first and code page
    // second. Bytes 0A 0C E4 04 give the line "0C0A04E4" and the value 0x04E40C0A. Trailing bytes
    // short of a full entry are skipped.
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        auto byte = [&](std::size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i + k])); };
        add(static_cast<std::uint16_t>(byte(0) | (byte(1) << 8)), static_cast<std::uint16_t>(byte(2) | (byte(3) << 8)));
    }
    // An empty or missing table still gets one entry with language 0, so index 0 is valid after
    // every successful read.
    if (translations_.Count() == 0) add(0, 0x04B0);
    languageCharsetIndex_ = 0;
}

std::uint32_t TAppVersionInfo::TranslationValue(int index) const {
    if (index < 0 || index >= static_cast<int>(translationValues_.size())) textlist::RaiseIndexError(index);
    return translationValues_[static_cast<std::size_t>(index)];
}

std::optional<versioninfo::VersionValue> TAppVersionInfo::QueryValue(const std::string& subBlock) const {
    if (!versionBlock_) return std::nullopt;
    return versioninfo::QueryValue(*versionBlock_, subBlock);
}

std::string TAppVersionInfo::BuildStringFileInfo(const std::string& key) const {
    // This builds a path such as "\StringFileInfo\0C0A04E4\ProductName". The index is not checked
    // here, so callers check it first, as QueryStringValue does.
    return "\\StringFileInfo\\" + translations_[languageCharsetIndex_] + "\\" + key;
}

std::string TAppVersionInfo::QueryStringValue(const std::string& key) const {
    // A disabled component, or one without data, answers "" without touching the block.
    if (!enabled_ || !hasVersionInfo_) return "";
    // An index outside the translations answers nothing rather than failing.
    if (languageCharsetIndex_ < 0 || languageCharsetIndex_ >= translations_.Count()) return "";
    auto value = QueryValue(BuildStringFileInfo(key));
    return value ? versioninfo::ValueText(*value) : std::string();
}

std::uint64_t TAppVersionInfo::GetRawFileVersion() const {
    return static_cast<std::uint64_t>(fixed_.FileVersionMS) | (static_cast<std::uint64_t>(fixed_.FileVersionLS) << 32);
}

std::uint64_t TAppVersionInfo::GetRawProductVersion() const {
    return static_cast<std::uint64_t>(fixed_.ProductVersionMS) |
           (static_cast<std::uint64_t>(fixed_.ProductVersionLS) << 32);
}

// The two date halves of the fixed part go into the file-time fields, low half first.
TFileTime TAppVersionInfo::GetRawFileDate() const { return TFileTime{fixed_.FileDateLS, fixed_.FileDateMS}; }

TDateTime TAppVersionInfo::GetFileDate() const {
    TFileTime raw = GetRawFileDate();
    std::uint64_t ticks = (static_cast<std::uint64_t>(raw.dwHighDateTime) << 32) | raw.dwLowDateTime;
    // The system's conversion takes file times up to the largest signed value only.
    if (ticks > 0x7FFFFFFFFFFFFFFFull) RaiseLastOSError(EINVAL);
    // File times count 100-ns steps, so 10000 of them make one millisecond; from that come the
    // whole days and the milliseconds within the last day.
    std::uint64_t ms = ticks / 10000;
    std::int64_t days = static_cast<std::int64_t>(ms / 86400000);
    int msOfDay = static_cast<int>(ms % 86400000);
    // Civil date from the day count (days since 0000-03-01 first).
    std::int64_t z = days + 584694;
    std::int64_t era = z / 146097;
    std::int64_t doe = z - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    if (year > 9999) year = 10000;  // EncodeDate rejects it
    TDateTime date = EncodeDate(static_cast<int>(year), month, day);
    TDateTime time = EncodeTime(msOfDay / 3600000, msOfDay / 60000 % 60, msOfDay / 1000 % 60, msOfDay % 1000);
    // Dates before 1899-12-30 carry the time of day with the opposite sign.
    return date >= 0 ? date + time : date - time;
}

std::string TAppVersionInfo::GetAboutBoxString() const {
    std::string text;
    auto append = [&text](const char* prefix, const std::string& value) {
        // A part and its prefix are added only when the part is non-empty. With just a product
        // name and a version, the text is "Name\nVersion: 1.0".
        if (!value.empty()) text += prefix + value;
    };
    append("", GetProductName());
    append("\nVersion: ", GetFileVersion());
    append("\n\n", GetLegalCopyright());
    append(", ", GetLegalTrademarks());
    append("\n\n", GetCompanyName());
    append("\n\n", GetFileDescription());
    append("\n", GetComments());
    return text;
}

void TAppVersionInfo::ShowAboutBox() const {
    ShowMessageBox(GetAboutBoxString(), "Información", TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

std::string TAppVersionInfo::GetCurrentModuleFileName() {
    // The component is linked into the program, so its module is the program.
    return ApplicationExeName();
}

std::string TAppVersionInfo::TranslateVersionLanguageName(std::uint32_t languageId) {
    struct Name {
        std::uint32_t Id;
        const char* Text;
    };
    static const Name names[] = {
        {0x0000, "Idioma neutral"},
        {0x0403, "Catalán (España)"},
        {0x0407, "Alemán (Alemania)"},
        {0x0409, "Inglés (Estados Unidos)"},
        {0x040A, "Español (España, alfabetización tradicional)"},
        {0x040C, "Francés (Francia)"},
        {0x0410, "Italiano (Italia)"},
        {0x0416, "Portugués (Brasil)"},
        {0x042D, "Euskera (España)"},
        {0x0456, "Gallego (España)"},
        {0x0809, "Inglés (Reino Unido)"},
        {0x080A, "Español (México)"},
        {0x0816, "Portugués (Portugal)"},
        {0x0C0A, "Español (España, alfabetización internacional)"},
    };
    // This is a linear search that compares the id whole. A value carrying a code page in its high
    // half matches no entry, and any id not listed gives "".
    for (const Name& n : names)
        if (n.Id == languageId) return n.Text;
    return "";
}
