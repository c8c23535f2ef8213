#pragma once
// The new-configuration dialog: creates an empty configuration file under the
// name the user types, never over an existing one; the new file does not
// become current.
//
// How it is opened (the chooser does so, and start-up creates one):
//     FDatosConfig = new TFDatosConfig(owner);
//     FDatosConfig->exec();   // QDialog::Accepted once the file exists
#include <QDialog>
#include <QPointer>

#include "ui_uFDatosConfig.h"

class TFDatosConfig : public QDialog {
    Q_OBJECT
public:
    explicit TFDatosConfig(QWidget* owner = nullptr);

    // Creates the file for the typed name (TSeleccionConfiguracionModel::
    // CreateConfiguration) and closes with OK; a name the model refuses is
    // reported, nothing is written and the dialog stays open.
    void bbAceptarClick();

    Ui::TFDatosConfig ui;

protected:
    void showEvent(QShowEvent* event) override;
};

// The latest new-configuration dialog (null once its owner deleted it).
extern QPointer<TFDatosConfig> FDatosConfig;
