/*
 * Draws a three-pin jumper as a control and lets mouse clicks move its cap between the left pair
 * of pins, the right pair and, where allowed, neither. Setters store a value and request a
 * repaint; the paint step computes the geometry, draws the jumper lying flat into one bitmap,
 * turns that into a second bitmap for the orientation and copies it to the screen. Drawing and
 * turning are free functions that need no control, so a picture can also be made on its own. The
 * paint step also swaps the control's width and height after a change between lying and upright
 * orientations.
 */
#include "controls/ThreeJumper.h"

#include "controls/RadioPanel.h"
#include "platform/Owner.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Reallocates only on a change of size or format, so repeated paints reuse the memory. The pixels
// are left undefined or stale, which means callers must overwrite all of them.
void ResizeBitmap(QImage &bitmap, const QSize &size)
{
    if (bitmap.size() != size || bitmap.format() != QImage::Format_RGB32)
        bitmap = QImage(size, QImage::Format_RGB32);
}

} // namespace

TThreeJumper::TThreeJumper(QObject *owner) : TControl(nullptr)
{
    if (owner)
        Owner::SetOwner(this, owner);
    SetBounds(x(), y(), 43, 18);
}

TThreeJumper::~TThreeJumper() = default;

// Ignores jsOpen while allowOpen_ is off. The state is stored before the signal goes out, so a
// directly connected slot already reads the new one.
void TThreeJumper::SetJumperState(TJumperState value)
{
    if (value == jumperState_ || (value == jsOpen && !allowOpen_))
        return;
    jumperState_ = value;
    update();
    // A screen reader hears where the cap went: its description says so.
    if (QAccessible::isActive()) {
        QAccessibleEvent moved(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&moved);
    }
    emit JumperStateChanged(value);
}

void TThreeJumper::SetBaseColor(TColor value)
{
    if (value == baseColor_)
        return;
    baseColor_ = value;
    update();
}

void TThreeJumper::SetPinColor(TColor value)
{
    if (value == pinColor_)
        return;
    pinColor_ = value;
    update();
}

void TThreeJumper::SetJumperColor(TColor value)
{
    if (value == jumperColor_)
        return;
    jumperColor_ = value;
    update();
}

// Leaves the control's size alone: a change between lying and upright is carried out by the next
// Paint, and SwapPending answers true until then.
void TThreeJumper::SetOrientation(TOrientationType value)
{
    if (value == orientation_)
        return;
    orientation_ = value;
    update();
}

void TThreeJumper::SetBorderStyle(Vcl::TBorderStyle value)
{
    if (value == borderStyle_)
        return;
    borderStyle_ = value;
    update();
}

void TThreeJumper::SetAllowOpen(bool value)
{
    if (value == allowOpen_)
        return;
    allowOpen_ = value;
    // allowOpen_ is already off here, so an open jumper has to leave that state; it falls back to
    // the left pair and announces the move like any other.
    if (!allowOpen_ && jumperState_ == jsOpen)
        SetJumperState(jsLeft);
    update();
}

// Steps open, left, right and round again, skipping open when it is not allowed. The cap moves
// before the event is raised, so a click handler sees the new state.
void TThreeJumper::Click()
{
    switch (jumperState_) {
    case jsOpen:
        SetJumperState(jsLeft);
        break;
    case jsLeft:
        SetJumperState(jsRight);
        break;
    case jsRight:
        SetJumperState(allowOpen_ ? jsOpen : jsLeft);
        break;
    }
    if (RaiseNotifyEvent(onClick_, this))
        emit Clicked();
}

bool TThreeJumper::SwapPending() const
{
    return IsUprightOrientation(orientation_) != sizedUpright_;
}

TColor TThreeJumper::BackgroundColor() const
{
    // Only the info panel itself counts, not a class derived from it. The jumper knows the panel by its class's
    // name and its Color alone, so any widget of that name and with that property serves.
    const QWidget *parent = parentWidget();
    if (parent && qstrcmp(parent->metaObject()->className(), TRadioPanel::staticMetaObject.className()) == 0) {
        const QVariant color = parent->property("Color");
        // A Color property of another type is passed over in favour of the button face colour.
        if (color.metaType() == QMetaType::fromType<TColor>())
            return color.value<TColor>();
    }
    return Colors::clBtnFace;
}

void TThreeJumper::paintEvent(QPaintEvent *)
{
    Paint();
}

void TThreeJumper::Paint()
{
    const int paintWidth = width();
    const int paintHeight = height();
    const bool upright = IsUprightOrientation(orientation_);
    const QSize pictureSize = QSize(paintWidth, paintHeight).boundedTo({MaxJumperPictureSize, MaxJumperPictureSize});
    // The jumper is drawn lying, so an upright control of 18 x 43 needs a drawing of 43 x 18,
    // which the turn brings back to 18 x 43.
    ResizeBitmap(drawBitmap_, upright ? pictureSize.transposed() : pictureSize);
    TJumperLook look;
    look.State = jumperState_;
    look.BaseColor = baseColor_;
    look.PinColor = pinColor_;
    look.JumperColor = jumperColor_;
    look.BorderStyle = borderStyle_;
    look.Background = BackgroundColor();
    DrawJumper(drawBitmap_, look);
    TurnJumperDrawing(drawBitmap_, orientation_, shownBitmap_);

    // A definition that stores an upright orientation stores the upright size with it, so the first paint
    // only takes note; later changes across the pairs turn the control's shape.
    if (upright != sizedUpright_) {
        // Noted before SetBounds, so the paint that follows finds nothing left to swap. The bitmap
        // at hand still has the old shape, hence the extra update.
        sizedUpright_ = upright;
        if (paintedOnce_) {
            SetBounds(x(), y(), paintHeight, paintWidth);
            update();
        }
    }

    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), shownBitmap_, QRect(0, 0, width(), height()));
    paintedOnce_ = true;
}

void TThreeJumper::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        clickPressed_ = true;
    TControl::mousePressEvent(event);
}

// The second press of a double click does not click again, as on the platform the program was made for.
void TThreeJumper::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

// A click needs a left press and a release inside the control; releasing outside drops it. A
// double click's second press leaves clickPressed_ unset, so its release does nothing.
void TThreeJumper::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && clickPressed_) {
        clickPressed_ = false;
        if (rect().contains(event->position().toPoint()))
            Click();
    }
    TControl::mouseReleaseEvent(event);
}

bool IsUprightOrientation(TThreeJumper::TOrientationType orientation)
{
    return orientation == TThreeJumper::otLeft || orientation == TThreeJumper::otRight;
}

// For 43 x 18: P = round(41 / 4.5) + 1 = 10, the outer pins' distance from the ends; R = min(9 /
// 3, 16 / 4) = 3, the pin radius; the centre is (21, 9) and Q = 21 - 10 + 2 = 13.
TJumperMeasures JumperMeasures(int width, int height)
{
    TJumperMeasures m;
    m.P = RoundHalfEven((width - 2) / 4.5) + 1;
    m.R = qMin((m.P - 1) / 3, RoundHalfEven((height - 2) / 4.0));
    m.Cy = height / 2;
    m.Cx = width / 2;
    m.Q = m.Cx - m.P + 2;
    return m;
}

// At 43 x 18 the pins span x 7 to 13, 18 to 24 and 30 to 36. The left cap runs from 0 to 21 + 6 =
// 27 and the right one from 15 to 43, so each covers the middle pin and one neighbour. The open
// state leaves Cap empty.
TJumperBoxes JumperBoxes(int width, int height, TThreeJumper::TJumperState state)
{
    const TJumperMeasures m = JumperMeasures(width, height);
    TJumperBoxes boxes;
    boxes.Base = {1, 1, width - 1, height - 1};
    boxes.CornerWidth = height / 2;
    boxes.CornerHeight = height / 2;
    if (state == TThreeJumper::jsLeft)
        boxes.Cap = TRect{0, 0, m.Cx + m.Q / 2, height};
    else if (state == TThreeJumper::jsRight)
        boxes.Cap = TRect{m.Cx - m.Q / 2, 0, width, height};
    boxes.Pins[0] = {m.P - m.R, m.Cy - m.R, m.P + m.R, m.Cy + m.R};
    boxes.Pins[1] = {m.Cx - m.R, m.Cy - m.R, m.Cx + m.R, m.Cy + m.R};
    boxes.Pins[2] = {width - m.P - m.R, m.Cy - m.R, width - m.P + m.R, m.Cy + m.R};
    return boxes;
}

void DrawJumper(QImage &drawing, const TJumperLook &look)
{
    const int width = drawing.width();
    const int height = drawing.height();
    const QColor background = ToQColor(look.Background);
    // Filling the whole picture first clears what the reused bitmap held and colours the corners
    // outside the rounded base.
    Rectangle(drawing, 0, 0, width, height, background, background);

    const TJumperBoxes boxes = JumperBoxes(width, height, look.State);
    const QColor base = ToQColor(look.BaseColor);
    const QColor black = ToQColor(Colors::clBlack);
    RoundRect(drawing, boxes.Base, boxes.CornerWidth, boxes.CornerHeight,
              look.BorderStyle == Vcl::bsSingle ? black : base, base);
    // The cap covers the full height, hiding the base's outline where it lies.
    if (boxes.Cap)
        Rectangle(drawing, *boxes.Cap, black, ToQColor(look.JumperColor));
    // The pins lie on top of the cap, so they show through it.
    const QColor pin = ToQColor(look.PinColor);
    for (const TRect &box : boxes.Pins)
        Ellipse(drawing, box, std::nullopt, pin);
}

// Expects a 32-bit drawing, since its rows are read as QRgb, and a separate target image. With a
// 43 x 18 drawing, otLeft sends pixel (0, 0) to (0, 42), a quarter turn counterclockwise; otRight
// sends it to (17, 0), a clockwise one; otDown is a half turn.
void TurnJumperDrawing(const QImage &drawing, TThreeJumper::TOrientationType orientation, QImage &shown)
{
    const int w = drawing.width();
    const int h = drawing.height();
    const bool upright = IsUprightOrientation(orientation);
    ResizeBitmap(shown, upright ? QSize(h, w) : QSize(w, h));
    for (int y = 0; y < h; ++y) {
        const auto *source = reinterpret_cast<const QRgb *>(drawing.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            switch (orientation) {
            case TThreeJumper::otUp:
                shown.setPixel(x, y, source[x]);
                break;
            case TThreeJumper::otDown:
                shown.setPixel(w - 1 - x, h - 1 - y, source[x]);
                break;
            case TThreeJumper::otLeft:
                shown.setPixel(y, w - 1 - x, source[x]);
                break;
            case TThreeJumper::otRight:
                shown.setPixel(h - 1 - y, x, source[x]);
                break;
            }
        }
    }
}

// Width and height are those of the finished, turned picture. Unlike Paint, this does not limit
// them to MaxJumperPictureSize.
QImage JumperPicture(int width, int height, TThreeJumper::TOrientationType orientation, const TJumperLook &look)
{
    QImage drawing;
    ResizeBitmap(drawing, IsUprightOrientation(orientation) ? QSize(height, width) : QSize(width, height));
    DrawJumper(drawing, look);
    QImage shown;
    TurnJumperDrawing(drawing, orientation, shown);
    return shown;
}
