#pragma once
// The coloured bitmap button of the touch-button grid and the report
// catalogue: a button that paints itself in its colour, with a glyph and a
// caption centred together by layout, margin and spacing, a word-wrapped
// caption (CR ignored, LF a line break), no focus frame unless asked, an
// image list's hot image while hovered, a popup menu, and drag-over / drop
// callbacks.
#include <QAbstractButton>
#include <QImage>
#include <QPointer>
#include <functional>

#include "Graphics.h"
#include "ImageList.h"

#include <QMenu>

enum TButtonLayout : std::uint8_t { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// Drag events of the class library: the control under the drag, the object
// dragged (the drag's source widget, or nullptr), the position in the control.
using TDragOverEvent = std::function<void(QObject* sender, QObject* source, int x, int y, bool& accept)>;
using TDragDropEvent = std::function<void(QObject* sender, QObject* source, int x, int y)>;

class TBitBtnWithColor : public QAbstractButton {
public:
    explicit TBitBtnWithColor(QWidget* parent = nullptr);

    TColor Color() const { return color_; }
    void SetColor(TColor color);
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& hint) { setToolTip(hint); }
    // The button's font; change it and call FontChanged, or use SetFont.
    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font);
    void FontChanged();

    // The glyph bitmap, drawn with its alpha.
    const QImage& Glyph() const { return glyph_; }
    QImage& GlyphBitmap() { return glyph_; }
    void SetGlyph(const QImage& glyph);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout layout);
    // -1 centres glyph and caption as a group; otherwise the group starts that
    // many pixels from the edge the layout names.
    int Margin() const { return margin_; }
    void SetMargin(int margin);
    // Pixels between glyph and caption (negative counts as 0).
    int Spacing() const { return spacing_; }
    void SetSpacing(int spacing);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wrap);
    bool ShowFocusRect() const { return showFocusRect_; }
    void SetShowFocusRect(bool show);

    // Used when no glyph is set: Images' ImageIndex, or HotImageIndex while hovered.
    void SetImages(TImageList* images) {
        images_ = images;
        update();
    }
    TImageList* Images() const { return images_; }
    int ImageIndex = -1;
    int HotImageIndex = -1;

    void SetPopupMenu(QMenu* menu) { popup_ = menu; }
    QMenu* PopupMenu() const { return popup_; }
    void SetOnDragOver(TDragOverEvent e);
    void SetOnDragDrop(TDragDropEvent e);
    const TDragOverEvent& OnDragOver() const { return onDragOver_; }
    const TDragDropEvent& OnDragDrop() const { return onDragDrop_; }
    int ModalResult = 0;

    // Where the glyph and the caption are drawn (for the layout's tests).
    QRect GlyphRect() const;
    QRect CaptionRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QImage ShownGlyph() const;
    QString ShownCaption() const;
    void Place(QRect& glyph, QRect& caption) const;

    TColor color_ = clBtnFace;
    TFont font_;
    QImage glyph_;
    TButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;
    int spacing_ = 4;
    bool wordWrap_ = false;
    bool showFocusRect_ = true;
    bool hovered_ = false;
    TImageList* images_ = nullptr;
    QPointer<QMenu> popup_;
    TDragOverEvent onDragOver_;
    TDragDropEvent onDragDrop_;
};
