#include "AssignedColumns.h"

#include "ColumnHeaders.h"
#include "Plantillas.h"
#include "RecordKinds.h"

std::optional<TAssignedColumn> FirstAssignedColumnGone(const TIniFile& ini, int recordType,
                                                       const std::vector<std::string>& headers) {
    const TRecordKind& kind = RecordKind(recordType);
    const std::vector<columns::TColumnLine> lines = columns::ReadColumnSection(ini, kind.Section);
    const TStringList fields = kind.NewTemplate()->GetFieldNames();
    for (int i = 0; i < fields.Count(); ++i) {
        // The dialog writes one line per field of the template; other lines
        // of the section are not its choice.
        for (const columns::TColumnLine& line : lines) {
            if (line.Key != fields[i]) continue;
            if (!line.Value.empty() && columns::FindColumnIndex(headers, line.Value) < 0)
                return TAssignedColumn{line.Key, line.Value};
            break;
        }
    }
    return std::nullopt;
}

std::string AssignedColumnGoneMessage(int recordType, const TAssignedColumn& gone) {
    return "La columna \"" + gone.Header + "\" asignada al campo " + gone.Field + " ya no está en el Excel " +
           RecordKind(recordType).MergedOf +
           ": se ha guardado de nuevo mientras se asignaban las columnas.\nNo se ha generado el fichero. Vuelva a "
           "generarlo para asignar las columnas de nuevo.";
}
