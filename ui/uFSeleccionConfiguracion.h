#pragma once
// The configuration chooser: lists the configurations folder, creates and
// deletes configurations, and makes the chosen one current ("DEFECTO" of the
// program ini and the data module's ConfigIni).
//
// How the main window opens it (a new one each time):
//     FSeleccionConfiguracion = new TFSeleccionConfiguracion(this);
//     if (FSeleccionConfiguracion->exec() == QDialog::Accepted) { /* show the new "DEFECTO" */ }
#include <QDialog>
#include <QPointer>

#include "SeleccionConfiguracionModel.h"
#include "ui_uFSeleccionConfiguracion.h"

class TFSeleccionConfiguracion : public QDialog {
    Q_OBJECT
public:
    explicit TFSeleccionConfiguracion(QWidget* owner = nullptr);

    void RefreshConfigurationList();
    void acNuevaConexionExecute();
    void acEliminarConexionExecute();
    void acAceptarExecute();
    // Both enabled exactly while the list has a selection.
    void acEliminarConexionUpdate();
    void acAceptarUpdate();
    void lbDatosDblClick();

    // The configuration names, parallel to the list box items.
    const std::vector<std::string>& Names() const { return model_.Names(); }

    Ui::TFSeleccionConfiguracion ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillListBox();
    bool HasSelection() const;
    std::string SelectedName() const;

    TSeleccionConfiguracionModel model_;
};

// The latest chooser (null once its owner deleted it).
extern QPointer<TFSeleccionConfiguracion> FSeleccionConfiguracion;
