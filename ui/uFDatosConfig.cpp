/*
 * Sends the typed description and the current configuration folder to
 * TSeleccionConfiguracionModel::CreateConfiguration. The dialog closes with OK only when that call
 * returns true. Cancelar just rejects, and the window is centred each time it is shown.
 */
#include "uFDatosConfig.h"

#include "ConfigFormUtils.h"
#include "PlanoraData.h"
#include "SeleccionConfiguracionModel.h"

QPointer<TFDatosConfig> FDatosConfig;

TFDatosConfig::TFDatosConfig(QWidget* owner) : QDialog(owner) {
    ui.setupUi(this);
    // A dialog border: no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    connect(ui.bbAceptar, &QPushButton::clicked, this, Handler([this] { bbAceptarClick(); }));
    connect(ui.bbCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFDatosConfig::bbAceptarClick() {
    if (TSeleccionConfiguracionModel::CreateConfiguration(PlanoraData->ConfigFolder,
                                                          ui.EDescripcion->text().toStdString()))
        accept();
}

void TFDatosConfig::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterOnScreen(this);
}
