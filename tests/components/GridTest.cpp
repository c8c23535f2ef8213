// The touch-button grid on the offscreen platform: pages and paging items,
// geometry, clicks, buttons outliving their items, fitted pictures and the
// picture cache.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMetaObject>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>

#include "FileUtils.h"
#include "PngImage.h"
#include "ScriptedPrompts.h"
#include "TempFolders.h"
#include "TouchBtn.h"
#include "VistaPaths.h"

namespace fs = std::filesystem;

namespace {
const QRgb kDefaultFace = qRgb(218, 193, 18);  // 0x12C1DA

std::string PageText(const TSetTouchBtn& g, int page) {
    std::string s;
    for (int j = page * g.PerPage(); j < (page + 1) * g.PerPage() && j < g.Count; ++j) {
        const TTouchBtn* i = g.Items[static_cast<std::size_t>(j)];
        if (!s.empty()) s += " ";
        s += i->IsPagingItem() ? i->Hint : i->Caption;
    }
    return s;
}

void SavePng(const std::string& path, int w, int h, QColor colour, QImage::Format format = QImage::Format_ARGB32) {
    QImage image(w, h, format);
    if (format == QImage::Format_Indexed8) {
        image.setColorTable({colour.rgb()});
        image.fill(0);
    } else {
        image.fill(colour);
    }
    ASSERT_TRUE(image.save(QString::fromStdString(path)));
}

// What the button shows, one pixel per logical pixel whatever the screen's scale
// (QT_SCALE_FACTOR, QT_FONT_DPI): each is read at its centre, where no edge blends.
QImage Shot(TTouchBtn* item) {
    const QImage grabbed = item->Button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = grabbed.devicePixelRatio();
    const QSize size = item->Button->size();
    QImage shot(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int gx = std::min(grabbed.width() - 1, static_cast<int>((x + 0.5) * ratio));
            const int gy = std::min(grabbed.height() - 1, static_cast<int>((y + 0.5) * ratio));
            shot.setPixel(x, y, grabbed.pixel(gx, gy));
        }
    return shot;
}

void Click(TTouchBtn* item) { item->Button->click(); }

void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
}  // namespace

class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        TVistaPaths::ResetForTests();
        TVistaPaths::GetInstance()->SetAppSubfolder("/TPV");
        parent = std::make_unique<QWidget>();
        parent->setObjectName("pnBotones");
        parent->resize(400, 100);
        grid.Parent = parent.get();
    }
    void TearDown() override {
        grid.Clear();
        FlushDeletes();
        TVistaPaths::ResetForTests();
    }
    void Fill(TSetTouchBtn& g, int n, const std::string& prefix = "") {
        for (int k = 0; k < n; ++k) g.Append()->Caption = prefix + std::to_string(k);
    }
    std::string Cache(const std::string& name) const { return folders.CommonAppData() + "/TPV/pics_cache/" + name; }

    TempFolders folders;
    std::unique_ptr<QWidget> parent;
    TSetTouchBtn grid;
};

TEST_F(GridTest, PagesAndPagingItems) {
    struct Case {
        int cols, rows, items;
        std::vector<std::string> pages;
        int count;
    } cases[] = {
        {5, 1, 12, {"0 1 2 3 >", "< 4 5 6 >", "< 7 8 9 >", "< 10 11"}, 18},
        {5, 1, 5, {"0 1 2 3 4"}, 5},
        {5, 1, 6, {"0 1 2 3 >", "< 4 5"}, 8},
        {2, 2, 9, {"0 1 2 >", "< 3 4 >", "< 5 6 >", "< 7 8"}, 15},
        {3, 1, 3, {"0 1 2"}, 3},
        {3, 1, 4, {"0 1 >", "< 2 3"}, 6},
        {3, 1, 7, {"0 1 >", "< 2 >", "< 3 >", "< 4 >", "< 5 6"}, 15},
        // Fewer than three a page: no paging items, the pages stay.
        {1, 1, 3, {"0", "1", "2"}, 3},
        {2, 1, 5, {"0 1", "2 3", "4"}, 5},
        {1, 2, 3, {"0 1", "2"}, 3},
        // Columns or rows below 1 act as 1.
        {0, 0, 2, {"0", "1"}, 2},
        {-3, 3, 4, {"0 1 >", "< 2 3"}, 6},
        {5, 1, 0, {}, 0},
    };
    for (const Case& c : cases) {
        TSetTouchBtn g;
        g.Parent = parent.get();
        g.Cols = c.cols;
        g.Rows = c.rows;
        Fill(g, c.items);
        for (int pass = 0; pass < 2; ++pass) {  // a second Arrange gives the same items
            g.Arrange();
            std::string where = std::to_string(c.cols) + "x" + std::to_string(c.rows) + " " + std::to_string(c.items) +
                                " pass " + std::to_string(pass);
            EXPECT_EQ(g.Count, c.count) << where;
            EXPECT_EQ(g.PageCount, static_cast<int>(c.pages.size())) << where;
            EXPECT_EQ(g.RealCount(), c.items) << where;
            for (std::size_t p = 0; p < c.pages.size(); ++p)
                EXPECT_EQ(PageText(g, static_cast<int>(p)), c.pages[p]) << where;
        }
        g.Clear();
        EXPECT_EQ(g.RealCount(), 0);
        EXPECT_EQ(g.Count, 0);
    }
}

TEST_F(GridTest, ClearEmptiesTheGridAndStartsAgainAtPageZero) {
    struct Case {
        const char* parentName;  // a named parent has its drawing suspended meanwhile
        int page;                // shown before the Clear
        bool select;
    } cases[] = {
        {"pnBotones", 2, true},
        {"", 1, false},
        {"pnBotones", 0, false},
    };
    for (const Case& c : cases) {
        parent->setObjectName(c.parentName);
        grid.Cols = 5;
        grid.Rows = 1;
        Fill(grid, 12);
        grid.Arrange();
        grid.ShowPage(static_cast<std::uint16_t>(c.page));
        if (c.select) grid.SetItemIndex(grid.Page * grid.PerPage() + 1);
        ASSERT_EQ(grid.Page, c.page);
        QPointer<TBitBtnWithColor> button = grid.GetItem(0)->Button;
        grid.Clear();
        std::string where = std::string(c.parentName) + " page " + std::to_string(c.page);
        EXPECT_EQ(grid.Page, 0) << where;
        EXPECT_EQ(grid.Count, 0) << where;
        EXPECT_TRUE(grid.Items.empty()) << where;
        EXPECT_EQ(grid.ItemIndex, -1) << where;
        EXPECT_EQ(grid.Selected, nullptr) << where;
        EXPECT_EQ(grid.PageCount, 4) << where;  // left as the last Arrange made it
        EXPECT_FALSE(button) << where;
        EXPECT_TRUE(parent->updatesEnabled()) << where;
        // Refilled, the grid shows its first page again.
        Fill(grid, 3);
        grid.Arrange();
        grid.ShowPage(static_cast<std::uint16_t>(grid.Page));
        EXPECT_TRUE(grid.GetItem(0)->Button->isVisibleTo(parent.get())) << where;
        grid.Clear();
    }
}

TEST_F(GridTest, GeometryCentresTheButtonsOnePixelApart) {
    grid.Cols = 5;
    grid.Rows = 1;
    grid.Margin = 3;
    Fill(grid, 12);
    grid.Arrange();
    EXPECT_EQ(grid.ButtonWidth, 77);   // trunc((400 - 6) / 5 - 1)
    EXPECT_EQ(grid.ButtonHeight, 93);  // trunc((100 - 6) / 1 - 1)
    for (int j = 0; j < grid.Count; ++j) {
        int column = j % 5;
        EXPECT_EQ(grid.GetItem(j)->Button->geometry(), QRect(5 + 78 * column, 3, 77, 93)) << j;
    }
    grid.MarginScale = 2;
    grid.Arrange();
    EXPECT_EQ(grid.ButtonWidth, 76);  // trunc((400 - 12) / 5 - 1)

    grid.Cols = 2;
    grid.Rows = 3;
    parent->resize(101, 61);
    grid.MarginScale = 1;
    grid.Margin = 0;
    grid.Arrange();
    EXPECT_EQ(grid.ButtonWidth, 49);                                                // trunc(101 / 2 - 1)
    EXPECT_EQ(grid.ButtonHeight, 19);                                               // trunc(61 / 3 - 1)
    EXPECT_EQ(grid.GetItem(5)->Button->geometry(), QRect(1 + 50, 1 + 40, 49, 19));  // (101 - 99) / 2, (61 - 59) / 2
    EXPECT_EQ(grid.GetItem(6)->Button->geometry(), QRect(1, 1, 49, 19));            // first of the second page
    EXPECT_THROW(grid.GetItem(grid.Count), EListError);
}

TEST_F(GridTest, ParentOfSizeZeroGivesEmptyButtonsThatShowTheirCaptions) {
    SavePng(folders.Path("rojo.png"), 40, 20, Qt::red);
    parent->resize(0, 0);
    grid.Cols = 5;
    grid.Rows = 1;
    grid.Margin = 3;
    Fill(grid, 2);
    grid.GetItem(0)->Picture = folders.Path("rojo.png");
    grid.Arrange();
    EXPECT_EQ(grid.ButtonWidth, 0);
    EXPECT_EQ(grid.ButtonHeight, 0);
    EXPECT_EQ(grid.GetItem(0)->Button->Caption(), "0");
    EXPECT_TRUE(grid.GetItem(0)->Button->Glyph().isNull());
    EXPECT_FALSE(fs::exists(Cache("")));  // no picture was fitted
}

TEST_F(GridTest, WithoutAParentNothingIsArrangedOrShown) {
    TSetTouchBtn loose;
    loose.Cols = 1;
    loose.Rows = 3;
    Fill(loose, 5);
    loose.Arrange();
    EXPECT_EQ(loose.Count, 5);
    EXPECT_EQ(loose.PageCount, 1);
    loose.ShowPage(0);
    EXPECT_EQ(loose.ItemIndex, -1);
    EXPECT_TRUE(loose.GetItem(0)->Button->isHidden());
    loose.HidePage();
}

TEST_F(GridTest, ShowPageShowsOnePageAndSelectsTheFirstItem) {
    grid.Cols = 5;
    grid.Rows = 1;
    Fill(grid, 12);
    grid.Arrange();
    for (int j = 0; j < grid.Count; ++j) EXPECT_TRUE(grid.GetItem(j)->Button->isHidden()) << j;
    grid.ShowPage(0);
    for (int j = 0; j < grid.Count; ++j) EXPECT_EQ(grid.GetItem(j)->Button->isHidden(), j >= 5) << j;
    EXPECT_EQ(grid.ItemIndex, 0);
    EXPECT_EQ(grid.Selected, grid.GetItem(0));
    grid.SetItemIndex(grid.Count);
    EXPECT_EQ(grid.ItemIndex, -1);
    EXPECT_EQ(grid.Selected, nullptr);
    grid.SetSelected(grid.GetItem(3));
    EXPECT_EQ(grid.ItemIndex, 3);
    TSetTouchBtn empty;
    empty.Parent = parent.get();
    empty.ShowPage(0);
    EXPECT_EQ(empty.ItemIndex, -1);
}

TEST_F(GridTest, PagingClicksMoveBetweenPagesAndTellTheHolder) {
    grid.Cols = 5;
    grid.Rows = 1;
    Fill(grid, 12);
    std::vector<TBitBtnWithColor*> changes;
    grid.OnPageChange = [&](TBitBtnWithColor* sender) { changes.push_back(sender); };
    grid.Arrange();
    grid.ShowPage(0);
    TTouchBtn* next = grid.GetItem(4);
    ASSERT_EQ(next->Hint, ">");
    EXPECT_EQ(next->Button->Hint(), ">");
    Click(next);
    EXPECT_EQ(grid.Page, 1);
    for (int j = 0; j < grid.Count; ++j) EXPECT_EQ(grid.GetItem(j)->Button->isHidden(), j < 5 || j >= 10) << j;
    Click(grid.GetItem(9));
    EXPECT_EQ(grid.Page, 2);
    Click(grid.GetItem(10));  // "<"
    EXPECT_EQ(grid.Page, 1);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0], next->Button.data());
    EXPECT_EQ(grid.ItemIndex, 0);  // paging selects nothing
}

TEST_F(GridTest, PagingButtonsTakeGlyphsFromTheImageListsOrShowArrows) {
    grid.Cols = 3;
    grid.Rows = 1;
    grid.PagingColor = clSilver;
    grid.OnDragOver = [](QObject*, QObject*, int, int, bool& accept) { accept = true; };
    Fill(grid, 4);
    grid.Arrange();
    EXPECT_TRUE(grid.GetItem(2)->Button->acceptDrops());  // the grid's drag events go to paging buttons only
    EXPECT_FALSE(grid.GetItem(0)->Button->acceptDrops());
    TBitBtnWithColor* next = grid.GetItem(2)->Button.data();
    TBitBtnWithColor* prev = grid.GetItem(3)->Button.data();
    EXPECT_EQ(next->Caption(), ">");
    EXPECT_EQ(prev->Caption(), "<");
    EXPECT_EQ(next->Color(), clSilver);
    EXPECT_EQ(next->Font().Size, 18);
    EXPECT_EQ(next->Font().Style, fsBold);

    TImageList small(8, 8), large(16, 16);
    for (TImageList* l : {&small, &large})
        for (QColor c : {QColor(Qt::green), QColor(Qt::blue)}) {
            QImage i(l->Width(), l->Height(), QImage::Format_ARGB32);
            i.fill(c);
            l->Add(i);
        }
    grid.SmallImages = &small;
    grid.LargeImages = &large;
    grid.Arrange();  // 400 x 100: not over 100 high, the small images
    EXPECT_EQ(grid.GetItem(3)->Button->Glyph().size(), QSize(8, 8));
    EXPECT_EQ(grid.GetItem(3)->Button->Glyph().pixel(0, 0), QColor(Qt::green).rgba());
    EXPECT_EQ(grid.GetItem(2)->Button->Glyph().pixel(0, 0), QColor(Qt::blue).rgba());
    parent->resize(400, 200);
    grid.Arrange();
    EXPECT_EQ(grid.GetItem(2)->Button->Glyph().size(), QSize(16, 16));
}

TEST_F(GridTest, ClicksSelectColourAndOpenSubGrids) {
    grid.Cols = 3;
    grid.Rows = 1;
    grid.CascadeHide = true;
    Fill(grid, 3);
    auto second = std::make_unique<QWidget>();
    second->resize(300, 100);
    for (int k = 0; k < 2; ++k) {
        TTouchBtn* item = grid.GetItem(k);
        item->SubGrid = new TSetTouchBtn(item);
        item->SubGrid->Parent = second.get();
        item->SubGrid->Cols = 2;
        item->SubGrid->Rows = 1;
        Fill(*item->SubGrid, 2, "sub" + std::to_string(k) + "-");
    }
    EXPECT_EQ(grid.GetItem(0)->SubGrid->OwnerButton, grid.GetItem(0));
    grid.GetItem(1)->SelectedColor = clRed;
    grid.GetItem(2)->Color = clLime;
    grid.GetItem(2)->SelectedColor = clYellow;
    std::vector<std::pair<std::string, TBitBtnWithColor*>> clicks;
    for (int k = 0; k < 3; ++k) {
        TTouchBtn* item = grid.GetItem(k);
        item->SetOnClick([&clicks, item](TBitBtnWithColor* s) { clicks.emplace_back(item->Caption, s); });
    }
    grid.Arrange();
    for (int k = 0; k < 2; ++k) grid.GetItem(k)->SubGrid->Arrange();
    grid.ShowPage(0);
    EXPECT_EQ(grid.GetItem(0)->Button->Color(), 0x12C1DA);  // clNone draws the default colour
    EXPECT_EQ(grid.Selected, grid.GetItem(0));

    auto subShown = [&](int k) { return !grid.GetItem(k)->SubGrid->GetItem(0)->Button->isHidden(); };
    Click(grid.GetItem(1));
    EXPECT_EQ(grid.Selected, grid.GetItem(1));
    EXPECT_EQ(grid.GetItem(1)->Button->Color(), clRed);
    EXPECT_EQ(grid.GetItem(0)->Button->Color(), 0x12C1DA);
    EXPECT_TRUE(subShown(1));
    EXPECT_FALSE(subShown(0));

    Click(grid.GetItem(0));
    EXPECT_TRUE(subShown(0));
    EXPECT_FALSE(subShown(1));  // the previous item's sub-grid is hidden
    EXPECT_EQ(grid.GetItem(1)->Button->Color(), 0x12C1DA);
    EXPECT_EQ(grid.GetItem(0)->Button->Color(), 0x12C1DA);  // no selected colour: unchanged

    Click(grid.GetItem(2));
    EXPECT_EQ(grid.GetItem(2)->Button->Color(), clYellow);
    EXPECT_TRUE(subShown(0));  // an item without a sub-grid leaves the shown one
    Click(grid.GetItem(2));    // the selected item again: its normal colour, and its handler
    EXPECT_EQ(grid.GetItem(2)->Button->Color(), clLime);
    EXPECT_EQ(grid.Selected, grid.GetItem(2));

    ASSERT_EQ(clicks.size(), 4u);
    EXPECT_EQ(clicks[0].first, "1");
    EXPECT_EQ(clicks[0].second, grid.GetItem(1)->Button.data());
    EXPECT_EQ(clicks[3].first, "2");

    // Hiding the page hides the sub-grids' pages too, with CascadeHide and a selection.
    grid.HidePage();
    EXPECT_TRUE(grid.GetItem(0)->Button->isHidden());
    EXPECT_FALSE(subShown(0));
    grid.Clear();
}

TEST_F(GridTest, GridClearedDuringAClickDeletesItsButtonsLater) {
    grid.Cols = 3;
    grid.Rows = 1;
    Fill(grid, 3);
    int reloads = 0;
    std::function<void()> reload;
    reload = [&] {
        ++reloads;
        grid.Clear();
        Fill(grid, 3);
        for (int k = 0; k < 3; ++k) grid.GetItem(k)->SetOnClick([&](TBitBtnWithColor*) { reload(); });
        grid.Arrange();
        grid.ShowPage(0);
    };
    for (int k = 0; k < 3; ++k) grid.GetItem(k)->SetOnClick([&](TBitBtnWithColor*) { reload(); });
    grid.Arrange();
    grid.ShowPage(0);
    QPointer<TBitBtnWithColor> old = grid.GetItem(1)->Button;
    Click(grid.GetItem(1));  // the holder reloads the grid from the click
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(old);  // still there: its click was running
    EXPECT_TRUE(old->isHidden());
    FlushDeletes();
    EXPECT_FALSE(old);
    Click(grid.GetItem(2));
    EXPECT_EQ(reloads, 2);

    // A reload that the click's message processing lets run: the click stops.
    bool clicked = false;
    grid.GetItem(0)->SetOnClick([&](TBitBtnWithColor*) { clicked = true; });
    QMetaObject::invokeMethod(
        qApp, [&] { grid.Clear(); }, Qt::QueuedConnection);
    Click(grid.GetItem(0));
    EXPECT_FALSE(clicked);
    EXPECT_EQ(grid.Count, 0);
    FlushDeletes();
}

TEST_F(GridTest, ButtonsDeletedWithTheirParentAreNotDeletedAgain) {
    grid.Cols = 3;
    grid.Rows = 1;
    Fill(grid, 5);
    grid.Arrange();
    parent.reset();
    EXPECT_FALSE(grid.GetItem(0)->Button);
    grid.Arrange();  // no parent any more: nothing
    grid.ShowPage(0);
    grid.Clear();
    EXPECT_EQ(grid.Count, 0);
}

TEST_F(GridTest, APngFillsItsFittedRectangleWithTheButtonColourAround) {
    SavePng(folders.Path("rojo.png"), 40, 20, Qt::red);
    parent->resize(201, 121);
    grid.Cols = 1;
    grid.Rows = 1;
    TTouchBtn* item = grid.Append();
    item->Caption = "Rojo";
    item->Picture = folders.Path("rojo.png");
    grid.Arrange();
    ASSERT_EQ(item->Button->size(), QSize(200, 120));
    EXPECT_EQ(item->CachedPicture, Cache("rojo_cached120_200.png"));
    EXPECT_TRUE(fs::exists(item->CachedPicture));
    EXPECT_EQ(item->Button->Hint(), "Rojo");
    QImage shot = Shot(item);
    int wrong = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x) {
            bool inside = x >= 1 && x <= 198 && y >= 10 && y <= 108;
            if ((shot.pixel(x, y) & 0xFFFFFF) != ((inside ? qRgb(255, 0, 0) : kDefaultFace) & 0xFFFFFF)) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    // The cached copy is the fitted picture.
    TPngImage cached;
    cached.LoadFromFile(item->CachedPicture);
    EXPECT_EQ(cached.Width(), 198);
    EXPECT_EQ(cached.Height(), 99);
    // Nothing written but the cache.
    std::vector<std::string> written;
    for (const auto& e : fs::recursive_directory_iterator(folders.CommonAppData()))
        written.push_back(e.path().string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written,
              (std::vector<std::string>{folders.CommonAppData() + "/TPV", Cache("").substr(0, Cache("").size() - 1),
                                        Cache("rojo_cached120_200.png")}));
}

TEST_F(GridTest, CaptionsTakeRoomBelowThePicture) {
    SavePng(folders.Path("azul.png"), 20, 40, Qt::blue);
    parent->resize(201, 121);
    grid.Cols = 1;
    grid.Rows = 1;
    grid.ShowCaptions = true;
    TTouchBtn* item = grid.Append();
    item->Caption = "Azul";
    item->Picture = folders.Path("azul.png");
    grid.Arrange();
    EXPECT_EQ(item->Button->Caption(), "Azul");
    EXPECT_EQ(item->Button->Layout(), blGlyphTop);
    // c = 3 x 11 = 33: the glyph is 200 x 87, the picture MulDiv(87, 20, 40) = 44 x 87 centred in it.
    const QImage& glyph = item->Button->Glyph();
    EXPECT_EQ(glyph.size(), QSize(200, 87));
    EXPECT_EQ(glyph.pixel(78, 0), QColor(Qt::blue).rgba());
    EXPECT_EQ(glyph.pixel(121, 86), QColor(Qt::blue).rgba());
    EXPECT_EQ(qAlpha(glyph.pixel(77, 0)), 0);
    EXPECT_EQ(qAlpha(glyph.pixel(122, 86)), 0);
}

TEST_F(GridTest, CacheIsUsedAsItIsAndMadeAgainWhenStaleOrDamaged) {
    SavePng(folders.Path("Ventas.png"), 40, 20, Qt::red);
    parent->resize(201, 121);
    grid.Cols = 1;
    grid.Rows = 1;
    TTouchBtn* item = grid.Append();
    item->Picture = folders.Path("Ventas.png");
    grid.Arrange();
    const std::string cache = Cache("Ventas_cached120_200.png");
    ASSERT_TRUE(fs::exists(cache));
    auto centre = [&] { return Shot(item).pixel(100, 60) & 0xFFFFFF; };

    // A newer copy is used as it is: no fitting, no writing.
    SavePng(cache, 198, 99, Qt::blue);
    auto written = fs::last_write_time(cache);
    grid.Arrange();
    EXPECT_EQ(centre(), 0x0000FFu);
    EXPECT_EQ(fs::last_write_time(cache), written);

    // Older than its picture: made again.
    fs::last_write_time(cache, fs::last_write_time(folders.Path("Ventas.png")) - std::chrono::hours(1));
    grid.Arrange();
    EXPECT_EQ(centre(), 0xFF0000u);

    // Damaged: made again without a message (any box would fail the test).
    ScriptedPrompts prompts;
    WriteFile(cache, "\x89PNG\r\n\x1a\n broken");
    grid.Arrange();
    EXPECT_EQ(centre(), 0xFF0000u);
    TPngImage again;
    EXPECT_NO_THROW(again.LoadFromFile(cache));
}

TEST_F(GridTest, OtherKindsAreFittedOpaqueAndCachedOnlyAsJpegOrBmp) {
    parent->resize(201, 121);
    grid.Cols = 4;
    grid.Rows = 1;
    for (const char* name : {"logo.bmp", "foto.jpg", "icono.ico"}) {
        QImage image(30, 30, QImage::Format_RGB32);
        image.fill(QColor(0, 128, 0));
        image.setPixel(0, 0, qRgb(0, 0, 255));
        ASSERT_TRUE(image.save(QString::fromStdString(folders.Path(name)))) << name;
    }
    // GIF cannot be written by Qt: one by hand (1 x 1, green, with the control block Qt's reader wants).
    const unsigned char gif[] = {'G', 'I', 'F', '8', '9',  'a',  1, 0, 1, 0,    0x80, 0, 0,    0, 0x80,
                                 0,   0,   0,   0,   0x21, 0xF9, 4, 0, 0, 0,    0,    0, 0x2C, 0, 0,
                                 0,   0,   1,   0,   1,    0,    0, 2, 2, 0x44, 1,    0, 0x3B};
    WriteFile(folders.Path("anim.gif"), std::string(reinterpret_cast<const char*>(gif), sizeof gif));
    for (const char* name : {"logo.bmp", "foto.jpg", "icono.ico", "anim.gif"})
        grid.Append()->Picture = folders.Path(name);
    grid.Arrange();
    const int w = grid.ButtonWidth, h = grid.ButtonHeight;
    auto cached = [&](const std::string& stem, const std::string& ext) {
        return fs::exists(Cache(stem + "_cached" + std::to_string(h) + "_" + std::to_string(w) + ext));
    };
    EXPECT_TRUE(cached("logo", ".bmp"));
    EXPECT_TRUE(cached("foto", ".jpg"));
    EXPECT_FALSE(cached("icono", ".ico"));
    EXPECT_FALSE(cached("anim", ".gif"));
    // Drawn opaque over the colour of the fitted picture's top-left pixel.
    for (int k = 0; k < 4; ++k) {
        const QImage& glyph = grid.GetItem(k)->Button->Glyph();
        ASSERT_FALSE(glyph.isNull()) << k;
        EXPECT_EQ(qAlpha(glyph.pixel(0, 0)), 255) << k;
        EXPECT_EQ(qAlpha(glyph.pixel(glyph.width() - 1, glyph.height() - 1)), 255) << k;
    }
    EXPECT_GT(qGreen(grid.GetItem(0)->Button->Glyph().pixel(w / 2, h / 2)), 100);
    // From the cache the second time: the copy is not written again.
    auto written = fs::last_write_time(Cache("logo_cached" + std::to_string(h) + "_" + std::to_string(w) + ".bmp"));
    grid.Arrange();
    EXPECT_EQ(fs::last_write_time(Cache("logo_cached" + std::to_string(h) + "_" + std::to_string(w) + ".bmp")),
              written);
}

TEST_F(GridTest, PicturesOfOtherColourTypesAreConvertedInsteadOfRefused) {
    parent->resize(201, 121);
    grid.Cols = 1;
    grid.Rows = 1;
    SavePng(folders.Path("paleta.png"), 40, 20, Qt::red, QImage::Format_Indexed8);
    TTouchBtn* item = grid.Append();
    item->Picture = folders.Path("paleta.png");
    ScriptedPrompts prompts;  // no box
    grid.Arrange();
    EXPECT_EQ(Shot(item).pixel(100, 60) & 0xFFFFFF, 0xFF0000u);
    SavePng(folders.Path("gris.png"), 40, 20, QColor(90, 90, 90), QImage::Format_Grayscale8);
    item->Picture = folders.Path("gris.png");
    grid.Arrange();
    EXPECT_EQ(Shot(item).pixel(100, 60) & 0xFFFFFF, 0x5A5A5Au);
}

TEST_F(GridTest, ErrorsAreShownAndTheButtonIsStillDrawn) {
    parent->resize(201, 121);
    grid.Cols = 3;
    grid.Rows = 1;
    TTouchBtn* broken = grid.Append();
    broken->Caption = "Roto";
    broken->Color = clLime;
    broken->Hint = "Pulse";
    broken->Picture = folders.Path("roto.png");
    WriteFile(broken->Picture, "not a picture");
    TTouchBtn* png = grid.Append();
    SavePng(folders.Path("bien.png"), 40, 20, Qt::red);
    png->Picture = folders.Path("bien.png");
    TTouchBtn* bmp = grid.Append();
    QImage image(30, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    image.save(QString::fromStdString(folders.Path("logo.bmp")));
    bmp->Picture = folders.Path("logo.bmp");
    // The cache folder cannot be made: a file stands in its place.
    ForceDirectories(folders.CommonAppData() + "/TPV");
    WriteFile(folders.CommonAppData() + "/TPV/pics_cache", "");

    ScriptedPrompts prompts;
    prompts.ExpectPrefix("Planora", "La imagen " + broken->Picture);
    prompts.ExpectPrefix("Planora", "No se puede crear la carpeta");
    const std::string bmpCache = folders.CommonAppData() + "/TPV/pics_cache/logo_cached120_66.bmp";
    prompts.Expect("Error guardando imagen",
                   "Error guardando caché " + bmpCache + "\nNo se puede crear la carpeta " + folders.CommonAppData() +
                       "/TPV/pics_cache/",
                   TMsgDlgBtn::mbOK, {}, TMsgDlgType::mtError);
    grid.Arrange();
    ASSERT_EQ(grid.ButtonWidth, 66);
    ASSERT_EQ(grid.ButtonHeight, 120);
    EXPECT_EQ(prompts.Pending(), 0u);
    EXPECT_EQ(broken->Button->Color(), clLime);
    EXPECT_EQ(broken->Button->Hint(), "Pulse");
    EXPECT_FALSE(png->Button->Glyph().isNull());
    EXPECT_FALSE(bmp->Button->Glyph().isNull());
}

namespace {
// A picture with something to see: a gradient, a disc and a frame.
void SaveDrawing(const std::string& path, int w, int h, int hue) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor::fromHsv(hue % 360, 200, 250));
    g.setColorAt(1, QColor::fromHsv((hue + 60) % 360, 255, 150));
    p.setBrush(g);
    p.setPen(QPen(Qt::black, 3));
    p.drawRoundedRect(QRectF(2, 2, w - 4, h - 4), w / 8.0, h / 8.0);
    p.setBrush(QColor(255, 255, 255, 180));
    p.drawEllipse(QPointF(w / 2.0, h / 2.0), w / 5.0, h / 5.0);
    p.end();
    ASSERT_TRUE(image.save(QString::fromStdString(path)));
}

double Seconds(const std::function<void()>& f) {
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

TEST_F(GridTest, TwoHundredItemsFitEachPictureOnceThenDrawFromTheCache) {
    std::vector<std::string> pictures;
    for (int k = 0; k < 20; ++k) {
        pictures.push_back(folders.Path("articulo" + std::to_string(k) + ".png"));
        SaveDrawing(pictures.back(), 640, 480, k * 18);
    }
    parent->resize(1024, 600);
    grid.Cols = 5;
    grid.Rows = 4;
    grid.ShowCaptions = true;
    for (int k = 0; k < 200; ++k) {
        TTouchBtn* item = grid.Append();
        item->Caption = "Artículo " + std::to_string(k);
        item->Picture = pictures[static_cast<std::size_t>(k % 20)];
    }
    double first = Seconds([&] { grid.Arrange(); });
    std::vector<std::string> caches;
    for (TTouchBtn* item : grid.Items)
        if (!item->IsPagingItem() && caches.size() < 20) caches.push_back(item->CachedPicture);
    std::vector<fs::file_time_type> written;
    for (const std::string& cache : caches) {
        ASSERT_TRUE(fs::exists(cache)) << cache;
        written.push_back(fs::last_write_time(cache));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(Cache("")), fs::directory_iterator()), 20);
    double again = Seconds([&] { grid.Arrange(); });
    for (std::size_t k = 0; k < caches.size(); ++k) EXPECT_EQ(fs::last_write_time(caches[k]), written[k]);
    EXPECT_EQ(grid.RealCount(), 200);
    std::cout << "[ timing   ] Arrange of 200 items with 20 pictures: first " << first * 1000 << " ms, again "
              << again * 1000 << " ms\n";
}

TEST_F(GridTest, ScreenshotsOfTwoPagesAndOfEveryLayout) {
    const char* captions[] = {"Ventas",  "Compras", "Caja",    "Clientes", "Proveedores", "Informes",
                              "Almacén", "Tarifas", "Ofertas", "Cierre",   "Ajustes",     "Salir"};
    parent->resize(800, 160);
    grid.Cols = 5;
    grid.Rows = 1;
    grid.Margin = 4;
    grid.ShowCaptions = true;
    for (int k = 0; k < 12; ++k) {
        TTouchBtn* item = grid.Append();
        item->Caption = captions[k];
        item->Font.Size = 11;
        item->Font.Style = fsBold;
        item->SelectedColor = RGBColor(255, 140, 0);
        if (k % 3 != 2) {
            item->Picture = folders.Path(std::string(captions[k]) + ".png");
            SaveDrawing(item->Picture, 300, 200, k * 30);
        }
    }
    grid.Arrange();
    grid.ShowPage(0);
    Click(grid.GetItem(1));
    EXPECT_EQ(grid.GetItem(1)->Button->Color(), RGBColor(255, 140, 0));
    QImage first = parent->grab().toImage();
    Click(grid.GetItem(4));
    EXPECT_EQ(grid.Page, 1);
    QImage second = parent->grab().toImage();
    EXPECT_NE(first, second);

    QWidget layouts;
    layouts.resize(4 * 161, 120);
    QImage glyph(48, 48, QImage::Format_ARGB32);
    glyph.fill(Qt::transparent);
    {
        QPainter p(&glyph);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(30, 90, 200));
        p.drawEllipse(4, 4, 40, 40);
    }
    const char* names[] = {"Izquierda", "Derecha", "Arriba", "Abajo"};
    for (int k = 0; k < 4; ++k) {
        auto* b = new TBitBtnWithColor(&layouts);
        b->setGeometry(k * 161, 0, 160, 120);
        b->SetColor(kTouchBtnDefaultColor);
        b->SetGlyph(glyph);
        b->SetLayout(static_cast<TButtonLayout>(k));
        b->SetCaption(names[k]);
        b->SetWordWrap(true);
    }
    if (const char* dir = std::getenv("PLANORA_SCREENSHOTS")) {
        first.save(QString::fromUtf8(dir) + "/grid_page1.png");
        second.save(QString::fromUtf8(dir) + "/grid_page2.png");
        layouts.grab().save(QString::fromUtf8(dir) + "/button_layouts.png");
    }
}
