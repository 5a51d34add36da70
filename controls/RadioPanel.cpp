/*
 * Sets up a hidden panel and paints it as a filled rectangle with up to two nested bevels. The
 * colour reaches the screen by two ways: the palette, for child controls, and the fill in
 * paintEvent. Setters that affect the look store the value and schedule a repaint, and do nothing
 * when the value is unchanged.
 */
#include "controls/RadioPanel.h"

#include "platform/Owner.h"

#include <QPainter>

TRadioPanel::TRadioPanel(QObject *owner) : TControl(nullptr)
{
    if (owner)
        Owner::SetOwner(this, owner);
    SetAnchors(Vcl::akLeft | Vcl::akTop);
    SetBounds(x(), y(), 194, 100);
    setFocusPolicy(Qt::NoFocus);
    setVisible(false);
    applyColor();
}

// Labels and buttons on the panel take its colour as their background.
void TRadioPanel::applyColor()
{
    // Starting from the current palette keeps its Light and Dark colours, which paintEvent draws
    // the bevels with.
    QPalette colors = palette();
    colors.setColor(QPalette::Window, ToQColor(color_));
    colors.setColor(QPalette::Button, ToQColor(color_));
    setPalette(colors);
}

void TRadioPanel::SetFinalAnchors(Vcl::TAnchors value)
{
    // Outside a popup the value is only stored, and the panel's present anchors stay as they are.
    if (inPopup_)
        SetAnchors(value);
    finalAnchors_ = value;
}

void TRadioPanel::SetBevelInner(Vcl::TBevelCut value)
{
    if (bevelInner_ == value)
        return;
    bevelInner_ = value;
    update();
}

void TRadioPanel::SetBevelOuter(Vcl::TBevelCut value)
{
    if (bevelOuter_ == value)
        return;
    bevelOuter_ = value;
    update();
}

void TRadioPanel::SetBevelWidth(int value)
{
    if (bevelWidth_ == value)
        return;
    bevelWidth_ = value;
    update();
}

void TRadioPanel::SetBorderWidth(int value)
{
    if (borderWidth_ == value)
        return;
    borderWidth_ = value;
    update();
}

void TRadioPanel::SetColor(TColor value)
{
    if (color_ == value)
        return;
    color_ = value;
    applyColor();
    update();
}

// A plain panel: its colour, and the bevels when any are set.
void TRadioPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(color_));
    QRect box = rect();
    // Each line drawn shrinks the shared box, so what follows starts further in: an outer bevel 2
    // wide and a border of 3 put the inner bevel 5 pixels from the edge. A cut of bvNone takes no
    // room.
    const auto bevel = [&](Vcl::TBevelCut cut) {
        if (cut == Vcl::bvNone)
            return;
        const QColor light = palette().color(QPalette::Light);
        const QColor dark = palette().color(QPalette::Dark);
        const QColor topLeft = cut == Vcl::bvRaised ? light : dark;
        const QColor bottomRight = cut == Vcl::bvRaised ? dark : light;
        // A bevel wider than the panel ends where the panel does.
        for (int i = 0; i < bevelWidth_ && box.isValid(); ++i) {
            painter.setPen(topLeft);
            painter.drawLine(box.topLeft(), box.topRight());
            painter.drawLine(box.topLeft(), box.bottomLeft());
            // Drawn second, so the bottom-left and top-right corner pixels get this colour.
            painter.setPen(bottomRight);
            painter.drawLine(box.bottomLeft(), box.bottomRight());
            painter.drawLine(box.topRight(), box.bottomRight());
            box.adjust(1, 1, -1, -1);
        }
    };
    bevel(bevelOuter_);
    box.adjust(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
    bevel(bevelInner_);
}
