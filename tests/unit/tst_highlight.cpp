// Highlight circles on a board image: groups, hover, pinning, lighting, panel links, the generated
// menus, the popup window and the guided tour.
#include "controls/BoardHighlight.h"
#include "controls/BoardImage.h"
#include "controls/PopupForm.h"
#include "controls/RadioPanel.h"
#include "controls/SetupCtrls.h"
#include "platform/Application.h"
#include "platform/Bitmap.h"
#include "platform/Form.h"
#include "platform/MainMenu.h"
#include "platform/MenuItem.h"
#include "platform/Owner.h"
#include "platform/Picture.h"
#include "platform/Screen.h"
#include "support/TestWaits.h"

#include <QMetaEnum>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QWindow>

#include <optional>

using HT = TBoardHighlight::THighlightType;

namespace {

// A window with a board image, a menu bar "&File" "&Help", and circles added by the test.
struct Board
{
    // Declared first, so it is destroyed after the plain pointers below go out of scope. The
    // image, menu, circles and panels are created with this form as owner and are never deleted by
    // hand, so a Board must outlive every pointer a test takes from it.
    TForm form;
    TBoardImage *image;
    TMainMenu *menu;

    // The captions given here stand for a menu bar that exists before any circle is painted. The
    // generated menus are then inserted among them, so a test chooses its starting bar through
    // this argument.
    explicit Board(const QStringList &menuBar = {"&File", "&Help"})
    {
        form.setObjectName(QStringLiteral("BoardForm"));
        image = new TBoardImage(&form);
        image->setObjectName(QStringLiteral("Image"));
        image->setParent(form.ClientWidget());
        // Centring goes off before the bounds are set, because tests work out screen places from
        // the corner (10, 10), such as the popup below the board in popupSizesAndLayout.
        image->SetCenterOnForm(false);
        image->SetBounds(10, 10, 400, 300);
        // The bitmap has the size of the image's bounds, 400 by 300, and one flat grey.
        // ringsAreRenderedOnceFromWhatLiesBeneath rebuilds this exact background, so a change of
        // colour here must be made there too.
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->SetSize(400, 300);
        bitmap->Image().fill(QColor(100, 100, 100));
        image->Picture()->SetGraphic(std::move(bitmap));
        menu = new TMainMenu(&form);
        for (const QString &caption : menuBar) {
            auto *item = new TMenuItem(&form);
            item->SetCaption(caption);
            menu->Items()->Add(item);
        }
        // The same menu goes to the form and to the image. The type menus generated for the
        // circles turn up in its items, which is where bar() and typeMenu() look for them.
        form.SetMenu(menu);
        image->SetMenu(menu);
    }

    // The type and title are set before the panel, because together they decide the circle's
    // group, and a panel already held by one group is refused to a circle of another. The order in
    // which a test calls this is also the child order, which decides stacking, the order of menu
    // items and which member builds a popup.
    TBoardHighlight *circle(const QString &name, const QRect &box, const QString &title,
                            HT type = TBoardHighlight::htOptions, TRadioPanel *panel = nullptr)
    {
        auto *circle = new TBoardHighlight(&form);
        circle->setObjectName(name);
        circle->setParent(image);
        circle->SetBounds(box.x(), box.y(), box.width(), box.height());
        circle->SetHighlightType(type);
        circle->SetTitle(title);
        circle->SetRadioPanel(panel);
        return circle;
    }

    // The panel starts on the form's client area, not on the board. The place given here matters
    // later: the popup that takes the panel in opens at that spot, and its size follows the
    // panel's.
    TRadioPanel *panel(const QString &name, const QRect &box, const QString &text)
    {
        auto *panel = new TRadioPanel(&form);
        panel->setObjectName(name);
        panel->setParent(form.ClientWidget());
        panel->SetBounds(box.x(), box.y(), box.width(), box.height());
        panel->SetLines({text});
        return panel;
    }

    // The generated menus are filled at the board's first paint, so circles have to be added
    // before this call to be listed together in child order. TitleItem() is likewise used by the
    // tests only after it.
    void show()
    {
        // Large enough to hold the whole 400 by 300 board at (10, 10), so no circle on the board
        // is cut off by the window.
        form.resize(800, 600);
        form.show();
        QVERIFY(WaitForFirstPaints(&form, image));
    }

    // Captions come back with their ampersands, from left to right, so an expected list has to be
    // written as "&File" and not "File".
    QStringList bar() const
    {
        QStringList captions;
        for (int i = 0; i < menu->Items()->Count(); ++i)
            captions << menu->Items()->Item(i)->Caption();
        return captions;
    }

    // The caption has to match exactly, ampersand included. A menu that was not generated gives
    // nullptr, which items() turns into an empty list.
    TMenuItem *typeMenu(const QString &caption) const
    {
        for (int i = 0; i < menu->Items()->Count(); ++i)
            if (menu->Items()->Item(i)->Caption() == caption)
                return menu->Items()->Item(i);
        return nullptr;
    }

    // Each entry is the caption, an equals sign and the object name, as in "DC &Power=DCPower1",
    // so one comparison checks the order, the text and the generated name together.
    QStringList items(const QString &caption) const
    {
        QStringList result;
        if (TMenuItem *type = typeMenu(caption))
            for (int i = 0; i < type->Count(); ++i)
                result << type->Item(i)->Caption() + u'=' + type->Item(i)->objectName();
        return result;
    }
};

// With wParam 0 this is the pointer's own entry, which the circle passes on to the rest of its
// group. With 1 it is an entry already passed on, which the receiver keeps to itself. Tests read
// the result straight after the call.
void enter(TBoardHighlight *circle, quintptr wParam = 0)
{
    SendMessage(circle, CM_MOUSEENTER, wParam, 0);
}

// What a leave does depends on where the cursor is at that moment: over the popup it stays open,
// elsewhere an unpinned one closes. A test therefore sets the cursor override before calling this.
void leave(TBoardHighlight *circle, quintptr wParam = 0)
{
    SendMessage(circle, CM_MOUSELEAVE, wParam, 0);
}

// The popups are found through the circles that built them, hidden ones included, since a closed
// popup stays with its circle. A group whose popup was built by one member adds one entry, so the
// size of the list shows whether members share it.
QList<TPopupForm *> popupsOf(const Board &board)
{
    QList<TPopupForm *> popups;
    for (auto *circle : board.image->findChildren<TBoardHighlight *>())
        if (circle->Popup())
            popups << circle->Popup();
    return popups;
}

} // namespace

// Each test builds its own board, so what could leak from one to the next is process-wide: the
// cursor and screen size overrides and the application's state. init() puts these back before each
// test and each data row.
class TestHighlight : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { RegisterSetupControls(); }
    void init()
    {
        // The cursor is parked far from any window the tests open, so a leave counts as leaving
        // for good unless the test moves the cursor over the popup first.
        Screen::SetCursorPosOverride(QPoint(-1000, -1000));
        // An empty value lifts the override, so the 1000 by 700 screen of popupsStayOnTheScreen
        // does not limit popups in later tests.
        Screen::SetSizeOverride(std::nullopt);
        // The state holds, among other things, the frame margins of the last popup, which decide
        // the size of the next one. Without the reset, the sizes a test sees would depend on which
        // tests ran before it.
        TApplication::Instance()->State().Reset();
    }

    // The circle has no owner and no board, so these values come from construction alone. Changing
    // the type then replaces the ring colour and lowers the two weaker strengths, from 0.5 to 0.25
    // at rest and from 0.75 to 0.5 when warm.
    void newCircleDefaults()
    {
        TBoardHighlight circle;
        QCOMPARE(circle.size(), QSize(65, 65));
        QCOMPARE(circle.HighlightType(), TBoardHighlight::htSettings);
        QCOMPARE(circle.RingColor(), TColor{0x0000FFFF});
        QVERIFY(circle.CreatePopup());
        QCOMPARE(circle.RestStrength(), 0.5f);
        QCOMPARE(circle.WarmStrength(), 0.75f);
        QCOMPARE(circle.HotStrength(), 1.0f);
        circle.SetHighlightType(TBoardHighlight::htOptions);
        QCOMPARE(circle.RingColor(), TColor{0x00FF0000});
        QCOMPARE(circle.RestStrength(), 0.25f);
        QCOMPARE(circle.WarmStrength(), 0.5f);
    }

    // The rows change one thing at a time from the first circle's title and type. They fix the
    // comparison as exact: "USB Upstream" is another group than "USB &Upstream", although both
    // read the same on the screen.
    void groupRule_data()
    {
        QTest::addColumn<QString>("otherTitle");
        QTest::addColumn<int>("otherType");
        QTest::addColumn<bool>("sameGroup");
        QTest::newRow("same title and type") << "USB &Upstream" << int(TBoardHighlight::htOptions) << true;
        QTest::newRow("without the ampersand") << "USB Upstream" << int(TBoardHighlight::htOptions) << false;
        QTest::newRow("other letter case") << "usb &upstream" << int(TBoardHighlight::htOptions) << false;
        QTest::newRow("other type") << "USB &Upstream" << int(TBoardHighlight::htSettings) << false;
    }

    void groupRule()
    {
        QFETCH(QString, otherTitle);
        QFETCH(int, otherType);
        QFETCH(bool, sameGroup);
        Board board;
        auto *a = board.circle("A", {0, 0, 40, 40}, "USB &Upstream");
        auto *b = board.circle("B", {50, 0, 40, 40}, otherTitle, HT(otherType));
        QCOMPARE(a->InGroupWith(b), sameGroup);
        // A group includes the circle that is asked, so a circle without partners reports 1 and
        // not 0.
        QCOMPARE(a->Group().size(), sameGroup ? 2 : 1);
    }

    void enteringOneMemberWarmsTheGroupAndBuildsOnePopup()
    {
        Board board;
        auto *a = board.circle("A", {0, 0, 40, 40}, "DC &Power");
        auto *other = board.circle("O", {50, 0, 40, 40}, "Other");
        auto *b = board.circle("B", {100, 0, 40, 40}, "DC &Power");
        auto *c = board.circle("C", {150, 0, 40, 40}, "DC &Power");
        board.show();
        // Taking this right from the entered circle separates two roles: B receives the pointer,
        // yet another member has to build the popup.
        b->SetCreatePopup(false);
        enter(b);
        QVERIFY(a->Hovered() && b->Hovered() && c->Hovered());
        QVERIFY(!other->Hovered());
        // The entered member may not build one, so the first member in child order that may does.
        QCOMPARE(popupsOf(board).size(), 1);
        QVERIFY(a->Popup() && !c->Popup());
        QVERIFY(a->Popup()->isVisible());
        // The window title is the group's title without its ampersand, which marks a shortcut in
        // the menu but would show as a plain character in a title bar.
        QCOMPARE(a->Popup()->windowTitle(), QStringLiteral("DC Power"));
        // This asks only that the ring is no longer the resting one. It leaves open whether the
        // warm or the hot ring is shown, since the popup may become the active window at any
        // moment and light the group.
        QVERIFY(b->ShownBitmap() != b->RestBitmap());
    }

    // If a member passed on an entry that had itself been passed on, the members would go on
    // sending it to each other. The mark of 1 in wParam stops this: A takes the entry, and B hears
    // nothing.
    void aResentEntryOrLeaveIsNotSentOn()
    {
        Board board;
        auto *a = board.circle("A", {0, 0, 40, 40}, "T");
        auto *b = board.circle("B", {50, 0, 40, 40}, "T");
        board.show();
        // No popup may open here, so B's state depends on the messages alone.
        a->SetCreatePopup(false);
        b->SetCreatePopup(false);
        enter(a, 1);
        QVERIFY(a->Hovered());
        QVERIFY(!b->Hovered());
    }

    // The popup's outer rectangle, frame included, is closed on its left and top edges and open on
    // its right and bottom ones. The rows test a point on either side of that rule.
    void leavingTestsTheCursorAgainstThePopup_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("staysOpen");
        QTest::newRow("inside") << "inside" << true;
        QTest::newRow("top-left corner, inclusive") << "topleft" << true;
        QTest::newRow("on the right edge") << "right" << false;
        QTest::newRow("on the bottom edge") << "bottom" << false;
        QTest::newRow("elsewhere") << "outside" << false;
    }

    void leavingTestsTheCursorAgainstThePopup()
    {
        QFETCH(QString, where);
        QFETCH(bool, staysOpen);
        Board board;
        auto *a = board.circle("A", {0, 0, 40, 40}, "&Grp");
        auto *b = board.circle("B", {50, 0, 40, 40}, "&Grp");
        board.show();
        enter(a);
        TPopupForm *popup = a->Popup();
        QVERIFY(popup);
        const QRect outer = OuterGeometryOf(popup);
        // The edge rows use x plus width, because QRect::right() is one less and still inside. For
        // a popup at x 100 and 194 wide, right() is 293, while the row tests 294, the first column
        // outside.
        const QPoint cursor = where == "inside"    ? outer.center()
                              : where == "topleft" ? outer.topLeft()
                              : where == "right"   ? QPoint(outer.x() + outer.width(), outer.center().y())
                              : where == "bottom"  ? QPoint(outer.center().x(), outer.y() + outer.height())
                                                   : outer.bottomRight() + QPoint(50, 50);
        // The cursor has to be in place before the leave is sent, since the circle compares it
        // with the popup while handling that message.
        Screen::SetCursorPosOverride(cursor);
        // Leaving the member that does not own the popup acts on it through the re-send.
        leave(b);
        QCOMPARE(popup->isVisible(), staysOpen);
        // When the pointer has moved onto the popup, the group stays warm and the popup is armed
        // to close once the pointer leaves it. When it has gone elsewhere, the popup, the pin, the
        // menu mark and the warmth of both members all go together.
        QCOMPARE(popup->CloseOnLeave(), staysOpen);
        QCOMPARE(a->Pinned(), staysOpen);
        QCOMPARE(a->TitleItem()->Checked(), staysOpen);
        QCOMPARE(a->Hovered(), staysOpen);
        QCOMPARE(b->Hovered(), staysOpen);
        if (staysOpen) {
            // Leaving the popup then closes it.
            Screen::SetCursorPosOverride(outer.bottomRight() + QPoint(5, 5));
            SendMessage(popup, CM_MOUSELEAVE);
            QVERIFY(!popup->isVisible());
            QVERIFY(!a->Hovered() && !b->Hovered());
            QVERIFY(!a->TitleItem()->Checked());
        }
    }

    void aClickKeepsThePopupUntilDone()
    {
        Board board;
        auto *a = board.circle("A", {0, 0, 40, 40}, "&Grp");
        board.show();
        enter(a);
        // The click pins the popup. The leave that follows finds the cursor far outside, which
        // would close a popup that was merely hovered.
        QTest::mouseClick(a, Qt::LeftButton);
        leave(a);
        QVERIFY(a->Popup()->isVisible());
        QVERIFY(a->Pinned());
        QVERIFY(a->TitleItem()->Checked());
        // The circle is lit when its popup becomes the active window, and the window system
        // reports that in its own time. The test therefore waits, up to a bound, instead of
        // checking at once.
        QTRY_VERIFY_WITH_TIMEOUT(a->Lit(), WaitBoundMs);
        QCOMPARE(a->ShownBitmap(), a->HotBitmap());
        a->Popup()->findChild<QPushButton *>(QStringLiteral("DoneButton"))->click();
        QVERIFY(!a->Popup()->isVisible());
        QVERIFY(!a->TitleItem()->Checked());
        QVERIFY(!a->Hovered());
        // Losing the light also waits for the window system, unlike the popup's visibility and the
        // menu mark, which are already settled when the button's click returns.
        QTRY_VERIFY_WITH_TIMEOUT(!a->Lit(), WaitBoundMs);
        QCOMPARE(a->ShownBitmap(), a->RestBitmap());
        // Shown again on the next hover, unpinned, where it was.
        const QPoint where = a->Popup()->pos();
        enter(a);
        QVERIFY(a->Popup()->isVisible());
        QVERIFY(!a->Pinned());
        QCOMPARE(a->Popup()->pos(), where);
    }

    // The window hears the pointer leave its client area, not its frame: from the frame it may go anywhere.
    void anEnteredPopupClosesWhenThePointerLeavesThroughItsFrame()
    {
        Board board;
        auto *a = board.circle("A", {0, 0, 40, 40}, "&Grp");
        board.show();
        enter(a);
        TPopupForm *popup = a->Popup();
        const QRect outer = OuterGeometryOf(popup);
        Screen::SetCursorPosOverride(outer.center());
        // The cursor is over the popup at this point, so the leave does not close it but arms it
        // to close later.
        leave(a);
        QVERIFY(popup->CloseOnLeave() && a->TitleItem()->Checked());
        // No event of the window's own: the pointer is simply somewhere else now.
        Screen::SetCursorPosOverride(outer.bottomRight() + QPoint(40, 40));
        // The test sends no message for this last move, so the popup has to notice by itself that
        // the cursor is gone. That takes some time, hence the bounded wait.
        QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), WaitBoundMs);
        QVERIFY(!a->TitleItem()->Checked());
        QVERIFY(!a->Hovered());
    }

    // With the pointer resting on the circle, its popup closed by a key: a click opens and keeps it, and the
    // title item's mark always follows what is on the screen.
    void aClickOnACircleWhosePopupWasClosedShowsItKept()
    {
        Board board;
        auto *a = board.circle("A", {0, 0, 40, 40}, "&Grp");
        auto *b = board.circle("B", {50, 0, 40, 40}, "&Grp");
        board.show();
        // The cursor is put where the click will land, so that anything reading its position
        // agrees with a pointer resting on the circle.
        Screen::SetCursorPosOverride(a->mapToGlobal(QPoint(20, 20)));
        enter(a);
        TPopupForm *popup = a->Popup();
        // Escape closes the popup without any leave reaching the circle, which is the state the
        // click has to recover from.
        QTest::keyClick(popup, Qt::Key_Escape);
        QVERIFY(!popup->isVisible());
        QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(popup->isVisible());
        QVERIFY(a->Pinned() && a->TitleItem()->Checked());
        // The click has to warm the whole group again, B included, and not just open the window.
        QVERIFY(a->Hovered() && b->Hovered());
        leave(a);
        QVERIFY(popup->isVisible());

        // A popup hidden behind the program's back still leaves its mark: the checked item clears it.
        popup->hide();
        // The item goes by its mark and not by the window: checked means close, even though the
        // popup is already hidden. The next trigger finds it unchecked and opens the popup.
        a->TitleItem()->Action()->trigger();
        QVERIFY(!a->TitleItem()->Checked());
        QVERIFY(!a->Hovered() && !b->Hovered());
        a->TitleItem()->Action()->trigger();
        QVERIFY(popup->isVisible() && a->TitleItem()->Checked());
    }

    void lightingBringsTheGroupToTheFront()
    {
        Board board;
        auto *a1 = board.circle("A1", {0, 0, 40, 40}, "A");
        auto *b = board.circle("B", {20, 0, 40, 40}, "B");
        auto *a2 = board.circle("A2", {40, 0, 40, 40}, "A");
        auto *c = board.circle("C", {60, 0, 40, 40}, "C");
        a2->SetLit(true, true);
        QList<QWidget *> order;
        // The board may have children that are not widgets, and these have no place in the
        // stacking order, so they are left out.
        for (QObject *child : board.image->children())
            if (child->isWidgetType())
                order << static_cast<QWidget *>(child);
        // Qt keeps child widgets from back to front, so the last entry is on top. From A1, B, A2,
        // C, lighting A2 moves its group to the end: A2 first as the lit circle, then A1. B and C
        // keep their order.
        QCOMPARE(order, (QList<QWidget *>{b, c, a2, a1}));
        QVERIFY(a1->Lit() && a2->Lit() && !b->Lit() && !c->Lit());
    }

    // Overlapping circles of three groups: each lit group ends on top, the lit circle first and then the others in
    // their former order, also once a title change has moved a circle into another group.
    void lightingKeepsTheZOrderRuleAcrossGroups()
    {
        Board board;
        auto *a1 = board.circle("A1", {0, 0, 60, 60}, "A");
        auto *b1 = board.circle("B1", {20, 10, 60, 60}, "B");
        auto *a2 = board.circle("A2", {40, 0, 60, 60}, "A");
        auto *c1 = board.circle("C1", {30, 30, 60, 60}, "C", TBoardHighlight::htSettings);
        auto *b2 = board.circle("B2", {50, 20, 60, 60}, "B");
        auto *a3 = board.circle("A3", {10, 40, 60, 60}, "A");
        board.show();
        const auto order = [&] {
            QList<QWidget *> widgets;
            for (QObject *child : board.image->children())
                if (child->isWidgetType())
                    widgets << static_cast<QWidget *>(child);
            return widgets;
        };
        // From A1, B1, A2, C1, B2, A3 the circles outside the group close up to B1, C1, B2. A2
        // follows as the lit one, then A1 and A3 in their former order.
        a2->SetLit(true, true);
        QCOMPARE(order(), (QList<QWidget *>{b1, c1, b2, a2, a1, a3}));
        b2->SetLit(true, true);
        QCOMPARE(order(), (QList<QWidget *>{c1, a2, a1, a3, b2, b1}));
        // Joining group A takes both changes, since the circle started with the settings type and
        // the title C. Neither moves it in the child order, so it comes first in the group's list.
        c1->SetHighlightType(TBoardHighlight::htOptions);
        c1->SetTitle(QStringLiteral("A"));
        QCOMPARE(a1->Group(), (QList<TBoardHighlight *>{c1, a2, a1, a3}));
        // Putting out the light reorders as lighting does: A1, the circle called on, leads, and
        // C1, A2 and A3 follow in the order they had. Group B stays lit and ends up beneath them.
        a1->SetLit(false, true);
        QCOMPARE(order(), (QList<QWidget *>{b2, b1, a1, c1, a2, a3}));
        QVERIFY(!a1->Lit() && !a2->Lit() && !a3->Lit() && !c1->Lit() && b1->Lit() && b2->Lit());
        // The menus list the groups as they were at the first paint, in child order.
        QCOMPARE(board.items("&Options"), QStringList({"A=A4", "B=B3"}));
        QCOMPARE(board.items("&Settings"), QStringList({"C=C2"}));
    }

    // A hover lights its group when the popup becomes the active window: only that group's circles and the board
    // beneath them are painted again, not the rest of the board.
    void aLitChangeRepaintsOnlyItsGroup()
    {
        Board board;
        auto *a1 = board.circle("A1", {0, 0, 40, 40}, "A");
        auto *a2 = board.circle("A2", {100, 0, 40, 40}, "A");
        auto *far = board.circle("Far", {300, 200, 40, 40}, "Far");
        auto *over = board.circle("Over", {120, 20, 40, 40}, "Over"); // overlaps A2
        board.show();
        // The form has to be active, and its own activation over, before the log is attached.
        // Otherwise paints left over from showing the window could be counted against the lit
        // change.
        QTRY_VERIFY_WITH_TIMEOUT(board.form.isActiveWindow(), WaitBoundMs);
        // Counts the paint events of each watched widget and, for the board, gathers the area they
        // covered. Counts alone would not do for the board, which has to repaint beneath the group
        // but nowhere else.
        struct PaintLog : QObject
        {
            QMap<QObject *, int> counts;
            QRegion boardRegion;
            QObject *board = nullptr;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Paint) {
                    ++counts[watched];
                    if (watched == board)
                        boardRegion += static_cast<QPaintEvent *>(event)->region();
                }
                // Returning false lets the event go on to the widget, so the log watches the
                // painting without stopping it.
                return false;
            }
        } log;
        log.board = board.image;
        for (QWidget *widget : QList<QWidget *>{board.image, a1, a2, far, over})
            widget->installEventFilter(&log);
        enter(a1);
        QTRY_VERIFY_WITH_TIMEOUT(a1->Popup() && a1->Popup()->isActiveWindow() && a2->Lit(), WaitBoundMs);
        // One repaint takes in everything made dirty by the activation: once both members show it, it has run.
        QTRY_VERIFY_WITH_TIMEOUT(log.counts.value(a1) > 0 && log.counts.value(a2) > 0, WaitBoundMs);
        QCOMPARE(log.counts.value(far), 0);
        // Over belongs to another group but overlaps A2 by 20 by 20 pixels, so it may be painted
        // again too. The circles' geometry is in the board's coordinates, as is the region of its
        // paint events, so the two can be compared directly.
        const QRegion group = QRegion(a1->geometry()).united(a2->geometry()).united(over->geometry());
        QVERIFY2(log.boardRegion.subtracted(group).isEmpty(), qPrintable(QDebug::toString(log.boardRegion)));
    }

    void aPanelBelongsToOneGroup()
    {
        Board board;
        TRadioPanel *panel = board.panel("P", {0, 0, 100, 9}, "text");
        auto *first = board.circle("First", {0, 0, 40, 40}, "One", TBoardHighlight::htOptions, panel);
        auto *stranger = board.circle("Stranger", {50, 0, 40, 40}, "Two");
        auto *member = board.circle("Member", {100, 0, 40, 40}, "One");
        // The panel already belongs to the group titled One, so the circle titled Two is refused
        // and keeps no panel. A second member of One may share it, and the first member does not
        // lose it.
        stranger->SetRadioPanel(panel);
        QCOMPARE(stranger->RadioPanel(), nullptr);
        member->SetRadioPanel(panel);
        QCOMPARE(member->RadioPanel(), panel);
        QCOMPARE(first->RadioPanel(), panel);
    }

    void menusTakeTheirPlaceBeforeHelp()
    {
        Board board({"&File", "&Help"});
        board.circle("S", {0, 0, 40, 40}, "&Jumpers", TBoardHighlight::htSettings);
        board.circle("K", {50, 0, 40, 40}, "&Gain", TBoardHighlight::htCalibration);
        board.circle("O", {100, 0, 40, 40}, "DC &Power", TBoardHighlight::htOptions);
        board.circle("O2", {150, 0, 40, 40}, "DC &Power", TBoardHighlight::htOptions);
        board.circle("O3", {200, 0, 40, 40}, "DC &Power", TBoardHighlight::htSettings);
        board.show();
        // Each type gets one menu, in the fixed order settings, calibration, options, placed
        // before Help. The two options circles titled "DC &Power" form one group and therefore
        // share one item.
        QCOMPARE(board.bar(), QStringList({"&File", "&Settings", "&Calibration", "&Options", "&Help"}));
        QCOMPARE(board.typeMenu("&Settings")->objectName(), QStringLiteral("Settings1"));
        QCOMPARE(board.items("&Options"), QStringList({"DC &Power=DCPower1"}));
        // The same title with another type gets its own item in its own menu.
        QCOMPARE(board.items("&Settings"), QStringList({"&Jumpers=Jumpers1", "DC &Power=DCPower2"}));
    }

    // Only one circle is added in each row, so at most one menu is generated. The rows show that
    // menus already in the bar are kept and used as landmarks, and that no menu is made for a type
    // without circles.
    void menusInsertionCases_data()
    {
        QTest::addColumn<QStringList>("bar");
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("calibration between settings and help")
            << QStringList{"&File", "&Settings", "&Help"} << int(TBoardHighlight::htCalibration)
            << QStringList{"&File", "&Settings", "&Calibration", "&Help"};
        QTest::newRow("settings before options")
            << QStringList{"&File", "&Options", "&Help"} << int(TBoardHighlight::htSettings)
            << QStringList{"&File", "&Settings", "&Options", "&Help"};
        QTest::newRow("no help: at the end")
            << QStringList{"&File"} << int(TBoardHighlight::htOptions) << QStringList{"&File", "&Options"};
    }

    void menusInsertionCases()
    {
        QFETCH(QStringList, bar);
        QFETCH(int, type);
        QFETCH(QStringList, expected);
        Board board(bar);
        board.circle("X", {0, 0, 40, 40}, "X", HT(type));
        board.show();
        QCOMPARE(board.bar(), expected);
    }

    void itemNamesTakeTheSmallestFreeNumber()
    {
        Board board;
        auto *taken = new QObject(&board.form);
        taken->setObjectName(QStringLiteral("DCPower1"));
        // Name clashes are looked for among the components the form owns. The object is registered
        // as one, so DCPower1 counts as taken although it is neither a circle nor a menu item.
        Owner::SetOwner(taken, &board.form);
        board.circle("A", {0, 0, 40, 40}, "DC &Power");
        // Digits alone do not make a name, so this title falls back to TitleItem with a number,
        // while the item's caption keeps the text as it is.
        board.circle("B", {50, 0, 40, 40}, "12 34");
        board.circle("C", {100, 0, 40, 40}, "");
        board.show();
        // A title without letters still gets a valid name; an empty title gets no item.
        QCOMPARE(board.items("&Options"), QStringList({"DC &Power=DCPower2", "12 34=TitleItem1"}));
    }

    // However much of the board the window shows, its first paint lists every shown circle in child order, with the
    // rings a whole board in view gives; a circle shown later is listed at its own first paint, after the others.
    void everyShownCircleIsListedAtTheBoardsFirstPaint_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPoint>("boardAt");
        QTest::addColumn<QPoint>("laterAt"); // where the circle shown later is in view
        QTest::newRow("whole board in view") << QSize(800, 600) << QPoint(10, 10) << QPoint(50, 0);
        QTest::newRow("cut off right and below") << QSize(160, 120) << QPoint(10, 10) << QPoint(50, 0);
        // The window shows at most the board's columns 240 to 399 and rows 180 to 299. The circle
        // at (0, 0) is thus out of view, while the later one at (300, 250) is in view once shown,
        // which its own first paint needs.
        QTest::newRow("cut off left and above") << QSize(160, 120) << QPoint(-240, -180) << QPoint(300, 250);
    }

    void everyShownCircleIsListedAtTheBoardsFirstPaint()
    {
        QFETCH(QSize, window);
        QFETCH(QPoint, boardAt);
        QFETCH(QPoint, laterAt);
        const auto paint = [&](Board &board, QSize size) {
            board.image->SetBounds(boardAt.x(), boardAt.y(), 400, 300);
            board.circle("A", {0, 0, 40, 40}, "&Alpha");
            board.circle("S", {350, 250, 40, 40}, "&Switch", TBoardHighlight::htSettings);
            board.circle("B", {300, 200, 40, 40}, "&Beta");
            // Hidden before the window is shown, so the board's first paint passes it over and it
            // gets neither an item nor rings until it is shown.
            board.circle("L", QRect(laterAt, QSize(40, 40)), "&Later")->hide();
            board.circle("F", {320, 210, 40, 40}, "&Phi"); // over B: its ring's background holds B's
            board.circle("A2", {350, 0, 40, 40}, "&Alpha");
            board.circle("O", {450, 0, 40, 40}, "&Outside"); // beyond the board: never painted at all
            board.form.resize(size);
            board.form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&board.form, WaitBoundMs));
            // Once the board has painted, the whole paint it began has run.
            QTRY_VERIFY_WITH_TIMEOUT(board.image->DesignPosSaved(), WaitBoundMs);
        };
        Board whole;
        paint(whole, QSize(800, 600));
        Board board;
        paint(board, window);

        const auto circle = [&](const QString &name) { return board.image->findChild<TBoardHighlight *>(name); };
        QCOMPARE(board.bar(), QStringList({"&File", "&Settings", "&Options", "&Help"}));
        QCOMPARE(board.items("&Settings"), QStringList({"&Switch=Switch1"}));
        // Alpha appears once although two circles carry the title. Later is missing because it is
        // hidden, and Outside because it never paints.
        QCOMPARE(board.items("&Options"), QStringList({"&Alpha=Alpha1", "&Beta=Beta1", "&Phi=Phi1"}));
        QStringList walk;
        for (const TBoardHighlight *stop : board.image->WalkStops())
            walk << stop->Title();
        // The walk goes by type and then by child order, one stop for each group. Unlike the menus
        // it includes Outside, so it does not depend on a circle having been painted, but the
        // hidden Later is left out.
        QCOMPARE(walk, QStringList({"&Switch", "&Alpha", "&Beta", "&Phi", "&Outside"}));
        for (const QString name : {"A", "S", "B", "F", "A2"}) {
            // A circle counts as painted once its rings have been worked out, even if the window
            // shows no part of it. Its resting ring must then match the one from the larger window
            // pixel for pixel.
            QVERIFY2(circle(name)->FirstPaintDone(), qPrintable(name));
            QVERIFY2(circle(name)->RestBitmap() == whole.image->findChild<TBoardHighlight *>(name)->RestBitmap(),
                     qPrintable(name));
        }
        QVERIFY(!circle("L")->FirstPaintDone());
        QVERIFY(!circle("O")->FirstPaintDone());

        circle("L")->show();
        QTRY_VERIFY_WITH_TIMEOUT(circle("L")->FirstPaintDone(), WaitBoundMs);
        // An item added after the first paint goes to the end of its menu. The circle called L was
        // created before F, yet Later comes after Phi.
        QCOMPARE(board.items("&Options"), QStringList({"&Alpha=Alpha1", "&Beta=Beta1", "&Phi=Phi1", "&Later=Later1"}));
    }

    void titleItemsOpenAndCloseTheGroupsPopup()
    {
        Board board;
        auto *a = board.circle("A", {0, 0, 40, 40}, "&Grp");
        auto *b = board.circle("B", {50, 0, 40, 40}, "&Grp");
        board.show();
        // Both circles share this one item, so B's state can be checked through actions taken on
        // A's.
        TMenuItem *item = a->TitleItem();
        item->Action()->trigger();
        QVERIFY(a->Popup() && a->Popup()->isVisible());
        QVERIFY(item->Checked());
        QVERIFY(a->Pinned());
        // The item is bound to the first member; the popup may belong to another member: both close.
        item->Action()->trigger();
        QVERIFY(!a->Popup()->isVisible());
        QVERIFY(!item->Checked());
        QVERIFY(!b->Hovered());
    }

    void popupSizesAndLayout()
    {
        Board board;
        TRadioPanel *tall = board.panel("Tall", {289, 352, 304, 73}, "power text");
        TRadioPanel *strip = board.panel("Strip", {-56, 136, 177, 9}, "strip text");
        auto *a = board.circle("A", {0, 0, 40, 40}, "Tall", TBoardHighlight::htOptions, tall);
        auto *b = board.circle("B", {50, 0, 40, 40}, "Strip", TBoardHighlight::htOptions, strip);
        auto *c = board.circle("C", {100, 0, 40, 40}, "Bare");
        board.show();
        for (TBoardHighlight *circle : {a, b, c}) {
            enter(circle);
            QVERIFY(circle->Popup());
            // Each popup is waited for before the next opens, so the last, Bare's, is certain to
            // be the active window. The focus check further down relies on that order.
            QTRY_VERIFY_WITH_TIMEOUT(circle->Popup()->isActiveWindow(), WaitBoundMs);
        }

        TPopupForm *popup = a->Popup();
        // The client area is as wide as the panel, and its height is the panel's 73, the memo's 58
        // and 32 and 19 for the space around them, 182 in all.
        QCOMPARE(popup->ClientWidget()->size(), QSize(304, 73 + 32 + 58 + 19));
        const TPopupLayout layout = PopupLayout(QSize(304, 182), 58);
        // The memo starts one pixel below the 73 high panel and leaves 6 on each side: 304 less 12
        // is 292. The Next button is centred, (304 - 58) / 2 being 123, and sits 6 below the memo,
        // 74 + 58 + 6 being 138.
        QCOMPARE(layout.memo, QRect(6, 74, 292, 58));
        QCOMPARE(layout.next, QRect(123, 138, 58, 25));
        QCOMPARE(popup->findChild<QPlainTextEdit *>(QStringLiteral("StatusMemo"))->geometry(), layout.memo);
        QCOMPARE(popup->findChild<QPushButton *>(QStringLiteral("PreviousButton"))->geometry(), layout.previous);
        QCOMPARE(popup->findChild<QPushButton *>(QStringLiteral("NextButton"))->geometry(), layout.next);
        QCOMPARE(popup->findChild<QPushButton *>(QStringLiteral("DoneButton"))->geometry(), layout.done);
        QCOMPARE(popup->PopupStatus()->geometry(), layout.status);
        QCOMPARE(popup->Memo()->toPlainText(), QStringLiteral("power text"));
        // The panel itself moves into the popup, not a copy, and goes to the top left corner with
        // its size unchanged.
        QCOMPARE(tall->parentWidget(), popup->ClientWidget());
        QCOMPARE(tall->geometry(), QRect(0, 0, 304, 73));
        QVERIFY(tall->isVisible() && tall->InPopup());
        QCOMPARE(tall->PopupMemo(), popup->Memo());
        // Placed where the panel was laid out on the window's client area, on the screen.
        QCOMPARE(popup->pos(), board.form.ClientWidget()->mapToGlobal(QPoint(289, 352)));
        QCOMPARE(popup->Tag(), int(TBoardHighlight::htOptions));

        // A narrow panel: 194 wide outside, never smaller than its first size.
        const QMargins frame = FrameMarginsOf(b->Popup());
        QCOMPARE(OuterGeometryOf(b->Popup()).width(), 194);
        // The strip is 9 high, so its content needs 9 + 32 + 58 + 19, which is 118. The other
        // limit is 122 less the frame's height, so it wins only with a frame under 4 pixels. A
        // frame of 21 would leave 101, and the content's 118 would hold.
        QCOMPARE(b->Popup()->height(), qMax(118, 122 - frame.top() - frame.bottom()));
        QCOMPARE(b->Popup()->minimumSize(), b->Popup()->size());

        // Without a panel: 194 by 141 outside, below the board image, with the focus on Done.
        QCOMPARE(OuterGeometryOf(c->Popup()).size(), QSize(194, 141));
        // Without a panel there is no laid out place to use, so the popup goes 38 below the
        // board's bottom edge: the board is at (10, 10) and 300 high, which gives y 348 on the
        // client area.
        QCOMPARE(c->Popup()->pos(), board.form.ClientWidget()->mapToGlobal(QPoint(10, 10 + 300 + 38)));
        QCOMPARE(QApplication::focusWidget(), c->Popup()->findChild<QPushButton *>(QStringLiteral("DoneButton")));
        QCOMPARE(c->Popup()->Memo()->height(), 58);
    }

    void popupsStayOnTheScreen()
    {
        Board board;
        // On a screen of 1000 by 700, a popup 200 wide placed at x 950 would reach 1150, and one
        // at y 650 has no room for its height, so it has to be moved back. The other panel lies
        // off the screen on the opposite side.
        TRadioPanel *right = board.panel("Right", {950, 650, 200, 9}, "x");
        TRadioPanel *left = board.panel("Left", {-900, -900, 200, 9}, "y");
        auto *a = board.circle("A", {0, 0, 40, 40}, "Right", TBoardHighlight::htOptions, right);
        auto *b = board.circle("B", {50, 0, 40, 40}, "Left", TBoardHighlight::htOptions, left);
        board.show();
        // As after an earlier popup was framed: the window system's frame is known before these are shown.
        TApplication::Instance()->State().LastPopupFrame = FrameMarginsOf(&board.form);
        Screen::SetSizeOverride(QSize(1000, 700));
        enter(a);
        enter(b);
        const QRect outer = OuterGeometryOf(a->Popup());
        QVERIFY(outer.right() + 1 <= 1000 && outer.bottom() + 1 <= 700);
        // Touching at least one edge shows that the popup was moved no further than it had to be.
        // One is added because QRect counts its right and bottom pixels as inside.
        QVERIFY(outer.right() + 1 == 1000 || outer.bottom() + 1 == 700);
        QCOMPARE(b->Popup()->pos(), QPoint(0, 0));
    }

    // The popup is kept on the monitor its board is on, which on a desktop of two need not start at (0, 0).
    void popupKeepsToItsMonitor_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("corner");
        QTest::addColumn<QPoint>("kept");
        const QRect alone(0, 0, 1280, 1024);
        const QRect right(1280, 0, 1280, 1024);
        const QRect below(0, 768, 1024, 768);
        QTest::newRow("alone, inside") << alone << QPoint(500, 400) << QPoint(500, 400);
        // The corner moves back until the 200 by 150 outer size fits: 1280 - 200 is 1080 and 1024
        // - 150 is 874.
        QTest::newRow("alone, past the right and bottom edges") << alone << QPoint(1200, 1000) << QPoint(1080, 874);
        QTest::newRow("alone, before the left and top edges") << alone << QPoint(-5, -9) << QPoint(0, 0);
        QTest::newRow("right, inside") << right << QPoint(1500, 400) << QPoint(1500, 400);
        // The limit is counted from the monitor's own corner: 1280 + 1280 - 200 gives 2360. Taking
        // the width alone would push the popup onto the left monitor.
        QTest::newRow("right, past its right edge") << right << QPoint(2500, 400) << QPoint(2360, 400);
        QTest::newRow("right, on the left monitor") << right << QPoint(1100, 400) << QPoint(1280, 400);
        QTest::newRow("below, past its bottom edge") << below << QPoint(10, 1500) << QPoint(10, 1386);
        QTest::newRow("below, on the monitor above") << below << QPoint(10, 700) << QPoint(10, 768);
    }

    void popupKeepsToItsMonitor()
    {
        QFETCH(QRect, screen);
        QFETCH(QPoint, corner);
        QFETCH(QPoint, kept);
        const QMargins frame(1, 20, 1, 5);
        const QSize client(198, 125); // 200 by 150 outside
        // The kept corner is that of the frame, while the result describes the client area inside
        // it. Hence the shift by the left and top margins, 1 and 20, with the client size
        // unchanged.
        QCOMPARE(PopupClientGeometry(corner, client, frame, screen), QRect(kept + QPoint(1, 20), client));
    }

    // A popup needs nothing of a circle: it is made from plain data and says what happens by signals.
    void aPopupIsMadeFromDataAndReportsBySignals()
    {
        TForm owner;
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner, WaitBoundMs));
        // The popup has not been framed yet when it is placed, so it has to know the frame's size
        // beforehand for its corner to land exactly on (120, 90).
        TApplication::Instance()->State().LastPopupFrame = FrameMarginsOf(&owner);
        TPopupData data;
        data.caption = QStringLiteral("Alone");
        data.text = QStringLiteral("not shown without a panel");
        data.place = {QPoint(120, 90), QRect(0, 0, 1280, 1024), 0};
        data.tag = 2;
        TPopupForm *popup = TPopupForm::Build(&owner, data);
        QCOMPARE(Owner::OwnerOf(popup), &owner);
        // Building and showing are separate steps, so the listeners below are connected before
        // anything can happen.
        QVERIFY(!popup->isVisible());
        QStringList heard;
        QList<bool> active;
        connect(popup, &TPopupForm::previousRequested, this, [&] { heard << "previous"; });
        connect(popup, &TPopupForm::nextRequested, this, [&] { heard << "next"; });
        connect(popup, &TPopupForm::doneRequested, this, [&] { heard << "done"; });
        connect(popup, &TPopupForm::escapePressed, this, [&] { heard << "escape"; });
        connect(popup, &TPopupForm::closing, this,
                [&] { heard << (popup->isVisible() ? "closing" : "closing hidden"); });
        connect(popup, &TPopupForm::PopupClosed, this, [&] { heard << "closed"; });
        connect(popup, &TPopupForm::activeChanged, this, [&](bool value) { active << value; });

        popup->Open();
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->windowTitle(), QStringLiteral("Alone"));
        QCOMPARE(popup->Tag(), 2);
        // The text belongs to a panel, and without one the memo stays empty even though the data
        // carries a text.
        QCOMPARE(popup->Memo()->toPlainText(), QString());
        QCOMPARE(popup->pos(), QPoint(120, 90));
        QTRY_COMPARE_WITH_TIMEOUT(active, QList<bool>{true}, WaitBoundMs);

        for (const char *button : {"PreviousButton", "NextButton", "DoneButton"})
            QTest::mouseClick(popup->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
        // The three buttons only report. Closing after Done is left to the listener, and here
        // nobody closes the popup.
        QVERIFY(popup->isVisible());
        QTest::keyClick(popup, Qt::Key_Escape);
        QVERIFY(!popup->isVisible());
        // The order is part of the contract: closing is sent while the popup is still visible,
        // closed once it is gone, and escape after both, so a listener to escape finds the popup
        // already closed.
        QCOMPARE(heard, (QStringList{"previous", "next", "done", "closing", "closed", "escape"}));
        QTRY_COMPARE_WITH_TIMEOUT(active, (QList<bool>{true, false}), WaitBoundMs);
    }

    // Until a window manager has framed a popup, the next one is sized for the frame the last one got.
    void aPopupIsSizedForTheLastFrameKnown_data()
    {
        QTest::addColumn<QMargins>("frame");
        QTest::newRow("none known") << QMargins();
        QTest::newRow("a tool window's") << QMargins(3, 18, 3, 3);
    }

    void aPopupIsSizedForTheLastFrameKnown()
    {
        QFETCH(QMargins, frame);
        TForm owner;
        TApplication::Instance()->State().LastPopupFrame = frame;
        TPopupForm *popup = TPopupForm::Build(&owner, TPopupData{});
        // The outer size without a panel is 194 by 141, and the frame is taken off it. Margins of
        // 3, 18, 3 and 3 leave a client area of 188 by 120, and with no frame known the full size
        // is used.
        QCOMPARE(popup->size(), QSize(194, 141).shrunkBy(frame));
        QCOMPARE(popup->minimumSize(), popup->size());
    }

    void ringsAreRenderedOnceFromWhatLiesBeneath()
    {
        Board board;
        auto *under = board.circle("Under", {0, 0, 65, 65}, "A");
        // Over begins at x 32 and Under is 65 wide, so they share 33 columns. In these Over's
        // background is Under's ring and not the plain board.
        auto *over = board.circle("Over", {32, 0, 65, 65}, "B");
        board.show();
        // The later circle's background holds the earlier one's resting ring where they overlap.
        const QImage &first = under->RestBitmap();
        QImage expected(65, 65, QImage::Format_RGB32);
        expected.fill(QColor(100, 100, 100));
        {
            QPainter painter(&expected);
            // The shift of -32 turns Under's coordinates into Over's, so that Under's column 32
            // lands on column 0. The part before it falls outside the image and is clipped.
            painter.drawImage(QPoint(-32, 0), first);
        }
        // The ring is blended over what is already in the image, so the board and Under's ring
        // have to be drawn first.
        RenderRing(expected, over->RestStrength(), over->RingColor(), false);
        QCOMPARE(over->RestBitmap(), expected);
        // Later changes of type or size leave the rendered rings as they are.
        const QImage rest = over->RestBitmap();
        over->SetHighlightType(TBoardHighlight::htCalibration);
        over->SetBounds(32, 0, 80, 80);
        // Had either change queued a new rendering, it would run here, before the comparison.
        // Without this step the test could pass simply because it looked too early.
        DeliverPostedEvents();
        QCOMPARE(over->RestBitmap(), rest);
    }

    void panelAnchorsApplyOnceInAPopup()
    {
        Board board;
        TRadioPanel *panel = board.panel("P", {0, 0, 100, 9}, "text");
        auto *circle = board.circle("A", {0, 0, 40, 40}, "A", TBoardHighlight::htOptions, panel);
        board.show();
        // On the main form the final anchors are only stored, and the panel keeps left and top.
        // They take effect when the popup takes the panel in, and from then on a new value applies
        // at once.
        panel->SetFinalAnchors(Vcl::akLeft | Vcl::akTop | Vcl::akRight);
        QCOMPARE(panel->Anchors(), Vcl::akLeft | Vcl::akTop);
        QVERIFY(!panel->isVisible());
        enter(circle);
        QCOMPARE(panel->Anchors(), Vcl::akLeft | Vcl::akTop | Vcl::akRight);
        panel->SetFinalAnchors(Vcl::akLeft);
        QCOMPARE(panel->Anchors(), Vcl::TAnchors(Vcl::akLeft));
    }

    void nextAndPreviousWalkTheTypeMenuAndWrap()
    {
        Board board;
        auto *one = board.circle("One", {0, 0, 40, 40}, "&One");
        auto *two = board.circle("Two", {50, 0, 40, 40}, "&Two");
        auto *three = board.circle("Three", {100, 0, 40, 40}, "T&hree");
        // Of another type than the other three, so it sits in another menu and the walk from Three
        // has to wrap to One without stopping here.
        auto *solo = board.circle("Solo", {150, 0, 40, 40}, "&Solo", TBoardHighlight::htSettings);
        board.show();
        // Open means kept as well as shown: visible, pinned and marked in the menu. The popup is
        // tested for null first, because a circle that was never opened has none.
        const auto open = [](TBoardHighlight *circle) {
            return circle->Popup() && circle->Popup()->isVisible() && circle->Pinned() &&
                   circle->TitleItem()->Checked();
        };
        one->MenuItemClick(one);
        QVERIFY(open(one));
        one->NextClick();
        QVERIFY(open(two));
        QVERIFY(!one->Popup()->isVisible() && !one->TitleItem()->Checked());
        two->NextClick();
        three->NextClick();
        QVERIFY(open(one)); // wrapped
        one->PreviousClick();
        QVERIFY(open(three)); // wrapped back
        three->DoneClick();
        QVERIFY(!three->Popup()->isVisible());
        QVERIFY(!three->TitleItem()->Checked());

        solo->MenuItemClick(solo);
        solo->NextClick();
        // The next item is the same one, so its popup is closed and opened again. It has to end up
        // pinned and marked, not left closed.
        QVERIFY(open(solo)); // a one-item menu reopens the same popup, kept
        solo->PreviousClick();
        QVERIFY(open(solo));
    }

    // Each step of the tour is signalled once taken: the start once the first circle's popup is kept, Previous and
    // Next once the neighbour's popup is open, Done once the popup has closed.
    void tourStepsAreSignalledOnceTaken()
    {
        Board board;
        auto *one = board.circle("One", {0, 0, 40, 40}, "&One");
        auto *two = board.circle("Two", {50, 0, 40, 40}, "&Two");
        // The tour starts at the circle named here, whose popup the start message opens.
        board.image->SetFirst(one);
        board.show();
        QStringList seen;
        // Notes the step together with the titles of the popups open at that very moment. "One
        // tsNext:Two" thus says that One sent the signal when its own popup was already closed and
        // Two's was open.
        const auto record = [&](const QString &step) {
            QStringList open;
            for (TPopupForm *popup : popupsOf(board))
                if (popup->isVisible())
                    open << popup->windowTitle();
            seen << step + u':' + open.join(u' ');
        };
        connect(board.image, &TBoardImage::TourStarted, this, [&] { record(QStringLiteral("start")); });
        for (TBoardHighlight *circle : {one, two})
            connect(circle, &TBoardHighlight::TourStep, this, [&, circle](TBoardHighlight::TTourStep step) {
                record(circle->objectName() + u' ' +
                       QLatin1String(QMetaEnum::fromType<TBoardHighlight::TTourStep>().valueToKey(step)));
            });

        SendMessage(board.image, WM_STARTTOUR, 0, 0);
        // Each step is asked of the circle whose popup is open: One moves on to Two, Two goes back
        // to One, and One ends the tour, which leaves nothing after the colon.
        one->NextClick();
        two->PreviousClick();
        one->DoneClick();
        QCOMPARE(seen, QStringList({"start:One", "One tsNext:Two", "Two tsPrevious:One", "One tsDone:"}));
    }

    // A popup makes a native window of its own and no other: one appearing in the main window under a resting
    // pointer tells the main window the pointer has left it. Closed, the popup keeps its window.
    void aPopupsNativeWindowIsItsOwnAndOutlivesAClose_data()
    {
        QTest::addColumn<bool>("quiet");
        QTest::newRow("shown") << false;
        QTest::newRow("shown quietly") << true;
    }

    void aPopupsNativeWindowIsItsOwnAndOutlivesAClose()
    {
        QFETCH(bool, quiet);
        Board board;
        auto *a = board.circle("A", {0, 0, 40, 40}, "&Grp");
        board.show();
        {
            // The quiet state lasts as long as this object does, so it covers the first showing
            // and ends with the block. The second entry, after the close, is an ordinary one in
            // both rows.
            std::optional<TProcessState::TQuietShow> quietShow;
            if (quiet)
                quietShow.emplace(TApplication::Instance()->State());
            enter(a);
        }
        TPopupForm *popup = a->Popup();
        QVERIFY(popup && popup->isVisible());
        // In Qt, asking a child widget for its native window makes one for it and, by default, for
        // its ancestors too. This check catches such a request anywhere on the form, while
        // separate windows such as the popup are let through.
        for (const QWidget *widget : board.form.findChildren<QWidget *>())
            QVERIFY2(widget->isWindow() || !widget->testAttribute(Qt::WA_NativeWindow),
                     qPrintable(widget->objectName()));
        const WId id = popup->windowHandle()->winId();
        popup->close();
        QVERIFY(!popup->isVisible());
        // The window system's window has to be there still after the close, and the equal id
        // further down shows that opening again uses it instead of making another.
        QVERIFY(popup->windowHandle() && popup->windowHandle()->handle());
        enter(a);
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->windowHandle()->winId(), id);
    }

    // The popup says when it has been shown and closed, after the circle has heard of it.
    void popupShowingAndClosingAreSignalled()
    {
        Board board;
        auto *one = board.circle("One", {0, 0, 40, 40}, "&One");
        board.show();
        // The first entry serves to create the popup, since the spies need an object to watch. Its
        // showing is therefore not counted, which is why the count is 0 after the close and 1
        // after the second entry.
        enter(one);
        QCOMPARE(popupsOf(board).size(), 1);
        TPopupForm *popup = popupsOf(board).first();
        QSignalSpy shown(popup, &TPopupForm::PopupShown);
        QSignalSpy closed(popup, &TPopupForm::PopupClosed);
        connect(popup, &TPopupForm::PopupClosed, this, [&] { QVERIFY(!one->Pinned()); });
        popup->close();
        QCOMPARE(closed.size(), 1);
        QCOMPARE(shown.size(), 0);
        enter(one);
        QCOMPARE(shown.size(), 1);
        QVERIFY(popup->isVisible());
    }
};

QTEST_MAIN(TestHighlight)
#include "tst_highlight.moc"
