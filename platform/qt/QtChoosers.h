#pragma once
// File and folder choosers of the chooser service as Qt file dialogs.
#include <QString>
#include <memory>

class QFileDialog;
class QWidget;

#include "Choosers.h"

// "Archivos Excel (*.xls, *.xlsx)|*.xls;*.xlsx|Todos los archivos (*.*)|*.*" becomes
// "Archivos Excel (*.xls, *.xlsx) (*.xls *.xlsx);;Todos los archivos (*.*) (*)".
QString ToQtFilter(const std::string& filter);

// The dialog a request shows: its filters listed by name only (the names
// already spell their patterns), in the folder or file the request names.
std::unique_ptr<QFileDialog> MakeFileDialog(const ChooserRequest& request, QWidget* parent);

class TQtChooserService : public IChooserService {
public:
    std::optional<std::string> Choose(const ChooserRequest& request) override;
};
