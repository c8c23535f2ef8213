#pragma once
// The link writer: the entries of one generation, in the order added, and the
// writer's own settings file ("EnlaceA3.ini") and documents list ("EnlaceA3.dop").
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ApuntesA3.h"
#include "Classes.h"

class TEnlaceA3 {
public:
    TEnlaceA3();
    // Saves the settings and the documents list, then frees the entries.
    virtual ~TEnlaceA3();
    TEnlaceA3(const TEnlaceA3&) = delete;
    TEnlaceA3& operator=(const TEnlaceA3&) = delete;

    // Rebuilds the entries from the documents list and writes the output file
    // (mode: 0 unprocessed documents, 1 processed ones, 2 all).
    virtual void Generate(int mode);
    virtual void Reserved2() {}
    virtual void Reserved3() = 0;
    // Turns one document (its comma-text fields) into entries.
    virtual void ProcessDocument(TStringList& fields) = 0;
    virtual void AddInvoiceFromValues(TStringList& values) {}
    virtual void AddPaymentFromValues(TStringList& values) {}
    virtual void Reserved7() {}
    virtual void Reserved8() {}
    virtual void AddAccountFromValues(TStringList& values) {}
    virtual void LoadDocumentList();
    virtual void ProcessDocumentList(int mode);
    virtual void SelectSettingsFile(const std::string& name);
    virtual void SelectDocumentList(const std::string& name);
    // Trimmed, cut and padded to 30 characters.
    virtual void SetDefaultSalesDescription(const std::string& text);

    // Every entry's lines, entries in the order added.
    TAnsiStringList CollectLines();
    // Normalised to 5 characters; a longer code is kept whole.
    void SetCompany(const AnsiString& text);
    // Splits at the last "/": folder (with its "/") and file name.
    void SetOutputFileName(const std::string& path);
    std::string GetOutputFileName();
    bool OutputFileExists();

    void WriteDefaultSettings();
    void LoadSettings();
    void SaveSettings();
    void SaveDocumentList();

    // Frees every entry (a new generation starts from none).
    void ClearEntries();

    const AnsiString& Company() const { return company_; }
    const std::string& DefaultSalesDescription() const { return defaultSalesDescription_; }
    const std::string& SettingsFilePath() const { return settingsFilePath_; }
    const std::string& DocumentListPath() const { return documentListPath_; }
    const std::string& OutputFolder() const { return outputFolder_; }
    TStringList& Settings() { return settings_; }
    TStringList& Documents() { return documents_; }
    TAnsiStringList& OutputLines() { return outputLines_; }

    // Keep the old file's lines ahead of the new ones when generating.
    bool AppendOutput = true;
    // The entries of the generation; builders add and remove entries directly.
    std::vector<std::unique_ptr<TApunteA3>> Entries;
    // Entries that Generate moves into Entries when present (nothing fills it here).
    std::unique_ptr<std::vector<std::unique_ptr<TApunteA3>>> PendingEntries;
    // Where Generate reports its steps, when set.
    std::function<void(const std::string&)> StatusBar;

private:
    void ShowStatus(const std::string& text);
    std::string EnlaceFolder() const;

    TStringList settings_;
    // Set when an existing settings file could not be read or decoded: it is
    // then left untouched rather than replaced by the defaults.
    bool settingsUnreadable_ = false;
    std::string outputFolder_;
    std::string outputFileName_;
    AnsiString company_ = "00000";
    std::string defaultSalesDescription_;
    TAnsiStringList outputLines_;
    TStringList documents_;
    std::string settingsFilePath_;
    std::string documentListPath_;
};
