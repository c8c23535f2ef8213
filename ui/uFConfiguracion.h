#pragma once
// The settings dialog: section "GENERAL" of the current configuration
// (PlanoraData->ConfigIni). Aceptar writes every setting, Cancelar nothing.
//
// How the main window opens it (a new one each time):
//     FConfiguracion = new TFConfiguracion(this);
//     if (FConfiguracion->exec() != QDialog::Rejected) { /* "Asientos Cierre" may have changed */ }
#include <QDialog>
#include <QPointer>

#include "ConfiguracionModel.h"
#include "ui_uFConfiguracion.h"

class TVistaPaths;

class TFConfiguracion : public QDialog {
    Q_OBJECT
public:
    explicit TFConfiguracion(QWidget* owner = nullptr);

    // Every control from section "GENERAL", missing keys giving the defaults.
    void LoadSettingsIntoForm();
    // Writes every control into section "GENERAL" and closes with OK; when the
    // file cannot be written the error is shown and the dialog stays open. A
    // folder the file cannot hold (CheckOutputFolder) is refused the same way,
    // before anything is written.
    void bbAceptarClick();
    // "Máscara debe:" and its edit are shown exactly while the box is ticked.
    void cbDebeHaberMismaColumnaClick();

    // The controls' values as the model stores them.
    TConfiguracionSettings SettingsFromForm() const;
    void SettingsIntoForm(const TConfiguracionSettings& s);

    Ui::TFConfiguracion ui;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The folder edit's button: the folder chooser, starting at the edit's
    // folder; a folder the file cannot hold is refused and the edit kept.
    void ChooseOutputFolder();

    TVistaPaths* VistaPaths;
};

// The latest settings dialog (null once its owner deleted it).
extern QPointer<TFConfiguracion> FConfiguracion;
