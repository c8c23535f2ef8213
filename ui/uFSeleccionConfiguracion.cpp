/*
 * Shows the configuration names of a TSeleccionConfiguracionModel in a list box and lets the user
 * create, delete or accept one. The list box items stay parallel to model_.Names(), so a list row
 * is an index into the names, and every refresh clears and refills the box from the model. The
 * delete and accept actions are enabled only while a row is selected. Both the Aceptar button and
 * a double click go through the acAceptar action.
 */
#include "uFSeleccionConfiguracion.h"

#include "ConfigFormUtils.h"
#include "PlanoraData.h"
#include "uFDatosConfig.h"

QPointer<TFSeleccionConfiguracion> FSeleccionConfiguracion;

TFSeleccionConfiguracion::TFSeleccionConfiguracion(QWidget* owner) : QDialog(owner), model_(*PlanoraData) {
    ui.setupUi(this);
    // The close button is the only border icon.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Shortcuts of the tool bar's actions work anywhere in the window.
    for (QAction* a : {ui.acNuevaConexion, ui.acEliminarConexion}) a->setShortcutContext(Qt::WindowShortcut);
    connect(ui.acNuevaConexion, &QAction::triggered, this, Handler([this] { acNuevaConexionExecute(); }));
    connect(ui.acEliminarConexion, &QAction::triggered, this, Handler([this] { acEliminarConexionExecute(); }));
    connect(ui.acAceptar, &QAction::triggered, this, Handler([this] { acAceptarExecute(); }));
    // The button triggers the action and mirrors its enabled state, so acceptance is handled in
    // acAceptarExecute alone.
    connect(ui.bbAceptar, &QPushButton::clicked, ui.acAceptar, &QAction::trigger);
    connect(ui.acAceptar, &QAction::changed, this, [this] { ui.bbAceptar->setEnabled(ui.acAceptar->isEnabled()); });
    connect(ui.bbCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui.lbDatos, &QListWidget::itemSelectionChanged, this, [this] {
        acEliminarConexionUpdate();
        acAceptarUpdate();
    });
    connect(ui.lbDatos, &QListWidget::itemDoubleClicked, this, Handler([this] { lbDatosDblClick(); }));
    RefreshConfigurationList();
}

void TFSeleccionConfiguracion::RefreshConfigurationList() {
    ui.lbDatos->clear();
    model_.RefreshConfigurationList();
    FillListBox();
}

void TFSeleccionConfiguracion::FillListBox() {
    ui.lbDatos->clear();
    for (const std::string& name : model_.Names()) ui.lbDatos->addItem(QString::fromStdString(name));
    acEliminarConexionUpdate();
    acAceptarUpdate();
}

void TFSeleccionConfiguracion::acNuevaConexionExecute() {
    FDatosConfig = new TFDatosConfig(this);
    // The list is read again after the modal dialog closes, whether or not a configuration was
    // created.
    FDatosConfig->exec();
    RefreshConfigurationList();
}

void TFSeleccionConfiguracion::acEliminarConexionExecute() {
    if (!HasSelection()) return;
    // After a delete the model has read the folder again; the list box follows.
    if (model_.DeleteConfiguration(SelectedName())) FillListBox();
}

void TFSeleccionConfiguracion::acAceptarExecute() {
    if (!HasSelection()) return;
    // The dialog closes only when the model accepts the name, and otherwise stays open with the
    // same list.
    if (model_.AcceptConfiguration(SelectedName())) accept();
}

void TFSeleccionConfiguracion::acEliminarConexionUpdate() { ui.acEliminarConexion->setEnabled(HasSelection()); }

void TFSeleccionConfiguracion::acAceptarUpdate() { ui.acAceptar->setEnabled(HasSelection()); }

void TFSeleccionConfiguracion::lbDatosDblClick() { ui.acAceptar->trigger(); }

bool TFSeleccionConfiguracion::HasSelection() const {
    int row = ui.lbDatos->currentRow();
    // currentRow can stay set after the selection is cleared, so the selected items are checked as
    // well.
    return row >= 0 && row < static_cast<int>(model_.Names().size()) && !ui.lbDatos->selectedItems().isEmpty();
}

// Callers check HasSelection first, which keeps the row inside Names().
std::string TFSeleccionConfiguracion::SelectedName() const { return model_.Names()[ui.lbDatos->currentRow()]; }

void TFSeleccionConfiguracion::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterOnScreen(this);
}
