/*
 * Runs one generation of the link file and keeps the writer's settings and documents list on disk.
 * The constructor fixes the paths, loads the settings (writing defaults when no file exists) and
 * the documents list. Generate has the subclass turn each chosen document into Entries, collects
 * their lines, backs up an existing output file to ".bak", optionally puts the old lines first and
 * replaces the file whole. The destructor saves both files back, except that a settings file that
 * could not be read is never overwritten.
 */
#include "EnlaceA3.h"

#include "FileUtils.h"
#include "SysUtils.h"
#include "Ustringsutils.h"
#include "VistaPaths.h"

namespace {
// Characters (not bytes) of a UTF-8 text, cut or padded with blanks.
std::string FitUtf8(const std::string& text, std::size_t width) {
    std::string out;
    std::size_t i = 0, n = 0;
    // Counts characters, not bytes, through utf8::Next: "Año" at width 5 keeps its 4 bytes and
    // gains 2 blanks. The loop stops at n == width, so width - n never goes below zero.
    while (i < text.size() && n < width) {
        std::size_t start = i;
        utf8::Next(text, i);
        out.append(text, start, i - start);
        ++n;
    }
    out.append(width - n, ' ');
    return out;
}

// A settings file read but not decodable as the encoding its mark names.
bool Undecodable(const std::string& bytes) {
    // A UTF-8 mark must be followed by valid UTF-8; a UTF-16 mark with an odd byte count cannot
    // hold whole code units. Text without a mark is never refused here.
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        return !utf8::IsValid(std::string_view(bytes).substr(3));
    if (bytes.size() >= 2 && (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0))
        return bytes.size() % 2 != 0;
    return false;
}
}  // namespace

TEnlaceA3::TEnlaceA3() {
    TVistaPaths* paths = TVistaPaths::GetInstance();
    std::string folder = EnlaceFolder();
    // With an empty common documents path the folder would be "/Enlace A3", so it is created only
    // when that path is known.
    if (!paths->GetCommonDocumentsPath().empty()) ForceDirectories(folder);
    settingsFilePath_ = paths->GetCommonAppDataPath() + paths->AppSubfolder + "/EnlaceA3.ini";
    documentListPath_ = folder + "/EnlaceA3.dop";
    // These defaults are what WriteDefaultSettings stores when LoadSettings finds no file or
    // cannot read it.
    SetCompany("0");
    SetOutputFileName(folder + "/suenlace.dat");
    AppendOutput = true;
    LoadSettings();
    // LoadDocumentList already catches Exception; this also catches anything else, so a
    // constructor never fails over the list and starts from an empty one.
    try {
        LoadDocumentList();
    } catch (...) {
        documents_.Clear();
    }
}

TEnlaceA3::~TEnlaceA3() {
    SaveSettings();
    // SaveDocumentList reports its own Exception; anything else is swallowed so the destructor
    // never throws.
    try {
        SaveDocumentList();
    } catch (...) {}
}

std::string TEnlaceA3::EnlaceFolder() const {
    return TVistaPaths::GetInstance()->GetCommonDocumentsPath() + "/Enlace A3";
}

void TEnlaceA3::ShowStatus(const std::string& text) {
    if (StatusBar) StatusBar(text);
}

void TEnlaceA3::ClearEntries() {
    // The list's own block goes too: a builder kept alive holds nothing.
    std::vector<std::unique_ptr<TApunteA3>>().swap(Entries);
}

TAnsiStringList TEnlaceA3::CollectLines() {
    TAnsiStringList lines;
    for (auto& entry : Entries) lines.AddStrings(entry->GetLines());
    return lines;
}

void TEnlaceA3::SetCompany(const AnsiString& text) { company_ = NormalizeCode(text, 5); }

void TEnlaceA3::SetOutputFileName(const std::string& path) {
    auto k = path.rfind('/');
    // "C:/x/suenlace.dat" gives folder "C:/x/" and name "suenlace.dat"; a path without "/" gives
    // an empty folder and the whole path as the name.
    outputFolder_ = k == std::string::npos ? std::string() : path.substr(0, k + 1);
    outputFileName_ = k == std::string::npos ? path : path.substr(k + 1);
}

std::string TEnlaceA3::GetOutputFileName() {
    if (!outputFolder_.empty() && outputFolder_.back() != '/') outputFolder_ += '/';
    return outputFolder_ + outputFileName_;
}

bool TEnlaceA3::OutputFileExists() { return FileExists(GetOutputFileName()); }

void TEnlaceA3::Generate(int mode) {
    ShowStatus("Generando Apuntes...");
    Entries.clear();
    ProcessDocumentList(mode);
    // Pending entries are moved after the documents pass, so their lines follow those of the
    // documents; the list is cleared because the moved-from pointers are empty.
    if (PendingEntries) {
        for (auto& e : *PendingEntries) Entries.push_back(std::move(e));
        PendingEntries->clear();
    }
    ShowStatus("Generando Registros...");
    outputLines_.Clear();
    outputLines_.AddStrings(CollectLines());
    ShowStatus("Guardando Fichero...");
    ForceDirectories(Trim(outputFolder_));
    std::string output = GetOutputFileName();
    // The previous ".bak" is deleted before copying. If the old file cannot be read for appending,
    // only the new lines are written, and the old content survives only in ".bak".
    if (OutputFileExists()) {
        DeleteFile(output + ".bak");
        CopyFile(output, output + ".bak");
        if (AppendOutput) {
            TAnsiStringList old;
            try {
                LoadFromFile(old, output);
            } catch (const Exception&) {
                old.Clear();
            }
            old.AddStrings(outputLines_);
            outputLines_ = std::move(old);
        }
    }
    // Replaced only when whole, so a failed save leaves the old file as it was.
    WriteFileAtomically(output, outputLines_.Text().Bytes());
    // The entries are dropped once written; OutputLines still holds what was written.
    Entries.clear();
    ShowStatus("Listo....");
}

// ---------------------------------------------------------------- settings ----

void TEnlaceA3::WriteDefaultSettings() {
    // "DescApunteVentasDefault" is not among the defaults, so LoadSettings then reads it as empty.
    settings_.Clear();
    settings_.Add("Empresa=" + company_.ToUtf8());
    settings_.Add("FileName=" + GetOutputFileName());
    settings_.Add(std::string("AppendOutput=") + (AppendOutput ? "1" : "0"));
    settings_.Add("FCReferencia=0");
}

void TEnlaceA3::LoadSettings() {
    settingsUnreadable_ = false;
    if (!FileExists(settingsFilePath_)) {
        // A missing file is written at once with the defaults; a file that exists but cannot be
        // read is left alone (see the catch below).
        WriteDefaultSettings();
        SaveSettings();
    } else {
        try {
            std::string bytes = ReadFileBytes(settingsFilePath_);
            // An undecodable file takes the same path as one that cannot be read.
            if (Undecodable(bytes)) throw EFOpenError("");
            TTextEncoding enc;
            settings_.SetText(DecodeText(bytes, enc));
            settings_.SetEncoding(enc);
        } catch (const Exception&) {
            // Someone's file we cannot read: keep it as it is, use the defaults here.
            settingsUnreadable_ = true;
            WriteDefaultSettings();
        }
    }
    // Every case reads back through settings_, so the defaults pass through the same setters as
    // stored values.
    SetCompany(AnsiString::FromUtf8(settings_.Values("Empresa")));
    SetOutputFileName(settings_.Values("FileName"));
    SetDefaultSalesDescription(settings_.Values("DescApunteVentasDefault"));
    int append = 0;
    // A missing or non-integer value turns appending off; "2" counts as on.
    AppendOutput = TryStrToInt(settings_.Values("AppendOutput"), append) && append != 0;
}

void TEnlaceA3::SaveSettings() {
    settings_.SetValue("Empresa", company_.ToUtf8());
    settings_.SetValue("FileName", GetOutputFileName());
    settings_.SetValue("AppendOutput", AppendOutput ? "1" : "0");
    settings_.SetValue("DescApunteVentasDefault", defaultSalesDescription_);
    // The values are updated in memory even for an unreadable file, so the getters and Settings()
    // agree; only the write is skipped. A failed write is swallowed.
    if (settingsUnreadable_) return;
    try {
        SaveToFile(settings_, settingsFilePath_);
    } catch (const Exception&) {}
}

void TEnlaceA3::SelectSettingsFile(const std::string& name) {
    // The current settings are saved to the old path before switching; the name gets ".ini" and
    // the new file is loaded, or created with defaults when missing.
    SaveSettings();
    TVistaPaths* paths = TVistaPaths::GetInstance();
    settingsFilePath_ = paths->GetCommonAppDataPath() + paths->AppSubfolder + "/" + name + ".ini";
    LoadSettings();
}

void TEnlaceA3::SetDefaultSalesDescription(const std::string& text) {
    // Trimmed first, so blanks around the text never take room among the 30 characters.
    defaultSalesDescription_ = FitUtf8(Trim(text), 30);
}

// ---------------------------------------------------------- documents list ----

void TEnlaceA3::LoadDocumentList() {
    try {
        LoadFromFile(documents_, documentListPath_);
    } catch (const Exception&) {
        documents_.Clear();
    }
}

void TEnlaceA3::SaveDocumentList() {
    try {
        SaveToFile(documents_, documentListPath_);
    } catch (const Exception&) {
        ShowErrorMessage("Error guardando Lista de Documentos", false);
    }
}

void TEnlaceA3::SelectDocumentList(const std::string& name) {
    // Saved under the old path first; the new list is read from "<name>.dop" in the same folder.
    SaveDocumentList();
    std::string folder = EnlaceFolder();
    if (!TVistaPaths::GetInstance()->GetCommonDocumentsPath().empty()) ForceDirectories(folder);
    documentListPath_ = folder + "/" + name + ".dop";
    LoadDocumentList();
}

void TEnlaceA3::ProcessDocumentList(int mode) {
    TStringList fields;
    for (int i = 0; i < documents_.Count(); ++i) {
        // The second comma-text field is the processed flag: mode 0 takes lines with an empty
        // flag, 1 those with "*", 2 every line, and any other mode takes none.
        fields.SetCommaText(documents_[i]);
        const std::string& flag = fields[1];  // a line without a flag ends the pass
        bool chosen = (mode == 0 && flag.empty()) || (mode == 1 && flag == "*") || mode == 2;
        if (!chosen) continue;
        // The line is marked before ProcessDocument runs, so a document whose processing throws is
        // still marked "*" in the list.
        fields[1] = "*";
        documents_[i] = fields.CommaText();
        ProcessDocument(fields);
    }
}
