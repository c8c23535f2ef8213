/*
 * Main window that turns spreadsheets of sales, purchase and capital-goods invoices, journal
 * entries and a chart of accounts into a link file. Seven TExcel holders are made before anything
 * else: one for each of the five record types, one for the preview list and one for the account
 * lookup. The tick boxes decide which types take part and which tabs show. A generation checks the
 * ticked workbooks, asks for confirmations and opens the lookup. It then lets the user assign
 * columns per type, rereads workbooks saved meanwhile and refuses assignments whose header cells
 * changed. Finally it passes one TGenerationInput, gathered from the controls, to
 * GenerateLinkFileEntries and writes the file.
 */
#include "uFPrincipal.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <vector>

#include "Application.h"
#include "AssignedColumns.h"
#include "Choosers.h"
#include "ColumnHeaders.h"
#include "ConfiguracionModel.h"
#include "EnlacePlanora.h"
#include "ExListView.h"
#include "Exceptions.h"
#include "GeneralSettings.h"
#include "Generation.h"
#include "InvoiceConversions.h"
#include "JournalConversions.h"
#include "MsOffice.h"
#include "PlanoraData.h"
#include "Plantillas.h"
#include "Prompt.h"
#include "QtProgressDialog.h"
#include "RecordKinds.h"
#include "SysUtils.h"
#include "UFSPLASH.h"
#include "uFConfiguracion.h"
#include "uFDatosConfig.h"
#include "uFSeleccionColumnas.h"
#include "uFSeleccionConfiguracion.h"
#include "ui_uFPrincipal.h"

namespace {
// Pairs of a description and its patterns, separated by '|', with patterns joined by ';'. There
// are three pairs, and the last accepts any file.
const char* const ExcelFilter =
    "Archivos Excel (*.xl, *.xls, *.xlsb, *.xlsx, *.xlsm, *.ods, *.xla, *.xlt, *.xlm, *.xlc, *.xlw)|"
    "*.xl;*.xls;*.xlsb;*.xlsx;*.xlsm;*.ods;*.xla;*.xlt;*.xlm;*.xlc;*.xlw|"
    "Archivos de texto (*.prn, *.txt, *.csv)|*.prn;*.txt;*.csv|Todos los archivos (*.*)|*.*";

// Any result other than Rejected counts as a change, and ToolButton4Click then refreshes the
// journal tab from the stored settings.
bool RunSettingsDialog(QWidget* owner) {
    FConfiguracion = new TFConfiguracion(owner);
    return FConfiguracion->exec() != QDialog::Rejected;
}
// Only Accepted counts, and ToolButton5Click then refreshes the configuration name in status panel
// 0.
bool RunConfigurationChooser(QWidget* owner) {
    FSeleccionConfiguracion = new TFSeleccionConfiguracion(owner);
    return FSeleccionConfiguracion->exec() == QDialog::Accepted;
}

// Every entry builder stays alive until the program ends and is never
// destroyed: a builder's destruction would rewrite the link writer's settings
// file and documents list, which a generation must not do.
std::vector<TEnlacePlanora*>& KeptBuilders() {
    // The vector is heap-allocated and never freed, so no destructor runs over it or its builders,
    // even at program exit.
    static auto* builders = new std::vector<TEnlacePlanora*>;
    return *builders;
}

void DigitsOnly(QLineEdit* edit) {
    // The validator is parented to the edit, which owns it. The empty text matches, so the edit
    // can still be cleared.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
}

// Letters only, shown and kept in capitals.
void UpperLettersOnly(QLineEdit* edit) {
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[A-Za-z]*"), edit));
    // textEdited fires only on user edits, not on setText, so the setText below does not retrigger
    // this handler. The cursor is put back because setText moves it to the end: typing "b" into
    // "A|C" gives "ABC" with the cursor after "B".
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        QString upper = text.toUpper();
        if (upper != text) {
            int pos = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(pos);
        }
    });
}

QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// Static hooks: the window opens these dialogs only through the pointers, so another function with
// the same signature can replace each one.
bool (*TFPrincipal::OpenSettingsDialog)(QWidget*) = RunSettingsDialog;
bool (*TFPrincipal::OpenConfigurationChooser)(QWidget*) = RunConfigurationChooser;
void (*TFPrincipal::OpenAboutBox)(QWidget*) = ::OpenAboutBox;

TFPrincipal::TFPrincipal(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::TFPrincipal>()) {
    // The holders come first: nothing before them can fail, so every later
    // step and the destructor find all seven.
    FListViewWorkbook = std::make_unique<TExcel>();
    FAccountLookupWorkbook = std::make_unique<TExcel>();
    FSalesWorkbook = std::make_unique<TExcel>();
    FPurchasesWorkbook = std::make_unique<TExcel>();
    FCapitalGoodsWorkbook = std::make_unique<TExcel>();
    FJournalWorkbook = std::make_unique<TExcel>();
    FChartWorkbook = std::make_unique<TExcel>();

    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // The fixed size is centred on the primary screen's available area; with no screen the window
    // stays where Qt placed it.
    setFixedSize(904, 341);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Panel 0 shows the configuration file name (ShowDefaultConfiguration) and panel 1 shows
    // "Analizando..." while a workbook loads.
    statusPanels_[0] = new QLabel(this);
    statusPanels_[0]->setObjectName("StatusPanel0");
    statusPanels_[0]->setFixedWidth(140);
    statusPanels_[1] = new QLabel(this);
    statusPanels_[1]->setObjectName("StatusPanel1");
    statusPanels_[1]->setFixedWidth(145);
    ui->StatusBar->addWidget(statusPanels_[0]);
    ui->StatusBar->addWidget(statusPanels_[1]);

    QStyle* st = style();
    ui->ToolButton1->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
    // Hidden, but still connected: its action loads a workbook like the other file buttons.
    ui->ToolButton1->setVisible(false);
    ui->ToolButton5->setIcon(st->standardIcon(QStyle::SP_DirOpenIcon));
    ui->ToolButton2->setIcon(st->standardIcon(QStyle::SP_MediaPlay));
    ui->ToolButton3->setIcon(st->standardIcon(QStyle::SP_TrashIcon));
    ui->ToolButton4->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));

    // The logo: the program's name in the application's colour.
    ui->Image1->setText("<span style='font-size:20pt; font-weight:bold; color:#1f4e79'>Planora</span>");
    ui->Image1->setContentsMargins(0, 0, 8, 0);
    // The filter turns a left click on the logo into the about box (see eventFilter).
    ui->Image1->installEventFilter(this);

    // Count labels stay hidden until ShowRecordCount fills one after a workbook opens.
    for (int t = 0; t < RecordTypeCount; ++t) {
        QLabel* count = TypeCountLabel(t);
        QFont f = count->font();
        f.setBold(true);
        count->setFont(f);
        count->setStyleSheet("color: gray;");
        count->setVisible(false);
    }
    // Row numbers, the fiscal year, the closing-entry count and the company number accept digits
    // only.
    for (QLineEdit* e :
         {ui->edPrimeraFilaDatosFactVenta, ui->edPrimeraFilaDatosFactCompra, ui->edPrimeraFilaDatosBienInv,
          ui->edPrimeraFilaDatosLibroDiario, ui->edPrimeraFilaDatosPlanCont, ui->edEliminarFilasFinalFactVenta,
          ui->edEliminarFilasFinalFactCompra, ui->edEliminarFilasFinalBienInv, ui->edEliminarFilasFinalLibroDiario,
          ui->edEliminarFilasFinalPlanCont, ui->edEjercicioPlanContable, ui->edAsientosCierre, ui->eA3_NumeroEmpresa,
          ui->edPrimeraFilaDatosPC})
        DigitsOnly(e);
    // Column edits take letters only, stored in capitals.
    UpperLettersOnly(ui->edAnadirColumnasCierre);
    UpperLettersOnly(ui->edColumnaApertura);

    // The opening text lies over the blanks of its label.
    edContenidoApertura_ = new QLineEdit(ui->Label6);
    edContenidoApertura_->setObjectName("edContenidoApertura");
    // Needs the label's text and font from setupUi, and the edit just created.
    PlaceOpeningTextEdit();

    // The lookup workbook's name, with a browse button.
    QAction* browse =
        ui->fnPlanContable->addAction(st->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    // The chooser starts at the current name; a cancelled choice keeps the name.
    connect(browse, &QAction::triggered, this, [this] {
        if (auto file =
                ChooseOpenFile("", "Todos los archivos (*.*)|*.*", {}, ui->fnPlanContable->text().toStdString()))
            ui->fnPlanContable->setText(Q(*file));
    });

    // The hidden preview list.
    lvExcel_ = new TExListView(ui->centralwidget);
    lvExcel_->setObjectName("lvExcel");
    lvExcel_->setVisible(false);

    // No cancel button is shown. If OnCancel is raised, JvProgressDialog1Cancel throws the
    // cancellation out of the dialog.
    FProgress = std::make_unique<TQtProgressDialog>(this);
    FProgress->SetShowCancel(false);
    FProgress->OnCancel = [this] { JvProgressDialog1Cancel(); };

    connect(ui->ToolButton1, &QAction::triggered, this, [this] { ToolButton1Click(); });
    connect(ui->ToolButton2, &QAction::triggered, this,
            [this] { Application().RunHandler([this] { ToolButton2Click(); }); });
    connect(ui->ToolButton3, &QAction::triggered, this, [this] { ToolButton3Click(); });
    connect(ui->ToolButton4, &QAction::triggered, this, [this] { ToolButton4Click(); });
    connect(ui->ToolButton5, &QAction::triggered, this, [this] { ToolButton5Click(); });
    connect(ui->bExcelFactVenta, &QPushButton::clicked, this, [this] { bExcelFactVentaClick(); });
    // All four buttons share one handler, which loads into the tab currently shown, so the record
    // type comes from the tab, not from the button.
    for (QPushButton* b : {ui->bExcelFactCompra, ui->bExcelBienInv, ui->bExcelLibroDiario, ui->Button2})
        connect(b, &QPushButton::clicked, this, [this] { bExcelFactCompraClick(); });
    connect(ui->rbFactVenta, &QCheckBox::clicked, this, [this] { rbFactVentaClick(); });
    connect(ui->rbFactCompra, &QCheckBox::clicked, this, [this] { rbFactCompraClick(); });
    connect(ui->rbBienInv, &QCheckBox::clicked, this, [this] { rbBienInvClick(); });
    connect(ui->rbLibroDiario, &QCheckBox::clicked, this, [this] { rbLibroDiarioClick(); });
    connect(ui->rbPlanContable, &QCheckBox::clicked, this, [this] { rbPlanContableClick(); });
    // Each time the journal tab is shown, its closing-entry controls are set again from the stored
    // setting.
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (ui->PageControl1->widget(index) == ui->tabLibroDiario) tabLibroDiarioShow();
    });
    connect(ui->lbContenidoAsientos, &QListWidget::itemClicked, this, [this] { lbContenidoAsientosClick(); });
    connect(ui->bAnadir, &QPushButton::clicked, this, [this] { bAnadirClick(); });
    connect(ui->bEliminar, &QPushButton::clicked, this, [this] { bEliminarClick(); });
    connect(ui->lbColumnasCierre, &QListWidget::itemClicked, this, [this] { lbColumnasCierreClick(); });
    connect(ui->bAnadirColumna, &QPushButton::clicked, this, [this] { bAnadirColumnaClick(); });
    connect(ui->bEliminarColumna, &QPushButton::clicked, this, [this] { bEliminarColumnaClick(); });

    ui->PageControl1->setCurrentWidget(ui->tabFactVenta);
    ui->eA3_NumeroEmpresa->setFocus();

    // A failing step is reported and the window comes up with what was done.
    try {
        // Errors raised by ConstructSteps leave the controls and holders already set up in place.
        ConstructSteps();
    } catch (const Exception& e) {
        ShowMessageBox(e.Message(), "Error", TMsgDlgType::mtError);
    } catch (const std::exception& e) {
        ShowMessageBox(e.what(), "Error", TMsgDlgType::mtError);
    }
}

void TFPrincipal::ConstructSteps() {
    ShowDefaultConfiguration();
    // rbChange sets the template again for the first ticked type, if any type is ticked.
    FCurrentTemplate.reset();
    rbChange();
    FPendingLinePosition = AnsiString();
    // The builder sets up the link writer's folder and settings file.
    LinkBuilder = new TEnlacePlanora();
    // Kept for good, like every builder (see KeptBuilders).
    KeptBuilders().push_back(LinkBuilder);
    // With no closing-entry lists, the closing-entry count starts at 0.
    ui->edAsientosCierre->setText("0");
    UpdateTabsForSelection();
    int year = 0, month = 0, day = 0;
    // The current year becomes the default fiscal year of the chart of accounts.
    DecodeDate(Date(), year, month, day);
    ui->edEjercicioPlanContable->setText(QString::number(year));
    try {
        // Without a data module the check is skipped.
        if (PlanoraData) PlanoraData->RunUpdateCheck();
    } catch (...) {
        // A failed update check never stops the window.
    }
}

// Both dialogs are parented to the main window, so they are deleted with it and their QPointer
// globals become null.
void CreateStartupForms(TFPrincipal* mainWindow) {
    FSeleccionConfiguracion = new TFSeleccionConfiguracion(mainWindow);
    FDatosConfig = new TFDatosConfig(mainWindow);
}

TFPrincipal::~TFPrincipal() {
    // The global is cleared only if it still points at this window, so it never dangles after
    // deletion.
    if (FPrincipal == this) FPrincipal = nullptr;
    // The builder outlives the window (see KeptBuilders) but its entries are of no more use.
    if (LinkBuilder) LinkBuilder->ClearEntries();
}

void TFPrincipal::ShowDefaultConfiguration() {
    // Key DEFECTO of section GENERAL in the program file, or "ConfigPlanora.ini" when there is no
    // data module, no program file or no key.
    std::string name = PlanoraData && PlanoraData->ProgramIni
                           ? PlanoraData->ProgramIni->ReadString("GENERAL", "DEFECTO", "ConfigPlanora.ini")
                           : std::string("ConfigPlanora.ini");
    statusPanels_[0]->setText(Q(name));
}

void TFPrincipal::PlaceOpeningTextEdit() {
    // The label reads "Detectar asientos de apertura:" + blanks + "en columna:".
    QString text = ui->Label6->text();
    // One past the first colon; with no colon, indexOf gives -1 and colon becomes 0.
    int colon = text.indexOf(':') + 1;
    int end = text.indexOf("en columna:");
    QFontMetrics fm(ui->Label6->font());
    // The edit starts 4 pixels after the text up to the colon and is 8 pixels narrower than the
    // blanks, but never narrower than 40. Ten blanks of 5 pixels each give 42 pixels.
    int x = fm.horizontalAdvance(text.left(colon)) + 4;
    int width = fm.horizontalAdvance(text.mid(colon, end - colon)) - 8;
    edContenidoApertura_->setGeometry(x, 0, std::max(width, 40),
                                      std::max(ui->Label6->sizeHint().height(), fm.height() + 4));
    // The label grows to the edit's height so the edit is not clipped.
    ui->Label6->setMinimumHeight(edContenidoApertura_->height());
}

bool TFPrincipal::cbRegistroIvaVenta() const { return ui->cbRegistroIvaVenta->isChecked(); }
bool TFPrincipal::cbRegistroIvaCompra() const { return ui->cbRegistroIvaCompra->isChecked(); }
bool TFPrincipal::cbRegistroIvaBienes() const { return ui->cbRegistroIvaBienes->isChecked(); }

// Only the five record types map to holders. The preview and lookup holders are reached directly,
// and any other value gives null.
TExcel* TFPrincipal::Workbook(int type) const {
    switch (type) {
        case rtFactVenta: return FSalesWorkbook.get();
        case rtFactCompra: return FPurchasesWorkbook.get();
        case rtBienInv: return FCapitalGoodsWorkbook.get();
        case rtLibroDiario: return FJournalWorkbook.get();
        case rtPlanContable: return FChartWorkbook.get();
        default: return nullptr;
    }
}

// Only panels 0 and 1 exist; any other index gives null.
QLabel* TFPrincipal::StatusPanel(int index) const { return index == 0 || index == 1 ? statusPanels_[index] : nullptr; }

// Each array lists its controls in record-type order, the same order Workbook uses. A type outside
// 0 to RecordTypeCount-1 gives null.
QCheckBox* TFPrincipal::TypeBox(int type) const {
    QCheckBox* boxes[] = {ui->rbFactVenta, ui->rbFactCompra, ui->rbBienInv, ui->rbLibroDiario, ui->rbPlanContable};
    return type >= 0 && type < RecordTypeCount ? boxes[type] : nullptr;
}
QWidget* TFPrincipal::TypeTab(int type) const {
    QWidget* tabs[] = {ui->tabFactVenta, ui->tabFactCompra, ui->tabBienesInversion, ui->tabLibroDiario,
                       ui->tabPlanContable};
    return type >= 0 && type < RecordTypeCount ? tabs[type] : nullptr;
}
QLineEdit* TFPrincipal::TypeFileEdit(int type) const {
    QLineEdit* edits[] = {ui->edExcelFactVenta, ui->edExcelFactCompra, ui->edExcelBienInv, ui->edExcelLibroDiario,
                          ui->edExcelPlanCont};
    return type >= 0 && type < RecordTypeCount ? edits[type] : nullptr;
}
QLineEdit* TFPrincipal::TypeFirstRowEdit(int type) const {
    QLineEdit* edits[] = {ui->edPrimeraFilaDatosFactVenta, ui->edPrimeraFilaDatosFactCompra,
                          ui->edPrimeraFilaDatosBienInv, ui->edPrimeraFilaDatosLibroDiario,
                          ui->edPrimeraFilaDatosPlanCont};
    return type >= 0 && type < RecordTypeCount ? edits[type] : nullptr;
}
QLabel* TFPrincipal::TypeCountLabel(int type) const {
    QLabel* labels[] = {ui->lRegistrosFactVenta, ui->lRegistrosFactCompra, ui->lRegistrosBienInv,
                        ui->lRegistroLibroDiario, ui->lRegistroPlanContable};
    return type >= 0 && type < RecordTypeCount ? labels[type] : nullptr;
}

// A snapshot of the five tick boxes, indexed by record type.
TRecordTicks TFPrincipal::Ticks() const {
    TRecordTicks t;
    for (int i = 0; i < RecordTypeCount; ++i) t.Type[i] = TypeBox(i)->isChecked();
    return t;
}

// --- workbooks -----------------------------------------------------------------

void TFPrincipal::ToolButton1Click() { bExcelFactVentaClick(); }

void TFPrincipal::bExcelFactVentaClick() {
    // A cancelled chooser loads nothing.
    if (auto file = ChooseOpenFile("", ExcelFilter)) LoadWorkbookForActiveTab(*file);
}

void TFPrincipal::bExcelFactCompraClick() { bExcelFactVentaClick(); }

void TFPrincipal::LoadWorkbookForActiveTab(const std::string& path) {
    if (FGenerating) return;  // a generation uses the holders and the configuration
    // Lets pending events run before the load starts.
    Application().ProcessMessages();
    QWidget* page = ui->PageControl1->currentWidget();
    int type = -1;
    // The type is the one whose tab is showing. If the page belongs to none of the five types,
    // nothing is loaded or closed.
    for (int t = 0; t < RecordTypeCount; ++t)
        if (TypeTab(t) == page) type = t;
    if (type < 0) return;
    TExcel* holder = Workbook(type);
    if (holder->IsOpen()) holder->Close();
    // The previous workbook is closed by now: a refused one leaves the tab
    // without a file, as the generation sees it, not showing a name it no
    // longer holds.
    bool opened = false;
    try {
        opened = OpenWorkbookAndCount(type, holder, path);
    } catch (const Exception& e) {
        // Shown only as information. The holder is closed and the count cleared, and since opened
        // stays false the file edit is emptied below.
        ShowMessageBox(e.Message(), "Error", TMsgDlgType::mtInformation);
        holder->Close();
        TypeCountLabel(type)->setText("");
    }
    TypeFileEdit(type)->setText(opened ? Q(path) : QString());
}

bool TFPrincipal::OpenWorkbookAndCount(int type, TExcel* holder, const std::string& path) {
    QLabel* count = TypeCountLabel(type);
    statusPanels_[1]->setText(" Analizando...");
    Application().ProcessMessages();
    // Clears the status panel on every exit, including when OpenPath throws.
    struct PanelReset {
        QLabel* panel;
        ~PanelReset() { panel->setText(""); }
    } reset{statusPanels_[1]};
    bool result = false;
    if (holder->OpenPath(path)) {
        ShowRecordCount(type);
        result = true;
    } else {
        // The count label of a file that failed to open is hidden, and the caller empties the file
        // edit.
        count->setVisible(false);
    }
    statusPanels_[1]->setText("");
    Application().ProcessMessages();
    return result;
}

void TFPrincipal::ShowRecordCount(int type) {
    TExcel* holder = Workbook(type);
    // Only sheet 0 is counted. A sheet with no used range counts 0 rows.
    std::optional<TExcelRange> range = holder->GetUsedRange(0);
    QLabel* count = TypeCountLabel(type);
    count->setText(Q(CountLabelText(holder->GetWorksheetCount(), range ? range->Rows.Count : 0)));
    count->setVisible(true);
}

void TFPrincipal::ToolButton3Click() {
    if (FGenerating) return;  // a generation uses the holders and the configuration
    // Closes every holder and empties its edit and count, including the preview and the lookup.
    // The lookup's first data row goes back to "2".
    FListViewWorkbook->Close();
    for (int t = 0; t < RecordTypeCount; ++t) {
        Workbook(t)->Close();
        TypeFileEdit(t)->clear();
        TypeCountLabel(t)->setText("");
    }
    lvExcel_->clear();
    FAccountLookupWorkbook->Close();
    ui->fnPlanContable->clear();
    ui->edPrimeraFilaDatosPC->setText("2");
}

// index0 counts from 0 while GetColumnLetters counts from 1, so index0 0 asks for column 1.
AnsiString TFPrincipal::ColumnIndexToLetters(TExcel*, int index0) { return TExcel::GetColumnLetters(index0 + 1); }

int TFPrincipal::ColumnLetterToIndex(const std::string& letters) { return columns::ColumnLetterToIndex(letters); }

// --- the generation ----------------------------------------------------------------

namespace {
const char* const kCancelled = "Operación cancelada por el usuario.";

// Any result other than Rejected accepts the assignment; the hook lets another function stand in
// for the dialog.
bool RunColumnDialog(TFSeleccionColumnas* dialog) { return dialog->exec() != QDialog::Rejected; }
}  // namespace

bool (*TFPrincipal::ShowColumnDialog)(TFSeleccionColumnas*) = RunColumnDialog;

void TFPrincipal::ToolButton2Click() {
    // The progress dialog is application-modal, but the message loop also runs
    // between its showings (the lookup runs it before it shows anything).
    if (FGenerating) return;
    // The Done guard clears the flag and removes every override cursor on each exit, including a
    // rethrown exception.
    FGenerating = true;
    struct Done {
        TFPrincipal* self;
        ~Done() {
            self->FGenerating = false;
            while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
        }
    } done{this};
    try {
        // Checks come before the questions, and the questions come before the lookup opens, so a
        // refusal costs no file access.
        CheckSelectedWorkbooks();
        ConfirmSeparateVatRegister();
        // Only the invoice types use the account lookup; the journal and the chart of accounts
        // never open it.
        if (ui->rbFactVenta->isChecked() || ui->rbFactCompra->isChecked() || ui->rbBienInv->isChecked()) {
            if (ui->fnPlanContable->text().isEmpty()) {
                TMsgDlgBtn answer = ShowMessageBox(
                    "No existe plan contable seleccionado.\r\nLos registros que no posean cuenta contable informada se "
                    "insertarán a la cuenta contable por defecto.\r\n¿Continuar con la generación del fichero?\n\n",
                    windowTitle().toStdString(), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo},
                    TMsgDlgBtn::mbYes);
                if (answer == TMsgDlgBtn::mbNo) throw Exception(kCancelled);
                // The user chose the default accounts: a lookup left open by an
                // earlier generation must not fill them.
                if (FAccountLookupWorkbook->IsOpen()) FAccountLookupWorkbook->Close();
            } else {
                if (FAccountLookupWorkbook->IsOpen()) FAccountLookupWorkbook->Close();
                // Quotes are removed and written back: "plan.xls" in quotes becomes plan.xls.
                QString name = ui->fnPlanContable->text().remove('"');
                ui->fnPlanContable->setText(name);
                // A named lookup that cannot be read must not turn silently into the default accounts.
                if (!FAccountLookupWorkbook->OpenPath(name.toStdString()))
                    throw Exception("No se ha podido abrir el Excel del plan contable " + name.toStdString());
            }
        }
        GenerateLinkFile();
    } catch (const EAbort&) {
        // Its box has been shown already.
        FProgress->Hide();
    } catch (const Exception& e) {
        ShowMessageBox(e.Message(), "Error", TMsgDlgType::mtError);
        FProgress->Hide();
    } catch (...) {
        FProgress->Hide();
        throw;
    }
}

void TFPrincipal::CheckSelectedWorkbooks() {
    // An empty generation would replace the file with nothing.
    bool any = false;
    for (int t = 0; t < RecordTypeCount; ++t) any = any || TypeBox(t)->isChecked();
    if (!any) throw Exception("Es necesario seleccionar al menos un tipo de registro.");
    for (int t = 0; t < RecordTypeCount; ++t) {
        if (!TypeBox(t)->isChecked()) continue;
        TExcel* book = Workbook(t);
        // A ticked type with no open workbook stops the generation with that type's own message.
        if (!book->IsOpen()) throw Exception(RecordKind(t).MissingForCheck);
        // Rereads a workbook saved since it was loaded, so the column count below reflects the
        // file on disk.
        RereadChangedWorkbook(t);
        std::optional<TExcelRange> range = book->GetUsedRange(0);
        // The sheet has 16384 columns, so a used range wider than 16000 is taken as a merged first
        // row.
        if (range && range->Columns.Count > 16000)
            throw Exception(
                std::string("La primera fila del Excel ") + RecordKind(t).MergedOf +
                " parece que está combinada. No se puede continuar el proceso ya que no se puede calcular "
                "el número de columnas a procesar.\n\rProceda a descombinar la fila y repita la importación.");
    }
}

void TFPrincipal::ConfirmSeparateVatRegister() {
    if (!ui->rbLibroDiario->isChecked()) return;
    const QCheckBox* vat[] = {ui->cbRegistroIvaVenta, ui->cbRegistroIvaCompra, ui->cbRegistroIvaBienes};
    // vat[t] requires the three invoice types to be the first three record types, in this order. A
    // ticked type whose VAT box is unticked needs a Yes before the generation goes on.
    for (int t = rtFactVenta; t <= rtBienInv; ++t) {
        if (!TypeBox(t)->isChecked() || vat[t]->isChecked()) continue;
        TMsgDlgBtn answer = ShowMessageBox(
            std::string("Está intentando importar ") + RecordKind(t).Name +
                " y libro diario sin generar el registro de IVA independiente al asiento.\nEsto puede duplicar los "
                "registros.\n¿Desea continuar? ",
            "Advertencia", TMsgDlgType::mtInformation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, TMsgDlgBtn::mbYes);
        if (answer == TMsgDlgBtn::mbNo) throw Exception(kCancelled);
    }
}

void TFPrincipal::GenerateLinkFile() {
    // Builders are kept alive (their destructor would rewrite the link
    // writer's files), but the entries of the one replaced are of no more use.
    TEnlacePlanora* previous = LinkBuilder;
    // Each generation gets a fresh builder, so entries from an earlier run never reach the new
    // file.
    LinkBuilder = new TEnlacePlanora();
    KeptBuilders().push_back(LinkBuilder);
    if (previous) previous->ClearEntries();

    // Throws the cancellation if any column dialog is rejected, before anything is written.
    AssignColumnsForSelection();
    // The journal reads its field captions from the current template, which
    // the column assignment left at the last ticked type's.
    if (ui->rbLibroDiario->isChecked()) FCurrentTemplate = RecordKind(rtLibroDiario).NewTemplate();

    // The column dialogs wait for the user, who may save a workbook meanwhile
    // (the lookup too: it was read before them).
    for (int t = 0; t < RecordTypeCount; ++t)
        if (TypeBox(t)->isChecked() && Workbook(t)->IsOpen()) RereadChangedWorkbook(t);
    if (FAccountLookupWorkbook->IsOpen()) RereadIfChanged(*FAccountLookupWorkbook);
    // Runs after the rereads, so the comparison uses what is on disk now.
    RefuseAssignedColumnsGone();
    GenerateLinkFileEntries(GenerationInput(), *LinkBuilder, *FProgress);
    // The folder is also named in the final message.
    const std::string folder = LinkFileFolder();
    WriteLinkFile(folder, *LinkBuilder);
    ShowMessageBox("El fichero se ha generado correctamente en la ruta " + folder, "Proceso finalizado",
                   TMsgDlgType::mtInformation);
}

columns::THeaderRow TFPrincipal::HeaderCells(int type) {
    TExcel& book = *Workbook(type);
    // The header row is taken as the row just before the first data row.
    const int first = FirstDataRowOf(TypeFirstRowEdit(type)->text().toStdString(),
                                     RecordKind(type).EmptyFirstRowForColumns, RecordKind(type).What);
    // One column more than the used range: the column after it is offered
    // too, where the sheet has one (XFD is its last).
    constexpr int kSheetColumns = 16384;
    // A used range ending at column 10 gives 11 columns; one ending at the sheet's last column
    // stays at 16384.
    return columns::ReadHeaderCells(book, first - 1, std::min(UsedExtent(book).LastColumn + 1, kSheetColumns));
}

void TFPrincipal::AssignColumnsForSelection() {
    // Every stored header row is emptied first, so a type unticked in this run leaves no header
    // row from an earlier run.
    for (columns::THeaderRow& cells : FDialogHeaderCells) cells = columns::THeaderRow();
    for (int t = 0; t < RecordTypeCount; ++t) {
        if (!TypeBox(t)->isChecked()) continue;
        TExcel* book = Workbook(t);
        if (!book->IsOpen()) throw Exception(RecordKind(t).MissingForColumns);
        RereadChangedWorkbook(t);
        FCurrentTemplate = RecordKind(t).NewTemplate();
        // The empty choice first, for every type: it undoes an assignment, and
        // Space, which picks item 0, clears a field instead of choosing column A.
        FDialogHeaderCells[t] = HeaderCells(t);
        // A new dialog per ticked type, parented to the window. It edits the template just
        // created, with the header cells as its choices.
        FSeleccionColumnas =
            new TFSeleccionColumnas(this, FCurrentTemplate.get(), columns::THeaderList(FDialogHeaderCells[t], true));
        FSeleccionColumnas->setWindowTitle(RecordKind(t).DialogCaption);
        // Rejecting any type's dialog cancels the whole generation.
        if (!ShowColumnDialog(FSeleccionColumnas)) throw Exception(kCancelled);
    }
}

void TFPrincipal::RefuseAssignedColumnsGone() {
    // Without a loaded configuration there is nothing assigned to compare, so the check is
    // skipped.
    if (!PlanoraData || !PlanoraData->ConfigIni) return;
    for (int t = 0; t < RecordTypeCount; ++t) {
        if (!TypeBox(t)->isChecked() || !Workbook(t)->IsOpen()) continue;
        // The header row read as the dialog reads it, so that an unchanged book always passes.
        if (std::optional<TAssignedColumn> changed =
                FirstAssignedColumnChanged(*PlanoraData->ConfigIni, t, FDialogHeaderCells[t], HeaderCells(t)))
            throw Exception(AssignedColumnMessage(t, *changed));
    }
}

// Throws out of the progress dialog's callback, and ToolButton2Click catches it as an Exception
// carrying the cancellation text.
void TFPrincipal::JvProgressDialog1Cancel() { throw Exception(kCancelled); }

void TFPrincipal::RereadChangedWorkbook(int type) {
    if (RereadIfChanged(*Workbook(type))) ShowRecordCount(type);
}

// True only when the file changed and was reloaded. A failed reload throws EAbort with an empty
// message, which ToolButton2Click only answers by hiding the progress dialog.
bool TFPrincipal::RereadIfChanged(TExcel& holder) {
    if (!holder.FileChanged()) return false;
    if (!holder.Reload()) throw EAbort("");
    return true;
}

TInvoiceConversionInput TFPrincipal::InvoiceInput(TInvoiceKind kind) const {
    TInvoiceConversionInput in;
    // The kind chooses the tick box, holder and row edits; the company and lookup fields are the
    // same for all three.
    switch (kind) {
        case TInvoiceKind::Sales:
            in.Ticked = ui->rbFactVenta->isChecked();
            in.Workbook = FSalesWorkbook.get();
            in.FirstDataRow = ui->edPrimeraFilaDatosFactVenta->text().toStdString();
            in.TrailingRows = ui->edEliminarFilasFinalFactVenta->text().toStdString();
            break;
        case TInvoiceKind::Purchases:
            in.Ticked = ui->rbFactCompra->isChecked();
            in.Workbook = FPurchasesWorkbook.get();
            in.FirstDataRow = ui->edPrimeraFilaDatosFactCompra->text().toStdString();
            in.TrailingRows = ui->edEliminarFilasFinalFactCompra->text().toStdString();
            break;
        case TInvoiceKind::CapitalGoods:
            in.Ticked = ui->rbBienInv->isChecked();
            in.Workbook = FCapitalGoodsWorkbook.get();
            in.FirstDataRow = ui->edPrimeraFilaDatosBienInv->text().toStdString();
            in.TrailingRows = ui->edEliminarFilasFinalBienInv->text().toStdString();
            break;
    }
    in.Company = ui->eA3_NumeroEmpresa->text().toStdString();
    // Tells the conversion whether accounts can be looked up or must fall back to the defaults.
    in.LookupOpen = FAccountLookupWorkbook->IsOpen();
    return in;
}

void TFPrincipal::LoadAccountLookup(TExcel* holder, TStringList& taxIds, TStringList& subAccounts) {
    ::LoadAccountLookup(holder, ui->edPrimeraFilaDatosPC->text().toStdString(), !ui->edPrimeraFilaDatosPC->isHidden(),
                        taxIds, subAccounts, *FProgress);
}

void TFPrincipal::ConvertSalesInvoices(const TStringList& taxIds, const TStringList& subAccounts) {
    ConvertInvoices(TInvoiceKind::Sales, InvoiceInput(TInvoiceKind::Sales), taxIds, subAccounts, *LinkBuilder,
                    *FProgress);
}
void TFPrincipal::ConvertPurchaseInvoices(const TStringList& taxIds, const TStringList& subAccounts) {
    ConvertInvoices(TInvoiceKind::Purchases, InvoiceInput(TInvoiceKind::Purchases), taxIds, subAccounts, *LinkBuilder,
                    *FProgress);
}
void TFPrincipal::ConvertCapitalGoods(const TStringList& taxIds, const TStringList& subAccounts) {
    ConvertInvoices(TInvoiceKind::CapitalGoods, InvoiceInput(TInvoiceKind::CapitalGoods), taxIds, subAccounts,
                    *LinkBuilder, *FProgress);
}

void TFPrincipal::ConvertJournal() {
    // The template is recreated so the journal conversion never uses a template left by another
    // type.
    if (ui->rbLibroDiario->isChecked()) FCurrentTemplate = RecordKind(rtLibroDiario).NewTemplate();
    conversions::ConvertJournal(JournalInput());
}
void TFPrincipal::ConvertChartOfAccounts() { conversions::ConvertChartOfAccounts(JournalInput()); }

conversions::TJournalConversionInput TFPrincipal::JournalInput() const {
    // Copies a list's texts in display order.
    auto items = [](const QListWidget* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
        return out;
    };
    // Journal and chart fields travel together: the builder, the company and the progress dialog
    // are shared.
    conversions::TJournalConversionInput in;
    in.JournalTicked = ui->rbLibroDiario->isChecked();
    in.JournalWorkbook = FJournalWorkbook.get();
    in.JournalFirstDataRow = ui->edPrimeraFilaDatosLibroDiario->text().toStdString();
    in.JournalTrailingRows = ui->edEliminarFilasFinalLibroDiario->text().toStdString();
    in.OpeningText = edContenidoApertura_->text().toStdString();
    in.OpeningColumn = ui->edColumnaApertura->text().toStdString();
    in.ClosingTexts = items(ui->lbContenidoAsientos);
    in.ClosingColumns = items(ui->lbColumnasCierre);
    in.ClosingEntryCount = ui->edAsientosCierre->text().toStdString();
    in.Template = FCurrentTemplate.get();
    in.ChartTicked = ui->rbPlanContable->isChecked();
    in.ChartWorkbook = FChartWorkbook.get();
    in.ChartFirstDataRow = ui->edPrimeraFilaDatosPlanCont->text().toStdString();
    in.ChartTrailingRows = ui->edEliminarFilasFinalPlanCont->text().toStdString();
    in.FiscalYear = ui->edEjercicioPlanContable->text().toStdString();
    in.Company = ui->eA3_NumeroEmpresa->text().toStdString();
    in.Progress = FProgress.get();
    in.Builder = LinkBuilder;
    return in;
}

TGenerationInput TFPrincipal::GenerationInput() const {
    TGenerationInput in;
    // All three invoice inputs are built whatever is ticked; each carries its own Ticked flag.
    in.Invoices = {InvoiceInput(TInvoiceKind::Sales), InvoiceInput(TInvoiceKind::Purchases),
                   InvoiceInput(TInvoiceKind::CapitalGoods)};
    in.Journal = JournalInput();
    in.Lookup = FAccountLookupWorkbook.get();
    in.LookupFirstDataRow = ui->edPrimeraFilaDatosPC->text().toStdString();
    in.LookupFirstRowShown = !ui->edPrimeraFilaDatosPC->isHidden();
    return in;
}

// --- record types and tabs -----------------------------------------------------------

void TFPrincipal::RecordTypeClicked(TRecordType type) {
    // The tabs are updated first, then ApplyRecordTypeClick recomputes the three VAT boxes from
    // the new ticks and the clicked type.
    UpdateTabsForSelection();
    TVatTicks vat;
    vat.Box[0] = ui->cbRegistroIvaVenta->isChecked();
    vat.Box[1] = ui->cbRegistroIvaCompra->isChecked();
    vat.Box[2] = ui->cbRegistroIvaBienes->isChecked();
    vat = ApplyRecordTypeClick(type, Ticks(), vat);
    ui->cbRegistroIvaVenta->setChecked(vat.Box[0]);
    ui->cbRegistroIvaCompra->setChecked(vat.Box[1]);
    ui->cbRegistroIvaBienes->setChecked(vat.Box[2]);
}

void TFPrincipal::rbFactVentaClick() { RecordTypeClicked(rtFactVenta); }
void TFPrincipal::rbFactCompraClick() { RecordTypeClicked(rtFactCompra); }
void TFPrincipal::rbBienInvClick() { RecordTypeClicked(rtBienInv); }
void TFPrincipal::rbLibroDiarioClick() { RecordTypeClicked(rtLibroDiario); }
void TFPrincipal::rbPlanContableClick() { RecordTypeClicked(rtPlanContable); }

void TFPrincipal::UpdateTabsForSelection() {
    for (int t = 0; t < RecordTypeCount; ++t)
        ui->PageControl1->setTabVisible(ui->PageControl1->indexOf(TypeTab(t)), TypeBox(t)->isChecked());
    if (ui->rbLibroDiario->isChecked()) tabLibroDiarioShow();
}

void TFPrincipal::tabLibroDiarioShow() {
    // When the setting is on, the two closing-entry lists show; when it is off, only the
    // closing-entry count edit shows.
    bool lists = ReadGeneralBool(TGeneralKey::AsientosCierre);
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->Label3, ui->Label4, ui->lbContenidoAsientos, ui->edAnadirContenido, ui->bAnadir, ui->bEliminar,
             ui->lbColumnasCierre, ui->edAnadirColumnasCierre, ui->bAnadirColumna, ui->bEliminarColumna})
        w->setVisible(lists);
    ui->Label16->setVisible(!lists);
    ui->edAsientosCierre->setVisible(!lists);
}

void TFPrincipal::rbChange() {
    TRecordTicks ticks = Ticks();
    int first = -1;
    // Finds the first ticked type in record-type order. With nothing ticked, the controls and the
    // template are left as they were.
    for (int t = 0; t < RecordTypeCount && first < 0; ++t)
        if (ticks.Type[t]) first = t;
    if (first < 0) return;
    // The lookup controls show only when the first ticked type is an invoice type; with only the
    // journal and the chart ticked, they hide.
    bool invoices = first <= rtBienInv;
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Label1, ui->fnPlanContable, ui->lbPrimeraFilaDatosPC,
                                                      ui->edPrimeraFilaDatosPC})
        w->setVisible(invoices);
    FCurrentTemplate = RecordKind(first).NewTemplate();
}

// --- closing-entry lists ---------------------------------------------------------------

TListEditor TFPrincipal::EditorFrom(QListWidget* list, QLineEdit* edit, TListEditor::Kind kind) const {
    // The list, its selection and its edit are copied into a TListEditor, so the list rules live
    // in the editor rather than in the widgets.
    TListEditor e(kind);
    for (int i = 0; i < list->count(); ++i) e.Items.push_back(list->item(i)->text().toStdString());
    QListWidgetItem* current = list->currentItem();
    // A current item that is not selected counts as no selection (-1).
    e.Selected = current && current->isSelected() ? list->row(current) : -1;
    e.Edit = edit->text().toStdString();
    return e;
}

void TFPrincipal::EditorTo(const TListEditor& e, QListWidget* list, QLineEdit* edit) {
    QStringList items;
    for (const std::string& s : e.Items) items << Q(s);
    // The list is rebuilt only when its texts differ, so an unchanged list keeps its items and
    // scroll position.
    bool same = list->count() == items.size();
    for (int i = 0; same && i < items.size(); ++i) same = list->item(i)->text() == items[i];
    if (!same) {
        list->clear();
        list->addItems(items);
    }
    // -1 clears both the selection and the current row, so a later EditorFrom reads -1 again.
    if (e.Selected < 0) {
        list->clearSelection();
        list->setCurrentRow(-1);
    } else {
        list->setCurrentRow(e.Selected);
    }
    edit->setText(Q(e.Edit));
}

void TFPrincipal::lbContenidoAsientosClick() {
    TListEditor e = EditorFrom(ui->lbContenidoAsientos, ui->edAnadirContenido, TListEditor::Kind::Texts);
    e.Click();
    EditorTo(e, ui->lbContenidoAsientos, ui->edAnadirContenido);
}
void TFPrincipal::bAnadirClick() {
    TListEditor e = EditorFrom(ui->lbContenidoAsientos, ui->edAnadirContenido, TListEditor::Kind::Texts);
    // When Add refuses, the list and the edit stay as they are.
    if (e.Add()) EditorTo(e, ui->lbContenidoAsientos, ui->edAnadirContenido);
}
void TFPrincipal::bEliminarClick() {
    TListEditor e = EditorFrom(ui->lbContenidoAsientos, ui->edAnadirContenido, TListEditor::Kind::Texts);
    e.Delete();
    EditorTo(e, ui->lbContenidoAsientos, ui->edAnadirContenido);
}
void TFPrincipal::lbColumnasCierreClick() {
    TListEditor e = EditorFrom(ui->lbColumnasCierre, ui->edAnadirColumnasCierre, TListEditor::Kind::Columns);
    e.Click();
    EditorTo(e, ui->lbColumnasCierre, ui->edAnadirColumnasCierre);
}
void TFPrincipal::bAnadirColumnaClick() {
    TListEditor e = EditorFrom(ui->lbColumnasCierre, ui->edAnadirColumnasCierre, TListEditor::Kind::Columns);
    if (e.Add()) EditorTo(e, ui->lbColumnasCierre, ui->edAnadirColumnasCierre);
}
void TFPrincipal::bEliminarColumnaClick() {
    TListEditor e = EditorFrom(ui->lbColumnasCierre, ui->edAnadirColumnasCierre, TListEditor::Kind::Columns);
    e.Delete();
    EditorTo(e, ui->lbColumnasCierre, ui->edAnadirColumnasCierre);
}

// --- other windows -------------------------------------------------------------------------

void TFPrincipal::ToolButton4Click() {
    if (FGenerating) return;  // a generation uses the holders and the configuration
    // Only a changed setting refreshes the tab, since "Asientos Cierre" decides which
    // closing-entry controls show.
    if (OpenSettingsDialog(this)) tabLibroDiarioShow();
}

void TFPrincipal::ToolButton5Click() {
    if (FGenerating) return;  // a generation uses the holders and the configuration
    // A confirmed choice refreshes the configuration name in status panel 0.
    if (OpenConfigurationChooser(this)) ShowDefaultConfiguration();
}

void TFPrincipal::Image1Click() { OpenAboutBox(this); }

bool TFPrincipal::eventFilter(QObject* watched, QEvent* event) {
    // Only a left-button release on the logo opens the about box, and that event is consumed;
    // everything else goes to the base class.
    if (watched == ui->Image1 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Image1Click();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
