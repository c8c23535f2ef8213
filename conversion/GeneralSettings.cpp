/*
 * Gives typed access to the keys of the GENERAL section through a table that holds, for each
 * TGeneralKey, its name, its type and two default texts. The dialog readers take an ini file from
 * the caller and fall back on the dialog default. The writers store a value under the key's name.
 * The generation readers look up the data module's configuration on every call and fall back on
 * the read default. Defaults are kept as texts and converted on each read: std::stoi for integers,
 * the first character for bools.
 */
#include "GeneralSettings.h"

#include "IniFiles.h"
#include "PlanoraData.h"

namespace {
using T = TGeneralKeyType;
// In the order of TGeneralKey.
const TGeneralKeyInfo kKeys[] = {
    {"Formato Fecha", T::Integer, "0", "0"},
    {"CC Ventas", T::Text, "7000000000", "7000000000"},
    {"CC Compras", T::Text, "6000000000", "6000000000"},
    {"CC Defecto Cliente", T::Text, "4300000000", "4300000000"},
    {"CC Defecto Proveed", T::Text, "4000000000", "4000000000"},
    {"Ruta Fichero", T::Text, "", ""},
    {"Facturas rectificativas", T::Bool, "1", "1"},
    {"Facturas Multiples Filas", T::Bool, "0", "0"},
    {"Columna NIF", T::Text, "A", "-1"},
    {"Columna Subcuenta", T::Text, "B", "-1"},
    {"Asientos Cierre", T::Bool, "0", "0"},
    {"Debe Haber mismas columnas", T::Bool, "0", "0"},
    {"Mascara debe", T::Text, "", ""},
    {"Descripcion Apunte", T::Integer, "0", "0"},
};

// Only a text whose first character is '1' is true, so "1" gives true and "0" gives false.
bool AsBool(const char* text) { return text[0] == '1'; }

// Null while the data module does not exist, which makes every generation reader below return its
// read default.
const TIniFile* Config() { return PlanoraData ? PlanoraData->ConfigIni.get() : nullptr; }
}  // namespace

// The enum's value indexes the table directly, so a key added to TGeneralKey needs its row at the
// same position in kKeys.
const TGeneralKeyInfo& GeneralKeyInfo(TGeneralKey key) { return kKeys[static_cast<int>(key)]; }

std::string DialogDefaultText(TGeneralKey key) { return GeneralKeyInfo(key).DialogDefault; }
int DialogDefaultInteger(TGeneralKey key) { return std::stoi(GeneralKeyInfo(key).DialogDefault); }
bool DialogDefaultBool(TGeneralKey key) { return AsBool(GeneralKeyInfo(key).DialogDefault); }

std::string ReadDialogText(const TIniFile& ini, TGeneralKey key) {
    const TGeneralKeyInfo& k = GeneralKeyInfo(key);
    return ini.ReadString(GeneralSection, k.Name, k.DialogDefault);
}
int ReadDialogInteger(const TIniFile& ini, TGeneralKey key) {
    const TGeneralKeyInfo& k = GeneralKeyInfo(key);
    return ini.ReadInteger(GeneralSection, k.Name, std::stoi(k.DialogDefault));
}
bool ReadDialogBool(const TIniFile& ini, TGeneralKey key) {
    const TGeneralKeyInfo& k = GeneralKeyInfo(key);
    return ini.ReadBool(GeneralSection, k.Name, AsBool(k.DialogDefault));
}
void WriteGeneralText(TIniFile& ini, TGeneralKey key, const std::string& value) {
    ini.WriteString(GeneralSection, GeneralKeyInfo(key).Name, value);
}
void WriteGeneralInteger(TIniFile& ini, TGeneralKey key, int value) {
    ini.WriteInteger(GeneralSection, GeneralKeyInfo(key).Name, value);
}
void WriteGeneralBool(TIniFile& ini, TGeneralKey key, bool value) {
    ini.WriteBool(GeneralSection, GeneralKeyInfo(key).Name, value);
}

std::string ReadGeneralText(TGeneralKey key) {
    const TGeneralKeyInfo& k = GeneralKeyInfo(key);
    const TIniFile* ini = Config();
    // Without a loaded configuration the read default is returned as a string, and no file is
    // touched.
    return ini ? ini->ReadString(GeneralSection, k.Name, k.ReadDefault) : std::string(k.ReadDefault);
}
int ReadGeneralInteger(TGeneralKey key) {
    const TGeneralKeyInfo& k = GeneralKeyInfo(key);
    const TIniFile* ini = Config();
    const int def = std::stoi(k.ReadDefault);
    return ini ? ini->ReadInteger(GeneralSection, k.Name, def) : def;
}
bool ReadGeneralBool(TGeneralKey key) {
    const TGeneralKeyInfo& k = GeneralKeyInfo(key);
    const TIniFile* ini = Config();
    return ini ? ini->ReadBool(GeneralSection, k.Name, AsBool(k.ReadDefault)) : AsBool(k.ReadDefault);
}

std::string SubtypeKey(int code, const std::string& suffix) {
    // Pads a code below 10 with one zero, so 8 and "Recibidas" give "08 Recibidas".
    return (code < 10 ? "0" : "") + std::to_string(code) + " " + suffix;
}
