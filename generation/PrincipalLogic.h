#pragma once
// The main window's rules without widgets: which separate-VAT-register boxes
// a click on a record-type box ticks, the count shown for an opened workbook,
// and the two closing-entry list editors.
#include <string>
#include <vector>

// The record types in the order of their boxes, tabs and conversions.
enum TRecordType { rtFactVenta = 0, rtFactCompra = 1, rtBienInv = 2, rtLibroDiario = 3, rtPlanContable = 4 };
constexpr int RecordTypeCount = 5;

struct TRecordTicks {
    bool Type[RecordTypeCount] = {true, false, false, false, false};  // the form's defaults: sales only
};

// The VAT boxes of sales, purchases and capital goods.
struct TVatTicks {
    bool Box[3] = {false, false, false};
};

// After a click on the box of `clicked` (the ticks already show its new
// state): an invoice type ticks its own VAT box while the journal is ticked;
// a ticked journal ticks the VAT box of every ticked invoice type. Nothing
// is ever unticked here.
TVatTicks ApplyRecordTypeClick(TRecordType clicked, const TRecordTicks& ticks, TVatTicks vat);

// "100 Registros" for one worksheet (the used range's rows less the header
// row), "3 Hojas" for more than one.
std::string CountLabelText(int worksheetCount, int usedRows);

// A list box with its edit and its add and delete buttons.
class TListEditor {
public:
    enum class Kind { Texts, Columns };
    explicit TListEditor(Kind kind) : kind_(kind) {}

    std::vector<std::string> Items;
    int Selected = -1;
    std::string Edit;

    // Clicking the list copies the selected item into the edit.
    void Click();
    // The edit replaces the selected item, or is appended; then the edit is
    // emptied and the selection cleared. The texts list refuses an empty
    // text; the columns list anything but column letters. Answers whether
    // the edit was taken.
    bool Add();
    // Deletes the selected item; the texts list also empties its edit.
    void Delete();

private:
    Kind kind_;
};
