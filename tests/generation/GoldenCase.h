#pragma once
// The golden generation's case: its configuration and six workbooks written
// into a folder, and the replay script that ticks every type, answers the
// three warnings and chooses the columns. golden/expected_suenlace.dat is the
// file it must give, through the main window or through the core alone.
#include <string>

#include "FileUtils.h"
#include "UiTestEnvironment.h"

// The sales, purchases and journal books of the case, as typed in Spain: dates and amounts as texts.
inline SheetRows GoldenSales() {
    return {
        {"Fecha", "Fecha factura", "Factura", "Cuenta", "NIF", "Cliente", "Total", "Base", "% IVA", "Cuota"},
        {"15/01/2025", "15/01/2025", "V-001", "4300009", "", "Pescadería Núñez", "121,00", "100,00", "21", "21,00"},
        {"15/01/2025", "", "V-001", "", "", "", "110,00", "100,00", "10", "10,00"},
        {"15/01/2025", "", "V-001", "", "", "", "105,00", "100,00", "5", "5,00"},
        {"20/01/2025", "20/01/2025", "V-002", "", "B-12.345.678", "Comercial Ana SL", "1.210,00", "1.000,00", "21",
         "210,00"},
        {"25/01/2025", "25/01/2025", "V-003R", "4300009", "", "Pescadería Núñez", "-60,50", "-50,00", "21", "-10,50"}};
}

inline SheetRows GoldenPurchases() {
    return {{"Fecha", "Fecha factura", "Factura", "Cuenta", "NIF", "Proveedor", "Total", "Base", "% IVA", "Cuota",
             "Base ret.", "% ret.", "Retención"},
            {"05/02/2025", "03/02/2025", "C-77", "", "A-87654321", "Asesores Luis SL", "106,00", "100,00", "21",
             "21,00", "100,00", "15", "15,00"}};
}

inline std::vector<SheetRows> GoldenJournal() {
    SheetRows journalHeader = {
        {"Asiento", "Concepto", "Fecha", "Descripción", "Cuenta debe", "Cuenta haber", "Debe", "Haber"}};
    SheetRows sheet1 = journalHeader, sheet2 = journalHeader;
    for (auto r : SheetRows{{"1", "Asiento de apertura", "01/01/2025", "Caja", "5700000", "", "1.000,00", ""},
                            {"1", "Asiento de apertura", "01/01/2025", "Capital", "", "1000000", "", "1.000,00"},
                            {"2", "Compra material", "10/01/2025", "Material", "6020000", "", "50,00", ""},
                            {"2", "Compra material", "", "Caja", "", "5700000", "", "50,00"}})
        sheet1.push_back(r);
    for (auto r : SheetRows{{"3", "Cobro cliente", "20/01/2025", "Caja", "5700000", "", "121,00", ""},
                            {"3", "Cobro cliente", "20/01/2025", "Cliente", "", "4300001", "", "121,00"},
                            {"4", "Asiento de cierre", "31/12/2025", "Caja", "", "5700000", "", "1.071,00"},
                            {"4", "Asiento de cierre", "31/12/2025", "Capital", "1000000", "", "1.071,00", ""}})
        sheet2.push_back(r);
    return {sheet1, sheet2};
}

inline void WriteGoldenCase(const std::string& dir) {
    WriteFile(dir + "/config.ini", "[GENERAL]\r\nRuta Fichero=" + dir +
                                       "/out\r\nColumna NIF=A\r\nColumna Subcuenta=B\r\n"
                                       "Facturas Multiples Filas=1\r\nAsientos Cierre=1\r\n");
    WriteWorkbook(dir + "/ventas.xlsx", {GoldenSales()});
    WriteWorkbook(dir + "/compras.xlsx", {GoldenPurchases()});
    WriteWorkbook(
        dir + "/bienes.xlsx",
        {{{"Fecha", "Factura", "Cuenta", "Contrapartida", "Proveedor", "Total", "Base", "% IVA", "Cuota"},
          {"10/02/2025", "BI-1", "4000003", "2170000", "Maquinaria Sur SA", "1.210,00", "1.000,00", "21", "210,00"}}});
    WriteWorkbook(dir + "/diario.xlsx", GoldenJournal());
    WriteWorkbook(dir + "/cuentas.xlsx", {{{"Subcuenta", "Nombre", "NIF", "Calle", "Num", "Piso", "Puerta", "CP",
                                            "Provincia", "Telefono", "Email", "Municipio"},
                                           {"4300001", "Comercial Ana SL", "B-12.345.678", "Mayor", "12", "2", "B",
                                            "28001", "Madrid", "910000001", "ana@example.com", "Madrid"},
                                           {"4000002", "Asesores Luis SL", "A87654321", "Real", "5", "", "", "08001",
                                            "Barcelona", "930000002", "luis@example.com", "Barcelona"}}});
    WriteWorkbook(dir + "/plan.xlsx", {{{"NIF", "Subcuenta"},
                                        {"B12345678", "4000005"},
                                        {"b12345678", "4300001"},
                                        {"A87654321", "4000002"},
                                        {"A87654321", ""}}});
}

inline const char* GoldenScript() {
    return R"({
  "configuration": "config.ini",
  "today": "2025-03-31",
  "workbooks": {"sales": "ventas.xlsx", "purchases": "compras.xlsx", "capital_goods": "bienes.xlsx",
                "journal": "diario.xlsx", "chart": "cuentas.xlsx", "lookup": "plan.xlsx"},
  "options": {"eA3_NumeroEmpresa": "1", "edEjercicioPlanContable": "2025",
              "cbRegistroIvaVenta": false, "cbRegistroIvaCompra": false, "cbRegistroIvaBienes": false,
              "edContenidoApertura": "apertura", "edColumnaApertura": "B",
              "lbContenidoAsientos": ["CIERRE"], "lbColumnasCierre": ["B"]},
  "columns": {
    "sales": {"FECHA": "Fecha", "FECHA FACTURA": "Fecha factura", "Nº FACTURA": "Factura",
              "CUENTA CONTABLE": "Cuenta", "NIF/CIF": "NIF", "NOMBRE CLIENTE": "Cliente", "IMPORTE TOTAL": "Total",
              "BASE IMPONIBLE 1": "Base", "% IVA 1": "% IVA", "CUOTA IVA 1": "Cuota"},
    "purchases": {"FECHA": "Fecha", "FECHA FACTURA": "Fecha factura", "Nº FACTURA": "Factura",
                  "CUENTA CONTABLE": "Cuenta", "NIF/CIF": "NIF", "NOMBRE PROVEEDOR": "Proveedor",
                  "IMPORTE TOTAL": "Total", "BASE IMPONIBLE 1": "Base", "% IVA 1": "% IVA", "CUOTA IVA 1": "Cuota",
                  "BASE RETENCIÓN": "Base ret.", "% RETENCION": "% ret.", "CUOTA RETENCION": "Retención"},
    "capital_goods": {"FECHA": "Fecha", "Nº FACTURA": "Factura", "CUENTA CONTABLE": "Cuenta",
                      "CONTRAPARTIDA": "Contrapartida", "NOMBRE PROVEEDOR": "Proveedor", "IMPORTE TOTAL": "Total",
                      "BASE IMPONIBLE 1": "Base", "% IVA 1": "% IVA", "CUOTA IVA 1": "Cuota"},
    "journal": {"NUM. ASIENTO": "Asiento", "DESC. APUNTE": "Concepto", "FECHA": "Fecha",
                "DESC. CUENTA": "Descripción", "CUENTA DEBE": "Cuenta debe", "CUENTA HABER": "Cuenta haber",
                "IMPORTE DEBE": "Debe", "IMPORTE HABER": "Haber"},
    "chart": {"SUBCUENTA": "Subcuenta", "DECRIPCION SUBCUENTA": "Nombre", "NIF": "NIF", "VIA PUBLICA": "Calle",
              "NUMERO": "Num", "PISO": "Piso", "PUERTA": "Puerta", "CODIGO POSTAL": "CP", "PROVINCIA": "Provincia",
              "TELEFONO": "Telefono", "EMAIL": "Email", "MUNICIPIO": "Municipio"}
  },
  "answers": [
    {"caption": "Advertencia", "text": "Está intentando importar facturas de venta", "answer": "Yes"},
    {"caption": "Advertencia", "text": "Está intentando importar facturas de compra", "answer": "Yes"},
    {"caption": "Advertencia", "text": "Está intentando importar bienes de inversión", "answer": "Yes"}
  ]
})";
}
