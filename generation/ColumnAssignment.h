#pragma once
// What the column dialog shows and writes, without widgets: one row per
// field of a template, the header list each row chooses from, the row that
// a separate VAT register hides, the proposal of a saved section, and the
// section written on acceptance.
#include <string>
#include <vector>

#include "ColumnHeaders.h"

class TIniFile;

// The main window's three separate-VAT-register boxes.
struct TVatRegisterBoxes {
    bool Venta = false;
    bool Compra = false;
    bool Bienes = false;
};

class TColumnAssignment {
public:
    struct Row {
        std::string Caption;
        bool Hidden = false;
        int Selected = -1;  // index in Headers(), -1 when nothing is chosen
    };

    TColumnAssignment(std::string templateName, const std::vector<std::string>& fieldNames,
                      std::vector<std::string> headers, TVatRegisterBoxes boxes);
    TColumnAssignment(std::string templateName, const std::vector<std::string>& fieldNames,
                      columns::THeaderList headers, TVatRegisterBoxes boxes);

    const std::string& TemplateName() const { return templateName_; }
    const columns::THeaderList& Headers() const { return headers_; }
    std::vector<Row>& Rows() { return rows_; }
    const std::vector<Row>& Rows() const { return rows_; }

    // True when the template's section holds at least one line (even unchosen fields).
    bool HasSavedSection(const TIniFile& ini) const;
    // The saved lines of the template's section that name a header.
    std::vector<columns::TColumnLine> SavedLines(const TIniFile& ini) const;
    // Selects, for each row still without a choice, the header of the first
    // saved line whose key is the row's caption and whose header is in the list.
    void Propose(const std::vector<columns::TColumnLine>& lines);
    // What to tell the user when `lines` name, for shown rows still without a
    // choice, headers the list does not hold: those fields would be left
    // empty, and every record generated without them. Empty when none.
    std::string UnfoundMessage(const std::vector<columns::TColumnLine>& lines) const;
    // Writes every row, hidden ones included, in order: the chosen header
    // quoted, '' for none; the file is written once, with all of them or none.
    void Save(TIniFile& ini) const;

    // The cell account field, hidden when the type's VAT register is separate.
    static bool RowHidden(const std::string& templateName, int fieldIndex, TVatRegisterBoxes boxes);

private:
    std::string templateName_;
    columns::THeaderList headers_;
    std::vector<Row> rows_;
};
