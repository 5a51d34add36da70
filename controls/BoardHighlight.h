#pragma once

#include "controls/RadioPanel.h"
#include "controls/Ring.h"
#include "platform/Control.h"

#include <QImage>
#include <QPointer>

#include <optional>

#include "platform/MainMenu.h"
class TBoardHighlight;
class TCircleBoard;
class TMenuItem;
class TPopupForm;
struct TPopupPlace;

// The ring bitmaps cover at most this many pixels each way: wider than any screen shows a circle whole, and
// four bitmaps (the background and three rings) of at most 64 MiB each. A larger circle (stretched by Align) has
// its ring in this square at its top left. The bound is on device pixels: at a device pixel ratio of 2 it is reached
// by a circle of half the size.
inline constexpr int MaxRingSize = 4096;

// Every device pixel that 'size' logical pixels touch at that device pixel ratio: twice the size at ratio 2, 83 x 66
// for 55 x 44 at 1.5.
QSize DeviceSize(QSize size, qreal ratio);
// The size of a circle's ring bitmaps for a circle of 'size' logical pixels at that device pixel ratio: its DeviceSize
// within MaxRingSize.
QSize RingDeviceSize(QSize size, qreal ratio);

// "DC &Power" -> "DCPower": what is left after dropping everything before the first ASCII letter or "_"
// and every later character that is not an ASCII letter, digit or "_".
QString MakeIdentifier(const QString &text);

// The corner of the frame of the circle's popup as the placement rule gives it, in the coordinates of the main
// window's client area (where the info panel was laid out, moved with the board image), before it is put on
// the screen. The circle's info panel must still be where the definition put it.
// On a zoomed board the panel's offset from the board's designed place is zoomed.
QPoint PopupPlacement(const TBoardHighlight *circle);
// The same for a panel designed at panelPlace (none: a circle without a panel), wherever the panel is now.
QPoint PopupPlacement(const TBoardHighlight *circle, std::optional<QPoint> panelPlace);

// The text the circle's popup shows in its memo: its info panel's lines, empty without a panel.
QString PopupText(const TBoardHighlight *circle);

// A glowing circle over one part of the board. Circles with the same title and type on one board image
// form a highlight group and behave as one: hovering any member warms them all and opens the group's
// popup; while that popup is the active window the whole group glows hot.
class TBoardHighlight : public TControl
{
    Q_OBJECT
    Q_PROPERTY(bool CreatePopup READ CreatePopup WRITE SetCreatePopup)
    Q_PROPERTY(THighlightType HighlightType READ HighlightType WRITE SetHighlightType)
    Q_PROPERTY(TRadioPanel *RadioPanel READ RadioPanel WRITE SetRadioPanel)
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_CLASSINFO("Translated", "Title")
    Q_PROPERTY(TNotifyEvent OnClick READ OnClick WRITE SetOnClick)
    // A definition asks for no circle larger than its ring can be (MaxRingSize).
    Q_CLASSINFO("Width range", "0..4096")
    Q_CLASSINFO("Height range", "0..4096")
public:
    // The board image the circle lies on (its parent, of that very class), or null.
    TCircleBoard *Board() const;
    enum THighlightType
    {
        htOptions,
        htSettings,
        htCalibration
    };
    Q_ENUM(THighlightType)

    // The moves of the guided tour from a popup's buttons.
    enum TTourStep
    {
        tsPrevious,
        tsNext,
        tsDone
    };
    Q_ENUM(TTourStep)

    explicit TBoardHighlight(QObject *owner = nullptr);
    ~TBoardHighlight() override;

    bool CreatePopup() const { return createPopup_; }
    void SetCreatePopup(bool value) { createPopup_ = value; }
    THighlightType HighlightType() const { return highlightType_; }
    void SetHighlightType(THighlightType value);
    TRadioPanel *RadioPanel() const { return radioPanel_; }
    void SetRadioPanel(TRadioPanel *value);
    QString Title() const { return title_; }
    void SetTitle(const QString &value);
    TNotifyEvent OnClick() const { return onClick_; }
    void SetOnClick(const TNotifyEvent &value) { onClick_ = value; }

    QString DisplayTitle() const { return displayTitle_; }
    TColor RingColor() const { return ringColor_; }
    float RestStrength() const { return restStrength_; }
    float WarmStrength() const { return warmStrength_; }
    float HotStrength() const { return hotStrength_; }
    bool Hovered() const { return hovered_; }
    bool Lit() const { return lit_; }
    bool Pinned() const { return pinned_; }
    bool FirstPaintDone() const { return firstPaintDone_; }
    // What the first paint prepares, once: the ring bitmaps from what lies beneath, and the menu item. The board
    // image runs it at its own first paint for every circle on it, so that one the window leaves out of view is
    // prepared all the same.
    void PrepareOnce();
    // The same, told which circles before it in child order may lie beneath it (any other is passed over), as the
    // board image knows at its first paint.
    void PrepareOnce(const QList<TBoardHighlight *> &earlier);
    TPopupForm *Popup() const;
    // The circle that built the popup, which owns it.
    static TBoardHighlight *OwnerCircle(const TPopupForm *popup);
    // In device pixels (RingDeviceSize), carrying the device pixel ratio they were made for, so that they paint at
    // the circle's logical size; each ring is worked out per device pixel from the picture at that resolution.
    // The warm and hot rings are rendered when first asked for, from what lay beneath the circle at its first paint.
    const QImage &RestBitmap() const { return restBitmap_; }
    const QImage &WarmBitmap() const;
    const QImage &HotBitmap() const;
    // Renders the rings still to come now, before what they are made from changes or goes.
    void FinishRings();
    // Renders again the stale rings of these circles, siblings given in child order, as their paints would one after
    // another and to the same pixels, with the rings of circles that do not lie over one another blended at once.
    static void RenderStaleRings(const QList<TBoardHighlight *> &circles);
    // The bitmap the circle shows for its hovered and lit state.
    const QImage &ShownBitmap() const;
    // Whether the ring bitmaps were made at another zoom of the board or density than the circle has now: its next
    // paint renders them again.
    bool RingsStale() const;
    // Whether its next paint sets every pixel of its rectangle, so that what lies beneath need not be painted first.
    bool PaintsWhole() const;

    // The circles that act with this one, in their parent's child order, this one included; empty when
    // the parent is not a board image.
    QList<TBoardHighlight *> Group() const;
    bool InGroupWith(const TBoardHighlight *other) const;

    // Mouse entry and leave; WParam 1 marks a re-send from another member of the group.
    virtual void MouseEnter(TMessage &message);
    virtual void MouseLeave(TMessage &message);
    // A click on the circle: OnClick, then the group's popup is kept open.
    virtual void Click();
    void SetLit(bool value, bool propagate);

    // The tour through the type menu, from the buttons of the group's popup.
    void PreviousClick();
    void NextClick();
    void DoneClick();

    // The generated menus.
    static QString TypeMenuCaption(THighlightType type);
    TMenuItem *TitleItem() const;
    void MenuItemClick(QObject *sender);

    void Dispatch(TMessage &message) override;

    // On a zoomed board the widget shows the designed rectangle times the zoom; Left, Top, Width and Height stay the
    // designed ones, and a change of them is a change of the design.
    QRect Bounds() const override;
    void SetBounds(int left, int top, int width, int height) override;
    // Takes the place and size its board's zoom gives its designed rectangle; the rings follow at the next paint.
    void FollowZoom();

signals:
    // Right after OnClick has run (also when its error went to the exception report), before the popup is kept.
    void Clicked();
    // Right after the step: Previous and Next once the neighbour's handler has run, Done once the popup closed.
    void TourStep(TBoardHighlight::TTourStep step);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // What lay beneath the circle when its rest ring was rendered, kept to render the others alike later: the
    // background's fill, the picture's place and the earlier circles' bitmaps that were drawn over it.
    struct TBeneath
    {
        struct Layer
        {
            QPointer<TBoardHighlight> circle;
            QPoint at;
            bool hovered, lit;
        };
        QSize deviceSize;
        qreal ratio = 1;
        float warmStrength = 0, hotStrength = 0;
        TColor ringColor;
        QColor fill;
        QPoint at;
        // The board image or one derived from it, whose picture lies beneath.
        QPointer<QWidget> board;
        // The circle's rectangle on the board, where the picture beneath it is drawn from at the board's zoom.
        QRect area;
        QList<Layer> layers;
    };

    void RenderBitmaps(const QList<TBoardHighlight *> *earlier = nullptr);
    void renderBackground(const QList<TBoardHighlight *> *earlier);
    qreal boardZoom() const;
    void PrepareOnFirstPaint(const QList<TBoardHighlight *> *earlier);
    TBeneath recordBeneath(qreal ratio, const QList<TBoardHighlight *> *earlier) const;
    QImage backgroundOf(const TBeneath &beneath) const;
    const QImage &bitmapFor(bool hovered, bool lit) const;
    void renderLater(QImage &bitmap, float strength, bool hot) const;
    void finishDependents();
    bool parentIsBoardImage() const { return Board(); }
    void SetRadioPanelDirect(TRadioPanel *value);
    QString NameStem() const { return nameStem_; }
    TMainMenu *BoardMenu() const { return boardMenu_; }
    void PinGroup();
    void PinPopup();
    void ClearHover();
    // The popup window of the group, built here on first need.
    void ShowPopup();
    void PopupClose();
    void closePopup();
    void stepTour(int direction);
    void RegisterInMenu();
    void SetMenuChecked(bool value);
    // Where the popup goes on the screen, for the panel designed at panelPlace (none: no panel).
    TPopupPlace popupPlace(std::optional<QPoint> panelPlace) const;

    QImage restBitmap_;
    mutable QImage hotBitmap_;
    mutable QImage warmBitmap_;
    // Until the warm and hot rings are rendered.
    std::optional<TBeneath> beneath_;
    // Circles whose rings still to come are made over this one's bitmaps.
    mutable QList<QPointer<TBoardHighlight>> dependents_;
    // The device pixel ratio the bitmaps were made for.
    qreal ringRatio_ = 1;
    // The board's zoom they were made at.
    qreal ringZoom_ = 1;
    // The designed rectangle while the board is zoomed; at its natural size the widget's geometry is the design.
    std::optional<QRect> designed_;
    float restStrength_ = 0;
    float hotStrength_ = 0;
    float warmStrength_ = 0;
    TColor ringColor_;
    THighlightType highlightType_ = htOptions;
    bool hovered_ = false;
    QPointer<TPopupForm> popup_;
    // Where the definition put the panel the popup took.
    std::optional<QPoint> popupPanelPlace_;
    QString title_;
    QString displayTitle_;
    QString nameStem_;
    QPointer<TMainMenu> boardMenu_;
    bool firstPaintDone_ = false;
    bool createPopup_ = true;
    bool pinned_ = false;
    QPointer<TRadioPanel> radioPanel_;
    // The key of this circle's entry among the panels' links, which outlives the panel.
    const TRadioPanel *linkedPanel_ = nullptr;
    bool lit_ = false;
    bool pressed_ = false;
    TNotifyEvent onClick_;
};
