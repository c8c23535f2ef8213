#pragma once
// The report catalogue: two folders of report files (".rpt" reports and
// ".xls", ".xlsx", ".xlsm" workbooks) shown as a row of category buttons and,
// for the selected category, a paged grid of report buttons. A report's
// category is its document-property Subject; "categorias.xml" beside the
// reports gives each category a caption, an order, a picture and a colour.
// Workbooks open with the desktop's opener; ".rpt" reports go to the holder's
// events. A popup on report buttons offers open, edit and open-the-standard-
// version; F5 reloads. The catalogue writes nothing in its folders.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Classes.h"
#include "Component.h"
#include "Graphics.h"
#include "ImageList.h"
#include "RptCategories.h"
#include "TouchBtn.h"

class QObject;

// Open or edit a report: (Sender, ReportName = full path). The catalogue always passes a null Sender.
using TOnSelectReport = std::function<void(TComponent* sender, const std::string& reportName)>;

class TReportCatalog : public TComponent {
public:
    explicit TReportCatalog(TComponent* owner = nullptr);
    ~TReportCatalog() override;

    // --- settings ---
    std::uint16_t CategoriesCols() const { return categoriesCols_; }
    std::uint16_t CategoriesRows() const { return categoriesRows_; }
    std::uint16_t ReportsCols() const { return reportsCols_; }
    std::uint16_t ReportsRows() const { return reportsRows_; }
    // 0 becomes 1.
    void _SetCategoriesCols(std::uint16_t v) { categoriesCols_ = v == 0 ? 1 : v; }
    void _SetCategoriesRows(std::uint16_t v) { categoriesRows_ = v == 0 ? 1 : v; }
    void _SetReportsCols(std::uint16_t v) { reportsCols_ = v == 0 ? 1 : v; }
    void _SetReportsRows(std::uint16_t v) { reportsRows_ = v == 0 ? 1 : v; }

    std::string CategoriesFileName = "categorias.xml";
    std::string Caption = "INFORMES DISPONIBLES:";
    // Held weakly: a destroyed label or panel counts as unset.
    QPointer<QLabel> CaptionLabel;
    QPointer<QWidget> OwnerPanelCategories;
    QPointer<QWidget> OwnerPanelReports;
    QPointer<QLabel> StatusPanel;
    TColor ReportBtnColor = clBtnFace;
    TColor CategoriesDefBtnColor = clBtnFace;
    const TFont& CategoryBtnFont() const { return categoryBtnFont_; }
    const TFont& ReportBtnFont() const { return reportBtnFont_; }
    void _SetCategoryBtnFont(const TFont& font) { categoryBtnFont_.Assign(font); }
    void _SetReportBtnFont(const TFont& font) { reportBtnFont_.Assign(font); }
    TImageList* Iconos16 = nullptr;
    TOnSelectReport OnReportClick;
    TOnSelectReport OnReportEdit;

    // --- folders and search ---
    const std::string& ReportPath() const { return reportPath_; }
    const std::string& CustomReportPath() const { return customReportPath_; }
    const std::string& SearchCriteria() const { return searchCriteria_; }
    // Raises "Directorio <folder> no existente", "Fichero de categorías <file>
    // no existente" (ReportPath keeps the new folder) or the categories file's fault.
    void _SetReportPath(const std::string& folder);
    // Raises "Directorio <folder> no existente".
    void _SetCustomReportPath(const std::string& folder);
    // Stores the trimmed text and reloads when it changed.
    void _SetSearchCriteria(const std::string& text);

    // Rebuilds the whole catalogue from the folders. Does nothing until
    // ReportPath and both panels are set.
    void GetReports();
    bool _ReportFitsCriteria(const TStringList& summary) const;
    // The first picture beside a report (.png, .ico, .jpg, .bmp, any letter case), or empty.
    std::string _GetReportIcon(const std::string& reportPath) const;
    // The entry of the catalogue's own categories file whose ID is the key, or nullptr.
    const TRptCategory* FindCategory(const std::string& key) const;

    // --- state ---
    TSetTouchBtn* CategoriesGrid() const { return categoriesGrid_.get(); }
    int ReportCount() const { return reportCount_; }
    bool Busy() const { return busy_; }
    QAction* Action(const QString& name) const;
    QMenu* Popup() const { return popup_.get(); }
    // The report button the popup was last opened on.
    TBitBtnWithColor* PopupButton() const { return popupButton_.data(); }
    // Category keys in display order and their report paths.
    const std::vector<std::pair<std::string, std::vector<std::string>>>& CategoryList() const { return categoryList_; }

    // --- handlers ---
    void FClearReportList();
    void FReportClick(QObject* sender);
    void FBtnCategClick(QObject* sender);
    void FEditReportExecute(QAction* sender);
    void FOpenReportExecute(QAction* sender);
    void FOpenSourceReportExecute(QAction* sender);
    void FOpenSourceReportUpdate(QAction* sender);
    void FRefreshExecute(QAction* sender);

private:
    void FBuildActions();
    // Opens a report as a click does (workbooks with the desktop, others through OnReportClick).
    void OpenReport(const std::string& path, const TOnSelectReport& event);
    bool IsCustom(const std::string& path) const;
    // The file of that name in the folder, letter case ignored; empty when none.
    std::string FindInFolder(const std::string& folder, const std::string& name) const;
    // The regular files of a folder (sorted), listed once per reload.
    const std::vector<std::string>& Listing(const std::string& folder) const;
    void AttachRefreshShortcut();

    std::uint16_t categoriesCols_ = 5, categoriesRows_ = 1, reportsCols_ = 5, reportsRows_ = 8;
    TFont categoryBtnFont_, reportBtnFont_;
    std::string reportPath_, customReportPath_, searchCriteria_;
    std::unique_ptr<TSetTouchBtn> categoriesGrid_;
    std::vector<std::pair<std::string, std::vector<std::string>>> categoryList_;
    std::shared_ptr<TRptCategories> categories_;
    int reportCount_ = 0;
    bool busy_ = false;
    std::vector<std::unique_ptr<QAction>> actions_;
    std::unique_ptr<QMenu> popup_;
    std::unique_ptr<QObject> popupWatcher_;
    QPointer<TBitBtnWithColor> popupButton_;
    // Folder listings of one reload (folder -> names).
    mutable std::map<std::string, std::vector<std::string>> listings_;
    friend class ReportButtonWatcher;
};
