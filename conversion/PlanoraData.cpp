/*
 * Builds the data module. It creates the shared folders under the common application data path and
 * opens the program's ini and the configuration ini that the program's ini names. It keeps an
 * update check that never runs twice at once. It also holds the static text parsers the
 * conversions share: amounts written with thousands points and a decimal comma, and dates and
 * date-times in a few fixed shapes. Each parser first turns the no-break spaces into plain blanks
 * through PlainBlanks, then trims.
 */
#include "PlanoraData.h"

#include "Application.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "InstallerLauncher.h"
#include "Prompt.h"
#include "SysUtils.h"
#include "UpdateSettings.h"
#include "VistaPaths.h"

TPlanoraData* PlanoraData = nullptr;

namespace {
void ShowError(const std::string& message) { ShowMessageBox(message, "Error", TMsgDlgType::mtError); }

void EnsureFolder(const std::string& path) {
    // An existing folder is left alone; a folder that cannot be created raises EInOutError naming
    // the path.
    if (!DirectoryExists(path) && !ForceDirectories(path))
        throw EInOutError("No se ha podido crear la carpeta " + path);
}
}  // namespace

TPlanoraData::TPlanoraData(const std::string& programFolder) {
    VersionInfo1 = std::make_unique<TAppVersionInfo>();
    VersionInfo1->SetEnabled(true);
    std::string common = TVistaPaths::GetInstance()->GetCommonAppDataPath();
    std::string base = common + "/Brivon Zodudevidez/";
    ConfigFolder = base + "Planora/Configuraciones";
    std::string folder = programFolder.empty() ? ApplicationFolder() : programFolder;
    try {
        // Set first inside the try, so a failing folder below cannot leave it unset.
        ProductCode = "QTRV";
        EnsureFolder(base);
        EnsureFolder(ConfigFolder);
    } catch (const Exception& e) {
        ShowError(e.Message());
    }
    // Both ini objects exist whatever happened above, so no later reader meets
    // a missing one; reads then give the defaults and writes report their failure.
    try {
        ProgramIni = std::make_unique<TIniFile>(IncludeTrailingPathDelimiter(folder) + "Planora.ini");
        // The configuration file is the one named under GENERAL/DEFECTO, ConfigPlanora.ini when
        // that key is absent, inside ConfigFolder.
        std::string name = ProgramIni->ReadString("GENERAL", "DEFECTO", "ConfigPlanora.ini");
        ConfigIni = std::make_unique<TIniFile>(ConfigFolder + "/" + name);
    } catch (const Exception& e) {
        ShowError(e.Message());
    }
    // Creates the same files, with the configuration under its default name, when the attempt
    // above threw before creating them.
    if (!ProgramIni) ProgramIni = std::make_unique<TIniFile>(IncludeTrailingPathDelimiter(folder) + "Planora.ini");
    if (!ConfigIni) ConfigIni = std::make_unique<TIniFile>(ConfigFolder + "/ConfigPlanora.ini");
    try {
        SetUpAppFolder();
    } catch (const Exception& e) {
        ShowError(e.Message());
    }
}

TPlanoraData::~TPlanoraData() = default;

void TPlanoraData::SetUpAppFolder() {
    // The parent of ConfigFolder, here with a trailing "/".
    AppFolder = TVistaPaths::GetInstance()->GetCommonAppDataPath() + "/Brivon Zodudevidez/Planora/";
    EnsureFolder(AppFolder);
}

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether every "." of an amount text stands between groups of exactly three
// digits before any decimal comma, as in "1.234.567,89": "1234.5" is a
// decimal point from another locale and must not become 12345.
bool PointsAreThousands(std::string_view t) {
    std::size_t comma = t.find(FormatSettings().DecimalSeparator);
    std::string_view whole = t.substr(0, comma);
    // Any point after the decimal comma rules the text out.
    if (comma != std::string_view::npos && t.find('.', comma) != std::string_view::npos) return false;
    if (!whole.empty() && (whole[0] == '+' || whole[0] == '-')) whole.remove_prefix(1);
    std::size_t first = whole.find('.');
    // One to three digits must precede the first point. A text with no point also fails here, but
    // callers only ask when a point exists.
    if (first == 0 || first > 3) return false;
    for (std::size_t i = 0; i < first; ++i)
        if (!IsDigit(whole[i])) return false;
    // For "1.234.567,89" the whole part is "1.234.567". Each step of four finds a point and three
    // digits, and the steps end exactly at its end. "12.34" fails because its last group is short.
    for (std::size_t i = first; i < whole.size(); i += 4) {
        if (i + 4 > whole.size() || whole[i] != '.') return false;
        for (std::size_t k = i + 1; k < i + 4; ++k)
            if (!IsDigit(whole[k])) return false;
    }
    return true;
}

// Spanish month abbreviations, any case: 1 to 12, 0 for none.
int MonthOfName(std::string_view name) {
    // Compares against the locale's short month names, so the accepted spellings follow
    // FormatSettings.
    const auto& names = FormatSettings().ShortMonthNames;
    for (std::size_t m = 0; m < names.size(); ++m)
        if (SameText(std::string(name), names[m])) return static_cast<int>(m) + 1;
    return 0;
}

// Digits only, at most `most` of them.
bool Number(std::string_view s, std::size_t most, int& value) {
    // Rejects an empty part and more than `most` digits, which keeps the value far from int
    // overflow.
    if (s.empty() || s.size() > most) return false;
    value = 0;
    for (char c : s) {
        if (!IsDigit(c)) return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// A year of two digits by the century window, of four as it stands.
bool Year(std::string_view s, int& year) {
    if (s.size() != 2 && s.size() != 4) return false;
    if (!Number(s, 4, year)) return false;
    if (s.size() == 2) {
        int cy, cm, cd;
        DecodeDate(Date(), cy, cm, cd);
        const int window = FormatSettings().TwoDigitYearCenturyWindow;
        // The year is placed in the hundred years that start at today's year minus the window.
        // With 2025 and a window of 50 the base is 1975, so "80" gives 1980, while "30" gives 1930
        // and is moved to 2030. A window of 0 puts the year in the current century.
        const int base = cy - window;
        year += base / 100 * 100;
        if (window > 0 && year < base) year += 100;
    }
    return true;
}
}  // namespace

namespace {
// The text an amount gives the float reader: no "€", no thousands points.
// False, with the text to quote, where a "." is no thousands point.
bool AmountNumberText(const std::string& text, std::string& s) {
    // Blanks are made plain before the euro sign goes, and the trim comes after the points are
    // removed.
    s = StringReplaceAll(TPlanoraData::PlainBlanks(text), "€", "");
    if (s.find('.') != std::string::npos) {
        if (!PointsAreThousands(Trim(s))) {
            s = Trim(s);
            // The trimmed text, with its points kept, is what ParseAmountText quotes in its error.
            return false;
        }
        s = StringReplaceAll(s, ".", "");
    }
    // An empty result, as from a lone "€", is read as 0.
    if (s.empty()) s = "0";
    s = Trim(s);
    return true;
}
}  // namespace

double TPlanoraData::ParseAmountText(const std::string& text) {
    std::string s;
    // For example, "1.234,56 €" reaches StrToFloat as "1234,56".
    if (!AmountNumberText(text, s)) throw EConvertError("'" + s + "' no es un valor de coma flotante válido");
    return StrToFloat(s);
}

bool TPlanoraData::TryParseAmountText(const std::string& text, double& value) {
    std::string s;
    return AmountNumberText(text, s) && TryStrToFloat(s, value);
}

std::string TPlanoraData::PlainBlanks(const std::string& text) {
    // Most texts hold neither: no copy through the replacements for them.
    if (text.find("\xC2\xA0") == std::string::npos && text.find("\xE2\x80\xAF") == std::string::npos) return text;
    return StringReplaceAll(StringReplaceAll(text, "\xC2\xA0", " "), "\xE2\x80\xAF", " ");
}

bool TPlanoraData::TryParseDateText(const std::string& text, TDateTime& result) {
    const std::string t = Trim(PlainBlanks(text));
    // Three parts joined by one kind of separator.
    char sep = 0;
    // The first "/", "-" or "." found decides the separator, and exactly two of it must be
    // present. "15/01-25" fails because "/" occurs only once.
    for (char c : t)
        if (c == '/' || c == '-' || c == '.') {
            sep = c;
            break;
        }
    if (!sep) return false;
    const std::size_t a = t.find(sep), b = t.find(sep, a + 1);
    if (b == std::string::npos || t.find(sep, b + 1) != std::string::npos) return false;
    const std::string_view s(t);
    const std::string_view p1 = s.substr(0, a), p2 = s.substr(a + 1, b - a - 1), p3 = s.substr(b + 1);
    int day = 0, month = 0, year = 0;
    // Only "-" with a four-digit first part takes the year-first order. "2025.01.15" goes to the
    // day-first branch and fails there, because a day allows at most two digits.
    if (sep == '-' && p1.size() == 4) {  // yyyy-mm-dd
        if (!Number(p1, 4, year) || !Number(p2, 2, month) || !Number(p3, 2, day)) return false;
    } else {
        // Day and month allow one or two digits, so "5/1/25" is 5 January of the year the century
        // window gives for 25.
        if (!Number(p1, 2, day) || !Year(p3, year)) return false;
        if (!Number(p2, 2, month)) {
            // dd-mmm-yy and dd-mmm-yyyy
            if (sep != '-' || (month = MonthOfName(p2)) == 0) return false;
        }
    }
    // No spreadsheet date lies before 1900: "15/01/0025" is a slip for 2025.
    if (year < 1900 || year > 9999) return false;
    // TryEncodeDate rejects impossible days such as 31/02.
    return TryEncodeDate(year, month, day, result);
}

bool TPlanoraData::TryParseDateTimeText(const std::string& text, TDateTime& result) {
    const std::string t = Trim(PlainBlanks(text));
    // Everything before the first blank is the date. Without a blank the whole text is the date,
    // and the result is that date at midnight.
    const std::size_t blank = t.find(' ');
    TDateTime date = 0;
    if (!TryParseDateText(t.substr(0, blank), date)) return false;
    if (blank == std::string::npos) {
        result = date;
        return true;
    }
    // Hours, then optional minutes and seconds, joined by ":".
    const std::string time = Trim(t.substr(blank + 1));
    int parts[3] = {0, 0, 0};
    std::size_t start = 0;
    for (int k = 0;; ++k) {
        const std::size_t colon = time.find(':', start);
        const std::string_view piece = std::string_view(time).substr(start, colon - start);
        // Each piece takes one or two digits. An empty piece, as in "10:", fails, and so does a
        // fourth piece. "10:30" leaves the seconds at 0.
        if (k == 3 || !Number(piece, 2, parts[k])) return false;
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    TDateTime clock = 0;
    // Out-of-range parts such as 25 hours or 60 minutes fail here.
    if (!TryEncodeTime(parts[0], parts[1], parts[2], 0, clock)) return false;
    result = date + clock;
    return true;
}

int TPlanoraData::FindItemPosition(const TStringList& list, int start, const std::string& text) {
    // The result counts from `start`: with start 2, a match at index 4 gives 3.
    for (int i = start < 0 ? 0 : start; i < list.Count(); ++i)
        if (SameText(list[i], text)) return i - start + 1;
    return -1;
}

std::string TPlanoraData::CleanTaxId(const std::string& text) {
    std::string s = Trim(text);
    // Inner blanks are kept; only these four characters are removed, after the outer trim.
    for (const char* c : {".", "/", "\"", "-"}) s = StringReplaceAll(s, c, "");
    return s;
}

// Also 0 when the program ini is missing.
int TPlanoraData::CustomerNumber() const { return ProgramIni ? ProgramIni->ReadInteger("GENERAL", "Cliente", 0) : 0; }

void TPlanoraData::RunUpdateCheck(bool atStart) {
    // The flag and the Done guard make a call during a running check return at once. The guard
    // clears the flag on every way out, including the at-start skip and exceptions.
    if (!RunUpdateForm || checking_) return;
    checking_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{checking_};
    if (atStart && !ShouldCheckOnStart(ConfigIni.get(), ProductCode)) return;
    TUpdateInputs inputs;
    inputs.ApplicationCode = ProductCode;
    inputs.InstalledVersion = std::make_unique<TVersion>(static_cast<int>(VersionInfo1->GetProductVersionMajor()),
                                                         static_cast<int>(VersionInfo1->GetProductVersionMinor()),
                                                         static_cast<int>(VersionInfo1->GetProductVersionRelease()),
                                                         static_cast<int>(VersionInfo1->GetProductVersionBuild()));
    inputs.CustomerNumber = CustomerNumber();
    // The update window gets the folder of Planora.ini, which is the program folder given to the
    // constructor.
    inputs.ProgramFolder = ProgramIni ? ExtractFilePath(ProgramIni->FileName()) : ApplicationFolder();
    inputs.Configuration = ConfigIni.get();
    std::string path = RunUpdateForm(inputs, true);
    if (path.empty() || !FileExists(path)) return;
    // The program is asked to end only when the installer started; otherwise the user is told, and
    // the program runs on.
    if (StartInstaller(path)) Application().Terminate();
    else ShowMessageBox("No se ha podido iniciar el instalador " + path, "Error", TMsgDlgType::mtError);
}
