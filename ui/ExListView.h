#pragma once
// The program's list view in report style, with events for the user's
// resizing of columns (start, every move, end) and for vertical scrolling.
#include <QTreeWidget>
#include <functional>

class TExListView : public QTreeWidget {
public:
    // Sender, the list view column concerned, its width in pixels.
    using TLVColumnResizeEvent = std::function<void(TExListView* sender, int column, int width)>;
    using TNotifyEvent = std::function<void(TExListView* sender)>;

    explicit TExListView(QWidget* parent = nullptr);

    TLVColumnResizeEvent OnBeginColumnResize;  // the user takes hold of a column divider
    TLVColumnResizeEvent OnEndColumnResize;    // ... and lets go of it
    TLVColumnResizeEvent OnColumnResize;       // ... and moves it
    TNotifyEvent OnVerticalScroll;             // after every vertical scroll

protected:
    // Each raises its event, with the control as sender, when one is assigned.
    virtual void DoBeginColumnResize(int column, int width);
    virtual void DoEndColumnResize(int column, int width);
    virtual void DoColumnResize(int column, int width);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The column whose divider lies under x of the header, or -1.
    int DividerAt(int x) const;

    int tracking_ = -1;  // the column being resized by the user
};
