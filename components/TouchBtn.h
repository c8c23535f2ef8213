#pragma once
// The touch-button grid: large buttons (TTouchBtn items) laid out on a parent
// control as pages of Cols x Rows, with paging items ("<" and ">") inserted by
// the grid when the items do not fit on one page. An item may own a second
// grid that its click shows. Each item draws its button from a picture,
// fitted once per picture and button size and kept in the "pics_cache" folder.
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BitBtnWithColor.h"
#include "Graphics.h"
#include "ImageList.h"

class TSetTouchBtn;

// A click handler; Sender is the button clicked.
using TButtonClickEvent = std::function<void(TBitBtnWithColor* sender)>;

// The colour of an item whose Color is clNone.
constexpr TColor kTouchBtnDefaultColor = 0x12C1DA;

class TTouchBtn {
public:
    explicit TTouchBtn(TSetTouchBtn* owner);
    ~TTouchBtn();
    TTouchBtn(const TTouchBtn&) = delete;
    TTouchBtn& operator=(const TTouchBtn&) = delete;

    std::string Key;
    std::string Caption;
    // The button, placed on the grid's parent. Null once the parent has
    // deleted it.
    QPointer<TBitBtnWithColor> Button;
    TColor Color = clNone;
    TColor SelectedColor = clNone;
    TFont Font;
    std::string Hint;
    TButtonLayout Layout = blGlyphLeft;
    // Owned: created by the holder with TSetTouchBtn(this).
    TSetTouchBtn* SubGrid = nullptr;
    std::string Picture;
    std::string CachedPicture;
    TButtonClickEvent OnClick;
    // A ready glyph; when set it is used instead of Picture.
    QImage Glyph;
    TSetTouchBtn* Owner;

    // Picture = path; CachedPicture = the cache file for the button's size.
    void SetPicture(const std::string& path);
    // Colour, hint, font, then the glyph, the fitted picture or the caption.
    void ApplyAppearance();
    // Writes the fitted bitmap to CachedPicture in the format its extension
    // names (JPEG, BMP); other extensions write nothing.
    void SaveCachedPicture(const QImage& bitmap);
    void SetOnClick(TButtonClickEvent e) { OnClick = std::move(e); }

    bool IsPagingItem() const;
    // The colour the button shows when not selected.
    TColor NormalColor() const { return Color == clNone ? kTouchBtnDefaultColor : Color; }

private:
    friend class TSetTouchBtn;
    void DrawPicture(const std::string& source, bool cached);
    // Cleared when the item is destroyed, so that a click running at that
    // moment knows to stop.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class TSetTouchBtn {
public:
    TSetTouchBtn() = default;
    explicit TSetTouchBtn(TTouchBtn* ownerButton) : OwnerButton(ownerButton) {}
    ~TSetTouchBtn();
    TSetTouchBtn(const TSetTouchBtn&) = delete;
    TSetTouchBtn& operator=(const TSetTouchBtn&) = delete;

    QPointer<QWidget> Parent;
    // Values below 1 act as 1.
    int Cols = 0, Rows = 0;
    std::uint16_t Margin = 0;
    double MarginScale = 1.0;
    bool ShowCaptions = false;
    TColor PagingColor = clBtnFace;
    TImageList* SmallImages = nullptr;
    TImageList* LargeImages = nullptr;
    bool CascadeHide = false;
    std::vector<TTouchBtn*> Items;
    std::uint16_t ButtonWidth = 0, ButtonHeight = 0;
    int Count = 0;
    int ItemIndex = -1;
    int Page = 0;
    TTouchBtn* Selected = nullptr;
    TButtonClickEvent OnPageChange;
    int PageCount = 1;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TTouchBtn* OwnerButton = nullptr;

    TTouchBtn* AddButton(int position);
    TTouchBtn* Append() { return AddButton(Count); }
    // EListError out of range.
    TTouchBtn* GetItem(int index) const;
    int PerPage() const;
    // The items that are not paging items.
    int RealCount() const;
    // Paging items, sizes, positions and appearance. Nothing without Parent.
    void Arrange();
    void ShowPage(std::uint16_t page);
    void HidePage();
    void SetItemIndex(int index);
    void SetSelected(TTouchBtn* item);
    void Clear();

    // The click handlers of the items' buttons.
    void ButtonClick(TTouchBtn* item, TBitBtnWithColor* sender);
    void PagingClick(TTouchBtn* item, TBitBtnWithColor* sender);

private:
    void Suspend();
    void Resume(bool processMessages);
    int ColsUsed() const { return Cols < 1 ? 1 : Cols; }
    int RowsUsed() const { return Rows < 1 ? 1 : Rows; }
};

// The folder of the fitted pictures, with a trailing "/".
std::string PicsCacheFolder();
