/*
 * Builds the column dialog's rows from a template's field names, each row starting with no choice
 * (-1) and the fourth field hidden when the template's record kind has its separate VAT register
 * box ticked. A section read by SavedLines feeds Propose, which picks the headers still in the
 * list, and then UnfoundMessage, which reports the saved headers Propose could not place. Save
 * writes every row back. UnfoundMessage only looks at rows still without a choice, so Propose must
 * run first or every saved field would be reported.
 */
#include "ColumnAssignment.h"

#include "IniFiles.h"
#include "RecordKinds.h"

// Delegates to the other constructor, so plain header texts become a THeaderList that offers them
// as they are given.
TColumnAssignment::TColumnAssignment(std::string templateName, const std::vector<std::string>& fieldNames,
                                     std::vector<std::string> headers, TVatRegisterBoxes boxes)
    : TColumnAssignment(std::move(templateName), fieldNames, columns::THeaderList(std::move(headers)), boxes) {}

TColumnAssignment::TColumnAssignment(std::string templateName, const std::vector<std::string>& fieldNames,
                                     columns::THeaderList headers, TVatRegisterBoxes boxes)
    : templateName_(std::move(templateName)), headers_(std::move(headers)) {
    // Row i belongs to field name i, so the fourth name is the field RowHidden tests.
    for (std::size_t i = 0; i < fieldNames.size(); ++i)
        rows_.push_back({fieldNames[i], RowHidden(templateName_, static_cast<int>(i), boxes), -1});
}

bool TColumnAssignment::RowHidden(const std::string& name, int fieldIndex, TVatRegisterBoxes boxes) {
    // Only field index 3 can hide. For the sales section with Venta ticked it hides; with Venta
    // unticked, or in any other section, it stays shown.
    if (fieldIndex != 3) return false;
    return (name == RecordKind(rtFactVenta).Section && boxes.Venta) ||
           (name == RecordKind(rtFactCompra).Section && boxes.Compra) ||
           (name == RecordKind(rtBienInv).Section && boxes.Bienes);
}

// Reads the raw section values, so a section whose fields were all saved unchosen still counts,
// although SavedLines drops those lines.
bool TColumnAssignment::HasSavedSection(const TIniFile& ini) const {
    TStringList lines;
    ini.ReadSectionValues(templateName_, lines);
    return lines.Count() > 0;
}

std::vector<columns::TColumnLine> TColumnAssignment::SavedLines(const TIniFile& ini) const {
    return columns::ReadColumnSection(ini, templateName_);
}

void TColumnAssignment::Propose(const std::vector<columns::TColumnLine>& lines) {
    for (Row& row : rows_) {
        for (const columns::TColumnLine& line : lines) {
            // Once a row has a choice, later lines for its caption are ignored. A line whose
            // header is not in the list leaves -1, so the next line with the same key is tried.
            if (row.Selected >= 0) break;
            if (line.Key != row.Caption) continue;
            row.Selected = headers_.Find(line.Value);
        }
    }
}

std::string TColumnAssignment::UnfoundMessage(const std::vector<columns::TColumnLine>& lines) const {
    // For each record kind whose section is this template, its MergedOf text is added to the place
    // the message names.
    std::string in = " en el Excel";
    for (int t = 0; t < RecordTypeCount; ++t)
        if (templateName_ == RecordKind(t).Section) in += std::string(" ") + RecordKind(t).MergedOf;
    std::string text;
    int fields = 0;
    for (const Row& row : rows_) {
        // Hidden and chosen rows are skipped, and a shown row with no line keyed by its caption
        // adds nothing.
        if (row.Hidden || row.Selected >= 0) continue;
        // The first line of the field names it, as the file gives its value.
        for (const columns::TColumnLine& line : lines) {
            if (line.Key != row.Caption) continue;
            text += "La columna \"" + line.Value + "\" asignada al campo " + row.Caption + " ya no está" + in + ".\n";
            ++fields;
            break;
        }
    }
    // No unplaced field gives the empty text, which callers read as nothing to tell.
    if (fields == 0) return text;
    return text + (fields == 1 ? "Se muestra sin asignar: elija de nuevo su columna antes de aceptar."
                               : "Se muestran sin asignar: elija de nuevo sus columnas antes de aceptar.");
}

void TColumnAssignment::Save(TIniFile& ini) const {
    // The whole section in one replacement of the file, not one per field.
    TIniWriteScope scope(ini);
    for (const Row& row : rows_) {
        // A Selected outside the list is written as no choice, just like -1.
        std::string header = row.Selected >= 0 && row.Selected < static_cast<int>(headers_.size())
                                 ? headers_[static_cast<std::size_t>(row.Selected)]
                                 : std::string();
        // Quoting keeps an apostrophe inside a header, and it writes no choice as ''.
        ini.WriteString(templateName_, row.Caption, columns::QuoteColumnValue(header));
    }
    scope.Save();
}
