#pragma once

#include "platform/Canvas.h"
#include "platform/Control.h"
#include "platform/Events.h"

#include <QImage>

#include <optional>

// A three-pin header with its jumper cap, drawn by the control itself. The cap sits on the left two pins, the
// right two or nowhere; a click moves it on. The picture turns to four orientations, and takes an info panel's
// colour as its background when it lies on one.
class TThreeJumper : public TControl
{
    Q_OBJECT
    Q_PROPERTY(TJumperState JumperState READ JumperState WRITE SetJumperState NOTIFY JumperStateChanged)
    Q_PROPERTY(TColor BaseColor READ BaseColor WRITE SetBaseColor)
    Q_PROPERTY(TColor PinColor READ PinColor WRITE SetPinColor)
    Q_PROPERTY(TColor JumperColor READ JumperColor WRITE SetJumperColor)
    Q_PROPERTY(TOrientationType Orientation READ Orientation WRITE SetOrientation)
    Q_PROPERTY(Vcl::TBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(bool AllowOpen READ AllowOpen WRITE SetAllowOpen)
    Q_PROPERTY(TNotifyEvent OnClick READ OnClick WRITE SetOnClick)
    // A definition asks for no jumper larger than its picture can be (MaxJumperPictureSize).
    Q_CLASSINFO("Width range", "0..4096")
    Q_CLASSINFO("Height range", "0..4096")
public:
    enum TJumperState
    {
        jsOpen,
        jsLeft,
        jsRight
    };
    Q_ENUM(TJumperState)

    // otUp and otDown lie horizontally, otLeft and otRight stand upright.
    enum TOrientationType
    {
        otUp,
        otDown,
        otLeft,
        otRight
    };
    Q_ENUM(TOrientationType)

    explicit TThreeJumper(QObject *owner = nullptr);
    ~TThreeJumper() override;

    TJumperState JumperState() const { return jumperState_; }
    // jsOpen is refused while AllowOpen is off.
    void SetJumperState(TJumperState value);
    TColor BaseColor() const { return baseColor_; }
    void SetBaseColor(TColor value);
    TColor PinColor() const { return pinColor_; }
    void SetPinColor(TColor value);
    TColor JumperColor() const { return jumperColor_; }
    void SetJumperColor(TColor value);
    TOrientationType Orientation() const { return orientation_; }
    void SetOrientation(TOrientationType value);
    Vcl::TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(Vcl::TBorderStyle value);
    bool AllowOpen() const { return allowOpen_; }
    // Turning it off moves an open cap to the left pins.
    void SetAllowOpen(bool value);
    TNotifyEvent OnClick() const { return onClick_; }
    void SetOnClick(const TNotifyEvent &value) { onClick_ = value; }

    // Moves the cap on, then fires OnClick, so the handler sees the new state.
    virtual void Click();

    // True when the next paint settles the size for an orientation of the other pair (and swaps width and
    // height if the control has been painted before).
    bool SwapPending() const;
    bool PaintedOnce() const { return paintedOnce_; }
    const QImage &ShownBitmap() const { return shownBitmap_; }
    const QImage &DrawBitmap() const { return drawBitmap_; }
    // The parent info panel's colour, else the button face.
    TColor BackgroundColor() const;

signals:
    // Whenever the cap moves, by a click or a write: in a click that is before OnClick, which sees the new state.
    void JumperStateChanged(TThreeJumper::TJumperState state);
    // Right after OnClick has run, also when its error went to the exception report.
    void Clicked();

protected:
    virtual void Paint();
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TOrientationType orientation_ = otUp;
    TJumperState jumperState_ = jsOpen;
    QImage shownBitmap_;
    QImage drawBitmap_;
    // Which pair the control's width and height were last settled for. Comparing with it, rather than
    // flagging every change across the pairs, lets a change there and back before a paint swap nothing.
    bool sizedUpright_ = false;
    bool paintedOnce_ = false;
    TColor baseColor_ = Colors::clGray;
    TColor jumperColor_ = Colors::clMaroon;
    TColor pinColor_ = Colors::clYellow;
    Vcl::TBorderStyle borderStyle_ = Vcl::bsSingle;
    bool allowOpen_ = true;
    bool clickPressed_ = false;
    TNotifyEvent onClick_;
};

// The picture covers at most this many pixels each way, as a highlight circle's ring does: a larger control
// (stretched by Align) shows it at its top left.
inline constexpr int MaxJumperPictureSize = 4096;

// The drawing, as plain computations over sizes and colours.

bool IsUprightOrientation(TThreeJumper::TOrientationType orientation);

// The picture's measures for a drawing width by height, lying horizontally: P is the left pin's centre x
// (and the right pin's distance from the right edge), R the pin radius, (Cx, Cy) the middle pin's centre,
// and the cap reaches Q div 2 beyond the middle pin's centre.
struct TJumperMeasures
{
    int P = 0;
    int R = 0;
    int Cy = 0;
    int Cx = 0;
    int Q = 0;
};
TJumperMeasures JumperMeasures(int width, int height);

struct TJumperBoxes
{
    TRect Base;
    int CornerWidth = 0;
    int CornerHeight = 0;
    std::optional<TRect> Cap;
    TRect Pins[3];
};
TJumperBoxes JumperBoxes(int width, int height, TThreeJumper::TJumperState state);

struct TJumperLook
{
    TThreeJumper::TJumperState State = TThreeJumper::jsOpen;
    TColor BaseColor = Colors::clGray;
    TColor PinColor = Colors::clYellow;
    TColor JumperColor = Colors::clMaroon;
    Vcl::TBorderStyle BorderStyle = Vcl::bsSingle;
    TColor Background = Colors::clBtnFace;
};

// Draws the jumper lying horizontally over the whole of drawing: background, base, cap, pins.
void DrawJumper(QImage &drawing, const TJumperLook &look);
// Turns a horizontal drawing to the orientation into shown, which takes the turned size.
void TurnJumperDrawing(const QImage &drawing, TThreeJumper::TOrientationType orientation, QImage &shown);
// The whole picture of a control width by height in the orientation, as a paint shows it.
QImage JumperPicture(int width, int height, TThreeJumper::TOrientationType orientation, const TJumperLook &look);
