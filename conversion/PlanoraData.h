#pragma once
// The application's data module: the program's folders, its two ini files,
// the product code, its own version information and the parsing functions
// the conversions share. Created first and reached through PlanoraData.
#include <functional>
#include <memory>
#include <string>

#include "Classes.h"
#include "IniFiles.h"
#include "SysUtils.h"
#include "UpdateInputs.h"
#include "VersionInfoComponent.h"

class TPlanoraData {
public:
    // programFolder: where "Planora.ini" lives (the running program's folder
    // unless a test says otherwise).
    explicit TPlanoraData(const std::string& programFolder = {});
    ~TPlanoraData();

    // Sets AppFolder and creates it.
    void SetUpAppFolder();

    // An amount as a spreadsheet displays it: "1.234,56 €" -> 1234.56; a "."
    // only between groups of three digits before the decimal comma.
    // EConvertError when the text is not a number.
    static double ParseAmountText(const std::string& text);
    // The same rules, false instead of the error.
    static bool TryParseAmountText(const std::string& text, double& value);
    // UTF-8 text with its no-break spaces (U+00A0, and U+202F) as plain
    // blanks: spreadsheets write them before "%" and "€" ("21,00 %"), and
    // the amount and date rules take them as the blanks they look like.
    static std::string PlainBlanks(const std::string& text);
    // A date cell of an invoice or an opening balance: day, month and year
    // joined by "/", "-" or "." (two-digit years by the century window),
    // "dd-mmm-yy" or "dd-mmm-yyyy" with Spanish month abbreviations in any
    // case, or "yyyy-mm-dd"; years 1900 to 9999. False for anything else.
    static bool TryParseDateText(const std::string& text, TDateTime& result);
    // A journal date: one of those dates, optionally followed by a blank and a
    // time ("10", "10:30", "10:30:15"). False for anything else.
    static bool TryParseDateTimeText(const std::string& text, TDateTime& result);
    // Position (from 1) of the text in the list from `start` on, case ignored; -1 when absent.
    static int FindItemPosition(const TStringList& list, int start, const std::string& text);
    // A tax number without ".", "/", '"' and "-".
    static std::string CleanTaxId(const std::string& text);

    // Asks the update service for a newer version, offers it, and starts the
    // installer it stored, then asks the program to end. At start-up it runs
    // only when the update window's box asks for it; it does nothing while a
    // check runs or while RunUpdateForm is unset.
    void RunUpdateCheck(bool atStart = true);
    // Runs the update window for one check and returns the stored installer's
    // path ("" when none); start-up installs it.
    std::function<std::string(const TUpdateInputs& inputs, bool automatic)> RunUpdateForm;
    // "Planora.ini" GENERAL/Cliente, 0 when missing; never written.
    int CustomerNumber() const;

    std::unique_ptr<TAppVersionInfo> VersionInfo1;
    std::string ConfigFolder;  // no trailing "/"
    std::unique_ptr<TIniFile> ConfigIni;
    std::unique_ptr<TIniFile> ProgramIni;
    std::string ProductCode;
    std::string AppFolder;  // with its trailing "/"

private:
    bool checking_ = false;
};

// The data module of the running program.
extern TPlanoraData* PlanoraData;
