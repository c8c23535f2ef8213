#include "uFDatosConfig.h"

#include <QDir>
#include <optional>

#include "ConfigFormUtils.h"
#include "PlanoraData.h"
#include "Prompt.h"
#include "SeleccionConfiguracionModel.h"

QPointer<TFDatosConfig> FDatosConfig;

namespace {
// The name of the configuration already in the folder under this name in any
// letter case, or none. Writing to it would rewrite that file, and a name
// differing only in case would be the same file on Windows.
std::optional<QString> ExistingConfiguration(const std::string& folder, const QString& name) {
    const QString file = name + ".ini";
    const QStringList entries = QDir(QString::fromStdString(folder))
                                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(file, Qt::CaseInsensitive) == 0) return entry.left(entry.size() - 4);
    return std::nullopt;
}
}  // namespace

TFDatosConfig::TFDatosConfig(QWidget* owner) : QDialog(owner) {
    ui.setupUi(this);
    // A dialog border: no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    connect(ui.bbAceptar, &QPushButton::clicked, this, Handler([this] { bbAceptarClick(); }));
    connect(ui.bbCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFDatosConfig::bbAceptarClick() {
    const std::string name = ui.EDescripcion->text().toStdString();
    // A name refused for what it holds is reported by the model, first.
    if (TSeleccionConfiguracionModel::CheckConfigurationName(name).empty()) {
        if (std::optional<QString> existing =
                ExistingConfiguration(PlanoraData->ConfigFolder, ui.EDescripcion->text())) {
            ShowMessageBox("La configuración \"" + existing->toStdString() + "\" ya existe.", "Error",
                           TMsgDlgType::mtError);
            return;
        }
    }
    if (TSeleccionConfiguracionModel::CreateConfiguration(PlanoraData->ConfigFolder, name)) accept();
}

void TFDatosConfig::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterOnScreen(this);
}
