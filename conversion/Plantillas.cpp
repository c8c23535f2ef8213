/*
 * Builds each workbook kind's caption list and keeps the template's settings lines. Each
 * template's constructor calls Setup, which runs the kind's hook and adds empty NOMBRE_PLANTILLA
 * and EXCEL_FILENAME lines. SetTemplateName then overwrites the name line with the quoted kind
 * name. The three invoice kinds share one caption list that differs only in its seventh caption.
 * The journal's list depends on the general configuration read at call time.
 */
#include "Plantillas.h"

#include "GeneralSettings.h"
#include "PlanoraData.h"
#include "SysUtils.h"

namespace {
// Gives 27 captions: nine fixed ones around `seventh`, fifteen for the three tax lines, and three
// for withholding.
TStringList InvoiceCaptions(const char* seventh) {
    TStringList l;
    for (const char* c : {"FECHA", "FECHA FACTURA", "Nº FACTURA", "CUENTA CONTABLE", "CONTRAPARTIDA", "NIF/CIF"})
        l.Add(c);
    l.Add(seventh);
    l.Add("SUBTIPO FACTURA");
    l.Add("IMPORTE TOTAL");
    for (int i = 1; i <= 3; ++i) {
        std::string n = std::to_string(i);
        // For example, i = 2 adds "BASE IMPONIBLE 2" through "CUOTA RECARGO 2", keeping each tax
        // line's five captions together.
        for (const char* c : {"BASE IMPONIBLE ", "% IVA ", "CUOTA IVA ", "% RECARGO ", "CUOTA RECARGO "}) l.Add(c + n);
    }
    l.Add("BASE RETENCIÓN");
    l.Add("% RETENCION");
    l.Add("CUOTA RETENCION");
    return l;
}
}  // namespace

void TPlantillaPlanora::Setup() {
    SetupHook();
    settings_.Add("NOMBRE_PLANTILLA=");
    settings_.Add("EXCEL_FILENAME=");
}

void TPlantillaPlanora::SetTemplateName(const AnsiString& name) {
    std::string line = "NOMBRE_PLANTILLA=\"" + name.ToUtf8() + "\"";
    // Setup has already added "NOMBRE_PLANTILLA=", so the name replaces that line and the section
    // keeps a single name line; a line is added only when none exists.
    int i = settings_.IndexOfName("NOMBRE_PLANTILLA");
    if (i < 0) settings_.Add(line);
    else settings_[i] = line;
}

AnsiString TPlantillaPlanora::GetTemplateName() const {
    // Strips every double quote, so the stored "EMITIDAS" in quotes reads back as EMITIDAS; a
    // quote inside a name would be dropped too.
    return AnsiString::FromUtf8(StringReplaceAll(settings_.Values("NOMBRE_PLANTILLA"), "\"", ""));
}

TPlantillaPlanoraEmitidas::TPlantillaPlanoraEmitidas() {
    Setup();
    SetTemplateName("EMITIDAS");
}
TStringList TPlantillaPlanoraEmitidas::GetFieldNames() { return InvoiceCaptions("NOMBRE CLIENTE"); }

TPlantillaPlanoraRecibidas::TPlantillaPlanoraRecibidas() {
    Setup();
    SetTemplateName("RECIBIDAS");
}
TStringList TPlantillaPlanoraRecibidas::GetFieldNames() { return InvoiceCaptions("NOMBRE PROVEEDOR"); }

TPlantillaPlanoraBienesInversion::TPlantillaPlanoraBienesInversion() {
    Setup();
    SetTemplateName("BIENESINVERSION");
}
TStringList TPlantillaPlanoraBienesInversion::GetFieldNames() { return InvoiceCaptions("NOMBRE PROVEEDOR"); }

TPlantillaPlanoraLibroDiario::TPlantillaPlanoraLibroDiario() {
    Setup();
    SetTemplateName("LIBRODIARIO");
}
TStringList TPlantillaPlanoraLibroDiario::GetFieldNames() {
    TStringList l;
    for (const char* c : {"NUM. ASIENTO", "DESC. APUNTE", "FECHA", "DESC. CUENTA", "CUENTA DEBE", "CUENTA HABER",
                          "IMPORTE DEBE", "IMPORTE HABER"})
        l.Add(c);
    // Read on every call, so two calls around a configuration change can return eight and then
    // nine captions.
    if (ReadGeneralBool(TGeneralKey::DebeHaberMismaColumna)) l.Add("DEBE/HABER");
    return l;
}

TPlantillaPlanoraPlanContable::TPlantillaPlanoraPlanContable() {
    Setup();
    SetTemplateName("PLANCONTABLE");
}
TStringList TPlantillaPlanoraPlanContable::GetFieldNames() {
    TStringList l;
    for (const char* c : {"SUBCUENTA", "DECRIPCION SUBCUENTA", "NIF", "VIA PUBLICA", "NUMERO", "PISO", "PUERTA",
                          "CODIGO POSTAL", "PROVINCIA", "TELEFONO", "EMAIL", "MUNICIPIO"})
        l.Add(c);
    return l;
}
