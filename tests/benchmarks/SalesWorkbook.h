#pragma once
// The sales workbook the benchmarks measure, as a bookkeeper's would be: one
// row per invoice with a column for each of the 27 invoice fields, dates
// shown "dd/mm/yyyy", amounts '#,##0.00 "€"', 500 customer names with "ñ",
// random bases at 21 % (the same ones every run), texts as shared strings.
// Also the configuration and the column choices that map every field.
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace salesbook {

// Field caption of the column dialog -> the header in the workbook, in column order.
inline const std::vector<std::pair<std::string, std::string>>& Columns() {
    static const std::vector<std::pair<std::string, std::string>> columns = {
        {"FECHA", "Fecha"},
        {"FECHA FACTURA", "Fecha factura"},
        {"Nº FACTURA", "Factura"},
        {"CUENTA CONTABLE", "Cuenta"},
        {"CONTRAPARTIDA", "Contrapartida"},
        {"NIF/CIF", "NIF"},
        {"NOMBRE CLIENTE", "Cliente"},
        {"SUBTIPO FACTURA", "Subtipo"},
        {"IMPORTE TOTAL", "Total"},
        {"BASE IMPONIBLE 1", "Base 1"},
        {"% IVA 1", "% IVA 1"},
        {"CUOTA IVA 1", "Cuota IVA 1"},
        {"% RECARGO 1", "% Recargo 1"},
        {"CUOTA RECARGO 1", "Recargo 1"},
        {"BASE IMPONIBLE 2", "Base 2"},
        {"% IVA 2", "% IVA 2"},
        {"CUOTA IVA 2", "Cuota IVA 2"},
        {"% RECARGO 2", "% Recargo 2"},
        {"CUOTA RECARGO 2", "Recargo 2"},
        {"BASE IMPONIBLE 3", "Base 3"},
        {"% IVA 3", "% IVA 3"},
        {"CUOTA IVA 3", "Cuota IVA 3"},
        {"% RECARGO 3", "% Recargo 3"},
        {"CUOTA RECARGO 3", "Recargo 3"},
        {"BASE RETENCIÓN", "Base retención"},
        {"% RETENCION", "% Retención"},
        {"CUOTA RETENCION", "Retención"},
    };
    return columns;
}

// 500 different names, each with an "ñ".
inline std::string CustomerName(int n) {
    static const char* const first[] = {"Begoña", "Iñaki", "Nuria", "Joan",  "Maite", "Íñigo", "Toño",
                                        "Carmen", "Peñas", "Lucía", "Mikel", "Sara",  "Ramón", "Eva",
                                        "Andrés", "Noemí", "Jesús", "Aitor", "Rocío", "Xabier"};
    static const char* const last[] = {"Muñoz",   "Peña",    "Ibáñez",  "Núñez",   "Yáñez",   "Ordóñez", "Cañete",
                                       "Montaña", "Patiño",  "Castaño", "Carreño", "Toribio", "Ruiz",    "Sanz",
                                       "Gil",     "Vidal",   "Rey",     "Soto",    "Mora",    "Cano",    "Pardo",
                                       "Lozano",  "Serrano", "Campos",  "Viñas"};
    return std::string(first[n % 20]) + " " + last[n / 20 % 25] + (n % 2 ? " S.L." : " S.A.");
}

// Writes the workbook; false when libxlsxwriter could not.
inline bool Write(const std::string& path, int invoices) {
    lxw_workbook* wb = workbook_new(path.c_str());
    if (!wb) return false;
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Ventas");
    lxw_format* euro = workbook_add_format(wb);
    format_set_num_format(euro, "#,##0.00 \"€\"");
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "dd/mm/yyyy");
    const auto& columns = Columns();
    for (std::size_t c = 0; c < columns.size(); ++c)
        worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), columns[c].second.c_str(), nullptr);

    std::mt19937 random(2025);
    std::uniform_int_distribution<std::int64_t> cents(100, 500000);
    for (int i = 1; i <= invoices; ++i) {
        const lxw_row_t r = static_cast<lxw_row_t>(i);
        const int customer = static_cast<int>(random() % 500);
        const std::int64_t base = cents(random);
        const std::int64_t vat = (base * 21 + 50) / 100;
        lxw_datetime day = {2025, 1 + i % 12, 1 + i % 28, 0, 0, 0};
        lxw_datetime issued = {2025, 1 + i % 12, 1 + (i + 27) % 28, 0, 0, 0};
        char number[32];
        std::snprintf(number, sizeof number, "FV-2025-%06d", i);
        char account[16], taxId[16];
        std::snprintf(account, sizeof account, "43%08d", customer);
        std::snprintf(taxId, sizeof taxId, "B%08d", 10000000 + customer * 7919);
        lxw_col_t c = 0;
        worksheet_write_datetime(ws, r, c++, &day, date);
        worksheet_write_datetime(ws, r, c++, &issued, date);
        worksheet_write_string(ws, r, c++, number, nullptr);
        worksheet_write_string(ws, r, c++, account, nullptr);
        worksheet_write_string(ws, r, c++, "7000000000", nullptr);
        worksheet_write_string(ws, r, c++, taxId, nullptr);
        worksheet_write_string(ws, r, c++, CustomerName(customer).c_str(), nullptr);
        worksheet_write_string(ws, r, c++, "01", nullptr);
        worksheet_write_number(ws, r, c++, static_cast<double>(base + vat) / 100.0, euro);
        worksheet_write_number(ws, r, c++, static_cast<double>(base) / 100.0, euro);
        worksheet_write_number(ws, r, c++, 21, nullptr);
        worksheet_write_number(ws, r, c++, static_cast<double>(vat) / 100.0, euro);
        while (c < columns.size()) worksheet_write_number(ws, r, c++, 0, euro);
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

// Writes it in a child process, so that the writer's own memory (it holds
// every cell until it closes) never counts in the caller's peak.
inline bool WriteInChild(const std::string& path, int invoices) {
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) ::_exit(Write(path, invoices) ? 0 : 1);
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A configuration that writes "suenlace.dat" into outFolder; with
// `withColumns` its "EMITIDAS" section maps every field.
inline std::string Configuration(const std::string& outFolder, bool withColumns) {
    std::string text = "[GENERAL]\r\nRuta Fichero=" + outFolder + "\r\n";
    if (withColumns) {
        text += "[EMITIDAS]\r\n";
        for (const auto& [caption, header] : Columns()) text += caption + "='" + header + "'\r\n";
    }
    return text;
}

}  // namespace salesbook
