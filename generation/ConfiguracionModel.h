#pragma once
// Section "GENERAL" of a configuration file: every setting of the settings
// dialog with its key and default, read and written in one fixed order, plus
// the output folder that the generation takes from it. Plain C++, so tests
// and the generation use it without a window.
#include <array>
#include <string>

#include "GeneralSettings.h"

class TIniFile;
class TVistaPaths;

// The settings dialog's values; a new one holds the dialog's defaults.
struct TConfiguracionSettings {
    using K = TGeneralKey;
    int FormatoFecha = DialogDefaultInteger(K::FormatoFecha);  // item index of the (hidden) date-format list
    std::string CCVentas = DialogDefaultText(K::CCVentas);
    std::string CCCompras = DialogDefaultText(K::CCCompras);
    std::string CCDefectoCliente = DialogDefaultText(K::CCDefectoCliente);
    std::string CCDefectoProveed = DialogDefaultText(K::CCDefectoProveed);
    std::string RutaFichero;
    bool FactRectificativas = DialogDefaultBool(K::FacturasRectificativas);
    bool FacturasMultiplesFilas = DialogDefaultBool(K::FacturasMultiplesFilas);
    std::array<std::string, 9> Emitidas{"01", "02", "03", "04", "05", "06", "07", "08", "09"};
    // Subtypes 01-04 and 06-08 (purchases have no 05).
    std::array<std::string, 7> Recibidas{"01", "02", "03", "04", "06", "07", "08"};
    std::string ColumnaNif = DialogDefaultText(K::ColumnaNif);
    std::string ColumnaSubcuenta = DialogDefaultText(K::ColumnaSubcuenta);
    bool AsientosCierre = DialogDefaultBool(K::AsientosCierre);
    bool DebeHaberMismaColumna = DialogDefaultBool(K::DebeHaberMismaColumna);
    std::string MascaraDebe = DialogDefaultText(K::MascaraDebe);
    int DescripcionApunte = DialogDefaultInteger(K::DescripcionApunte);  // 0 invoice number, 1 customer name
};

class TConfiguracionModel {
public:
    static constexpr const char* Section = GeneralSection;

    // The key of purchase subtype i of TConfiguracionSettings::Recibidas ("01 Recibidas" ... "08 Recibidas").
    static std::string RecibidasKey(int i);
    static std::string EmitidasKey(int i);  // "01 Emitidas" ... "09 Emitidas"

    // The dialog's default output folder: the all-users application data
    // folder followed by "//Brivon Zodudevidez//Planora//" (the doubled
    // separators are part of the stored value and name the same folder).
    static std::string DefaultOutputFolder(const TVistaPaths& paths);

    // The Spanish reason why a folder cannot become "Ruta Fichero", or "" when
    // it can: a letter the file cannot hold would be stored as "?" and the
    // generation would then look for another folder.
    static std::string CheckOutputFolder(const std::string& folder);

    // Every key of the section with its default when missing or unreadable.
    static TConfiguracionSettings Load(const TIniFile& ini, const std::string& defaultOutputFolder);
    // Every key, in the dialog's order; texts as typed; the file is written
    // once, with all of them or none. Raises the ini file's write error when
    // the file cannot be written.
    static void Save(TIniFile& ini, const TConfiguracionSettings& s);

    // The folder in which the generation writes "suenlace.dat": the key
    // "Ruta Fichero", or the application folder when the key is missing or
    // blank (a blank key must never turn into the root folder "/").
    static std::string OutputFolder(const TIniFile& ini, const std::string& appFolder);
};
