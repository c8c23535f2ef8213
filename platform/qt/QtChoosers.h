#pragma once
// File and folder choosers of the chooser service as Qt file dialogs.
#include <QString>

#include "Choosers.h"

// "Archivos Excel (*.xls, *.xlsx)|*.xls;*.xlsx|Todos los archivos (*.*)|*.*" becomes
// "Archivos Excel (*.xls, *.xlsx) (*.xls *.xlsx);;Todos los archivos (*.*) (*)".
QString ToQtFilter(const std::string& filter);

class TQtChooserService : public IChooserService {
public:
    std::optional<std::string> Choose(const ChooserRequest& request) override;
};
