#pragma once
// The main window: the record types to convert, one workbook per type, the
// first data rows, the chart-of-accounts lookup, the journal's closing-entry
// lists, and the buttons to the configuration screens.
#include <QMainWindow>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "AnsiString.h"
#include "Classes.h"
#include "ColumnHeaders.h"
#include "Generation.h"
#include "InvoiceConversions.h"
#include "JournalConversions.h"
#include "PlanoraHost.h"
#include "PrincipalLogic.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QWidget;
class TEnlacePlanora;
class TExcel;
class TExListView;
class TFSeleccionColumnas;
class TPlantillaPlanora;
class TQtProgressDialog;
namespace Ui {
class TFPrincipal;
}

class TFPrincipal : public QMainWindow, public TPlanoraHost {
public:
    explicit TFPrincipal(QWidget* parent = nullptr);
    ~TFPrincipal() override;

    // What the entry builders read back.
    bool cbRegistroIvaVenta() const override;
    bool cbRegistroIvaCompra() const override;
    AnsiString& PendingLinePosition() override { return FPendingLinePosition; }
    // What the column dialog reads besides.
    bool cbRegistroIvaBienes() const;

    // Handlers, as the controls call them.
    void ToolButton1Click();
    void bExcelFactVentaClick();
    void bExcelFactCompraClick();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton4Click();
    void ToolButton5Click();
    void Image1Click();
    void rbFactVentaClick();
    void rbFactCompraClick();
    void rbBienInvClick();
    void rbLibroDiarioClick();
    void rbPlanContableClick();
    void tabLibroDiarioShow();
    void rbChange();
    void lbContenidoAsientosClick();
    void bAnadirClick();
    void bEliminarClick();
    void lbColumnasCierreClick();
    void bAnadirColumnaClick();
    void bEliminarColumnaClick();

    // The generation of "suenlace.dat" (the generate button), step by step.
    void CheckSelectedWorkbooks();
    void ConfirmSeparateVatRegister();
    void GenerateLinkFile();
    void AssignColumnsForSelection();
    void JvProgressDialog1Cancel();
    // Nothing holds a chosen workbook open: one changed on disk since it was
    // read is read again (its record count follows), so that neither the
    // column dialog nor the file is made from what it held before. When it
    // cannot be read, the opening error box has said why and EAbort ends the
    // generation.
    void RereadChangedWorkbook(int recordType);
    // The same for any holder (the lookup): true when it was read again.
    static bool RereadIfChanged(TExcel& holder);
    // After the column dialogs: a workbook read again where a header chosen
    // in its dialog no longer leads to the column chosen would convert with
    // that field empty or from another column, so the generation stops,
    // naming the field and the header and saying whether the column is gone
    // or has moved.
    void RefuseAssignedColumnsGone();
    // The header-row cell texts of a type's workbook, one per column its
    // column dialog offers (the column after the used range too).
    columns::THeaderRow HeaderCells(int recordType);
    void LoadAccountLookup(TExcel* holder, TStringList& taxIds, TStringList& subAccounts);
    void ConvertSalesInvoices(const TStringList& taxIds, const TStringList& subAccounts);
    void ConvertPurchaseInvoices(const TStringList& taxIds, const TStringList& subAccounts);
    void ConvertCapitalGoods(const TStringList& taxIds, const TStringList& subAccounts);
    void ConvertJournal();
    void ConvertChartOfAccounts();
    // What an invoice conversion reads from the window.
    TInvoiceConversionInput InvoiceInput(TInvoiceKind kind) const;
    // What the journal and chart conversions read from the window.
    conversions::TJournalConversionInput JournalInput() const;
    // Everything the generation reads from the window, gathered in one place.
    TGenerationInput GenerationInput() const;
    // True while a generation runs: the window then takes no other command.
    bool Generating() const { return FGenerating; }

    void LoadWorkbookForActiveTab(const std::string& path);
    bool OpenWorkbookAndCount(int recordType, TExcel* holder, const std::string& path);
    void ShowRecordCount(int recordType);
    void UpdateTabsForSelection();
    static AnsiString ColumnIndexToLetters(TExcel* holder, int index0);
    // Any column letters, either case: "A" 1, "Z" 26, "AA" 27; 0 for anything else.
    static int ColumnLetterToIndex(const std::string& letters);

    // The workbook holder of a record type; the lookup and preview holders.
    TExcel* Workbook(int recordType) const;
    TExcel* AccountLookupWorkbook() const { return FAccountLookupWorkbook.get(); }
    TExcel* ListViewWorkbook() const { return FListViewWorkbook.get(); }
    TPlantillaPlanora* CurrentTemplate() const { return FCurrentTemplate.get(); }
    // The entry builder of the current generation (never destroyed by the window).
    TEnlacePlanora* LinkBuilder = nullptr;
    TQtProgressDialog* JvProgressDialog1() const { return FProgress.get(); }
    QLabel* StatusPanel(int index) const;
    // The form's controls (ui_uFPrincipal.h), for code that gathers its input
    // from them, and the opening-text edit, which the form file does not hold.
    Ui::TFPrincipal* Controls() const { return ui.get(); }
    QLineEdit* edContenidoApertura() const { return edContenidoApertura_; }

    // The record-type box, tab page, file-name and first-data-row edits and count label of a type.
    QCheckBox* TypeBox(int recordType) const;
    QWidget* TypeTab(int recordType) const;
    QLineEdit* TypeFileEdit(int recordType) const;
    QLineEdit* TypeFirstRowEdit(int recordType) const;
    QLabel* TypeCountLabel(int recordType) const;

    // The dialogs of the tool buttons, replaceable by tests: the settings
    // dialog answers whether it closed with anything but Cancel, the chooser
    // whether it closed with OK.
    static bool (*OpenSettingsDialog)(QWidget* owner);
    static bool (*OpenConfigurationChooser)(QWidget* owner);
    static void (*OpenAboutBox)(QWidget* owner);
    // Shows a column dialog of the generation modally; true when accepted.
    // Tests and the replay program answer it instead of a user.
    static bool (*ShowColumnDialog)(TFSeleccionColumnas* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ConstructSteps();
    void RecordTypeClicked(TRecordType type);
    TRecordTicks Ticks() const;
    void ShowDefaultConfiguration();
    void PlaceOpeningTextEdit();
    // The list editor's state from the widgets and back.
    TListEditor EditorFrom(QListWidget* list, QLineEdit* edit, TListEditor::Kind kind) const;
    void EditorTo(const TListEditor& editor, QListWidget* list, QLineEdit* edit);

    std::unique_ptr<Ui::TFPrincipal> ui;
    QLabel* statusPanels_[2] = {nullptr, nullptr};
    QLineEdit* edContenidoApertura_ = nullptr;
    TExListView* lvExcel_ = nullptr;

    std::unique_ptr<TExcel> FListViewWorkbook;
    std::unique_ptr<TExcel> FSalesWorkbook;
    std::unique_ptr<TExcel> FPurchasesWorkbook;
    std::unique_ptr<TExcel> FCapitalGoodsWorkbook;
    std::unique_ptr<TExcel> FJournalWorkbook;
    std::unique_ptr<TExcel> FChartWorkbook;
    std::unique_ptr<TExcel> FAccountLookupWorkbook;
    std::unique_ptr<TPlantillaPlanora> FCurrentTemplate;
    std::unique_ptr<TQtProgressDialog> FProgress;
    AnsiString FPendingLinePosition;
    bool FGenerating = false;
    // The header-row cells each type's column dialog was shown with, in this generation.
    std::array<columns::THeaderRow, RecordTypeCount> FDialogHeaderCells;
};

// What start-up creates after the main window, owned by it: the
// configuration chooser and the new-configuration dialog.
void CreateStartupForms(TFPrincipal* mainWindow);
