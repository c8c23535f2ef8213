#pragma once
// Section "GENERAL" of a configuration: every key with its type and its
// defaults. A key may have two: the one the settings dialog shows for a
// missing key and the one the generation reads with ("Columna NIF" is "A" in
// the dialog, but "-1", not configured, for the lookup). The generation reads
// a key afresh on every use, so that a change to the file between two rows is
// seen by the next one.
#include <string>

class TIniFile;

enum class TGeneralKey {
    FormatoFecha,
    CCVentas,
    CCCompras,
    CCDefectoCliente,
    CCDefectoProveed,
    RutaFichero,
    FacturasRectificativas,
    FacturasMultiplesFilas,
    ColumnaNif,
    ColumnaSubcuenta,
    AsientosCierre,
    DebeHaberMismaColumna,
    MascaraDebe,
    DescripcionApunte,
};

enum class TGeneralKeyType { Text, Integer, Bool };

struct TGeneralKeyInfo {
    const char* Name;
    TGeneralKeyType Type;
    // Defaults as texts ("1" and "0" for a bool). "Ruta Fichero" has none
    // here: both of its defaults are folders of the machine, which the dialog
    // and the generation give themselves.
    const char* DialogDefault;
    const char* ReadDefault;
};

constexpr const char* GeneralSection = "GENERAL";

const TGeneralKeyInfo& GeneralKeyInfo(TGeneralKey key);

// The dialog's default of a key, typed.
std::string DialogDefaultText(TGeneralKey key);
int DialogDefaultInteger(TGeneralKey key);
bool DialogDefaultBool(TGeneralKey key);

// The key as the settings dialog reads and writes it, with the dialog's default.
std::string ReadDialogText(const TIniFile& ini, TGeneralKey key);
int ReadDialogInteger(const TIniFile& ini, TGeneralKey key);
bool ReadDialogBool(const TIniFile& ini, TGeneralKey key);
void WriteGeneralText(TIniFile& ini, TGeneralKey key, const std::string& value);
void WriteGeneralInteger(TIniFile& ini, TGeneralKey key, int value);
void WriteGeneralBool(TIniFile& ini, TGeneralKey key, bool value);

// The key of the current configuration (the data module's) as the
// generation reads it, with the generation's default; the default when no
// configuration is loaded.
std::string ReadGeneralText(TGeneralKey key);
int ReadGeneralInteger(TGeneralKey key);
bool ReadGeneralBool(TGeneralKey key);

// "01 Emitidas", "08 Recibidas": the subtype text keys; code from 1 to 9.
std::string SubtypeKey(int code, const std::string& suffix);
