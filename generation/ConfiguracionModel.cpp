/*
 * Reads and writes the GENERAL section as a TConfiguracionSettings, pairing each field with its
 * key through the general-key helpers, and it also derives the generation's output folder. Load
 * and Save go over the same keys in the same order. The 9 sales subtypes and 7 purchase subtypes
 * are read and written by index through EmitidasKey and RecibidasKey, and their numbering must
 * match the default arrays of the settings.
 */
#include "ConfiguracionModel.h"

#include "IniFiles.h"
#include "SysUtils.h"
#include "VistaPaths.h"

namespace {
// Maps an index of Recibidas to its subtype number: index 4 is subtype 6, giving "06 Recibidas".
const int kRecibidas[] = {1, 2, 3, 4, 6, 7, 8};
}

// Sales subtypes are numbered i+1, so index 0 gives subtype 1 and index 8 gives subtype 9.
std::string TConfiguracionModel::EmitidasKey(int i) { return SubtypeKey(i + 1, "Emitidas"); }

std::string TConfiguracionModel::RecibidasKey(int i) { return SubtypeKey(kRecibidas[i], "Recibidas"); }

std::string TConfiguracionModel::DefaultOutputFolder(const TVistaPaths& paths) {
    // The doubled separators are appended to the path just as they stand.
    return paths.GetCommonAppDataPath() + "//Brivon Zodudevidez//Planora//";
}

std::string TConfiguracionModel::CheckOutputFolder(const std::string& folder) {
    std::string reason = UnstorableFolderReason(folder);
    // The advice is added only when there is a reason, so a usable folder still gives the empty
    // text callers test for.
    return reason.empty() ? reason : reason + "\nElija otra carpeta.";
}

TConfiguracionSettings TConfiguracionModel::Load(const TIniFile& ini, const std::string& defaultOutputFolder) {
    using K = TGeneralKey;
    TConfiguracionSettings s;
    // `d` supplies the defaults of the subtype keys, which are read with ReadString rather than
    // the dialog helpers.
    const TConfiguracionSettings d;
    s.FormatoFecha = ReadDialogInteger(ini, K::FormatoFecha);
    s.CCVentas = ReadDialogText(ini, K::CCVentas);
    s.CCCompras = ReadDialogText(ini, K::CCCompras);
    s.CCDefectoCliente = ReadDialogText(ini, K::CCDefectoCliente);
    s.CCDefectoProveed = ReadDialogText(ini, K::CCDefectoProveed);
    // The default comes from the caller, not from a dialog default; a new TConfiguracionSettings
    // leaves RutaFichero empty.
    s.RutaFichero = ini.ReadString(Section, GeneralKeyInfo(K::RutaFichero).Name, defaultOutputFolder);
    s.FactRectificativas = ReadDialogBool(ini, K::FacturasRectificativas);
    s.FacturasMultiplesFilas = ReadDialogBool(ini, K::FacturasMultiplesFilas);
    // A missing key falls back to the default at the same index, so a missing "05 Emitidas" reads
    // as "05".
    for (int i = 0; i < 9; ++i) s.Emitidas[i] = ini.ReadString(Section, EmitidasKey(i), d.Emitidas[i]);
    for (int i = 0; i < 7; ++i) s.Recibidas[i] = ini.ReadString(Section, RecibidasKey(i), d.Recibidas[i]);
    s.ColumnaNif = ReadDialogText(ini, K::ColumnaNif);
    s.ColumnaSubcuenta = ReadDialogText(ini, K::ColumnaSubcuenta);
    s.AsientosCierre = ReadDialogBool(ini, K::AsientosCierre);
    s.DebeHaberMismaColumna = ReadDialogBool(ini, K::DebeHaberMismaColumna);
    s.MascaraDebe = ReadDialogText(ini, K::MascaraDebe);
    s.DescripcionApunte = ReadDialogInteger(ini, K::DescripcionApunte);
    return s;
}

void TConfiguracionModel::Save(TIniFile& ini, const TConfiguracionSettings& s) {
    using K = TGeneralKey;
    // Every key in one replacement of the file, not one per key.
    TIniWriteScope scope(ini);
    WriteGeneralInteger(ini, K::FormatoFecha, s.FormatoFecha);
    WriteGeneralText(ini, K::CCVentas, s.CCVentas);
    WriteGeneralText(ini, K::CCCompras, s.CCCompras);
    WriteGeneralText(ini, K::CCDefectoCliente, s.CCDefectoCliente);
    WriteGeneralText(ini, K::CCDefectoProveed, s.CCDefectoProveed);
    WriteGeneralText(ini, K::RutaFichero, s.RutaFichero);
    WriteGeneralBool(ini, K::FacturasRectificativas, s.FactRectificativas);
    WriteGeneralBool(ini, K::FacturasMultiplesFilas, s.FacturasMultiplesFilas);
    for (int i = 0; i < 9; ++i) ini.WriteString(Section, EmitidasKey(i), s.Emitidas[i]);
    for (int i = 0; i < 7; ++i) ini.WriteString(Section, RecibidasKey(i), s.Recibidas[i]);
    WriteGeneralText(ini, K::ColumnaNif, s.ColumnaNif);
    WriteGeneralText(ini, K::ColumnaSubcuenta, s.ColumnaSubcuenta);
    WriteGeneralBool(ini, K::AsientosCierre, s.AsientosCierre);
    WriteGeneralBool(ini, K::DebeHaberMismaColumna, s.DebeHaberMismaColumna);
    WriteGeneralText(ini, K::MascaraDebe, s.MascaraDebe);
    WriteGeneralInteger(ini, K::DescripcionApunte, s.DescripcionApunte);
    scope.Save();
}

std::string TConfiguracionModel::OutputFolder(const TIniFile& ini, const std::string& appFolder) {
    std::string folder = ini.ReadString(Section, GeneralKeyInfo(TGeneralKey::RutaFichero).Name, appFolder);
    // Trim serves only the test: a folder of blanks alone gives appFolder, while any other folder
    // is returned as stored, surrounding blanks included.
    return Trim(folder).empty() ? appFolder : folder;
}
