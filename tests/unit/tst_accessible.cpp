// The hub board without a mouse: the keyboard walk over the circles, what a screen reader is told of the circles,
// the board and the jumpers, and the tour's progress in its popups' status bars.
#include "app/MainForm.h"
#include "controls/Accessible.h"
#include "controls/BoardHighlight.h"
#include "controls/BoardImage.h"
#include "controls/PopupForm.h"
#include "controls/RadioPanel.h"
#include "controls/SetupCtrls.h"
#include "controls/ThreeJumper.h"
#include "platform/Application.h"
#include "platform/Image.h"
#include "platform/Label.h"
#include "platform/MenuItem.h"
#include "platform/RadioButton.h"
#include "platform/Screen.h"
#include "support/TestWaits.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include <algorithm>

namespace {

// The hub board's main window, shown and active with every circle painted once (the menus are full then), the
// help window kept from opening by itself.
struct Board
{
    std::unique_ptr<TMainForm> form = CreateMainForm();
    // Declared after the form because members are initialised in declaration order and this one
    // reads from it. The pointer is borrowed and is valid as long as the form lives.
    TBoardImage *image = form->BoardImage1;

    bool open()
    {
        TApplication::Instance()->SetOnIdle({});
        form->Show();
        if (!WaitForFirstPaints(form.get(), image))
            return false;
        form->activateWindow();
        return QTest::qWaitFor([&] { return form->isActiveWindow(); }, WaitBoundMs);
    }

    // Opened, with the keyboard given to the board as Esc in a popup gives it.
    bool openOnTheBoard()
    {
        // Focus can settle only once the window is active, so the board is opened first. The wait
        // then makes sure that the next key a test sends finds the board as the application's
        // focus widget.
        if (!open())
            return false;
        image->TakeKeyboardFocus();
        return QTest::qWaitFor([&] { return QApplication::focusWidget() == image; }, WaitBoundMs);
    }

    // Looks the circle up as a Qt property of the form, so data rows can name circles as text. A
    // name the form has no property for gives a null pointer, not an error.
    TBoardHighlight *circle(const char *name) const { return form->property(name).value<TBoardHighlight *>(); }

    // The titles of the popups on the screen.
    QStringList shownPopups() const
    {
        // Comparing this list with a one-element list checks two things at once: the expected
        // popup is open, and no other popup of the form is.
        QStringList titles;
        for (TPopupForm *popup : form->findChildren<TPopupForm *>())
            if (popup->isVisible())
                titles << popup->windowTitle();
        return titles;
    }

    // Searches hidden popups as well and returns the first whose window title matches exactly, or
    // null when there is none.
    TPopupForm *popup(const QString &title) const
    {
        for (TPopupForm *popup : form->findChildren<TPopupForm *>())
            if (popup->windowTitle() == title)
                return popup;
        return nullptr;
    }

    // Gives an empty string while the walk is on no circle, so a failed comparison prints a
    // readable value where a null pointer would have crashed.
    QString walked() const { return image->WalkedCircle() ? image->WalkedCircle()->DisplayTitle() : QString(); }
};

// Key_Enter is the key on the numeric pad, and Qt reports it with the keypad modifier. The main
// block's key is Key_Return and goes out without a modifier, as the other keys do.
void press(QWidget *target, Qt::Key key)
{
    QTest::keyClick(target, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
}

// Qt keeps the returned interface in its own cache, so callers must not delete it. It is null for
// an object that has no accessible interface, which is why some tests check it first.
QAccessibleInterface *accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// The hub board's groups in the order of their menu items: Settings, then Options.
const QStringList WalkOrder{"External Power Selection", "USB Upstream",          "DC Power",        "Power LED",
                            "USB Downstream",           "Downstream Power LEDs", "Port Fault LEDs", "External LEDs"};

// Works the board as the steps say: "start" starts the tour, "hover", "click", "press" (a screen reader's action)
// and "menu" (its title item) name a circle, "walk" is the Right key on the board, any other word is the button of
// that name in the popup on the screen.
void runSteps(Board &board, const QStringList &steps)
{
    for (const QString &step : std::as_const(steps)) {
        const QString what = step.section(u' ', 0, 0);
        const QByteArray circle = step.section(u' ', 1).toLatin1();
        if (what == u"start") {
            SendMessage(board.image, WM_STARTTOUR);
        } else if (what == u"hover") {
            SendMessage(board.circle(circle), CM_MOUSEENTER);
        } else if (what == u"click") {
            board.circle(circle)->Click();
        } else if (what == u"press") {
            accessible(board.circle(circle))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QTRY_VERIFY_WITH_TIMEOUT(!board.shownPopups().isEmpty(), WaitBoundMs);
        } else if (what == u"walk") {
            press(board.image, Qt::Key_Right);
        } else if (what == u"menu") {
            board.circle(circle)->TitleItem()->Action()->trigger();
        } else {
            const QStringList shown = board.shownPopups();
            QCOMPARE(shown.size(), 1);
            auto *button = board.popup(shown.first())->findChild<QPushButton *>(what + QStringLiteral("Button"));
            QVERIFY(button);
            button->click();
        }
    }
}

// Every name and description in the accessible tree below the interface, hidden parts included, in tree order.
QStringList spokenIn(QAccessibleInterface *face)
{
    QStringList texts;
    for (int i = 0; i < face->childCount(); ++i) {
        QAccessibleInterface *child = face->child(i);
        for (QAccessible::Text type : {QAccessible::Name, QAccessible::Description})
            if (const QString text = child->text(type); !text.isEmpty())
                texts << text;
        texts << spokenIn(child);
    }
    return texts;
}

} // namespace

class TestAccessible : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        RegisterSetupControls();
        TApplication::Instance();
    }
    // The pointer is nowhere near: nothing a pointer does may mix in.
    void init()
    {
        Screen::SetCursorPosOverride(QPoint(-1000, -1000));
        TApplication::Instance()->State().Reset();
    }
    void cleanup() { Screen::SetCursorPosOverride(std::nullopt); }

    // Tab from the main window reaches the board, which does not take the keyboard by itself when its window
    // comes to the front: it becomes a tab stop right after.
    void tabReachesTheBoard()
    {
        Board board;
        QVERIFY(board.open());
        QVERIFY(!board.image->hasFocus());
        // The policy changes only after the window has come to the front, so it is polled. Sending
        // Tab before that could pass the board by.
        QTRY_COMPARE_WITH_TIMEOUT(board.image->focusPolicy(), Qt::TabFocus, WaitBoundMs);
        QTest::keyClick(board.form.get(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), board.image);
    }

    // The first arrow enters the walk and the later ones move it. Down, Down, Up therefore visits
    // stops 0, 1 and 0, while Right, Left visits the first and then wraps back to the last.
    void walkGoesThroughTheGroupsInMenuOrderAndWraps_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("stop");
        QTest::newRow("Right starts at the first") << QList<int>{Qt::Key_Right} << WalkOrder.first();
        QTest::newRow("Left starts at the last") << QList<int>{Qt::Key_Left} << WalkOrder.last();
        QTest::newRow("Down goes on, Up back") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up} << WalkOrder[0];
        // Parentheses pick the constructor for a count and a value: nine Rights for eight groups.
        // The first eight visit every stop and the ninth is back at the first.
        QList<int> round(WalkOrder.size() + 1, Qt::Key_Right);
        QTest::newRow("Right past the last wraps") << round << WalkOrder.first();
        QTest::newRow("Left past the first wraps") << QList<int>{Qt::Key_Right, Qt::Key_Left} << WalkOrder.last();
    }

    // The walk's position is read right after the last key without waiting, so the board must move
    // the walk while it handles the key press.
    void walkGoesThroughTheGroupsInMenuOrderAndWraps()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, stop);
        Board board;
        QVERIFY(board.openOnTheBoard());
        for (int key : keys)
            press(board.image, Qt::Key(key));
        QCOMPARE(board.walked(), stop);
    }

    // Each stop shows its group as a pointer's entry does: every member warm, the popup alone on the screen and
    // not kept, and the keyboard still on the board for the next arrow.
    void eachStopShowsItsGroupAsAPointerWould()
    {
        Board board;
        QVERIFY(board.openOnTheBoard());
        QStringList visited;
        for (int i = 0; i < WalkOrder.size(); ++i) {
            press(QApplication::focusWidget(), Qt::Key_Right);
            TBoardHighlight *circle = board.image->WalkedCircle();
            QVERIFY(circle);
            visited << circle->DisplayTitle();
            QCOMPARE(board.shownPopups(), QStringList{circle->DisplayTitle()});
            TPopupForm *popup = board.popup(circle->DisplayTitle());
            QVERIFY(QTest::qWaitForWindowExposed(popup, WaitBoundMs));
            QVERIFY(!TBoardHighlight::OwnerCircle(popup)->Pinned() && !circle->TitleItem()->Checked());
            // The offscreen platform activates every window it shows; the keyboard comes back all the same.
            QTRY_VERIFY_WITH_TIMEOUT(board.form->isActiveWindow() && QApplication::focusWidget() == board.image,
                                     WaitBoundMs);
            for (TBoardHighlight *member : circle->Group())
                QVERIFY2(member->Hovered() && member->ShownBitmap() == member->WarmBitmap(),
                         qPrintable(member->objectName()));
        }
        QCOMPARE(visited, WalkOrder);
    }

    // The key travels through the row as an int and is cast back to Qt::Key in the test.
    void enterOrSpaceClicksTheWalkedGroup_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }

    // Unlike an arrow, the click pins the group: the popup is kept, its menu item is checked and
    // its window takes the activation.
    void enterOrSpaceClicksTheWalkedGroup()
    {
        QFETCH(int, key);
        Board board;
        QVERIFY(board.openOnTheBoard());
        press(board.image, Qt::Key_Right);
        TBoardHighlight *power = board.form->PowerHighlight;
        QCOMPARE(board.image->WalkedCircle(), power);
        // Attached after the arrow key, so the count covers only the key under test. A walk that
        // clicked by itself would already have failed on the pinned state in the test of the
        // stops.
        QSignalSpy clicks(power, &TBoardHighlight::Clicked);
        press(board.image, Qt::Key(key));
        QCOMPARE(clicks.size(), 1);
        QVERIFY(power->Pinned() && power->TitleItem()->Checked());
        QTRY_VERIFY_WITH_TIMEOUT(power->Popup()->isActiveWindow(), WaitBoundMs);
    }

    void escapeClosesThePopupAndGivesTheBoardTheKeyboard_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::newRow("shown by the walk: Esc on the board") << false;
        QTest::newRow("kept by Enter: Esc in the popup") << true;
    }

    // Both rows must end the same way: popup hidden, circle no longer hovered, main window active
    // and board focused. They differ only in whether Enter has pinned the popup before Esc
    // arrives.
    void escapeClosesThePopupAndGivesTheBoardTheKeyboard()
    {
        QFETCH(bool, kept);
        Board board;
        QVERIFY(board.openOnTheBoard());
        press(board.image, Qt::Key_Right);
        TPopupForm *popup = board.form->PowerHighlight->Popup();
        if (kept) {
            press(board.image, Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(popup->isActiveWindow(), WaitBoundMs);
        }
        // Aimed at the current focus widget. In the kept row the wait above has made the popup the
        // active window, so Esc is handled there and not on the board.
        press(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!popup->isVisible());
        QVERIFY(!board.form->PowerHighlight->Hovered());
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), board.image, WaitBoundMs);
        QVERIFY(board.form->isActiveWindow());
        // The walk goes on from where it was.
        press(board.image, Qt::Key_Right);
        // Esc leaves the walk's position alone: the first Right went to stop 0, so this one
        // reaches stop 1. A walk that had been reset would be at stop 0 again.
        QCOMPARE(board.walked(), WalkOrder[1]);
    }

    // The frame shows only on the board's own pixels around the walk's group: every other circle keeps every pixel,
    // and the frame goes with the keyboard.
    void theFocusFrameChangesNoOtherCircle()
    {
        Board board;
        QVERIFY(board.openOnTheBoard());
        // Taken while the board has the keyboard but the walk has not begun, so it shows no frame.
        // It is the reference for both later comparisons.
        const QImage before = board.image->grab().toImage();
        QVERIFY(board.image->FocusFrames().isEmpty());
        for (int i = 0; i < 3; ++i)
            press(board.image, Qt::Key_Right);
        TBoardHighlight *walked = board.image->WalkedCircle();
        // Three Rights reach index 2, DC Power. Its group has several circles, so the test covers
        // more than one frame at a time.
        QCOMPARE(walked->DisplayTitle(), WalkOrder[2]);
        const QList<TBoardHighlight *> group = walked->Group();
        const QList<QRect> frames = board.image->FocusFrames();
        QCOMPARE(frames.size(), group.size());
        const QImage focused = board.image->grab().toImage();

        // The members' own rectangles are left out of the comparison, because their circles turn
        // warm and may change any pixel there.
        QRegion changed;
        for (TBoardHighlight *member : group)
            changed += member->geometry();
        int framePixels = 0;
        for (int y = 0; y < before.height(); ++y) {
            for (int x = 0; x < before.width(); ++x) {
                const QPoint at(x, y);
                // Pixels fall into three classes. Inside a member's rectangle a difference is
                // ignored, inside a frame it is counted, and anywhere else it fails the test and
                // names the pixel.
                const bool differs = before.pixel(at) != focused.pixel(at);
                if (changed.contains(at))
                    continue;
                const bool inFrame = std::ranges::any_of(frames, [&](const QRect &f) { return f.contains(at); });
                if (!inFrame)
                    QVERIFY2(!differs, qPrintable(QStringLiteral("pixel (%1,%2) changed").arg(x).arg(y)));
                framePixels += differs;
            }
        }
        // Without this the loop would also pass if no frame were painted at all, since pixels in
        // the frame rectangles are allowed to differ but not required to.
        QVERIFY(framePixels > 0);
        // Looks at the bitmap each remaining circle is showing, so a circle that went warm is
        // caught by name of state and not just by its pixels.
        for (const QObject *child : board.image->children()) {
            const auto *circle = qobject_cast<const TBoardHighlight *>(child);
            if (circle && !group.contains(circle))
                QCOMPARE(circle->ShownBitmap(), circle->RestBitmap());
        }

        // With the keyboard elsewhere the frame is gone.
        board.form->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(!board.image->hasFocus(), WaitBoundMs);
        QVERIFY(board.image->FocusFrames().isEmpty());
        // The whole board must match the first picture again, so the group's circles have to be
        // back at their resting look too, not just the frame gone.
        QCOMPARE(board.image->grab().toImage(), before);
    }

    // Before the first arrow key, the keyboard on the board shows as a frame round the board, on its edge only, when
    // Tab or Backtab brought it; given back by a program (Esc in a popup) it shows none, as before. The first arrow
    // key puts the frames round the walk's group instead, and with the keyboard elsewhere every pixel is as it was.
    void theKeyboardOnTheBoardShowsAtOnce_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("framed");
        QTest::newRow("Tab") << int(Qt::Key_Tab) << true;
        QTest::newRow("Backtab") << int(Qt::Key_Backtab) << true;
        QTest::newRow("given back by a program") << 0 << false;
    }

    void theKeyboardOnTheBoardShowsAtOnce()
    {
        QFETCH(int, key);
        QFETCH(bool, framed);
        Board board;
        QVERIFY(board.open());
        TBoardImage *image = board.image;
        QTRY_COMPARE_WITH_TIMEOUT(image->focusPolicy(), Qt::TabFocus, WaitBoundMs);
        const QImage before = image->grab().toImage();
        if (key)
            QTest::keyClick(board.form.get(), Qt::Key(key));
        else
            image->TakeKeyboardFocus();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), image, WaitBoundMs);
        QCOMPARE(image->FocusFrames(), framed ? QList<QRect>{image->rect()} : QList<QRect>());
        const QImage focused = image->grab().toImage();
        const QRect inside = image->rect().adjusted(2, 2, -2, -2);
        int edgePixels = 0;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x)
                if (before.pixel(x, y) != focused.pixel(x, y)) {
                    QVERIFY2(!inside.contains(x, y), qPrintable(QStringLiteral("pixel (%1,%2) changed").arg(x).arg(y)));
                    ++edgePixels;
                }
        QCOMPARE(edgePixels > 0, framed);

        press(image, Qt::Key_Right);
        const QList<QRect> frames = image->FocusFrames();
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames.first(), image->WalkedCircle()->geometry().adjusted(-2, -2, 2, 2));

        TPopupForm *popup = image->WalkedCircle()->Popup();
        press(image, Qt::Key_Escape);
        QVERIFY(!popup->isVisible());
        board.form->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(!image->hasFocus(), WaitBoundMs);
        QVERIFY(image->FocusFrames().isEmpty());
        QCOMPARE(image->grab().toImage(), before);
    }

    void circlesAreNamedDescribedPushButtons_data()
    {
        QTest::addColumn<QByteArray>("circle");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QByteArray>("panel");
        QTest::newRow("the Settings group") << QByteArray("PowerHighlight") << "External Power Selection"
                                            << "External Power Selection" << QByteArray("PowerPanel");
        QTest::newRow("a member of a group of three") << QByteArray("DCINHighlight2") << "DC Power, 3 of 3"
                                                      << "DC Power" << QByteArray("DCINPanel");
        QTest::newRow("a title without an accelerator")
            << QByteArray("LEDDownstreamHighlight1") << "Downstream Power LEDs, 2 of 4"
            << "Downstream Power LEDs" << QByteArray("LEDDownstreamPanel");
    }

    void circlesAreNamedDescribedPushButtons()
    {
        QFETCH(QByteArray, circle);
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QByteArray, panel);
        Board board;
        QVERIFY(board.open());
        TBoardHighlight *target = board.circle(circle);
        QAccessibleInterface *face = accessible(target);
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::Button);
        QCOMPARE(face->text(QAccessible::Name), name);
        const auto *radioPanel = board.form->property(panel).value<TRadioPanel *>();
        QCOMPARE(face->text(QAccessible::Description), radioPanel->Lines().join(u'\n'));
        QCOMPARE(face->parent()->object(), board.image);
        QAccessibleActionInterface *actions = face->actionInterface();
        QVERIFY(actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction()));

        // Press is a click: the group's popup opens, kept.
        actions->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE_WITH_TIMEOUT(board.shownPopups(), QStringList{title}, WaitBoundMs);
        QVERIFY(target->TitleItem()->Checked());
        QVERIFY(TBoardHighlight::OwnerCircle(board.popup(title))->Pinned());
    }

    // The circles of one part are told apart by their place in the definition, which lighting the group (it comes
    // to the front, the member whose popup it is first) does not change; a circle alone keeps the plain title.
    void circlesOfOnePartAreToldApart_data()
    {
        QTest::addColumn<QList<QByteArray>>("circles");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QByteArray>("lit");
        const QList<QByteArray> dcPower{"DCINHighlight1", "DCINHighlight0", "DCINHighlight2"};
        const QStringList dcNames{"DC Power, 1 of 3", "DC Power, 2 of 3", "DC Power, 3 of 3"};
        QTest::newRow("a group of three") << dcPower << dcNames << QByteArray();
        QTest::newRow("a group of three, lit by its last") << dcPower << dcNames << QByteArray("DCINHighlight2");
        QTest::newRow("a group of four") << QList<QByteArray>{"USBDownstreamHighlight0", "USBDownstreamHighlight1",
                                                              "USBDownstreamHighlight2", "USBDownstreamHighlight3"}
                                         << QStringList{"USB Downstream, 1 of 4", "USB Downstream, 2 of 4",
                                                        "USB Downstream, 3 of 4", "USB Downstream, 4 of 4"}
                                         << QByteArray("USBDownstreamHighlight2");
        QTest::newRow("alone") << QList<QByteArray>{"LEDFaultHighlight"} << QStringList{"Port Fault LEDs"}
                               << QByteArray("LEDFaultHighlight");
    }

    void circlesOfOnePartAreToldApart()
    {
        QFETCH(QList<QByteArray>, circles);
        QFETCH(QStringList, names);
        QFETCH(QByteArray, lit);
        Board board;
        QVERIFY(board.open());
        if (!lit.isEmpty()) {
            TBoardHighlight *circle = board.circle(lit);
            circle->Click();
            QTRY_VERIFY_WITH_TIMEOUT(circle->Lit(), WaitBoundMs);
            QList<QByteArray> inChildOrder;
            for (QObject *child : board.image->children())
                if (circles.contains(child->objectName().toLatin1()))
                    inChildOrder << child->objectName().toLatin1();
            QVERIFY(circles.size() == 1 || inChildOrder != circles);
        }
        QStringList read;
        for (const QByteArray &circle : std::as_const(circles))
            read << accessible(board.circle(circle))->text(QAccessible::Name);
        QCOMPARE(read, names);
    }

    // Where a popup puts the keyboard, at each stop of the tour as when it is opened otherwise, a screen reader hears
    // what the popup is about: its info panel goes by the popup's title and says the popup's text.
    void thePopupsKeyboardLandsOnANamedPanel_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QByteArray>("panel");
        QTest::newRow("the tour's start") << QStringList{"start"} << "DC Power" << QByteArray("DCINPanel");
        QTest::newRow("the tour's Next") << QStringList{"start", "Next"} << "Power LED"
                                         << QByteArray("LEDUpstreamPanel");
        QTest::newRow("a panel with controls, from its menu item")
            << QStringList{"menu PowerHighlight"} << "External Power Selection" << QByteArray("PowerPanel");
    }

    void thePopupsKeyboardLandsOnANamedPanel()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, title);
        QFETCH(QByteArray, panel);
        Board board;
        QVERIFY(board.open());
        runSteps(board, steps);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(board.shownPopups(), QStringList{title});
        auto *radioPanel = board.form->property(panel).value<TRadioPanel *>();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), radioPanel, WaitBoundMs);
        QAccessibleInterface *face = accessible(radioPanel);
        QCOMPARE(face->text(QAccessible::Name), title);
        QCOMPARE(face->text(QAccessible::Description), radioPanel->Lines().join(u'\n'));
        QVERIFY(face->state().focused);
    }

    // A picture says what it shows, in the words of the definition.
    void thePolarityPictureSaysWhatItShows()
    {
        Board board;
        QVERIFY(board.open());
        board.form->DCINHighlight0->Click();
        QAccessibleInterface *face = accessible(board.form->Image1.data());
        QCOMPARE(face->role(), QAccessible::Graphic);
        QCOMPARE(face->text(QAccessible::Name),
                 QStringLiteral("DC plug polarity: the centre pin is +5V, the outer ring is ground"));
        QCOMPARE(face->parent()->object(), board.form->DCINPanel);
    }

    // The board is a group named "Board"; while the walk is on a circle, that circle has the focus a screen reader
    // follows.
    void theBoardIsAGroupWhoseFocusIsTheWalkedCircle()
    {
        Board board;
        QVERIFY(board.openOnTheBoard());
        QAccessibleInterface *face = accessible(board.image);
        QCOMPARE(face->role(), QAccessible::Grouping);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Board"));
        QVERIFY(face->state().focused);
        QCOMPARE(face->focusChild(), face);

        press(board.image, Qt::Key_Right);
        press(board.image, Qt::Key_Right);
        QAccessibleInterface *circle = face->focusChild();
        QVERIFY(circle && circle != face);
        QCOMPARE(circle->text(QAccessible::Name), WalkOrder[1] + QStringLiteral(", 1 of 2"));
        QVERIFY(circle->state().focused && !face->state().focused);
        // The walk stops at the whole group; the focus is on one circle of it.
        QVERIFY(!accessible(board.circle("USBUpstreamHighlight1"))->state().focused);
        QVERIFY(!accessible(board.form->PowerHighlight)->state().focused);
    }

    void aJumperSaysWhereItsCapIsAndPressMovesBoth_data()
    {
        QTest::addColumn<QByteArray>("jumper");
        QTest::newRow("the first jumper") << QByteArray("BusPowerJumper0");
        QTest::newRow("the second jumper") << QByteArray("BusPowerJumper1");
    }

    // Whichever jumper the row presses, both descriptions must change from VBUS to VEXT, and the
    // radio buttons must follow. Reading both jumpers before and after is what shows that they
    // move as a pair.
    void aJumperSaysWhereItsCapIsAndPressMovesBoth()
    {
        QFETCH(QByteArray, jumper);
        Board board;
        QVERIFY(board.open());
        TMainForm &form = *board.form;
        form.PowerHighlight->MenuItemClick(form.PowerHighlight);
        const QList<TThreeJumper *> jumpers{form.BusPowerJumper0, form.BusPowerJumper1};
        // A function and not a stored list, because the polled comparison below has to read the
        // texts afresh on each try.
        const auto descriptions = [&] {
            QStringList texts;
            for (TThreeJumper *each : jumpers)
                texts << accessible(each)->text(QAccessible::Description);
            return texts;
        };
        QCOMPARE(accessible(form.BusPowerJumper0)->text(QAccessible::Name), QStringLiteral("Jumper 1"));
        QCOMPARE(accessible(form.BusPowerJumper1)->text(QAccessible::Name), QStringLiteral("Jumper 2"));
        QCOMPARE(descriptions(), QStringList(2, QStringLiteral("The cap joins pins 2 and 3: VBUS")));
        QVERIFY(form.BusPowerRadio->Checked());

        QAccessibleInterface *face = accessible(form.property(jumper).value<TThreeJumper *>());
        QCOMPARE(face->role(), QAccessible::Button);
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE_WITH_TIMEOUT(descriptions(), QStringList(2, QStringLiteral("The cap joins pins 1 and 2: VEXT")),
                                  WaitBoundMs);
        QVERIFY(form.ExtPowerRadio->Checked() && !form.BusPowerRadio->Checked());
        // The value is the bare label, while the description wraps the same word in a sentence.
        QCOMPARE(face->text(QAccessible::Value), QStringLiteral("VEXT"));
    }

    // The word is the label beyond the pair the cap joins as the picture shows it, in every orientation.
    void theWordIsTheLabelOnTheCapsSide_data()
    {
        // Orientation and state vary separately. With the left pins joined, the word is West for
        // otUp, East for otDown, South for otLeft and North for otRight, though the pin numbers
        // stay 1 and 2. An open jumper has no side and so no word.
        QTest::addColumn<TThreeJumper::TOrientationType>("orientation");
        QTest::addColumn<TThreeJumper::TJumperState>("state");
        QTest::addColumn<QString>("text");
        const QString left = QStringLiteral("The cap joins pins 1 and 2: %1");
        const QString right = QStringLiteral("The cap joins pins 2 and 3: %1");
        QTest::newRow("lying, left pins") << TThreeJumper::otUp << TThreeJumper::jsLeft << left.arg("West");
        QTest::newRow("lying, right pins") << TThreeJumper::otUp << TThreeJumper::jsRight << right.arg("East");
        QTest::newRow("turned over, left pins") << TThreeJumper::otDown << TThreeJumper::jsLeft << left.arg("East");
        QTest::newRow("upright left, left pins") << TThreeJumper::otLeft << TThreeJumper::jsLeft << left.arg("South");
        QTest::newRow("upright right, left pins") << TThreeJumper::otRight << TThreeJumper::jsLeft << left.arg("North");
        QTest::newRow("upright right, right pins")
            << TThreeJumper::otRight << TThreeJumper::jsRight << right.arg("South");
        QTest::newRow("open") << TThreeJumper::otUp << TThreeJumper::jsOpen << "The cap is off";
    }

    // The panel is never shown: the text has to follow from the geometry of the labels and the
    // jumper alone.
    void theWordIsTheLabelOnTheCapsSide()
    {
        QFETCH(TThreeJumper::TOrientationType, orientation);
        QFETCH(TThreeJumper::TJumperState, state);
        QFETCH(QString, text);
        QWidget panel;
        panel.resize(200, 200);
        // Around the jumper's middle pin at (100, 100), each centred on a line through it.
        const auto label = [&](const QString &caption, QPoint centre) {
            // Allocated with new and handed to the panel as parent, which deletes the labels when
            // it goes out of scope.
            auto *label = new TLabel;
            label->setParent(&panel);
            label->SetAutoSize(false);
            label->SetCaption(caption);
            // Half of 30 by 12 is taken off the centre, so West at (15, 100) covers x from 0 and y
            // from 94.
            label->SetBounds(centre.x() - 15, centre.y() - 6, 30, 12);
        };
        // The ampersand marks an accelerator. The expected text is plain West, so the mark must
        // not reach the spoken word.
        label(QStringLiteral("&West"), {15, 100});
        label(QStringLiteral("East"), {185, 100});
        label(QStringLiteral("North"), {100, 6});
        label(QStringLiteral("South"), {100, 194});
        // Declared after the panel so that it is destroyed first and leaves the panel's child
        // list. Otherwise the panel would try to delete an object on the stack.
        TThreeJumper jumper;
        jumper.setParent(&panel);
        const bool upright = orientation == TThreeJumper::otLeft || orientation == TThreeJumper::otRight;
        // A lying jumper is 43 by 18 at (79, 91) and an upright one 18 by 43 at (91, 79). Both are
        // centred on (100, 100), in line with the labels.
        jumper.SetBounds(upright ? 91 : 79, upright ? 79 : 91, upright ? 18 : 43, upright ? 43 : 18);
        jumper.SetOrientation(orientation);
        jumper.SetJumperState(state);
        QCOMPARE(JumperStateText(&jumper), text);
        // Alone on its panel it is just "Jumper".
        QCOMPARE(JumperName(&jumper), QStringLiteral("Jumper"));
    }

    // Only a stop the tour reached says where the tour is: at its start, after Next and Previous (counted from its
    // first stop and wrapping); popups shown any other way keep their status bar empty.
    void theTourSaysHowFarItHasCome_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("popup");
        QTest::addColumn<QString>("progress");
        QTest::newRow("the tour's start") << QStringList{"start"} << "DC Power"
                                          << "Step 1 of 7";
        QTest::newRow("Next") << QStringList{"start", "Next"} << "Power LED"
                              << "Step 2 of 7";
        QTest::newRow("Previous to the menu's first item") << QStringList{"start", "Previous"} << "USB Upstream"
                                                           << "Step 7 of 7";
        QStringList round{"start"};
        for (int i = 0; i < 7; ++i)
            round << "Next";
        QTest::newRow("Next round the whole tour") << round << "DC Power"
                                                   << "Step 1 of 7";
        QTest::newRow("Previous from the last wraps") << QStringList{"start", "Previous", "Previous"} << "External LEDs"
                                                      << "Step 6 of 7";
        QTest::newRow("hover") << QStringList{"hover DCINHighlight2"} << "DC Power"
                               << "";
        QTest::newRow("click") << QStringList{"click LEDUpstreamHighlight"} << "Power LED"
                               << "";
        QTest::newRow("walk") << QStringList{"walk"} << "External Power Selection"
                              << "";
        QTest::newRow("menu item") << QStringList{"menu DCINHighlight1"} << "DC Power"
                                   << "";
        QTest::newRow("the Settings menu's Next")
            << QStringList{"menu PowerHighlight", "Next"} << "External Power Selection"
            << "";
        QTest::newRow("a tour stop closed and hovered again")
            << QStringList{"start", "Done", "hover DCINHighlight0"} << "DC Power"
            << "";
        QTest::newRow("a tour stop closed and pressed by a screen reader")
            << QStringList{"start", "Done", "press DCINHighlight2"} << "DC Power"
            << "";
        QTest::newRow("a later tour stop closed and pressed by a screen reader")
            << QStringList{"start", "Previous", "Previous", "Done", "press LEDExternalHighlight"} << "External LEDs"
            << "";
        QTest::newRow("a tour stop closed and walked to")
            << QStringList{"start", "Done", "walk", "walk", "walk"} << "DC Power"
            << "";
    }

    void theTourSaysHowFarItHasCome()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, popup);
        QFETCH(QString, progress);
        Board board;
        QVERIFY(board.openOnTheBoard());
        runSteps(board, steps);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(board.shownPopups(), QStringList{popup});
        QCOMPARE(board.popup(popup)->TourProgress(), progress);
        // A screen reader reads it from the status bar as a label, and hears nothing else there: it may read what
        // the accessible tree holds, shown or not.
        auto *status = board.popup(popup)->PopupStatus();
        QStringList labels;
        for (QWidget *child : status->findChildren<QWidget *>())
            if (child->isVisible() && accessible(child)->role() == QAccessible::StaticText)
                labels << accessible(child)->text(QAccessible::Name);
        QCOMPARE(labels, progress.isEmpty() ? QStringList() : QStringList{progress});
        QCOMPARE(spokenIn(accessible(status)), labels);
    }
};

// Supplies main with a QApplication and runs the class. The moc include after it is needed because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestAccessible)
#include "tst_accessible.moc"
