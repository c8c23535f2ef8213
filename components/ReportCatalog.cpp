/*
 * Builds a two-level touch-button catalog of the report and workbook files in one folder: category
 * buttons, each with a sub-grid of report buttons. GetReports lists the folder and reads each
 * file's summary, with a same-named file in the custom folder taking its place. It drops files
 * outside the search text, groups the rest by Subject and orders the groups by the categories file
 * before creating the buttons. Each report button keeps its path in its Hint; clicks and popup
 * actions read it back, and ReportButtonWatcher notes which button the popup opened on. busy_
 * keeps the click and popup handlers from running inside one another.
 */
#include "ReportCatalog.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QContextMenuEvent>
#include <QKeySequence>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "Application.h"
#include "ColorNames.h"
#include "FileUtils.h"
#include "Prompt.h"
#include "QtApplication.h"
#include "Shell.h"
#include "SysUtils.h"
#include "Ucrpe_cpp_utils.h"
#include "VistaPaths.h"

// Notes which report button a popup is being opened on, before the button opens it.
class ReportButtonWatcher : public QObject {
public:
    explicit ReportButtonWatcher(TReportCatalog* catalog) : catalog_(catalog) {}
    // Returns false so the context-menu event still reaches the button and opens its popup; an
    // object that is not a TBitBtnWithColor sets popupButton_ to null.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ContextMenu) catalog_->popupButton_ = dynamic_cast<TBitBtnWithColor*>(watched);
        return false;
    }

private:
    TReportCatalog* catalog_;
};

namespace {

// Also the order in which GetReports takes the kinds, so within a category the .rpt files come
// before the workbooks.
const char* const kKinds[] = {".rpt", ".xls", ".xlsm", ".xlsx"};

std::string LowerExt(const std::string& path) { return LowerCase(ExtractFileExt(path)); }

bool IsWorkbook(const std::string& path) {
    std::string e = LowerExt(path);
    return e == ".xlsx" || e == ".xlsm" || e == ".xls";
}

bool IsPackage(const std::string& path) {
    std::string e = LowerExt(path);
    return e == ".xlsx" || e == ".xlsm";
}

// The summary lines of a report or workbook, by its extension (letter case ignored).
void ReadSummary(const std::string& path, TStringList& lines) {
    // .xls goes to CRPEGetSummary along with the .rpt files; only the package formats go to
    // Office_GetSummary.
    if (IsPackage(path)) Office_GetSummary(path, lines);
    else CRPEGetSummary(path, lines);
}

// Doubles inner single quotes: it's becomes 'it''s'.
std::string QuotedStr(const std::string& s) { return "'" + StringReplaceAll(s, "'", "''") + "'"; }

struct BusyScope {
    bool& flag;
    // The destructor clears the flag on every exit, an exception included.
    explicit BusyScope(bool& f) : flag(f) { flag = true; }
    ~BusyScope() { flag = false; }
};

// An icon path that stays inside the pictures folder: relative, no "..".
std::string SafeIconPath(const std::string& icon) {
    std::string rel = StringReplaceAll(icon, "\\", "/");
    // Refuses absolute paths and drive-letter forms such as C:x.
    if (rel.empty() || rel[0] == '/' || (rel.size() > 1 && rel[1] == ':')) return {};
    std::size_t start = 0;
    // The <= lets the segment after a trailing slash be checked as empty. Only a segment that is
    // exactly '..' is refused, so 'a/../b' gives empty while '..a/b' is kept.
    while (start <= rel.size()) {
        std::size_t end = rel.find('/', start);
        if (end == std::string::npos) end = rel.size();
        if (rel.compare(start, end - start, "..") == 0) return {};
        start = end + 1;
    }
    return rel;
}

}  // namespace

TReportCatalog::TReportCatalog(TComponent* owner)
    : TComponent(owner), categoriesGrid_(std::make_unique<TSetTouchBtn>()) {
    FBuildActions();
}

TReportCatalog::~TReportCatalog() {
    FClearReportList();
    categoriesGrid_.reset();
}

void TReportCatalog::FBuildActions() {
    struct Spec {
        const char* name;
        const char* caption;
        void (TReportCatalog::*execute)(QAction*);
    };
    const Spec specs[] = {
        {"acEditReport", "Editar Informe", &TReportCatalog::FEditReportExecute},
        {"acOpenReport", "Abrir Informe", &TReportCatalog::FOpenReportExecute},
        {"acOpenSourceReport", "Abrir Informe Original", &TReportCatalog::FOpenSourceReportExecute},
        {"acRefresh", "Recargar", &TReportCatalog::FRefreshExecute},
    };
    popup_ = std::make_unique<QMenu>();
    popupWatcher_ = std::make_unique<ReportButtonWatcher>(this);
    for (const Spec& s : specs) {
        auto action = std::make_unique<QAction>(QString::fromUtf8(s.caption));
        action->setObjectName(QString::fromLatin1(s.name));
        QAction* a = action.get();
        auto execute = s.execute;
        // The action is the connection's context, so the handler goes away with it. The pointer to
        // member is captured by value because s ends with the loop, and each execute runs inside
        // RunHandler.
        QObject::connect(a, &QAction::triggered, a,
                         [this, a, execute] { Application().RunHandler([&] { (this->*execute)(a); }); });
        actions_.push_back(std::move(action));
    }
    QAction* refresh = Action("acRefresh");
    // A WindowShortcut fires only once the action is added to a window, which
    // AttachRefreshShortcut does.
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    refresh->setShortcutContext(Qt::WindowShortcut);
    // Refresh stays out of the popup; F5 reaches it.
    for (const char* name : {"acEditReport", "acOpenReport", "acOpenSourceReport"}) popup_->addAction(Action(name));
    // Before each showing, the open-original item is enabled or disabled for the button the
    // watcher noted.
    QObject::connect(popup_.get(), &QMenu::aboutToShow, popup_.get(), [this] {
        Application().RunHandler([&] { FOpenSourceReportUpdate(Action("acOpenSourceReport")); });
    });
}

// Linear search by object name; nullptr for an unknown name.
QAction* TReportCatalog::Action(const QString& name) const {
    for (const auto& a : actions_)
        if (a->objectName() == name) return a.get();
    return nullptr;
}

void TReportCatalog::AttachRefreshShortcut() {
    // Called at each rebuild; a widget holds a given action only once, so repeating it adds
    // nothing.
    if (OwnerPanelReports) OwnerPanelReports->window()->addAction(Action("acRefresh"));
}

void TReportCatalog::_SetReportPath(const std::string& folder) {
    // reportPath_ is replaced before the categories file is checked, so when that file is missing
    // the path changes but the old categories stay.
    if (!DirectoryExists(folder)) throw Exception("Directorio " + folder + " no existente");
    reportPath_ = IncludeTrailingPathDelimiter(folder);
    const std::string file = reportPath_ + CategoriesFileName;
    if (!FileExists(file)) throw Exception("Fichero de categorías " + file + " no existente");
    categories_ = LoadRptCategories(file);
}

void TReportCatalog::_SetCustomReportPath(const std::string& folder) {
    if (!DirectoryExists(folder)) throw Exception("Directorio " + folder + " no existente");
    customReportPath_ = IncludeTrailingPathDelimiter(folder);
}

void TReportCatalog::_SetSearchCriteria(const std::string& text) {
    std::string trimmed = Trim(text);
    // Comparing the trimmed text means a change of surrounding spaces alone does not rebuild.
    if (trimmed == searchCriteria_) return;
    searchCriteria_ = trimmed;
    GetReports();
}

const TRptCategory* TReportCatalog::FindCategory(const std::string& key) const {
    return categories_ ? categories_->Find(key) : nullptr;
}

// Case-insensitive substring match against any of five summary values; a blank search accepts
// every report.
bool TReportCatalog::_ReportFitsCriteria(const TStringList& summary) const {
    std::string c = Trim(AnsiUpperCase(searchCriteria_));
    if (c.empty()) return true;
    bool fits = false;
    for (const char* name : {"Subject", "Title", "Author", "Comments", "KeyWords"})
        if (AnsiUpperCase(summary.Values(name)).find(c) != std::string::npos) fits = true;
    return fits;
}

// Regular files only, as stat sees them, sorted by byte value so FindInFolder can binary-search.
// The folder must end with a delimiter because names are joined to it directly. A folder that
// cannot be opened caches an empty list.
const std::vector<std::string>& TReportCatalog::Listing(const std::string& folder) const {
    auto it = listings_.find(folder);
    if (it == listings_.end()) {
        std::vector<std::string> names;
        if (DIR* d = opendir(folder.c_str())) {
            while (dirent* e = readdir(d)) {
                std::string n = e->d_name;
                struct stat st {};
                if (n == "." || n == ".." || ::stat((folder + n).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
                names.push_back(n);
            }
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        it = listings_.emplace(folder, std::move(names)).first;
    }
    return it->second;
}

std::string TReportCatalog::FindInFolder(const std::string& folder, const std::string& name) const {
    const std::vector<std::string>& names = Listing(folder);
    // The exact name first, then one that differs only in letter case.
    if (std::binary_search(names.begin(), names.end(), name)) return folder + name;
    // Fallback: the first name in byte order that SameText accepts.
    for (const std::string& n : names)
        if (SameText(n, name)) return folder + n;
    return {};
}

// A picture with the same base name beside the report, tried as png, ico, jpg, then bmp:
// 'Ventas.rpt' takes 'Ventas.png' before 'Ventas.ico'.
std::string TReportCatalog::_GetReportIcon(const std::string& reportPath) const {
    const std::string folder = ExtractFilePath(reportPath);
    const std::string name = ExtractFileName(reportPath);
    const std::string ext = ExtractFileExt(name);
    const std::string base = name.substr(0, name.size() - ext.size());
    for (const char* pictureExt : {".png", ".ico", ".jpg", ".bmp"}) {
        std::string found = FindInFolder(folder, base + pictureExt);
        if (!found.empty()) return found;
    }
    return {};
}

bool TReportCatalog::IsCustom(const std::string& path) const {
    // True only when the file's folder is exactly the custom folder; with no custom folder nothing
    // is custom.
    return !customReportPath_.empty() && ExtractFilePath(path) == customReportPath_;
}

void TReportCatalog::FClearReportList() { categoryList_.clear(); }

void TReportCatalog::GetReports() {
    // Nothing is built until the report path and both panels are set.
    if (reportPath_.empty() || !OwnerPanelCategories || !OwnerPanelReports) return;
    THourglass hourglass;
    reportCount_ = 0;
    FClearReportList();
    categoriesGrid_->Clear();
    // The cache is emptied on entry and, through ForgetListings, on every exit, so files added
    // between rebuilds are seen.
    listings_.clear();
    struct ForgetListings {
        std::map<std::string, std::vector<std::string>>& l;
        ~ForgetListings() { l.clear(); }
    } forget{listings_};
    AttachRefreshShortcut();

    // Steps 2 and 3: the files of each kind in name order, each summary read once.
    std::map<std::string, std::optional<TStringList>> summaries;
    const std::vector<std::string> names = Listing(reportPath_);
    // Within a kind the names are re-sorted with AnsiCompareText, so letter case no longer splits
    // the byte-sorted order of the listing.
    for (const char* kind : kKinds) {
        std::vector<std::string> files;
        for (const std::string& n : names)
            if (LowerExt(n) == kind) files.push_back(n);
        std::sort(files.begin(), files.end(),
                  [](const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; });
        for (const std::string& name : files) {
            std::string path = reportPath_ + name;
            // A file of the same name in the custom folder, matched ignoring case, is read and
            // shown instead of the standard one.
            if (!customReportPath_.empty()) {
                std::string custom = FindInFolder(customReportPath_, name);
                if (!custom.empty()) path = custom;
            }
            TStringList lines;
            bool read = true;
            try {
                ReadSummary(path, lines);
            } catch (const std::exception&) {
                read = false;
            }
            // An unreadable report is grouped without a subject; a search leaves it out.
            if (read ? !_ReportFitsCriteria(lines) : !searchCriteria_.empty()) continue;
            summaries[path] = read ? std::optional<TStringList>(lines) : std::nullopt;
            const std::string subject = read ? lines.Values("Subject") : std::string();
            // Categories are matched by Subject ignoring case. The first spelling seen becomes the
            // key, and new ones are appended in the order met.
            auto cat = std::find_if(categoryList_.begin(), categoryList_.end(),
                                    [&](const auto& c) { return SameText(c.first, subject); });
            if (cat == categoryList_.end()) {
                categoryList_.push_back({subject, {}});
                cat = categoryList_.end() - 1;
            }
            cat->second.push_back(path);
        }
    }

    // Step 4.
    TSetTouchBtn& grid = *categoriesGrid_;
    grid.Parent = OwnerPanelCategories.data();
    grid.ShowCaptions = true;
    grid.Cols = categoriesCols_;
    grid.Rows = categoriesRows_;
    grid.Margin = 3;
    grid.PagingColor = CategoriesDefBtnColor;

    // Step 5: by the Order of each key's entry (0 without one).
    try {
        std::vector<std::pair<int, std::size_t>> order;
        for (std::size_t i = 0; i < categoryList_.size(); ++i) {
            const TRptCategory* entry = FindCategory(categoryList_[i].first);
            order.push_back({entry ? entry->OrderValue() : 0, i});
        }
        // stable_sort keeps first-appearance order among equal Order values: groups with Orders 2,
        // none and -1 come out as -1, none (0), 2.
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::pair<std::string, std::vector<std::string>>> sorted;
        for (const auto& [o, i] : order) sorted.push_back(std::move(categoryList_[i]));
        categoryList_ = std::move(sorted);
    } catch (...) {
        FClearReportList();
        throw;
    }

    // Steps 6 and 7.
    const std::string picturesFolder = TVistaPaths::GetInstance()->GetCommonAppDataPath() + "/Informes/";
    for (const auto& [key, paths] : categoryList_) {
        TTouchBtn* item = grid.Append();
        item->Key = key;
        const TRptCategory* entry = FindCategory(key);
        // A subject with no categories entry is captioned by itself, trimmed, or by 'SIN
        // CATEGORÍA' when blank.
        if (entry == nullptr) {
            std::string trimmed = Trim(key);
            item->Caption = trimmed.empty() ? "SIN CATEGORÍA" : trimmed;
            item->Color = CategoriesDefBtnColor;
        } else {
            item->Caption = entry->Description;
            // The icon is used only when SafeIconPath accepts it, so it resolves under the
            // pictures folder.
            std::string icon = SafeIconPath(entry->Icon);
            if (!icon.empty()) item->Picture = picturesFolder + icon;
            // An unconvertible colour falls back to the default instead of failing the build.
            try {
                item->Color = StringToColor(entry->Color);
            } catch (const EConvertError&) {
                item->Color = CategoriesDefBtnColor;
            }
        }
        item->Font = categoryBtnFont_;
        item->OnClick = [this](TBitBtnWithColor* sender) { FBtnCategClick(sender); };

        auto* reports = new TSetTouchBtn(item);
        item->SubGrid = reports;
        reports->Parent = OwnerPanelReports.data();
        reports->ShowCaptions = true;
        reports->Margin = 3;
        reports->Cols = reportsCols_;
        reports->Rows = reportsRows_;
        for (const std::string& path : paths) {
            TTouchBtn* report = reports->Append();
            report->Key = path;
            // Every accepted path was stored in summaries above; an empty optional marks an
            // unreadable file.
            const auto& lines = summaries[path];
            if (lines) {
                std::string caption = lines->Values("Title");
                const std::string comments = lines->Values("Comments");
                // Non-blank comments follow the title after two line breaks, quoted: title Ventas
                // with comments mes gives Ventas, a blank line, then 'mes'.
                if (!Trim(comments).empty()) caption += "\n\r\n\r" + QuotedStr(comments);
                // With neither title nor comments the file name is the caption; ' (*)' then marks
                // a custom copy.
                if (Trim(caption).empty()) caption = ExtractFileName(path);
                if (IsCustom(path)) caption += " (*)";
                report->Caption = caption;
                report->Picture = _GetReportIcon(path);
            } else {
                // Unreadable files show *** and their path, with no picture.
                report->Caption = "***\r\n" + path;
            }
            report->Font = reportBtnFont_;
            report->Color = ReportBtnColor;
            // The Hint carries the path that the click handler and popup actions read back.
            report->Hint = path;
            if (TBitBtnWithColor* b = report->Button.data()) {
                b->SetPopupMenu(popup_.get());
                // The watcher records this button on right-click so the popup actions know their
                // target.
                b->installEventFilter(popupWatcher_.get());
                // Workbooks also get the first image of Iconos16 as their hot image.
                if (IsWorkbook(path)) {
                    b->SetImages(Iconos16);
                    b->HotImageIndex = 0;
                    b->SetMargin(3);
                }
            }
            report->OnClick = [this](TBitBtnWithColor* sender) { FReportClick(sender); };
            // Counts only the report buttons created, so the caption counts reports that passed
            // the search.
            ++reportCount_;
        }
    }

    // Step 8.
    if (CaptionLabel) CaptionLabel->setText(QString::fromStdString(Caption + " " + std::to_string(reportCount_)));

    // Step 9.
    grid.Arrange();
    // Every sub-grid is arranged, though only the first one's page is shown here.
    for (TTouchBtn* item : grid.Items)
        if (item->SubGrid) item->SubGrid->Arrange();
    grid.ShowPage(0);
    if (!grid.Items.empty() && grid.Items.front()->SubGrid) grid.Items.front()->SubGrid->ShowPage(0);

    // Step 10.
    FBtnCategClick(nullptr);
}

void TReportCatalog::FBtnCategClick(QObject*) {
    // The sender is ignored; count and caption come from the grid's selected category, so a call
    // with nullptr after a rebuild updates the status too.
    if (!StatusPanel || !categoriesGrid_->Selected) return;
    const TTouchBtn* selected = categoriesGrid_->Selected;
    const int count = selected->SubGrid ? selected->SubGrid->RealCount() : 0;
    StatusPanel->setText(QString::fromStdString("Mostrando " + std::to_string(count) + " informe(s) de la categoría '" +
                                                selected->Caption + "'"));
}

void TReportCatalog::OpenReport(const std::string& path, const TOnSelectReport& event) {
    // Workbooks are opened by the shell and never reach the event; other files go to the event
    // with a null sender.
    if (IsWorkbook(path)) {
        if (!ShellOpen(path)) ShowMessageBox("No se ha podido abrir el fichero " + path, "Error", TMsgDlgType::mtError);
        return;
    }
    event(nullptr, path);
}

void TReportCatalog::FReportClick(QObject* sender) {
    // A click that arrives while another handler is still running is dropped.
    if (busy_) return;
    BusyScope busy(busy_);
    auto* button = dynamic_cast<TBitBtnWithColor*>(sender);
    if (button == nullptr || !OnReportClick) return;
    OpenReport(button->Hint().toStdString(), OnReportClick);
}

void TReportCatalog::FOpenReportExecute(QAction* sender) {
    if (busy_) return;
    BusyScope busy(busy_);
    // The name check ties the handler to the open action; popupButton_ comes from the watcher and
    // is null before any right-click.
    if (sender == nullptr || sender->objectName() != "acOpenReport" || !popupButton_ || !OnReportClick) return;
    OpenReport(popupButton_->Hint().toStdString(), OnReportClick);
}

void TReportCatalog::FEditReportExecute(QAction*) {
    if (busy_) return;
    BusyScope busy(busy_);
    // Edit goes through OpenReport too, so a workbook is opened by the shell rather than passed to
    // OnReportEdit.
    if (!OnReportEdit || !popupButton_) return;
    OpenReport(popupButton_->Hint().toStdString(), OnReportEdit);
}

void TReportCatalog::FOpenSourceReportExecute(QAction* sender) {
    if (busy_) return;
    BusyScope busy(busy_);
    if (sender == nullptr || sender->objectName() != "acOpenSourceReport" || !OnReportClick || !popupButton_) return;
    std::string path = popupButton_->Hint().toStdString();
    // Only a custom copy has an original; for a standard file the same path is opened.
    if (IsCustom(path)) {
        // The standard copy, whose name may differ in letter case.
        const std::string name = ExtractFileName(path);
        std::string standard = FindInFolder(reportPath_, name);
        // FindInFolder filled the listing cache outside GetReports; clearing it keeps a later
        // lookup from using this listing after the folder changes.
        listings_.clear();
        // When no standard copy is found, the joined path is passed on anyway.
        path = standard.empty() ? reportPath_ + name : standard;
    }
    // The event is called directly, not through OpenReport, so here workbooks go to OnReportClick
    // as well.
    OnReportClick(nullptr, path);
}

void TReportCatalog::FOpenSourceReportUpdate(QAction* sender) {
    if (busy_) return;
    BusyScope busy(busy_);
    if (sender == nullptr || sender->objectName() != "acOpenSourceReport") return;
    // Enabled only when the noted button shows a custom copy; while busy the previous state is
    // left as it was.
    sender->setEnabled(popupButton_ && IsCustom(popupButton_->Hint().toStdString()));
}

// F5 and the refresh action rebuild everything, summaries included, with no busy check.
void TReportCatalog::FRefreshExecute(QAction*) { GetReports(); }
