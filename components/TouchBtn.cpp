/*
 * Builds grids of touch buttons: TSetTouchBtn owns its TTouchBtn items, each with one
 * TBitBtnWithColor on the grid's Parent and an optional sub-grid that it owns. Arrange splits the
 * items into pages of ColsUsed by RowsUsed, inserts Next and Prev paging items at page borders,
 * places every page over the same area and paints each item's picture fitted to its button.
 * ShowPage and HidePage then show one page at a time, and fitted pictures are cached under
 * pics_cache, named by button size. Clicks run through ButtonClick or PagingClick, which keep the
 * item's alive flag and the clicksRunning count so that an item destroyed during a click is not
 * used after it.
 */
#include "TouchBtn.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "Application.h"
#include "Classes.h"
#include "FileUtils.h"
#include "PngImage.h"
#include "Prompt.h"
#include "Resample.h"
#include "SysUtils.h"
#include "Ucustomgraphutils.h"
#include "VistaPaths.h"

namespace {
// Clicks of grid buttons running now. While one runs, a destroyed item's
// button is deleted once control is back in the event loop, never under the
// click that is still using it.
int clicksRunning = 0;

// Held for the length of each click handler; the destructor decrements even when the handler
// throws.
struct ClickScope {
    ClickScope() { ++clicksRunning; }
    ~ClickScope() { --clicksRunning; }
    ClickScope(const ClickScope&) = delete;
    ClickScope& operator=(const ClickScope&) = delete;
};

// The system's MulDiv: a x b / c rounded half away from zero, without overflow.
int MulDiv(int a, int b, int c) {
    // A zero divisor gives -1 rather than dividing; for example MulDiv(50, 3, 4) is 37.5 rounded
    // to 38, and MulDiv(-50, 3, 4) is -38.
    if (c == 0) return -1;
    double v = static_cast<double>(a) * b / c;
    return static_cast<int>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// A cached copy is used only when it is at least as new as its picture.
bool CacheIsCurrent(const std::string& cache, const std::string& picture) {
    std::error_code e1, e2;
    auto cached = std::filesystem::last_write_time(cache, e1);
    // No readable time for the cache file means no usable cache.
    if (e1) return false;
    auto original = std::filesystem::last_write_time(picture, e2);
    // When the picture's time cannot be read, the cache is taken as current.
    return e2 || cached >= original;
}

// Flattens the image onto white in RGB32, so transparent parts become white.
QImage Opaque(const QImage& image) {
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, image);
    return out;
}

std::string ErrorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        // Anything that is not an exception gives an empty message.
        return {};
    }
}

const char* const kNextCaption = "Next";
const char* const kPrevCaption = "Prev";
}  // namespace

std::string PicsCacheFolder() {
    TVistaPaths* paths = TVistaPaths::GetInstance();
    // Without the all-users folder there is no cache: never a folder at the root.
    if (paths->GetCommonAppDataPath().empty()) return {};
    return paths->GetCommonAppDataPath() + paths->AppSubfolder + "/pics_cache/";
}

// ---------------------------------------------------------------------------
// TTouchBtn

TTouchBtn::TTouchBtn(TSetTouchBtn* owner) : Owner(owner) {}

// Clears the alive flag first, so a click handler holding it stops after any call that destroyed
// this item; the owned sub-grid is emptied and deleted.
TTouchBtn::~TTouchBtn() {
    *alive_ = false;
    if (SubGrid) {
        SubGrid->Clear();
        delete SubGrid;
        SubGrid = nullptr;
    }
    if (TBitBtnWithColor* b = Button.data()) {
        // Disconnected so no later click reaches the deleted item; the glyph is dropped at once.
        b->disconnect();
        b->SetGlyph(QImage());
        // Inside a click the button may still be on the call stack, so it is hidden and deleted
        // later from the event loop.
        if (clicksRunning > 0) {
            b->hide();
            b->deleteLater();
        } else {
            delete b;
        }
    }
}

bool TTouchBtn::IsPagingItem() const {
    // Both the hint and the caption must match, so an item captioned Next without the hint > stays
    // a normal item.
    return (Hint == ">" && Caption == kNextCaption) || (Hint == "<" && Caption == kPrevCaption);
}

void TTouchBtn::SetPicture(const std::string& path) {
    Picture = path;
    const std::string name = ExtractFileName(path);
    const std::string ext = ExtractFileExt(path);
    const std::string bare = ext.empty() ? name : StringReplaceAll(name, ext, "");
    const int height = Button ? Button->height() : 0;
    const int width = Button ? Button->width() : 0;
    const std::string folder = PicsCacheFolder();
    // No data folder means no cache name, and pictures are then fitted on every call.
    if (folder.empty()) {
        CachedPicture.clear();
        return;
    }
    // Example: /img/logo.png on a button 80 high and 120 wide gives
    // pics_cache/logo_cached80_120.png; without a button both sizes are 0.
    CachedPicture = folder + bare + "_cached" + std::to_string(height) + "_" + std::to_string(width) + ext;
}

void TTouchBtn::ApplyAppearance() {
    TBitBtnWithColor* b = Button.data();
    if (!b) return;
    b->SetColor(NormalColor());
    // The caption stands in when there is no hint.
    b->SetHint(QString::fromStdString(Hint.empty() ? Caption : Hint));
    b->Font().Name = Font.Name;
    b->Font().Color = Font.Color;
    b->Font().Style = Font.Style;
    b->Font().Size = Font.Size;
    b->FontChanged();
    // Recomputed here so the cache name follows the button's current size.
    SetPicture(Picture);

    std::string source;
    bool cached = false;
    // A current cache is preferred; otherwise the picture itself when it exists, or no source.
    if (!CachedPicture.empty() && FileExists(CachedPicture) && CacheIsCurrent(CachedPicture, Picture)) {
        source = CachedPicture;
        cached = true;
    } else if (!Picture.empty() && FileExists(Picture)) {
        source = Picture;
    }
    // A preset Glyph wins over any picture and keeps its own Layout.
    if (!Glyph.isNull()) {
        b->SetGlyph(Glyph);
        b->SetLayout(Layout);
        return;
    }
    if (source.empty()) {
        b->SetCaption(QString::fromStdString(Caption));
        return;
    }
    try {
        DrawPicture(source, cached);
    } catch (...) {
        // Picture failures are shown as messages, not raised to the caller.
        ShowMessage(ErrorText(std::current_exception()));
    }
}

void TTouchBtn::DrawPicture(const std::string& source, bool cached) {
    TBitBtnWithColor* b = Button.data();
    // With a picture, the caption is kept only when the owning grid shows captions.
    if (Owner && Owner->ShowCaptions) b->SetCaption(QString::fromStdString(Caption));
    const bool png = UpperCase(ExtractFileExt(source)) == ".PNG";
    TPngImage pngPicture;
    QImage picture;
    auto load = [&](const std::string& path) {
        if (png) pngPicture.LoadFromFile(path);
        else picture = LoadPictureFile(path);
    };
    // A cached copy is already fitted, so below it is neither resized nor saved again.
    if (cached) {
        try {
            load(source);
        } catch (const Exception&) {
            // A damaged copy is made again from the picture, without a word.
            cached = false;
            if (Picture.empty() || !FileExists(Picture)) throw;
            load(Picture);
        }
    } else {
        load(source);
    }

    // Room for the caption: three times the font height when the caption is not blank; for a
    // height of -12 that is 36 pixels.
    const int c = Trim(b->Caption().toStdString()).empty() ? 0 : 3 * std::abs(b->Font().Height());
    b->SetLayout(blGlyphTop);
    const int width = b->width(), height = b->height();
    const int aw = width - 2, ah = height - c;
    if (aw < 1 || ah < 1) {
        // No room for a picture: the caption says what the button is.
        b->SetCaption(QString::fromStdString(Caption));
        return;
    }
    const int pw = png ? pngPicture.Width() : picture.width();
    const int ph = png ? pngPicture.Height() : picture.height();
    int w, h;
    // Fits the picture by height or by width. Example: a 200 by 100 picture on a 100 by 136 button
    // with a 36-pixel caption gives aw 98 and ah 100; 200 / 100 is 2, not below 98 / 100, which is
    // 0 in integer division, so w is 98 and h is MulDiv(98, 100, 200) = 49.
    if (pw / ph < aw / ah) {
        w = MulDiv(ah, pw, ph);
        h = ah;
    } else {
        w = aw;
        h = MulDiv(aw, ph, pw);
    }
    // Shrinks both sides by one factor when the width still exceeds the room, keeping the
    // proportions; the height test below does the same.
    if (w > width - 2) {
        const float f = static_cast<float>(w) / static_cast<float>(width - 2);
        w = static_cast<int>(static_cast<float>(w) / f);
        h = static_cast<int>(static_cast<float>(h) / f);
    }
    if (h > height - c) {
        const float f = static_cast<float>(h) / static_cast<float>(height - c);
        w = static_cast<int>(static_cast<float>(w) / f);
        h = static_cast<int>(static_cast<float>(h) / f);
    }
    // At least one pixel each, whatever the rounding.
    w = std::max(w, 1);
    h = std::max(h, 1);

    // The glyph spans the full width and the height above the caption; the picture is centred in
    // it.
    QImage glyph(width, height - c, QImage::Format_ARGB32);
    if (png) {
        // PNGs that are neither RGB nor RGBA are converted to RGBA before resizing and drawing.
        if (pngPicture.ColorType() != COLOR_RGB && pngPicture.ColorType() != COLOR_RGBALPHA) pngPicture.ConvertToRGBA();
        if (!cached) {
            SmoothResizePng(pngPicture, w, h);
            if (!CachedPicture.empty()) {
                try {
                    if (!ForceDirectories(ExtractFilePath(CachedPicture)))
                        throw EFCreateError("No se puede crear la carpeta " + ExtractFilePath(CachedPicture));
                    pngPicture.SaveToFile(CachedPicture);
                } catch (const Exception& e) {
                    // A cache that cannot be written is reported, and the fitted picture is still
                    // used.
                    ShowMessage(e.Message());
                }
            }
        }
        const QImage& image = pngPicture.Image();
        // Around a PNG the glyph stays transparent.
        glyph.fill(Qt::transparent);
        QPainter p(&glyph);
        p.drawImage((width - image.width()) / 2, (height - c - image.height()) / 2, image);
    } else {
        // Other kinds are flattened onto white and, unless cached, stretched with the Mitchell
        // filter to w by h.
        QImage work = cached ? Opaque(picture) : StretchMitchell(Opaque(picture), w, h);
        if (!cached) SaveCachedPicture(work);
        // The margins take the picture's top-left pixel colour so they blend with its background.
        glyph.fill(work.pixel(0, 0));
        QPainter p(&glyph);
        p.drawImage((width - work.width()) / 2, (height - c - work.height()) / 2, work);
    }
    b->SetGlyph(glyph);
}

void TTouchBtn::SaveCachedPicture(const QImage& bitmap) {
    if (CachedPicture.empty()) return;
    std::string ext = ExtractFileExt(CachedPicture);
    // Example: .jpeg becomes JPEG, and .Bmp becomes BMP.
    ext.erase(std::remove(ext.begin(), ext.end(), '.'), ext.end());
    ext = UpperCase(ext);
    const char* format = nullptr;
    if (ext == "JPG" || ext == "JPE" || ext == "JPEG") format = "JPEG";
    else if (ext == "BMP" || ext == "DIB") format = "BMP";
    // GIF cannot be written here and is fitted every time, like any other kind.
    if (!format) return;
    try {
        const std::string folder = ExtractFilePath(CachedPicture);
        if (!ForceDirectories(folder)) throw EFCreateError("No se puede crear la carpeta " + folder);
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        // Encoded in memory first, so nothing is written when encoding fails.
        if (!writer.write(bitmap)) throw EFCreateError("No se puede codificar la imagen");
        WriteFileAtomically(CachedPicture, std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
    } catch (const Exception& e) {
        // Save errors are only shown; the glyph already drawn is unaffected.
        ShowMessageBox("Error guardando caché " + CachedPicture + "\n" + e.Message(), "Error guardando imagen",
                       TMsgDlgType::mtError);
    }
}

// ---------------------------------------------------------------------------
// TSetTouchBtn

TSetTouchBtn::~TSetTouchBtn() { Clear(); }

TTouchBtn* TSetTouchBtn::AddButton(int position) {
    // Position may equal Count, which appends.
    if (position < 0 || position > Count)
        throw EListError("Índice de lista fuera de límites (" + std::to_string(position) + ")");
    auto* item = new TTouchBtn(this);
    auto* b = new TBitBtnWithColor(Parent.data());
    // New buttons stay hidden until ShowPage shows their page.
    b->hide();
    b->SetLayout(blGlyphRight);
    b->SetSpacing(0);
    b->SetWordWrap(true);
    b->SetShowFocusRect(false);
    b->ModalResult = 0;
    item->Button = b;
    // The button is the connection's context, so the connection ends with the button; the handler
    // runs through the application's RunHandler.
    QObject::connect(b, &QAbstractButton::clicked, b,
                     [this, item, b] { Application().RunHandler([&] { ButtonClick(item, b); }); });
    Items.insert(Items.begin() + position, item);
    // Count is kept equal to the size of Items.
    Count = static_cast<int>(Items.size());
    return item;
}

TTouchBtn* TSetTouchBtn::GetItem(int index) const {
    if (index < 0 || index >= Count)
        throw EListError("Índice de lista fuera de límites (" + std::to_string(index) + ")");
    return Items[static_cast<std::size_t>(index)];
}

int TSetTouchBtn::PerPage() const {
    long long p = static_cast<long long>(ColsUsed()) * RowsUsed();
    // Clamped to the largest int so a huge product cannot overflow.
    return static_cast<int>(std::min<long long>(p, 0x7FFFFFFF));
}

int TSetTouchBtn::RealCount() const {
    // Counts only the items that IsPagingItem does not mark.
    return static_cast<int>(
        std::count_if(Items.begin(), Items.end(), [](const TTouchBtn* i) { return !i->IsPagingItem(); }));
}

void TSetTouchBtn::Suspend() {
    if (Parent) Parent->setUpdatesEnabled(false);
}

void TSetTouchBtn::Resume(bool processMessages) {
    if (Parent) Parent->setUpdatesEnabled(true);
    if (processMessages) Application().ProcessMessages();
}

void TSetTouchBtn::Arrange() {
    if (!Parent) return;
    Suspend();

    // 1. The old paging items go.
    for (TTouchBtn*& item : Items)
        if (item->IsPagingItem()) {
            // A selected paging item is deselected before it is deleted, so Selected does not
            // point at a freed item.
            if (Selected == item) SetItemIndex(-1);
            delete item;
            item = nullptr;
        }
    // The nulled slots are removed in one pass.
    Items.erase(std::remove(Items.begin(), Items.end(), nullptr), Items.end());
    Count = static_cast<int>(Items.size());

    // 2. New paging items. Fewer than three buttons a page leave no room for
    // them: every pair would make room for another.
    const int P = PerPage();
    if (P >= 3) {
        // Example with P = 6 and 14 items: at i = 5 Next goes to 5 and Prev to 6, Count becomes
        // 16; at i = 11, as 12 is a multiple of 6 and below 16, Next goes to 11 and Prev to 12,
        // Count 18. The three pages then hold 5, 4 and 5 items besides their paging buttons.
        for (int i = 1; i < Count; ++i) {
            bool first = i == P - 1 && P < Count;
            bool later = std::fmod(static_cast<double>(i + 1), static_cast<double>(P)) == 0 && i + 1 < Count && i > P;
            if (!first && !later) continue;
            for (bool next : {true, false}) {
                TTouchBtn* item = AddButton(next ? i : i + 1);
                item->Caption = next ? kNextCaption : kPrevCaption;
                item->Hint = next ? ">" : "<";
                TBitBtnWithColor* b = item->Button.data();
                b->hide();
                b->SetColor(PagingColor);
                b->Font().Size = 18;
                b->Font().Style = fsBold;
                b->FontChanged();
                b->SetHint(QString::fromStdString(item->Hint));
                // The click connection made by AddButton is replaced by one to PagingClick.
                QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
                QObject::connect(b, &QAbstractButton::clicked, b,
                                 [this, item, b] { Application().RunHandler([&] { PagingClick(item, b); }); });
                b->SetOnDragOver(OnDragOver);
                b->SetOnDragDrop(OnDragDrop);
                b->ModalResult = 0;
            }
        }
    }

    // 3. and 4. Sizes and centring; never below zero.
    const int cols = ColsUsed(), rows = RowsUsed();
    // Margin on both sides, scaled.
    const double margins = Margin * MarginScale * 2;
    auto size = [](double v) { return static_cast<std::uint16_t>(std::clamp(std::trunc(v), 0.0, 65535.0)); };
    // One pixel per button is kept as the gap; example: 500 wide, margins of 10 and 5 columns give
    // (490 / 5) - 1 = 97.
    ButtonWidth = size((Parent->width() - margins) / cols - 1);
    ButtonHeight = size((Parent->height() - margins) / rows - 1);
    const long long top = (Parent->height() - (static_cast<long long>(ButtonHeight) * rows + rows - 1)) / 2;
    // Centres the block of buttons and gaps; in the example above left is (500 - 489) / 2 = 5.
    const long long left = (Parent->width() - (static_cast<long long>(ButtonWidth) * cols + cols - 1)) / 2;

    // 5. and 6. Positions, then the paging glyphs.
    for (int j = 0; j < Count; ++j) {
        TTouchBtn* item = Items[static_cast<std::size_t>(j)];
        TBitBtnWithColor* b = item->Button.data();
        if (!b) continue;
        // Every page reuses the same cells: the position within its page alone picks row and
        // column.
        const int r = j % P;
        const int row = r / cols, column = r % cols;
        auto clampInt = [](long long v) { return static_cast<int>(std::clamp<long long>(v, -0x3FFFFFFF, 0x3FFFFFFF)); };
        b->setGeometry(clampInt(static_cast<long long>(ButtonWidth) * column + left + column),
                       clampInt(static_cast<long long>(ButtonHeight) * row + top + row), ButtonWidth, ButtonHeight);
        if (item->IsPagingItem()) {
            const bool previous = item->Caption == kPrevCaption;
            // The large list is used only when both sides exceed 100 pixels; image 0 is Prev and
            // image 1 Next, with a text arrow when the list lacks the image.
            TImageList* list = ButtonWidth > 100 && ButtonHeight > 100 ? LargeImages : SmallImages;
            const int index = previous ? 0 : 1;
            if (list && index < list->Count()) b->SetGlyph(list->Image(index));
            else b->SetCaption(previous ? "<" : ">");
        }
    }

    // 7. The appearance of every other item.
    for (int j = 0; j < Count; ++j) {
        TTouchBtn* item = Items[static_cast<std::size_t>(j)];
        // Any one of the four marks excludes an item here, a wider test than IsPagingItem.
        const bool paging =
            item->Caption == kNextCaption || item->Caption == kPrevCaption || item->Hint == ">" || item->Hint == "<";
        if (!paging) item->ApplyAppearance();
    }

    // 8.
    PageCount = Count / P + (Count % P > 0 ? 1 : 0);
    // Messages are processed so the new layout is painted before Arrange returns.
    Resume(true);
}

void TSetTouchBtn::ShowPage(std::uint16_t page) {
    if (!Parent) return;
    Suspend();
    // long long so that page times P cannot overflow; buttons of other pages are not hidden here,
    // and PagingClick hides the old page first.
    const long long P = PerPage();
    for (long long j = page * P; j < (page + 1) * P && j < Count; ++j)
        if (TBitBtnWithColor* b = Items[static_cast<std::size_t>(j)]->Button.data()) b->show();
    Resume(false);
    Parent->repaint();
    Page = page;
    // When nothing is selected, the first item becomes selected, or none on an empty grid.
    if (ItemIndex == -1) SetItemIndex(Count > 0 ? 0 : -1);
}

void TSetTouchBtn::HidePage() {
    if (!Parent) return;
    Suspend();
    const long long P = PerPage();
    const long long first = Page * P;
    for (long long j = first; j < first + P && j < Count; ++j)
        if (TBitBtnWithColor* b = Items[static_cast<std::size_t>(j)]->Button.data()) b->hide();
    // Sub-grids of the page's items are hidden too, but only when CascadeHide is set and something
    // is selected.
    if (CascadeHide && Selected) {
        // A sub-grid may process messages, and a reload may then change this
        // grid: the bounds are checked again for every item.
        for (long long j = first; j < first + P && j < Count; ++j)
            if (TSetTouchBtn* sub = Items[static_cast<std::size_t>(j)]->SubGrid) sub->HidePage();
    }
    if (Parent) {
        // Updates are enabled again without Resume, and messages are processed in every case
        // afterwards.
        Parent->setUpdatesEnabled(true);
        Parent->repaint();
    }
    Application().ProcessMessages();
}

void TSetTouchBtn::SetItemIndex(int index) {
    // Any out-of-range index, -1 included, clears the selection.
    if (index >= 0 && index < Count) {
        ItemIndex = index;
        Selected = Items[static_cast<std::size_t>(index)];
    } else {
        ItemIndex = -1;
        Selected = nullptr;
    }
}

void TSetTouchBtn::SetSelected(TTouchBtn* item) {
    auto it = std::find(Items.begin(), Items.end(), item);
    // An item not in this grid clears the selection.
    SetItemIndex(it == Items.end() ? -1 : static_cast<int>(it - Items.begin()));
}

void TSetTouchBtn::Clear() {
    // Updates are suspended only when the parent has an object name.
    const bool named = Parent && !Parent->objectName().isEmpty();
    if (named) Suspend();
    std::vector<TTouchBtn*> items;
    // The list is emptied before any item is deleted, so code run by the destructors or by
    // processed messages sees an empty grid.
    items.swap(Items);
    Count = 0;
    Page = 0;
    ItemIndex = -1;
    Selected = nullptr;
    for (TTouchBtn* item : items) delete item;
    if (named && Parent) {
        Parent->setUpdatesEnabled(true);
        Parent->update();
    }
    Application().ProcessMessages();
}

void TSetTouchBtn::ButtonClick(TTouchBtn* item, TBitBtnWithColor* sender) {
    ClickScope scope;
    // This copy of the flag outlives the item, so it can be read after calls that may destroy it.
    const std::shared_ptr<bool> alive = item->alive_;
    // The previous selection gets its normal colour back.
    if (Selected && Selected->Button) Selected->Button->SetColor(Selected->NormalColor());
    if (item->SubGrid && item != Selected) {
        // The old sub-grid's page is hidden before the new one shows its first page; hiding
        // processes messages, which may destroy this item.
        if (Selected && Selected->SubGrid) Selected->SubGrid->HidePage();
        if (!*alive) return;
        item->SubGrid->ShowPage(0);
    }
    if (item != Selected) {
        SetSelected(item);
        if (item->SelectedColor != clNone && item->Button) item->Button->SetColor(item->SelectedColor);
    }
    // Lets pending messages run before OnClick; the item may be gone afterwards, hence the check.
    Application().ProcessMessages();
    if (!*alive) return;
    if (item->OnClick) item->OnClick(sender);
}

void TSetTouchBtn::PagingClick(TTouchBtn* item, TBitBtnWithColor* sender) {
    ClickScope scope;
    const std::shared_ptr<bool> alive = item->alive_;
    if (!sender) return;
    const QString hint = sender->Hint();
    // The sender's hint, not the item, picks the direction.
    if (hint == "<") {
        HidePage();
        if (!*alive) return;
        // ShowPage stores the new page number in Page.
        if (Page > 0) ShowPage(static_cast<std::uint16_t>(Page - 1));
    } else if (hint == ">") {
        HidePage();
        if (!*alive) return;
        ShowPage(static_cast<std::uint16_t>(Page + 1));
    }
    if (!*alive) return;
    // OnPageChange gets the paging button that was clicked.
    if (OnPageChange) OnPageChange(sender);
}
