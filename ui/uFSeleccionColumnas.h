#pragma once
// The column dialog: for one record type, which workbook column holds each
// field of the type's template. It proposes the choice saved in the current
// configuration and, on "Aceptar", writes the type's column section.
//
// How it is opened (the generation does so for every ticked type):
//     auto* d = new TFSeleccionColumnas(mainWindow, template, headers);
//     d->setWindowTitle("Asignación Columnas Excel - Facturas de Venta");
//     if (d->exec() != QDialog::Accepted) ...  // the user gave up
#include <QDialog>
#include <memory>
#include <vector>

#include "Classes.h"
#include "ColumnAssignment.h"

class QComboBox;
class QLabel;
class QWidget;
class TPlantillaPlanora;
namespace Ui {
class TFSeleccionColumnas;
}

class TFSeleccionColumnas : public QDialog {
public:
    // The plain form, without rows.
    explicit TFSeleccionColumnas(QWidget* owner);
    // One row per field of the template (not owned), each offering the
    // headers, in order. Asks whether to load a saved assignment.
    TFSeleccionColumnas(QWidget* owner, TPlantillaPlanora* templ, const TStringList& headers);
    // The same over a list that makes each header when asked for (a header
    // row of thousands of long cells is not copied per column).
    TFSeleccionColumnas(QWidget* owner, TPlantillaPlanora* templ, columns::THeaderList headers);
    ~TFSeleccionColumnas() override;

    void bbAceptarClick();
    void FormActivate();
    void FormResize() {}

    // The rows in field order: the row panel, its label (child 0) and combo box (child 1).
    int RowCount() const { return static_cast<int>(rows_.size()); }
    QWidget* RowPanel(int i) const { return rows_[static_cast<std::size_t>(i)].Panel; }
    QLabel* RowLabel(int i) const { return rows_[static_cast<std::size_t>(i)].Label; }
    QComboBox* RowCombo(int i) const { return rows_[static_cast<std::size_t>(i)].Combo; }
    QWidget* FlowPanel1() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct RowWidgets {
        QWidget* Panel;
        QLabel* Label;
        QComboBox* Combo;
    };
    // Places the visible rows left to right, wrapping within the dialog's width.
    void FlowRows();

    std::unique_ptr<Ui::TFSeleccionColumnas> ui;
    TPlantillaPlanora* Template = nullptr;
    std::unique_ptr<TColumnAssignment> assignment_;
    std::vector<RowWidgets> rows_;
};

// The latest column dialog.
extern TFSeleccionColumnas* FSeleccionColumnas;
