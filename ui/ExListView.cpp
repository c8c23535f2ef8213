/*
 * Turns the tree widget into a flat list with resizable columns, and reports the user's own column
 * drags as begin, move and end events, as well as every vertical scroll. A press on the header
 * viewport that DividerAt places on a divider stores that column in tracking_ and raises the begin
 * event. Then sectionResized raises the move event only for that column. The release clears
 * tracking_ and raises the end event with the final width.
 */
#include "ExListView.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

TExListView::TExListView(QWidget* parent) : QTreeWidget(parent) {
    // Report style: rows without a tree, columns the user may resize but not reorder.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    // Presses and releases on the header's viewport pass through eventFilter, which is where a
    // drag is started and ended.
    header()->viewport()->installEventFilter(this);
    connect(header(), &QHeaderView::sectionResized, this, [this](int logical, int, int newSize) {
        // Only the user's dragging counts, not widths set by the program.
        if (logical == tracking_) DoColumnResize(logical, newSize);
    });
    // Raised for any change of the scroll bar's value, including changes the program makes.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int) {
        if (OnVerticalScroll) OnVerticalScroll(this);
    });
}

void TExListView::DoBeginColumnResize(int column, int width) {
    if (OnBeginColumnResize) OnBeginColumnResize(this, column, width);
}
void TExListView::DoEndColumnResize(int column, int width) {
    if (OnEndColumnResize) OnEndColumnResize(this, column, width);
}
void TExListView::DoColumnResize(int column, int width) {
    if (OnColumnResize) OnColumnResize(this, column, width);
}

// Example with a grip of 4 pixels and a section at 100 that is 80 wide, left to right: x 102 gives
// the nearest visible section to its left, x 177 gives this section, and x 140 or any x beyond the
// sections gives -1. Hidden sections are skipped going left, and right-to-left layout swaps the
// two edges.
int TExListView::DividerAt(int x) const {
    // The same grip the header uses to start a resize: a few pixels either
    // side of a divider; the left edge of a section belongs to the visible
    // section before it.
    const QHeaderView* h = header();
    int visual = h->visualIndexAt(x);
    if (visual < 0) return -1;
    int logical = h->logicalIndex(visual);
    int pos = h->sectionViewportPosition(logical);
    int grip = h->style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, h);
    bool rtl = h->isRightToLeft();
    bool atLeft = rtl ? x > pos + h->sectionSize(logical) - grip : x < pos + grip;
    bool atRight = rtl ? x < pos + grip : x > pos + h->sectionSize(logical) - grip;
    int column = -1;
    if (atLeft) {
        while (--visual >= 0) {
            int l = h->logicalIndex(visual);
            if (!h->isSectionHidden(l)) {
                column = l;
                break;
            }
        }
    } else if (atRight) {
        column = logical;
    }
    // Sections the user cannot drag (fixed, stretched or sized to contents) report no divider.
    if (column >= 0 && h->sectionResizeMode(column) != QHeaderView::Interactive) return -1;
    return column;
}

bool TExListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == header()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(event);
            // A second press while a drag is tracked is ignored, so begin and end events stay
            // paired.
            if (e->button() == Qt::LeftButton && tracking_ < 0) {
                int column = DividerAt(e->position().toPoint().x());
                if (column >= 0) {
                    tracking_ = column;
                    DoBeginColumnResize(column, header()->sectionSize(column));
                }
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton && tracking_ >= 0) {
                int column = tracking_;
                tracking_ = -1;
                DoEndColumnResize(column, header()->sectionSize(column));
            }
        }
    }
    // Returning the base result never swallows the event, so the header still performs the resize
    // itself.
    return QTreeWidget::eventFilter(watched, event);
}
