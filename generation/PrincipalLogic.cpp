/*
 * Holds the main window's rules without widgets: a click on a record-type box only ever ticks VAT
 * boxes, the count label shows either records or sheets, and TListEditor keeps its Selected index
 * and Edit text in step with Items.
 */
#include "PrincipalLogic.h"

#include "ColumnHeaders.h"

TVatTicks ApplyRecordTypeClick(TRecordType clicked, const TRecordTicks& ticks, TVatTicks vat) {
    bool journal = ticks.Type[rtLibroDiario];
    switch (clicked) {
        case rtFactVenta:
        case rtFactCompra:
        case rtBienInv:
            if (journal) vat.Box[clicked] = true;
            break;
        case rtLibroDiario:
            // The invoice types are 0 to 2, the same indices as vat.Box, so each type maps
            // straight to its own box.
            if (journal)
                for (int t = rtFactVenta; t <= rtBienInv; ++t)
                    if (ticks.Type[t]) vat.Box[t] = true;
            break;
        case rtPlanContable: break;
    }
    return vat;
}

std::string CountLabelText(int worksheetCount, int usedRows) {
    // Zero or one worksheet takes this branch: 101 used rows give "100 Registros".
    if (worksheetCount <= 1) return std::to_string(usedRows - 1) + " Registros";
    return std::to_string(worksheetCount) + " Hojas";
}

void TListEditor::Click() {
    if (Selected >= 0 && Selected < static_cast<int>(Items.size())) Edit = Items[static_cast<std::size_t>(Selected)];
}

bool TListEditor::Add() {
    bool ok = kind_ == Kind::Texts ? !Edit.empty() : columns::IsColumnLetters(Edit);
    if (!ok) return false;
    if (Selected >= 0 && Selected < static_cast<int>(Items.size())) Items[static_cast<std::size_t>(Selected)] = Edit;
    else Items.push_back(Edit);
    Edit.clear();
    Selected = -1;
    return true;
}

void TListEditor::Delete() {
    if (Selected < 0 || Selected >= static_cast<int>(Items.size())) return;
    Items.erase(Items.begin() + Selected);
    Selected = -1;
    // The columns list keeps its edit text after a delete.
    if (kind_ == Kind::Texts) Edit.clear();
}
