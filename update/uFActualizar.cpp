#include "uFActualizar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

#include "Application.h"
#include "Exceptions.h"
#include "IniFiles.h"
#include "KiroClient.h"
#include "MachineDescription.h"
#include "SysUtils.h"
#include "Ubrivonappcolors.h"
#include "UpdateSettings.h"
#include "uFYesNoDialog.h"
#include "ui_uFActualizar.h"

TFActualizar* FActualizar = nullptr;
std::function<void(TFActualizar&)> TFActualizar::FinishedHook;

namespace {
QString Q(const AnsiString& s) { return QString::fromStdString(s.ToUtf8()); }

QIcon StatusIcon(QStyle* style, short icon) {
    switch (icon) {
        case 0: return style->standardIcon(QStyle::SP_MessageBoxInformation);
        case 1: return style->standardIcon(QStyle::SP_MessageBoxCritical);
        case 4: return style->standardIcon(QStyle::SP_ArrowUp);
        case 5: return style->standardIcon(QStyle::SP_ArrowDown);
        default: return {};
    }
}
}  // namespace

TFActualizar::TFActualizar(QWidget* owner, TIniFile* configuration, std::string* resultPath,
                           const TUpdateInputs& inputs)
    : QDialog(owner),
      ui(std::make_unique<Ui::TFActualizar>()),
      configuration_(configuration),
      resultPath_(resultPath),
      code_(inputs.ApplicationCode),
      customer_(inputs.CustomerNumber),
      programFolder_(inputs.ProgramFolder) {
    ui->setupUi(this);
    setFixedSize(644, 358);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Opened from a window that stays on top (the about box), it shows above it.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && (modal->windowFlags() & Qt::WindowStaysOnTopHint))
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowTitle("Actualizaciones Brivon Software");
    if (inputs.InstalledVersion) installed_.Assign(*inputs.InstalledVersion);
    ui->Image1->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(48, 48));
    ui->lvStatus->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    ui->lvStatus->setColumnWidth(1, 80);
    ui->lvStatus->setColumnWidth(2, 524);
    ui->lvStatus->headerItem()->setTextAlignment(1, Qt::AlignCenter);

    IdHTTPDownload.OnWorkBegin = [this](std::int64_t size) { WorkBegin(size); };
    IdHTTPDownload.OnWork = [this](std::int64_t bytes) { Work(bytes); };
    IdHTTPDownload.OnWorkEnd = [this] { RemoveProgressRow(); };

    ui->cbCheckOnStart->setVisible(configuration_ != nullptr);
    connect(ui->cbCheckOnStart, &QCheckBox::toggled, this, [this] { cbCheckOnStartClick(); });
    if (configuration_ && ShouldCheckOnStart(code_)) ui->cbCheckOnStart->setChecked(true);
    CollectMachineInfo();
}

TFActualizar::~TFActualizar() {
    if (FActualizar == this) FActualizar = nullptr;
}

bool TFActualizar::ShouldCheckOnStart(const std::string& code) const {
    return ::ShouldCheckOnStart(configuration_, code);
}

void TFActualizar::CollectMachineInfo() { ::CollectMachineInfo(HostName, MachineDescription); }

void TFActualizar::cbCheckOnStartClick() {
    if (code_.empty() || !configuration_) return;
    try {
        configuration_->WriteBool("General", code_, ui->cbCheckOnStart->isChecked());
    } catch (const Exception& e) {
        LogStatus(AnsiString::FromUtf8(e.Message()), 1);
    }
}

void TFActualizar::WriteLastcheck() {
    if (code_.empty() || !configuration_) return;
    try {
        configuration_->WriteDateTime(code_, "Lastcheck", Now());
    } catch (const Exception& e) {
        LogStatus(AnsiString::FromUtf8(e.Message()), 1);
    }
}

void TFActualizar::acCancelarExecute() {
    if (currentUpdate_) currentUpdate_->Cancel();
}

// ------------------------------------------------------------ status list ----

void TFActualizar::LogStatus(const AnsiString& text, short icon) {
    TFActualizar* w = FActualizar;
    if (!w) return;
    auto* item = new QTreeWidgetItem(w->ui->lvStatus);
    item->setData(0, Qt::UserRole, static_cast<int>(icon));
    item->setIcon(0, StatusIcon(w->style(), icon));
    item->setText(1, icon == -1 ? QString() : QString::fromStdString(FormatDateTime("hh:nn:ss", Now())));
    item->setTextAlignment(1, Qt::AlignCenter);
    // Server texts are plain text: a tree item shows no markup.
    item->setText(2, Q(text));
    w->ui->lvStatus->scrollToItem(item);
    if (icon == 5) w->AddProgressRow();
    Application().ProcessMessages();
}

void TFActualizar::AddProgressRow() {
    RemoveProgressRow();
    progressItem_ = new QTreeWidgetItem(ui->lvStatus);
    progressItem_->setData(0, Qt::UserRole, QStringLiteral("progress"));
    auto* row = new QWidget(ui->lvStatus);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 5, 0);
    rateLabel_ = new QLabel(row);
    rateLabel_->setObjectName("RateLabel");
    rateLabel_->setVisible(false);
    progressBar_ = new QProgressBar(row);
    progressBar_->setObjectName("ProgressBar");
    progressBar_->setRange(0, 1000);
    progressBar_->setTextVisible(false);
    cancelButton_ = new QPushButton("Cancelar", row);
    cancelButton_->setObjectName("CancelButton");
    cancelButton_->setToolTip("Cancela la descarga en curso ...");
    connect(cancelButton_, &QPushButton::clicked, this, Guarded([this](bool) { acCancelarExecute(); }));
    layout->addWidget(rateLabel_);
    layout->addWidget(progressBar_, 1);
    layout->addWidget(cancelButton_);
    ui->lvStatus->setItemWidget(progressItem_, 2, row);
    ui->lvStatus->scrollToItem(progressItem_);
}

void TFActualizar::RemoveProgressRow() {
    if (!progressItem_) return;
    QWidget* row = ui->lvStatus->itemWidget(progressItem_, 2);
    ui->lvStatus->removeItemWidget(progressItem_, 2);
    delete progressItem_;
    progressItem_ = nullptr;
    if (row) {
        // Hidden at once, so the list repaints its area before the next line:
        // the deletion itself waits for the message loop, after the flow.
        row->hide();
        row->deleteLater();
    }
    ui->lvStatus->viewport()->update();
    progressBar_ = nullptr;
    rateLabel_ = nullptr;
    cancelButton_ = nullptr;
}

void TFActualizar::WorkBegin(std::int64_t size) {
    expectedSize_ = size;
    if (progressBar_) {
        progressBar_->setValue(0);
        // An unknown size shows a busy bar.
        if (size < 0) progressBar_->setRange(0, 0);
    }
    transferStart_ = std::chrono::steady_clock::now();
    Application().ProcessMessages();
}

void TFActualizar::Work(std::int64_t bytes) {
    if (cancelButton_) cancelButton_->setEnabled(IdHTTPDownload.Connected());
    if (progressBar_ && expectedSize_ >= 0) progressBar_->setValue(ProgressThousandths(bytes, expectedSize_));
    auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - transferStart_).count();
    std::string rate = TransferRateText(bytes, seconds);
    if (rateLabel_ && !rate.empty()) {
        rateLabel_->setText(QString::fromStdString(rate));
        rateLabel_->setVisible(true);
    }
    Application().ProcessMessages();
}

// ------------------------------------------------------------------ flows ----

AnsiString TFActualizar::OfferMessage(const AnsiString& name, const TVersion& offered) const {
    return AnsiString(
               "Se ha encontrado una nueva versión de la aplicación disponible para instalar.\n\n"
               "Última versión disponible: ") +
           name + " " + AnsiString::FromUtf8(offered.AsText()) + "\n\n¿Desea descargar la actualización?";
}

int TFActualizar::AskToDownload(TActualizacion* update, const AnsiString& message, const AnsiString& caption) {
    auto dialog = std::make_unique<TFYesNoDialog>(this);
    FYesNoDialog = dialog.get();
    int answer = dialog->Execute(update, message, caption);
    dialog.reset();
    FYesNoDialog = nullptr;
    return answer;
}

namespace {
// The end step of a flow: runs however the guarded part ends, once armed.
struct EndStep {
    std::function<void()> action;
    ~EndStep() {
        if (action) action();
    }
};
// The program record the service describes for a product code.
std::unique_ptr<TPrograma> LoadProgram(TKIROClient& proxy, const AnsiString& code) {
    auto program = std::make_unique<TPrograma>();
    program->ApplicationCode = code;
    TAnsiStringList data = ValuesFromCommaText(proxy.GetDatosAPP(code));
    if (data.Count() > 0) program->LoadFromValues(data);
    return program;
}

// An offer of the service, added to its program.
void AddOffer(TPrograma& program, const TAnsiStringList& offers) {
    program.Updates.push_back(std::make_unique<TActualizacion>());
    TActualizacion* update = program.Updates.back().get();
    update->Program = &program;
    update->LoadFromValues(offers);
}
}  // namespace

void TFActualizar::FollowUpdate(TActualizacion* update) {
    update->Connection = &IdHTTPDownload;
    currentUpdate_ = update;
    update->Status = [](const AnsiString& text, short icon) { LogStatus(text, icon); };
}

bool TFActualizar::CheckForUpdate() {
    TdmKIROClient* kiro = EnsureKiroClient(programFolder_);
    if (!kiro->IsServiceAlive()) return false;
    LogStatus("Conectando con el servicio web K.I.R.O. Cloud ...", 0);
    bool result = false;
    try {
        kiro->OpenRemoteConnection();
        TKIROClient& proxy = *kiro->Proxy();
        AnsiString code = AnsiString::FromUtf8(code_);
        std::unique_ptr<TPrograma> program = LoadProgram(proxy, code);
        EndStep end{[&] {
            program.reset();
            currentUpdate_ = nullptr;
            WriteLastcheck();
        }};
        TAnsiStringList offers = ValuesFromCommaText(proxy.GetActualizaciones2(code, customer_));
        if (offers.Count() > 0) {
            AddOffer(*program, offers);
            TActualizacion* update = program->Updates.back().get();
            FollowUpdate(update);
            TVersion offered(update->major, update->minor, update->release, update->build);
            TVersion installed(0, 0, 0, 0);
            installed.Assign(installed_);
            if (offered.IsNewerThan(installed)) {
                result = AskToDownload(update, OfferMessage(program->nombre, offered),
                                       AnsiString::FromUtf8(windowTitle().toStdString())) == 6;
                if (result) {
                    accepted_ = true;
                    acceptedVersion_[0] = offered.major;
                    acceptedVersion_[1] = offered.minor;
                    acceptedVersion_[2] = offered.release;
                    acceptedVersion_[3] = offered.build;
                    acceptedUrl_ = update->urlInstalacion;
                }
            }
        }
    } catch (const TDBXError& e) {
        LogStatus(AnsiString::FromUtf8(e.Message()), 1);
        result = false;
    }
    return result;
}

void TFActualizar::RunUpdate() {
    // Busy for the whole flow: no close gets through while it runs.
    busy_ = true;
    ++runs_;
    // The close that ends the modal run is posted once the flow is idle: posted
    // earlier, a status line's message processing would meet it while busy and drop it.
    struct Idle {
        TFActualizar* w;
        ~Idle() {
            w->busy_ = false;
            if (w->closeAfterFlow_) {
                w->closeAfterFlow_ = false;
                QMetaObject::invokeMethod(
                    w, [w = w] { w->close(); }, Qt::QueuedConnection);
            }
        }
    } idle{this};
    RemoveProgressRow();
    ui->lvStatus->clear();
    LogStatus(AnsiString("Buscando actualizaciones para el cliente ") +
                  AnsiString::FromUtf8(std::to_string(customer_)) + " ...",
              0);
    LogStatus("Comprobando conexión a Internet ...", 0);
    TdmKIROClient* kiro = EnsureKiroClient(programFolder_);
    if (!kiro->IsServiceAlive()) {
        LogStatus("¡No se puede conectar con el servicio de actualizaciones K.I.R.O.!", 1);
        return;
    }
    LogStatus("Conectando con el servicio web K.I.R.O. Cloud ...", 0);
    // Outside the guard: its error reaches the exception box and the window stays open.
    kiro->OpenRemoteConnection();
    try {
        kiro->OpenRemoteConnection();
        TKIROClient& proxy = *kiro->Proxy();
        AnsiString code = AnsiString::FromUtf8(code_);
        std::unique_ptr<TPrograma> program = LoadProgram(proxy, code);
        EndStep end{[&] {
            program.reset();
            currentUpdate_ = nullptr;
            WriteLastcheck();
        }};
        LogStatus(AnsiString("Buscando actualizaciones disponibles para ") + program->nombre + " ...", 0);
        TAnsiStringList offers = ValuesFromCommaText(proxy.GetActualizaciones(code));
        if (offers.Count() > 0) AddOffer(*program, offers);
        if (program->Updates.empty()) {
            LogStatus("No hay actualizaciones disponibles", 0);
            return;
        }
        TActualizacion* update = program->Updates.front().get();
        FollowUpdate(update);
        TVersion offered(update->major, update->minor, update->release, update->build);
        TVersion installed(0, 0, 0, 0);
        installed.Assign(installed_);
        if (!offered.IsNewerThan(installed)) {
            LogStatus("La aplicación está al día:", 0);
            LogStatus("No hay actualizaciones más recientes", -1);
            return;
        }
        LogStatus("Última versión disponible:", 4);
        LogStatus(program->nombre + " " + AnsiString::FromUtf8(offered.AsText()), -1);
        // Unasked only what the quiet check's question accepted.
        bool same = accepted_ && acceptedVersion_[0] == offered.major && acceptedVersion_[1] == offered.minor &&
                    acceptedVersion_[2] == offered.release && acceptedVersion_[3] == offered.build &&
                    acceptedUrl_ == update->urlInstalacion;
        bool proceed = automatic && same ? true
                                         : AskToDownload(update, OfferMessage(program->nombre, offered),
                                                         AnsiString::FromUtf8(windowTitle().toStdString())) == 6;
        if (!proceed) {
            modalResult_ = QDialog::Rejected;
            closeAfterFlow_ = true;
            return;
        }
        LogStatus(AnsiString("Descargando actualización: ") + update->urlInstalacion, 5);
        bool stored = update->Download(*resultPath_);
        RemoveProgressRow();
        if (stored) {
            proxy.InsertLOG(HostName, MachineDescription, AnsiString("sendUpdate::") + update->urlInstalacion, 0);
            modalResult_ = QDialog::Accepted;
            closeAfterFlow_ = true;
        }
    } catch (const TDBXError& e) {
        LogStatus(AnsiString::FromUtf8(e.Message()), 1);
    }
}

// ----------------------------------------------------------- window events ----

void TFActualizar::showEvent(QShowEvent* event) {
    QPalette p = ui->pnTitulo->palette();
    TColor c = GetApplicationColor();
    p.setColor(QPalette::Window, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    ui->pnTitulo->setAutoFillBackground(true);
    ui->pnTitulo->setPalette(p);
    QDialog::showEvent(event);
    // Once per showing, not at every activation.
    if (!ranThisShowing_) {
        ranThisShowing_ = true;
        QTimer::singleShot(0, this, [this] { Application().RunHandler([this] { RunUpdate(); }); });
    }
}

void TFActualizar::hideEvent(QHideEvent* event) {
    ranThisShowing_ = false;
    QDialog::hideEvent(event);
}

void TFActualizar::closeEvent(QCloseEvent* event) {
    if (busy_) {
        event->ignore();
        return;
    }
    event->accept();
    done(modalResult_);
}

void TFActualizar::reject() {
    // Escape and the title bar's close while the flow runs do nothing.
    if (busy_) return;
    done(modalResult_);
}

// ------------------------------------------------------------------ runner ----

std::string RunUpdateFormWindow(const TUpdateInputs& inputs, bool automatic) {
    std::string path;
    struct Clear {
        ~Clear() { FActualizar = nullptr; }
    } clear;
    auto window = std::make_unique<TFActualizar>(nullptr, inputs.Configuration, &path, inputs);
    FActualizar = window.get();
    window->automatic = automatic;
    if (automatic) {
        if (window->CheckForUpdate()) window->exec();
    } else {
        window->exec();
    }
    if (TFActualizar::FinishedHook) TFActualizar::FinishedHook(*window);
    return path;
}
