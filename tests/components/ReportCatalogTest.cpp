// The report catalogue on the offscreen platform, over two folders of report
// files made at test time and a windows-1252 categories file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "AnsiString.h"
#include "ColorNames.h"
#include "FileUtils.h"
#include "ReportCatalog.h"
#include "ReportFilter.h"
#include "ReportFixtures.h"
#include "ScriptedPrompts.h"
#include "Shell.h"
#include "TempFolders.h"
#include "VistaPaths.h"

namespace fs = std::filesystem;
using reportfix::Props;

namespace {

std::string Cp1252Xml(const std::string& utf8Body) {
    return cp1252::FromUtf8("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<RptCategories>" + utf8Body +
                            "</RptCategories>");
}

std::string Entry(const std::string& id, const std::string& description, const std::string& order,
                  const std::string& icon, const std::string& color) {
    return "<Category><ID>" + id + "</ID><Description>" + description + "</Description><Order>" + order +
           "</Order><Icon>" + icon + "</Icon><Color>" + color + "</Color></Category>";
}

void SavePng(const std::string& path, QColor colour) {
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(path)));
}

// Every file under a folder with its size and time, to show nothing was written.
std::string Snapshot(const std::string& folder) {
    std::string s;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        struct stat st {};
        ::stat(e.path().c_str(), &st);
        s += e.path().string() + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtime) + "\n";
    }
    return s;
}

struct Event {
    std::string kind, path;
    bool operator==(const Event&) const = default;
};

}  // namespace

class ReportCatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        TVistaPaths::ResetForTests();
        TVistaPaths::GetInstance()->SetAppSubfolder("/TPV");
        std_ = tmp.Path("informes/");
        custom_ = tmp.Path("personal/");
        ForceDirectories(std_);
        ForceDirectories(custom_);
        reportfix::WriteOleReport(std_ + "Ventas.rpt", {"Ventas diarias", "Ventas", "Ana", "Por tienda", "iva"});
        reportfix::WriteOleReport(std_ + "Compras.xls", {"Compras del mes", "Compras", "", "", ""});
        reportfix::WriteOleReport(std_ + "SinTitulo.rpt", {"", "Stock", "", "", ""});
        reportfix::WriteOleReport(std_ + "SoloComentario.rpt", {"", "Stock", "", "it's", ""});
        WriteFile(std_ + "Roto.rpt", "esto no es un informe");
        reportfix::WritePackageReport(std_ + "Resumen.xlsx", {"Resumen", "VENTAS", "", "", ""});
        reportfix::WritePackageReport(std_ + "Informe.XLSX", {"Informe grande", "Compras", "", "", "IVA trimestral"});
        WriteFile(std_ + "notas.txt", "no es un informe");
        SavePng(std_ + "Ventas.png", Qt::red);
        SavePng(std_ + "Compras.BMP", Qt::blue);
        // A customised copy of Ventas.rpt.
        reportfix::WriteOleReport(custom_ + "Ventas.rpt", {"Ventas diarias (mías)", "Ventas", "", "", ""});
        WriteFile(std_ + "categorias.xml",
                  Cp1252Xml(Entry("Ventas", "Ventas y márgenes", "2", "ventas.png", "clMoneyGreen") +
                            Entry("Compras", "Compras", "1", "..\\fuera.png", "$00FF00") +
                            Entry("Stock", "Existencias", "", "sub\\stock.png", "noesuncolor")));
        ForceDirectories(tmp.CommonAppData() + "/Informes/sub");
        SavePng(tmp.CommonAppData() + "/Informes/ventas.png", Qt::green);
        SavePng(tmp.CommonAppData() + "/Informes/sub/stock.png", Qt::yellow);

        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        categories = new QWidget(window.get());
        categories->setGeometry(0, 0, 800, 100);
        reports = new QWidget(window.get());
        reports->setGeometry(0, 100, 800, 460);
        caption = new QLabel(window.get());
        status = new QLabel(window.get());
        status->setGeometry(0, 570, 800, 30);

        cat = std::make_unique<TReportCatalog>();
        cat->OwnerPanelCategories = categories;
        cat->OwnerPanelReports = reports;
        cat->CaptionLabel = caption;
        cat->StatusPanel = status;
        cat->ReportBtnColor = RGBColor(200, 200, 255);
        cat->CategoriesDefBtnColor = RGBColor(220, 220, 220);
        images = std::make_unique<TImageList>(16, 16);
        cat->Iconos16 = images.get();
        SetShellOpenHandler([this](const std::string& path) {
            events.push_back({"shell", path});
            return shellAnswer;
        });
    }
    void TearDown() override {
        SetShellOpenHandler({});
        cat.reset();
        window.reset();
    }

    void Load(bool withCustom = true) {
        cat->_SetReportPath(tmp.Path("informes"));
        if (withCustom) cat->_SetCustomReportPath(tmp.Path("personal"));
        cat->GetReports();
    }
    void HandleEvents() {
        cat->OnReportClick = [this](TComponent* sender, const std::string& path) {
            EXPECT_EQ(sender, nullptr);
            events.push_back({"click", path});
        };
        cat->OnReportEdit = [this](TComponent* sender, const std::string& path) {
            EXPECT_EQ(sender, nullptr);
            events.push_back({"edit", path});
        };
    }
    TTouchBtn* Category(int i) const { return cat->CategoriesGrid()->GetItem(i); }
    TTouchBtn* Report(int category, int i) const { return Category(category)->SubGrid->GetItem(i); }
    // A report the catalogue lacks ends the test as a failure (gtest reports the
    // exception) instead of a null pointer that would crash the whole program.
    TTouchBtn* ReportNamed(const std::string& file) const {
        for (TTouchBtn* c : cat->CategoriesGrid()->Items)
            if (c->SubGrid)
                for (TTouchBtn* r : c->SubGrid->Items)
                    if (ExtractFileName(r->Key) == file) return r;
        throw std::runtime_error("the catalogue shows no report " + file);
    }
    // The popup opened on a report button, as a right click does.
    void OpenPopupOn(TTouchBtn* report) {
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), report->Button->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(report->Button.data(), &e);
        QApplication::processEvents();
        cat->Popup()->hide();
    }

    TempFolders tmp;
    std::string std_, custom_;
    std::unique_ptr<QWidget> window;
    QWidget* categories = nullptr;
    QWidget* reports = nullptr;
    QLabel* caption = nullptr;
    QLabel* status = nullptr;
    std::unique_ptr<TImageList> images;
    std::unique_ptr<TReportCatalog> cat;
    std::vector<Event> events;
    bool shellAnswer = true;
};

TEST_F(ReportCatalogTest, CategoriesInOrderWithCaptionsColoursAndPictures) {
    Load();
    const TSetTouchBtn& grid = *cat->CategoriesGrid();
    ASSERT_EQ(grid.RealCount(), 4);
    struct Expected {
        const char* key;
        const char* caption;
        TColor color;
        std::string picture;
        int reports;
    };
    // No entry (order 0) and Stock (empty Order: 0) keep the order they were met in.
    const Expected expected[] = {
        {"", "SIN CATEGORÍA", RGBColor(220, 220, 220), "", 1},
        {"Stock", "Existencias", RGBColor(220, 220, 220), tmp.CommonAppData() + "/Informes/sub/stock.png", 2},
        {"Compras", "Compras", 0x00FF00, "", 2},
        {"Ventas", "Ventas y márgenes", 0xC0DCC0, tmp.CommonAppData() + "/Informes/ventas.png", 2},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Category(i)->Key, expected[i].key);
        EXPECT_EQ(Category(i)->Caption, expected[i].caption);
        EXPECT_EQ(Category(i)->Color, expected[i].color);
        EXPECT_EQ(Category(i)->Picture, expected[i].picture);
        EXPECT_EQ(Category(i)->SubGrid->RealCount(), expected[i].reports);
        EXPECT_EQ(Category(i)->Button->Hint().toStdString(), expected[i].caption);
    }
    EXPECT_EQ(caption->text().toStdString(), "INFORMES DISPONIBLES: 7");
    EXPECT_EQ(cat->ReportCount(), 7);
    EXPECT_EQ(status->text().toStdString(), "Mostrando 1 informe(s) de la categoría 'SIN CATEGORÍA'");
    EXPECT_EQ(grid.ItemIndex, 0);
    EXPECT_TRUE(Report(0, 0)->Button->isVisibleTo(window.get()));
    EXPECT_FALSE(Report(3, 0)->Button->isVisibleTo(window.get()));
}

TEST_F(ReportCatalogTest, GridSizesMarginsPagingColourAndFontsReachTheButtons) {
    struct Case {
        bool set;  // false: the defaults
        std::uint16_t categoriesCols, categoriesRows, reportsCols, reportsRows;
        int cc, cr, rc, rr;  // in force
        bool paging;         // the four categories take more than a page
    } cases[] = {
        {false, 0, 0, 0, 0, 5, 1, 5, 8, false},
        {true, 3, 1, 1, 3, 3, 1, 1, 3, true},
        {true, 3, 2, 4, 2, 3, 2, 4, 2, false},
        {true, 0, 0, 0, 0, 1, 1, 1, 1, false},
    };
    TFont categoryFont;
    categoryFont.Name = "DejaVu Serif";
    categoryFont.Size = 13;
    categoryFont.Style = fsBold;
    categoryFont.Color = clRed;
    TFont reportFont;
    reportFont.Name = "DejaVu Sans Mono";
    reportFont.Size = 9;
    reportFont.Style = fsItalic;
    reportFont.Color = clBlue;
    cat->_SetCategoryBtnFont(categoryFont);
    cat->_SetReportBtnFont(reportFont);
    TFont given = categoryFont;
    categoryFont.Size = 30;  // a copy: the catalogue keeps what it was given
    EXPECT_EQ(cat->CategoryBtnFont().Size, 13);
    categoryFont = given;
    auto sameFont = [](const TFont& a, const TFont& b) {
        return a.Name == b.Name && a.Size == b.Size && a.Style == b.Style && a.Color == b.Color;
    };
    for (const Case& c : cases) {
        std::string where = std::to_string(c.cc) + "x" + std::to_string(c.cr) + " / " + std::to_string(c.rc) + "x" +
                            std::to_string(c.rr);
        if (c.set) {
            cat->_SetCategoriesCols(c.categoriesCols);
            cat->_SetCategoriesRows(c.categoriesRows);
            cat->_SetReportsCols(c.reportsCols);
            cat->_SetReportsRows(c.reportsRows);
        }
        EXPECT_EQ(cat->CategoriesCols(), c.cc) << where;
        EXPECT_EQ(cat->CategoriesRows(), c.cr) << where;
        EXPECT_EQ(cat->ReportsCols(), c.rc) << where;
        EXPECT_EQ(cat->ReportsRows(), c.rr) << where;
        Load();
        const TSetTouchBtn& grid = *cat->CategoriesGrid();
        EXPECT_EQ(grid.Cols, c.cc) << where;
        EXPECT_EQ(grid.Rows, c.cr) << where;
        EXPECT_EQ(grid.Margin, 3) << where;
        // A margin of 3 on each side of the 800 x 100 panel, then one pixel between buttons.
        EXPECT_EQ(Category(0)->Button->width(), static_cast<int>((800 - 6.0) / c.cc - 1)) << where;
        EXPECT_EQ(Category(0)->Button->height(), static_cast<int>((100 - 6.0) / c.cr - 1)) << where;
        int paging = 0;
        for (TTouchBtn* item : grid.Items) {
            if (item->IsPagingItem()) {
                ++paging;
                EXPECT_EQ(item->Button->Color(), RGBColor(220, 220, 220)) << where << " paging";
                continue;
            }
            EXPECT_TRUE(sameFont(item->Button->Font(), categoryFont)) << where << " " << item->Caption;
            const TSetTouchBtn& reports = *item->SubGrid;
            EXPECT_EQ(reports.Cols, c.rc) << where;
            EXPECT_EQ(reports.Rows, c.rr) << where;
            EXPECT_EQ(reports.Margin, 3) << where;
            EXPECT_EQ(reports.GetItem(0)->Button->width(), static_cast<int>((800 - 6.0) / c.rc - 1)) << where;
            EXPECT_EQ(reports.GetItem(0)->Button->height(), static_cast<int>((460 - 6.0) / c.rr - 1)) << where;
            for (TTouchBtn* report : reports.Items) {
                if (report->IsPagingItem()) continue;
                EXPECT_TRUE(sameFont(report->Button->Font(), reportFont)) << where << " " << report->Key;
            }
        }
        EXPECT_EQ(paging > 0, c.paging) << where;
    }
}

TEST_F(ReportCatalogTest, SearchLooksAtSubjectTitleAuthorCommentsAndKeywords) {
    struct Case {
        const char* text;
        std::vector<std::string> files;  // in name order
    } cases[] = {
        {"stock", {"SinTitulo.rpt", "SoloComentario.rpt"}},  // Subject
        {"DEL MES", {"Compras.xls"}},                        // Title
        {"ana", {"Ventas.rpt"}},                             // Author
        {"tienda", {"Ventas.rpt"}},                          // Comments
        {"it's", {"SoloComentario.rpt"}},                    // Comments
        {"trimestral", {"Informe.XLSX"}},                    // KeyWords
        {"nada de esto", {}},
        {"",
         {"Compras.xls", "Informe.XLSX", "Resumen.xlsx", "Roto.rpt", "SinTitulo.rpt", "SoloComentario.rpt",
          "Ventas.rpt"}},
    };
    Load(false);
    for (const Case& c : cases) {
        cat->_SetSearchCriteria(c.text);
        std::vector<std::string> found;
        for (const auto& [key, paths] : cat->CategoryList())
            for (const std::string& path : paths) found.push_back(ExtractFileName(path));
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.files) << c.text;
        EXPECT_EQ(cat->ReportCount(), static_cast<int>(c.files.size())) << c.text;
    }
}

TEST_F(ReportCatalogTest, ReportCaptionsMarkersAndButtons) {
    Load();
    struct Expected {
        const char* file;
        std::string caption;
        std::string folder;
        bool workbook;
        std::string picture;
    };
    const Expected expected[] = {
        {"Roto.rpt", "***\r\n" + std_ + "Roto.rpt", std_, false, ""},
        {"SinTitulo.rpt", "SinTitulo.rpt", std_, false, ""},
        {"SoloComentario.rpt", "\n\r\n\r'it''s'", std_, false, ""},
        {"Ventas.rpt", "Ventas diarias (mías) (*)", custom_, false, ""},
        {"Compras.xls", "Compras del mes", std_, true, std_ + "Compras.BMP"},
        {"Informe.XLSX", "Informe grande", std_, true, ""},
        {"Resumen.xlsx", "Resumen", std_, true, ""},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.file);
        TTouchBtn* r = ReportNamed(e.file);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Caption, e.caption);
        EXPECT_EQ(r->Key, e.folder + e.file);
        EXPECT_EQ(r->Button->Hint().toStdString(), e.folder + e.file);
        EXPECT_EQ(r->Color, RGBColor(200, 200, 255));
        EXPECT_EQ(r->Picture, e.picture);
        EXPECT_EQ(r->Button->PopupMenu(), cat->Popup());
        EXPECT_EQ(r->Button->Images(), e.workbook ? images.get() : nullptr);
        EXPECT_EQ(r->Button->HotImageIndex, e.workbook ? 0 : -1);
    }
    // The custom copy's picture: none beside it, the standard one's is not taken.
    EXPECT_EQ(ReportNamed("Ventas.rpt")->Picture, "");
    // Categories group by Subject ignoring case, the first form met is the key.
    EXPECT_EQ(Category(3)->SubGrid->GetItem(1)->Key, std_ + "Resumen.xlsx");
}

TEST_F(ReportCatalogTest, ClicksOpenWorkbooksWithTheDesktopAndReportsThroughTheEvent) {
    Load();
    // Without a handler, nothing; a handler set later works.
    ReportNamed("Resumen.xlsx")->Button->click();
    ReportNamed("SinTitulo.rpt")->Button->click();
    EXPECT_TRUE(events.empty());
    HandleEvents();
    Category(3)->Button->click();
    EXPECT_EQ(status->text().toStdString(), "Mostrando 2 informe(s) de la categoría 'Ventas y márgenes'");
    ReportNamed("Resumen.xlsx")->Button->click();
    ReportNamed("Ventas.rpt")->Button->click();
    Category(2)->Button->click();
    ReportNamed("Informe.XLSX")->Button->click();
    ReportNamed("Compras.xls")->Button->click();
    const std::vector<Event> expected = {{"shell", std_ + "Resumen.xlsx"},
                                         {"click", custom_ + "Ventas.rpt"},
                                         {"shell", std_ + "Informe.XLSX"},
                                         {"shell", std_ + "Compras.xls"}};
    EXPECT_EQ(events, expected);
    EXPECT_FALSE(cat->Busy());

    // A file the desktop cannot open.
    shellAnswer = false;
    {
        ScriptedPrompts prompts;
        prompts.Expect("Error", "No se ha podido abrir el fichero " + std_ + "Compras.xls", TMsgDlgBtn::mbOK, {},
                       TMsgDlgType::mtError);
        ReportNamed("Compras.xls")->Button->click();
    }
    EXPECT_FALSE(cat->Busy());
}

TEST_F(ReportCatalogTest, PopupActionsAndTheirEnablement) {
    Load();
    HandleEvents();
    QAction* edit = cat->Action("acEditReport");
    QAction* open = cat->Action("acOpenReport");
    QAction* source = cat->Action("acOpenSourceReport");
    ASSERT_TRUE(edit && open && source && cat->Action("acRefresh"));
    EXPECT_EQ(cat->Popup()->actions(), (QList<QAction*>{edit, open, source}));
    EXPECT_EQ(edit->text().toStdString(), "Editar Informe");
    EXPECT_EQ(open->text().toStdString(), "Abrir Informe");
    EXPECT_EQ(source->text().toStdString(), "Abrir Informe Original");

    Category(3)->Button->click();
    OpenPopupOn(ReportNamed("Ventas.rpt"));
    EXPECT_EQ(cat->PopupButton(), ReportNamed("Ventas.rpt")->Button.data());
    EXPECT_TRUE(source->isEnabled());
    edit->trigger();
    open->trigger();
    source->trigger();
    OpenPopupOn(ReportNamed("Resumen.xlsx"));
    EXPECT_FALSE(source->isEnabled());
    edit->trigger();
    open->trigger();
    const std::vector<Event> expected = {{"edit", custom_ + "Ventas.rpt"},
                                         {"click", custom_ + "Ventas.rpt"},
                                         {"click", std_ + "Ventas.rpt"},
                                         {"shell", std_ + "Resumen.xlsx"},
                                         {"shell", std_ + "Resumen.xlsx"}};
    EXPECT_EQ(events, expected);
}

TEST_F(ReportCatalogTest, BusyAndTheHoldersExceptions) {
    Load();
    int inner = 0;
    cat->OnReportClick = [&](TComponent*, const std::string& path) {
        EXPECT_TRUE(cat->Busy());
        // A second click while the first runs does nothing.
        ++inner;
        if (inner == 1) ReportNamed("SinTitulo.rpt")->Button->click();
        if (ExtractFileName(path) == "SinTitulo.rpt") throw Exception("El visor no responde");
    };
    Category(1)->Button->click();
    ReportNamed("SoloComentario.rpt")->Button->click();
    EXPECT_EQ(inner, 1);
    EXPECT_FALSE(cat->Busy());
    {
        ScriptedPrompts prompts;
        prompts.Expect("Planora", "El visor no responde.", TMsgDlgBtn::mbOK, {}, TMsgDlgType::mtError);
        ReportNamed("SinTitulo.rpt")->Button->click();
    }
    EXPECT_FALSE(cat->Busy());
    EXPECT_EQ(inner, 2);
}

TEST_F(ReportCatalogTest, SearchF5AndNothingWritten) {
    const std::string before = Snapshot(tmp.Path("informes")) + Snapshot(tmp.Path("personal"));
    Load();
    cat->_SetSearchCriteria("  iva ");
    EXPECT_EQ(cat->SearchCriteria(), "iva");
    // Keywords "iva" (Ventas.rpt is the custom copy, without them) and "IVA trimestral".
    EXPECT_EQ(cat->ReportCount(), 1);
    EXPECT_EQ(ReportNamed("Informe.XLSX")->Caption, "Informe grande");
    // The same text again does not reload: a new report is not seen.
    reportfix::WriteOleReport(std_ + "Nuevo.rpt", {"Nuevo", "Stock", "", "", "iva"});
    cat->_SetSearchCriteria("iva");
    EXPECT_EQ(cat->ReportCount(), 1);
    // F5 on the window reloads.
    QAction* refresh = cat->Action("acRefresh");
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_TRUE(window->actions().contains(refresh));
    refresh->trigger();
    EXPECT_EQ(cat->ReportCount(), 2);
    cat->_SetSearchCriteria("");
    EXPECT_EQ(cat->ReportCount(), 8);
    DeleteFile(std_ + "Nuevo.rpt");
    EXPECT_EQ(Snapshot(tmp.Path("informes")) + Snapshot(tmp.Path("personal")), before);
}

TEST_F(ReportCatalogTest, FoldersAndCategoriesFileErrors) {
    auto expectError = [](const std::function<void()>& f, const std::string& message) {
        try {
            f();
            ADD_FAILURE() << "no error: " << message;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), message);
        }
    };
    expectError([&] { cat->_SetReportPath(tmp.Path("falta")); }, "Directorio " + tmp.Path("falta") + " no existente");
    EXPECT_EQ(cat->ReportPath(), "");
    expectError([&] { cat->_SetCustomReportPath(tmp.Path("falta")); },
                "Directorio " + tmp.Path("falta") + " no existente");
    ForceDirectories(tmp.Path("vacia"));
    expectError([&] { cat->_SetReportPath(tmp.Path("vacia")); },
                "Fichero de categorías " + tmp.Path("vacia/categorias.xml") + " no existente");
    EXPECT_EQ(cat->ReportPath(), tmp.Path("vacia/"));

    WriteFile(std_ + "categorias.xml", "<RptCategories>\n<Category><ID>x</ID>\n</RptCategories>");
    expectError([&] { cat->_SetReportPath(std_); },
                "Fichero de categorías " + std_ + "categorias.xml no válido: mismatched tag (línea 3)");
    WriteFile(std_ + "categorias.xml", "<!DOCTYPE r [<!ENTITY a 'b'>]><RptCategories/>");
    expectError(
        [&] { cat->_SetReportPath(std_); },
        "Fichero de categorías " + std_ + "categorias.xml no válido: declara un DTD, que no se admite (línea 1)");
    WriteFile(std_ + "categorias.xml", "<RptCategories>" + std::string(1 << 20, ' ') + "</RptCategories>");
    expectError([&] { cat->_SetReportPath(std_); },
                "Fichero de categorías " + std_ + "categorias.xml no válido: ocupa más de 1 MiB");

    // An Order that is not an integer ends the reload with the conversion error; the catalogue stays cleared.
    WriteFile(std_ + "categorias.xml", Cp1252Xml(Entry("Ventas", "V", "dos", "", "")));
    cat->_SetReportPath(std_);
    EXPECT_THROW(cat->GetReports(), EConvertError);
    EXPECT_EQ(cat->CategoriesGrid()->Count, 0);
    EXPECT_TRUE(cat->CategoryList().empty());
}

TEST_F(ReportCatalogTest, NothingHappensUntilFolderAndPanelsAreSet) {
    cat->GetReports();
    EXPECT_EQ(cat->CategoriesGrid()->Count, 0);
    cat->_SetReportPath(std_);
    delete reports;  // a destroyed panel counts as unset
    reports = nullptr;
    cat->GetReports();
    EXPECT_EQ(cat->CategoriesGrid()->Count, 0);
    EXPECT_EQ(caption->text().toStdString(), "");
}

TEST_F(ReportCatalogTest, CustomFolderRules) {
    // Unset: a file of the same name in the current folder replaces nothing.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(custom_.c_str()), 0);
    Load(false);
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(ReportNamed("Ventas.rpt")->Key, std_ + "Ventas.rpt");
    EXPECT_EQ(ReportNamed("Ventas.rpt")->Caption, "Ventas diarias\n\r\n\r'Por tienda'");

    // A custom copy matches by name ignoring case; "Abrir Informe Original" finds the standard one.
    reportfix::WritePackageReport(custom_ + "RESUMEN.XLSX", {"Resumen propio", "Ventas", "", "", ""});
    Load();
    HandleEvents();
    TTouchBtn* resumen = ReportNamed("RESUMEN.XLSX");
    ASSERT_NE(resumen, nullptr);
    EXPECT_EQ(resumen->Caption, "Resumen propio (*)");
    OpenPopupOn(resumen);
    EXPECT_TRUE(cat->Action("acOpenSourceReport")->isEnabled());
    cat->Action("acOpenSourceReport")->trigger();
    EXPECT_EQ(events, (std::vector<Event>{{"click", std_ + "Resumen.xlsx"}}));

    // The custom folder equal to the standard one: every report is marked and has its original.
    cat->_SetCustomReportPath(std_);
    cat->GetReports();
    for (TTouchBtn* c : cat->CategoriesGrid()->Items) {
        for (TTouchBtn* r : c->SubGrid->Items) {
            if (r->Caption.rfind("***", 0) != 0) {
                EXPECT_EQ(r->Caption.substr(r->Caption.size() - 4), " (*)") << r->Key;
            }
        }
    }
    OpenPopupOn(ReportNamed("Compras.xls"));
    EXPECT_TRUE(cat->Action("acOpenSourceReport")->isEnabled());
}

TEST_F(ReportCatalogTest, AnEntryWithAnEmptyIdCaptionsTheReportsWithoutSubject) {
    WriteFile(std_ + "categorias.xml",
              Cp1252Xml(Entry("", "Varios", "5", "/etc/varios.png", "clSkyBlue") +
                        Entry("Stock", "Existencias", "-1", "../Informes/sub/stock.png", "CLYELLOW")));
    Load();
    EXPECT_EQ(Category(0)->Caption, "Existencias");
    EXPECT_EQ(Category(0)->Picture, "");  // climbs out with ".."
    EXPECT_EQ(Category(0)->Color, 0x00FFFF);
    EXPECT_EQ(Category(3)->Key, "");
    EXPECT_EQ(Category(3)->Caption, "Varios");
    EXPECT_EQ(Category(3)->Picture, "");  // absolute
    EXPECT_EQ(Category(3)->Color, 0xF0CAA6);
}

TEST_F(ReportCatalogTest, EachCatalogueFindsItsOwnCategories) {
    Load();
    const std::string other = tmp.Path("otros/");
    ForceDirectories(other);
    WriteFile(other + "categorias.xml", "<RptCategories>" +
                                            Entry("Ventas", "Otras ventas", "9", "/etc/x.png", "clRed") +
                                            "<Category><ID>Compras</ID></Category></RptCategories>");
    TReportCatalog second;
    second._SetReportPath(other);
    ASSERT_NE(cat->FindCategory("Ventas"), nullptr);
    EXPECT_EQ(cat->FindCategory("Ventas")->Description, "Ventas y márgenes");
    EXPECT_EQ(second.FindCategory("Ventas")->Description, "Otras ventas");
    EXPECT_EQ(second.FindCategory("Compras")->Order, "");
    EXPECT_EQ(second.FindCategory("Compras")->OrderValue(), 0);
    EXPECT_EQ(cat->FindCategory("ventas"), nullptr);  // IDs compare with letter case
    cat->GetReports();
    EXPECT_EQ(Category(3)->Caption, "Ventas y márgenes");
}

TEST_F(ReportCatalogTest, PicturesOfTheCatalogueAndItsPopup) {
    Load();
    window->show();
    Category(1)->Button->click();  // the second category
    EXPECT_EQ(status->text().toStdString(), "Mostrando 2 informe(s) de la categoría 'Existencias'");
    EXPECT_TRUE(Report(1, 0)->Button->isVisible());
    EXPECT_FALSE(Report(0, 0)->Button->isVisible());
    QImage shot = window->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), Report(1, 0)->Button->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(Report(1, 0)->Button.data(), &e);
    QApplication::processEvents();
    EXPECT_TRUE(cat->Popup()->isVisible());
    QImage popup = cat->Popup()->grab().toImage();
    cat->Popup()->hide();
    // With PLANORA_SCREENSHOTS set to a folder, both are saved there to be looked at.
    if (const char* dir = std::getenv("PLANORA_SCREENSHOTS")) {
        ForceDirectories(dir);
        EXPECT_TRUE(shot.save(QString::fromStdString(std::string(dir) + "/report_catalog.png")));
        EXPECT_TRUE(popup.save(QString::fromStdString(std::string(dir) + "/report_catalog_popup.png")));
    }
}

TEST_F(ReportCatalogTest, ThreeHundredReportsLoadAndReload) {
    const std::string big = tmp.Path("muchos/");
    ForceDirectories(big);
    WriteFile(big + "categorias.xml",
              "<RptCategories>" + Entry("Grupo 3", "Tercero", "1", "", "clSkyBlue") + "</RptCategories>");
    for (int i = 0; i < 300; ++i) {
        Props p{"Informe " + std::to_string(i), "Grupo " + std::to_string(i % 12), "", i % 3 ? "" : "Con notas", ""};
        std::string name = big + "informe" + std::to_string(i);
        if (i % 5 == 0) SavePng(name + ".png", QColor::fromHsv(i % 360, 200, 220));
        if (i % 3 == 0) reportfix::WritePackageReport(name + ".xlsx", p);
        else if (i % 5 == 0) reportfix::WriteOleReport(name + ".xls", p);
        else reportfix::WriteOleReport(name + ".rpt", p);
    }
    cat->_SetReportPath(big);
    auto time = [&] {
        auto start = std::chrono::steady_clock::now();
        cat->GetReports();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    double first = time();
    double reload = time();
    EXPECT_EQ(cat->ReportCount(), 300);
    EXPECT_EQ(cat->CategoriesGrid()->RealCount(), 12);
    EXPECT_EQ(Category(0)->Caption, "Grupo 1");              // the first report of the first kind (.rpt) in name order
    EXPECT_EQ(cat->CategoryList().back().first, "Grupo 3");  // Order 1: after the eleven without an entry
    std::cout << "GetReports on 300 reports (60 with pictures): first load " << first << " ms, reload " << reload
              << " ms\n";
    EXPECT_LT(reload, 30000.0);
}

TEST(RptCategories, EncodingsAndChildren) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::string body =
        "<RptCategories><Category><ID>Año</ID><Description>Niño €</Description></Category></RptCategories>";
    std::u16string wide =
        u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><RptCategories><Category><ID>Año</ID>"
        u"<Description>Niño €</Description></Category></RptCategories>";
    std::string utf16("\xFF\xFE", 2);
    for (char16_t c : wide) {
        utf16 += static_cast<char>(c & 0xFF);
        utf16 += static_cast<char>(c >> 8);
    }
    Case cases[] = {
        {"UTF-8", body},
        {"windows-1252", cp1252::FromUtf8("<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + body)},
        {"UTF-16", utf16},
    };
    for (const Case& c : cases) {
        auto model = ParseRptCategories(c.bytes, "c.xml");
        ASSERT_EQ(model->Count(), 1) << c.name;
        EXPECT_EQ(model->Category(0).ID, "Año") << c.name;
        EXPECT_EQ(model->Category(0).Description, "Niño €") << c.name;
        EXPECT_EQ(model->Category(0).Icon, "") << c.name;
    }
    auto latin1 = ParseRptCategories(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R><Category><ID>A\xF1o</ID></Category></R>", "c.xml");
    EXPECT_EQ(latin1->Category(0).ID, "Año");
    // Entries in document order; the first child of a name counts; nested categories are not entries.
    auto model = ParseRptCategories(
        "<R><Category><ID>b</ID><ID>c</ID></Category><X><Category><ID>n</ID></Category></X>"
        "<Category><ID> a </ID><Order>-3</Order></Category></R>",
        "c.xml");
    ASSERT_EQ(model->Count(), 2);
    EXPECT_EQ(model->Category(0).ID, "b");
    EXPECT_EQ(model->Category(1).ID, " a ");
    EXPECT_EQ(model->Category(1).OrderValue(), -3);
    EXPECT_THROW(model->Category(2), EListError);
    EXPECT_THROW(ParseRptCategories("<?xml version=\"1.0\" encoding=\"KOI8-R\"?><R/>", "c.xml"), ERptCategoriesError);
}

TEST(ColorNames, NamesNumbersAndErrors) {
    struct Case {
        const char* text;
        TColor color;
    };
    const Case cases[] = {
        {"clMoneyGreen", 0xC0DCC0}, {"CLMONEYGREEN", 0xC0DCC0},
        {"clBtnFace", clBtnFace},   {"clNone", clNone},
        {"clSkyBlue", 0xF0CAA6},    {"255", 255},
        {"$00FF00", 0x00FF00},      {"-1", -1},
        {"$FF000005", clWindow},
    };
    for (const Case& c : cases) EXPECT_EQ(StringToColor(c.text), c.color) << c.text;
    for (const char* bad : {"", "verde", "clVerde", "12x", "$"}) EXPECT_THROW(StringToColor(bad), EConvertError) << bad;
}

TEST(ReportFilter, SettingsAndFontCopies) {
    TReportFilter filter;
    EXPECT_EQ(filter.TopMargin, 30);
    EXPECT_EQ(filter.LeftMargin, 15);
    EXPECT_EQ(filter.LabelWidth, 150);
    EXPECT_EQ(filter.EditMargin, 10);
    EXPECT_EQ(filter.CRPE, nullptr);
    TFont font;
    font.Name = "DejaVu Sans";
    font.Size = 14;
    filter.SetLabelFont(font);
    filter.SetEditFont(font);
    font.Size = 20;
    EXPECT_EQ(filter.LabelFont().Size, 14);
    EXPECT_EQ(filter.EditFont().Name, "DejaVu Sans");
}
