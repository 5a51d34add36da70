#pragma once

#include "platform/Events.h"
#include "platform/Messages.h"
#include "platform/Types.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>

#include <optional>

class QScreen;
class TFont;
class TMainMenu;

// A top-level window built from a form definition. Child controls live in the client area (the central
// widget), below the menu bar. Left, Top, Width and Height are the window's outer bounds, frame included.
class TForm : public QMainWindow, public TMessageHandler
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/Font.h")
    Q_MOC_INCLUDE("platform/MainMenu.h")
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_CLASSINFO("Translated", "Caption")
    Q_PROPERTY(Vcl::TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(Vcl::TWindowState WindowState READ WindowState WRITE SetWindowState)
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(int ClientWidth READ ClientWidth WRITE SetClientWidth)
    Q_PROPERTY(int ClientHeight READ ClientHeight WRITE SetClientHeight)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(TFont *Font READ Font)
    Q_PROPERTY(TMainMenu *Menu READ Menu WRITE SetMenu)
    Q_PROPERTY(bool OldCreateOrder READ OldCreateOrder WRITE SetOldCreateOrder)
    Q_PROPERTY(int PixelsPerInch READ PixelsPerInch WRITE SetPixelsPerInch)
    Q_PROPERTY(int TextHeight READ TextHeight WRITE SetTextHeight)
    Q_PROPERTY(TNotifyEvent OnCreate READ OnCreate WRITE SetOnCreate)
public:
    explicit TForm(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~TForm() override;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString &value);
    Vcl::TAlign Align() const { return align_; }
    void SetAlign(Vcl::TAlign value) { align_ = value; }
    Vcl::TWindowState WindowState() const;
    void SetWindowState(Vcl::TWindowState value);
    // Outer bounds, frame included.
    QRect OuterGeometry() const;
    int Left() const { return OuterGeometry().x(); }
    void SetLeft(int value);
    int Top() const { return OuterGeometry().y(); }
    void SetTop(int value);
    int Width() const { return OuterGeometry().width(); }
    void SetWidth(int value);
    int Height() const { return OuterGeometry().height(); }
    void SetHeight(int value);
    int ClientWidth() const;
    void SetClientWidth(int value);
    int ClientHeight() const;
    void SetClientHeight(int value);
    TColor Color() const { return color_; }
    void SetColor(TColor value);
    TFont *Font() const { return font_; }
    TMainMenu *Menu() const { return menu_; }
    void SetMenu(TMainMenu *value);
    bool OldCreateOrder() const { return oldCreateOrder_; }
    void SetOldCreateOrder(bool value) { oldCreateOrder_ = value; }
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int value) { pixelsPerInch_ = value; }
    int TextHeight() const { return textHeight_; }
    void SetTextHeight(int value) { textHeight_ = value; }
    TNotifyEvent OnCreate() const { return onCreate_; }
    void SetOnCreate(const TNotifyEvent &value) { onCreate_ = value; }

    // Where child controls live; their coordinates are client coordinates.
    QWidget *ClientWidget() const { return client_; }

    // Shows the window in its WindowState.
    void Show();
    // Runs OnCreate, once every component of the window exists (the window's maker calls it after reading the
    // definition). An error the handler raises goes to the exception report, as from any other handler.
    virtual void DoCreate();

    void Dispatch(TMessage &message) override;

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // Runs after each showing as soon as the window manager has framed the window and reports a believable
    // frame, and again if it frames the shown window anew with another one. Until then the window's position and
    // size may still be the window manager's passing values, so a window that places itself by its frame does
    // it here, from what it meant, not from those.
    virtual void Framed(const QMargins &frame) { Q_UNUSED(frame); }

private:
    void checkFramed();
    void setOuterBounds(const QRect &bounds);
    void scheduleOuterBounds();
    void applyOuterBounds();
    void followScreen();
    void screenAreaChanged();
    void keepOnScreen();
    void fillScreenWithoutWindowManager();
    void coverAvailableArea();

    QWidget *client_ = nullptr;
    TFont *font_ = nullptr;
    TMainMenu *menu_ = nullptr;
    TColor color_ = Colors::clBtnFace;
    Vcl::TAlign align_ = Vcl::alNone;
    Vcl::TWindowState windowState_ = Vcl::wsNormal;
    bool oldCreateOrder_ = false;
    int pixelsPerInch_ = 96;
    int textHeight_ = 13;
    TNotifyEvent onCreate_;
    // Outer bounds still to be made exact: the frame's size is known only once the window manager has
    // framed the window in its normal state.
    std::optional<QRect> pendingOuterBounds_;
    QElapsedTimer outerBoundsClock_;
    // Left the maximised state, and not yet given a size of the normal one; see applyOuterBounds.
    bool leftMaximised_ = false;
    // The frame Framed was last given in this showing.
    std::optional<QMargins> framedWith_;
    // The screen whose available area the window is kept on, and since when that area is new.
    QPointer<QScreen> screen_;
    QElapsedTimer screenAreaClock_;
};

// While a window manager is still framing a window, the frame it reports can be junk: sides that are
// negative, or as large as the window. A frame is believed only when every side lies within this bound.
constexpr int MaximumFrameSide = 160;
bool IsPlausibleFrame(const QMargins &frame);

// A top-level window's frame as the window manager draws it (none while the window is not shown, or while
// what is reported is not believable), and its outer bounds with the frame.
QMargins FrameMarginsOf(const QWidget *window);
// The same, told apart from an unknown frame: nothing until the window manager has framed the window.
std::optional<QMargins> KnownFrameOf(const QWidget *window);
QRect OuterGeometryOf(const QWidget *window);
// The size a control's parent has for centring: a top-level form's outer size (frame, caption and menu
// bar included), any other widget's own size.
QSize ParentOuterSize(const QWidget *control);
// The control's parent as a component sees it: the form for a control in a form's client area.
QWidget *ParentControl(const QWidget *control);
// Shows a top-level window, brings it to the front and asks for it to become the active window.
void ShowInFront(QWidget *window);
