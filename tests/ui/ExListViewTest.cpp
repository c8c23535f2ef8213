/*
 * Tests that TExListView reports the user's dragging of a header divider as begin, move and end
 * events, each with the logical column and its width, and reports vertical scrolling as a scroll
 * event. The fixture builds three columns of 100 pixels, shows the view and attaches a Log that
 * turns each event into a text line. Helpers send mouse presses, moves and releases to the
 * header's viewport at half its height. Each test compares the logged lines with the expected
 * sequence.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

#include "ExListView.h"

namespace {
struct Log {
    std::vector<std::string> lines;
    void Attach(TExListView& v) {
        // Builds one resize handler per event name; the name is captured by value, so each handler
        // keeps its own label.
        auto rec = [this, &v](const char* what) {
            return [this, &v, what](TExListView* sender, int column, int width) {
                EXPECT_EQ(sender, &v);
                lines.push_back(std::string(what) + " " + std::to_string(column) + " " + std::to_string(width));
            };
        };
        v.OnBeginColumnResize = rec("begin");
        v.OnColumnResize = rec("move");
        v.OnEndColumnResize = rec("end");
        v.OnVerticalScroll = [this, &v](TExListView* sender) {
            EXPECT_EQ(sender, &v);
            lines.push_back("scroll");
        };
    }
};

class ExListViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        view.setColumnCount(3);
        view.setHeaderLabels({"Cuenta", "Importe", "Fecha"});
        for (int c = 0; c < 3; ++c) view.setColumnWidth(c, 100);
        view.resize(400, 120);
        view.show();
        QApplication::processEvents();
        // Attached last, so each test starts with an empty log.
        log.Attach(view);
    }

    void Mouse(QEvent::Type type, int x, Qt::MouseButtons buttons) {
        QWidget* target = view.header()->viewport();
        QPointF pos(x, target->height() / 2);
        // Moves carry NoButton as the button that changed but LeftButton in the held buttons, as a
        // drag needs.
        QMouseEvent e(type, pos, target->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
    // Drags from x through each of the moves, then lets go.
    void Drag(int x, std::vector<int> moves) {
        Mouse(QEvent::MouseButtonPress, x, Qt::LeftButton);
        for (int m : moves) Mouse(QEvent::MouseMove, m, Qt::LeftButton);
        // Releases where the last move ended, or at the press point when there are no moves.
        Mouse(QEvent::MouseButtonRelease, moves.empty() ? x : moves.back(), Qt::NoButton);
    }

    TExListView view;
    Log log;
};
}  // namespace

TEST_F(ExListViewTest, DraggingADividerReportsBeginEveryMoveAndEnd) {
    // Dividers sit at 100, 200 and 300. From 199, a move to 209 gives 100 + 10 = 110, to 229 gives
    // 130, and to 189 gives 90.
    Drag(199, {209, 229, 189});  // the divider between Importe and Fecha
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"begin 1 100", "move 1 110", "move 1 130", "move 1 90", "end 1 90"}));
    EXPECT_EQ(view.columnWidth(1), 90);
}

TEST_F(ExListViewTest, OnlyTheUsersDraggingCounts) {
    Drag(150, {160});             // inside a section: no divider
    view.setColumnWidth(0, 150);  // the program's own width
    EXPECT_TRUE(log.lines.empty());
    // The left edge of a section belongs to the one before it.
    Drag(251, {261});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"begin 1 100", "move 1 110", "end 1 110"}));
}

TEST_F(ExListViewTest, ReordersAndSameCaptionsReportTheColumnDragged) {
    view.setHeaderLabels({"Cuenta", "Importe", "Importe"});
    view.header()->setSectionsMovable(true);
    view.header()->moveSection(2, 0);  // visual order: Importe(2), Cuenta(0), Importe(1)
    QApplication::processEvents();
    // Logical column 2 is now first on screen, with its right divider at 100. A move of 20 makes
    // it 120.
    Drag(99, {119});  // the right divider of the first visual section, column 2
    EXPECT_EQ(log.lines, (std::vector<std::string>{"begin 2 100", "move 2 120", "end 2 120"}));
}

TEST_F(ExListViewTest, VerticalScrollingIsReported) {
    for (int i = 0; i < 100; ++i) new QTreeWidgetItem(&view, QStringList{QString::number(i), "1,00", "01/01/2024"});
    QApplication::processEvents();
    ASSERT_GT(view.verticalScrollBar()->maximum(), 0);
    view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Scrolling to the last item moves the bar a second time.
    view.scrollToItem(view.topLevelItem(99));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"scroll", "scroll"}));
    // Without events assigned nothing is raised and nothing fails.
    TExListView bare;
    bare.setHeaderLabels({"A"});
    bare.verticalScrollBar()->setValue(1);
}
