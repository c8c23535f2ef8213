/*
 * Paints the whole button itself instead of leaving it to a style. Each setter stores its value
 * and schedules a repaint; Place computes the glyph and caption rectangles that paintEvent draws
 * into and that GlyphRect and CaptionRect report. Enter and leave events switch the hovered state
 * that picks the hot image. Drags and drops go to the callbacks, and the widget accepts drops only
 * while one of them is set.
 */
#include "BitBtnWithColor.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>

TBitBtnWithColor::TBitBtnWithColor(QWidget* parent) : QAbstractButton(parent) {
    setAttribute(Qt::WA_Hover);
    // The Qt font is set from font_ at once, so the metrics in Place measure with the TFont from
    // the start.
    setFont(font_.ToQFont());
}

void TBitBtnWithColor::SetColor(TColor color) {
    color_ = color;
    update();
}

void TBitBtnWithColor::SetFont(const TFont& font) {
    font_ = font;
    FontChanged();
}

void TBitBtnWithColor::FontChanged() {
    setFont(font_.ToQFont());
    update();
}

void TBitBtnWithColor::SetGlyph(const QImage& glyph) {
    glyph_ = glyph;
    update();
}

void TBitBtnWithColor::SetLayout(TButtonLayout layout) {
    layout_ = layout;
    update();
}

void TBitBtnWithColor::SetMargin(int margin) {
    margin_ = margin;
    update();
}

void TBitBtnWithColor::SetSpacing(int spacing) {
    spacing_ = spacing;
    update();
}

void TBitBtnWithColor::SetWordWrap(bool wrap) {
    wordWrap_ = wrap;
    update();
}

void TBitBtnWithColor::SetShowFocusRect(bool show) {
    showFocusRect_ = show;
    update();
}

void TBitBtnWithColor::SetOnDragOver(TDragOverEvent e) {
    onDragOver_ = std::move(e);
    // Recomputed from both callbacks, so clearing one keeps drops on while the other remains set.
    setAcceptDrops(onDragOver_ || onDragDrop_);
}

void TBitBtnWithColor::SetOnDragDrop(TDragDropEvent e) {
    onDragDrop_ = std::move(e);
    setAcceptDrops(onDragOver_ || onDragDrop_);
}

QImage TBitBtnWithColor::ShownGlyph() const {
    // A set glyph wins over the image list; an index outside the list's range shows no glyph at
    // all.
    if (!glyph_.isNull()) return glyph_;
    if (!images_) return {};
    int index = hovered_ && HotImageIndex >= 0 ? HotImageIndex : ImageIndex;
    if (index < 0 || index >= images_->Count()) return {};
    return images_->Image(index);
}

QString TBitBtnWithColor::ShownCaption() const {
    QString t = text();
    // "A\r\nB" becomes "A\nB", a single line break.
    t.remove(QChar('\r'));
    return t;
}

void TBitBtnWithColor::Place(QRect& glyphRect, QRect& captionRect) const {
    QImage g = ShownGlyph();
    QSize gs = g.isNull() ? QSize(0, 0) : g.size();
    QString caption = ShownCaption();
    bool vertical = layout_ == blGlyphTop || layout_ == blGlyphBottom;
    // Spacing counts only when both a glyph and a caption are shown.
    int sp = (!g.isNull() && !caption.isEmpty()) ? std::max(0, spacing_) : 0;

    QSize ts(0, 0);
    if (!caption.isEmpty()) {
        QFontMetrics fm(font());
        // The caption may use the full width when stacked, or the width minus glyph and spacing
        // side by side, less 4 px and at least 1; the very tall box means only the width forces
        // wrapping.
        int limit = vertical ? width() - 4 : width() - gs.width() - sp - 4;
        int flags = Qt::AlignHCenter | (wordWrap_ ? Qt::TextWordWrap : 0);
        ts = fm.boundingRect(QRect(0, 0, std::max(1, limit), 100000), flags, caption).size();
    }
    int groupMain = vertical ? gs.height() + sp + ts.height() : gs.width() + sp + ts.width();
    int extent = vertical ? height() : width();
    // Example: width 100, glyph 16 wide, caption 40, spacing 4, margin -1, blGlyphLeft: group 60,
    // start 20, glyph at 20, caption at 40. With blGlyphRight and margin 5 the glyph starts at 79
    // and the caption at 35.
    int start = margin_ < 0 ? (extent - groupMain) / 2 : margin_;
    int glyphMain = vertical ? gs.height() : gs.width();
    int textMain = vertical ? ts.height() : ts.width();
    bool glyphFirst = layout_ == blGlyphTop || layout_ == blGlyphLeft;
    int glyphStart = glyphFirst ? start : start + textMain + sp;
    int textStart = glyphFirst ? start + glyphMain + sp : start;
    if (margin_ >= 0 && (layout_ == blGlyphBottom || layout_ == blGlyphRight)) {
        // Counted from the far edge.
        glyphStart = extent - margin_ - glyphMain;
        textStart = glyphStart - sp - textMain;
    }
    // On the other axis both rectangles are centred in the button.
    if (vertical) {
        glyphRect = QRect((width() - gs.width()) / 2, glyphStart, gs.width(), gs.height());
        captionRect = QRect((width() - ts.width()) / 2, textStart, ts.width(), ts.height());
    } else {
        glyphRect = QRect(glyphStart, (height() - gs.height()) / 2, gs.width(), gs.height());
        captionRect = QRect(textStart, (height() - ts.height()) / 2, ts.width(), ts.height());
    }
}

QRect TBitBtnWithColor::GlyphRect() const {
    QRect g, c;
    Place(g, c);
    return g;
}

QRect TBitBtnWithColor::CaptionRect() const {
    QRect g, c;
    Place(g, c);
    return c;
}

void TBitBtnWithColor::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor face = ToQColor(color_);
    // The pressed face is the colour passed through QColor::darker(115).
    p.fillRect(rect(), isDown() ? face.darker(115) : face);
    QRect glyphRect, captionRect;
    Place(glyphRect, captionRect);
    QImage g = ShownGlyph();
    // The glyph is drawn at its own size, not scaled to its rectangle.
    if (!g.isNull()) p.drawImage(glyphRect.topLeft(), g);
    QString caption = ShownCaption();
    if (!caption.isEmpty()) {
        // A disabled button draws its caption in clGrayText instead of the font colour.
        p.setPen(isEnabled() ? ToQColor(font_.Color) : ToQColor(clGrayText));
        p.drawText(captionRect, Qt::AlignHCenter | (wordWrap_ ? Qt::TextWordWrap : 0), caption);
    }
    if (showFocusRect_ && hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        // A dotted frame inset 3 px from each edge.
        p.drawRect(rect().adjusted(3, 3, -4, -4));
    }
}

void TBitBtnWithColor::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TBitBtnWithColor::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TBitBtnWithColor::contextMenuEvent(QContextMenuEvent* event) {
    if (popup_) {
        // popup_ is a QPointer, so a menu deleted elsewhere reads as null and the event falls to
        // the base class.
        popup_->popup(event->globalPos());
        event->accept();
    } else {
        QAbstractButton::contextMenuEvent(event);
    }
}

// Entering uses the same accept decision as moving.
void TBitBtnWithColor::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void TBitBtnWithColor::dragMoveEvent(QDragMoveEvent* event) {
    // accept starts false, so without a callback, or when the callback leaves it false, the drag
    // is ignored at that position.
    bool accept = false;
    if (onDragOver_)
        onDragOver_(this, event->source(), event->position().toPoint().x(), event->position().toPoint().y(), accept);
    if (accept) event->acceptProposedAction();
    else event->ignore();
}

void TBitBtnWithColor::dropEvent(QDropEvent* event) {
    // Without a drop callback the drop is ignored and nothing is called.
    if (!onDragDrop_) return event->ignore();
    onDragDrop_(this, event->source(), event->position().toPoint().x(), event->position().toPoint().y());
    event->acceptProposedAction();
}
