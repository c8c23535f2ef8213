/*
 * Maps the configuration settings to and from one ini section, key by key, and works out the
 * folder the link file is written to. Load and Save use the same key names in the same order. A
 * value survives a save followed by a load only while both lists stay in step, and the two
 * VAT-code key helpers are shared by both.
 */
#include "ConfiguracionModel.h"

#include "IniFiles.h"
#include "SysUtils.h"
#include "VistaPaths.h"

namespace {
// The purchase codes are not a simple count: there is no "05", so the index picks its code from
// this table.
const char* const kRecibidas[] = {"01", "02", "03", "04", "06", "07", "08"};
}

// i runs from 0 to 8: 0 gives "01 Emitidas" and 8 gives "09 Emitidas". A two-digit i+1 would gain
// an extra leading zero.
std::string TConfiguracionModel::EmitidasKey(int i) { return "0" + std::to_string(i + 1) + " Emitidas"; }

// i must stay within the seven codes of kRecibidas: for example, 4 gives "06 Recibidas".
std::string TConfiguracionModel::RecibidasKey(int i) { return std::string(kRecibidas[i]) + " Recibidas"; }

std::string TConfiguracionModel::DefaultOutputFolder(const TVistaPaths& paths) {
    return paths.GetCommonAppDataPath() + "//Brivon Zodudevidez//Planora//";
}

TConfiguracionSettings TConfiguracionModel::Load(const TIniFile& ini, const std::string& defaultOutputFolder) {
    TConfiguracionSettings s;
    // Every key falls back to the value a default-constructed settings object holds, except the
    // output folder, which falls back to the caller's folder.
    const TConfiguracionSettings d;
    s.FormatoFecha = ini.ReadInteger(Section, "Formato Fecha", d.FormatoFecha);
    s.CCVentas = ini.ReadString(Section, "CC Ventas", d.CCVentas);
    s.CCCompras = ini.ReadString(Section, "CC Compras", d.CCCompras);
    s.CCDefectoCliente = ini.ReadString(Section, "CC Defecto Cliente", d.CCDefectoCliente);
    s.CCDefectoProveed = ini.ReadString(Section, "CC Defecto Proveed", d.CCDefectoProveed);
    s.RutaFichero = ini.ReadString(Section, "Ruta Fichero", defaultOutputFolder);
    s.FactRectificativas = ini.ReadBool(Section, "Facturas rectificativas", d.FactRectificativas);
    s.FacturasMultiplesFilas = ini.ReadBool(Section, "Facturas Multiples Filas", d.FacturasMultiplesFilas);
    // Nine sales codes and seven purchase codes, matching the ranges of the key helpers.
    for (int i = 0; i < 9; ++i) s.Emitidas[i] = ini.ReadString(Section, EmitidasKey(i), d.Emitidas[i]);
    for (int i = 0; i < 7; ++i) s.Recibidas[i] = ini.ReadString(Section, RecibidasKey(i), d.Recibidas[i]);
    s.ColumnaNif = ini.ReadString(Section, "Columna NIF", d.ColumnaNif);
    s.ColumnaSubcuenta = ini.ReadString(Section, "Columna Subcuenta", d.ColumnaSubcuenta);
    s.AsientosCierre = ini.ReadBool(Section, "Asientos Cierre", d.AsientosCierre);
    s.DebeHaberMismaColumna = ini.ReadBool(Section, "Debe Haber mismas columnas", d.DebeHaberMismaColumna);
    s.MascaraDebe = ini.ReadString(Section, "Mascara debe", d.MascaraDebe);
    s.DescripcionApunte = ini.ReadInteger(Section, "Descripcion Apunte", d.DescripcionApunte);
    return s;
}

void TConfiguracionModel::Save(TIniFile& ini, const TConfiguracionSettings& s) {
    ini.WriteInteger(Section, "Formato Fecha", s.FormatoFecha);
    ini.WriteString(Section, "CC Ventas", s.CCVentas);
    ini.WriteString(Section, "CC Compras", s.CCCompras);
    ini.WriteString(Section, "CC Defecto Cliente", s.CCDefectoCliente);
    ini.WriteString(Section, "CC Defecto Proveed", s.CCDefectoProveed);
    ini.WriteString(Section, "Ruta Fichero", s.RutaFichero);
    ini.WriteBool(Section, "Facturas rectificativas", s.FactRectificativas);
    ini.WriteBool(Section, "Facturas Multiples Filas", s.FacturasMultiplesFilas);
    for (int i = 0; i < 9; ++i) ini.WriteString(Section, EmitidasKey(i), s.Emitidas[i]);
    for (int i = 0; i < 7; ++i) ini.WriteString(Section, RecibidasKey(i), s.Recibidas[i]);
    ini.WriteString(Section, "Columna NIF", s.ColumnaNif);
    ini.WriteString(Section, "Columna Subcuenta", s.ColumnaSubcuenta);
    ini.WriteBool(Section, "Asientos Cierre", s.AsientosCierre);
    ini.WriteBool(Section, "Debe Haber mismas columnas", s.DebeHaberMismaColumna);
    ini.WriteString(Section, "Mascara debe", s.MascaraDebe);
    ini.WriteInteger(Section, "Descripcion Apunte", s.DescripcionApunte);
}

std::string TConfiguracionModel::OutputFolder(const TIniFile& ini, const std::string& appFolder) {
    std::string folder = ini.ReadString(Section, "Ruta Fichero", appFolder);
    // Unlike Load, this also falls back to appFolder when the stored folder is empty or only
    // spaces. "  " gives appFolder, and a real folder name is returned as stored.
    return Trim(folder).empty() ? appFolder : folder;
}
