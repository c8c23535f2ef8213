/*
 * Copies one TConfiguracionSettings value between the stored configuration and the dialog's
 * controls. The constructor loads the stored values through SettingsIntoForm, using the shared
 * TVistaPaths instance to work out the default output folder. Aceptar reads the controls back with
 * SettingsFromForm and checks the output folder. Only if the check passes does it save and accept.
 * The folder button runs the same check before putting a chosen folder into the edit, so both
 * paths refuse the same folders. Loading ends by matching the Debe controls' visibility to their
 * tick box.
 */
#include "uFConfiguracion.h"

#include "Choosers.h"
#include "ConfigFormUtils.h"
#include "PlanoraData.h"
#include "Prompt.h"
#include "VistaPaths.h"

QPointer<TFConfiguracion> FConfiguracion;

namespace {
// The model keeps std::string and the controls keep QString. Both conversions go through UTF-8, so
// accented text round-trips unchanged.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// An index that names no item leaves the list without a selection, as the
// class library's drop-down list does; it is written back as -1.
void SetItemIndex(QComboBox* box, int index) { box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1); }
}  // namespace

TFConfiguracion::TFConfiguracion(QWidget* owner) : QDialog(owner) {
    ui.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Must be set before LoadSettingsIntoForm, which uses it to compute the default output folder.
    VistaPaths = TVistaPaths::GetInstance();
    connect(ui.bbAceptar, &QPushButton::clicked, this, Handler([this] { bbAceptarClick(); }));
    // Cancelar only rejects, so nothing is written.
    connect(ui.bbCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui.cbDebeHaberMismaColumna, &QCheckBox::toggled, this, [this] { cbDebeHaberMismaColumnaClick(); });
    connect(ui.bDirectorioDestino, &QToolButton::clicked, this, Handler([this] { ChooseOutputFolder(); }));
    LoadSettingsIntoForm();
}

void TFConfiguracion::LoadSettingsIntoForm() {
    // The default folder is used only where the stored section lacks the key.
    SettingsIntoForm(
        TConfiguracionModel::Load(*PlanoraData->ConfigIni, TConfiguracionModel::DefaultOutputFolder(*VistaPaths)));
}

void TFConfiguracion::bbAceptarClick() {
    const TConfiguracionSettings s = SettingsFromForm();
    // A typed folder, or the default under such a home, is refused like a chosen one.
    if (std::string reason = TConfiguracionModel::CheckOutputFolder(s.RutaFichero); !reason.empty()) {
        ShowMessageBox(reason, "Error", TMsgDlgType::mtError);
        return;
    }
    // Reached only after the folder check, so a refused folder leaves the stored configuration
    // untouched.
    TConfiguracionModel::Save(*PlanoraData->ConfigIni, s);
    accept();
}

void TFConfiguracion::cbDebeHaberMismaColumnaClick() {
    bool on = ui.cbDebeHaberMismaColumna->isChecked();
    ui.lDebe->setVisible(on);
    ui.edDebe->setVisible(on);
}

void TFConfiguracion::SettingsIntoForm(const TConfiguracionSettings& s) {
    // A stored index outside the list, say 5 for a three-item list, shows no selection, and
    // SettingsFromForm then reads back -1.
    SetItemIndex(ui.cbFormatoFecha, s.FormatoFecha);
    ui.edCCVentas->setText(Q(s.CCVentas));
    ui.edCCCompras->setText(Q(s.CCCompras));
    ui.edCCDefectoCliente->setText(Q(s.CCDefectoCliente));
    ui.edCCDefectoProveed->setText(Q(s.CCDefectoProveed));
    ui.jvDirectorioDestino->setText(Q(s.RutaFichero));
    ui.cbFactRectificativas->setChecked(s.FactRectificativas);
    ui.cbFacturasMultiplesFilas->setChecked(s.FacturasMultiplesFilas);
    QLineEdit* emitidas[] = {ui.ed1Emitidas, ui.ed2Emitidas, ui.ed3Emitidas, ui.ed4Emitidas, ui.ed5Emitidas,
                             ui.ed6Emitidas, ui.ed7Emitidas, ui.ed8Emitidas, ui.ed9Emitidas};
    // The nine edits fill Emitidas[0] to Emitidas[8] in order; SettingsFromForm reads them back in
    // the same order.
    for (int i = 0; i < 9; ++i) emitidas[i]->setText(Q(s.Emitidas[i]));
    QLineEdit* recibidas[] = {ui.ed1Recibidas, ui.ed2Recibidas, ui.ed3Recibidas, ui.ed4Recibidas,
                              ui.ed6Recibidas, ui.ed7Recibidas, ui.ed8Recibidas};
    for (int i = 0; i < 7; ++i) recibidas[i]->setText(Q(s.Recibidas[i]));
    ui.edColumnaNif->setText(Q(s.ColumnaNif));
    ui.edColumnaSubcuenta->setText(Q(s.ColumnaSubcuenta));
    ui.cbAsientosCierre->setChecked(s.AsientosCierre);
    ui.cbDebeHaberMismaColumna->setChecked(s.DebeHaberMismaColumna);
    ui.edDebe->setText(Q(s.MascaraDebe));
    SetItemIndex(ui.cbDescripcionApunte, s.DescripcionApunte);
    // setChecked emits toggled only when the state changes. Without this call, loading an unticked
    // value into an unticked box would leave the Debe controls' visibility unsynced.
    cbDebeHaberMismaColumnaClick();
}

TConfiguracionSettings TFConfiguracion::SettingsFromForm() const {
    TConfiguracionSettings s;
    s.FormatoFecha = ui.cbFormatoFecha->currentIndex();
    s.CCVentas = S(ui.edCCVentas->text());
    s.CCCompras = S(ui.edCCCompras->text());
    s.CCDefectoCliente = S(ui.edCCDefectoCliente->text());
    s.CCDefectoProveed = S(ui.edCCDefectoProveed->text());
    s.RutaFichero = S(ui.jvDirectorioDestino->text());
    s.FactRectificativas = ui.cbFactRectificativas->isChecked();
    s.FacturasMultiplesFilas = ui.cbFacturasMultiplesFilas->isChecked();
    const QLineEdit* emitidas[] = {ui.ed1Emitidas, ui.ed2Emitidas, ui.ed3Emitidas, ui.ed4Emitidas, ui.ed5Emitidas,
                                   ui.ed6Emitidas, ui.ed7Emitidas, ui.ed8Emitidas, ui.ed9Emitidas};
    for (int i = 0; i < 9; ++i) s.Emitidas[i] = S(emitidas[i]->text());
    const QLineEdit* recibidas[] = {ui.ed1Recibidas, ui.ed2Recibidas, ui.ed3Recibidas, ui.ed4Recibidas,
                                    ui.ed6Recibidas, ui.ed7Recibidas, ui.ed8Recibidas};
    for (int i = 0; i < 7; ++i) s.Recibidas[i] = S(recibidas[i]->text());
    s.ColumnaNif = S(ui.edColumnaNif->text());
    s.ColumnaSubcuenta = S(ui.edColumnaSubcuenta->text());
    s.AsientosCierre = ui.cbAsientosCierre->isChecked();
    s.DebeHaberMismaColumna = ui.cbDebeHaberMismaColumna->isChecked();
    s.MascaraDebe = S(ui.edDebe->text());
    s.DescripcionApunte = ui.cbDescripcionApunte->currentIndex();
    return s;
}

void TFConfiguracion::ChooseOutputFolder() {
    // An empty result means the chooser was cancelled, and the edit keeps its text.
    auto folder = ChooseFolder("Seleccionar carpeta", S(ui.jvDirectorioDestino->text()));
    if (!folder) return;
    // Refused at once, so the edit keeps a folder the configuration can hold.
    if (std::string reason = TConfiguracionModel::CheckOutputFolder(*folder); !reason.empty())
        ShowMessageBox(reason, "Error", TMsgDlgType::mtError);
    else ui.jvDirectorioDestino->setText(Q(*folder));
}

void TFConfiguracion::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs on every showing, after the base class has handled the event.
    CenterOnScreen(this);
}
