// The three-pin jumper: the click cycle and the write rules, reading from a definition, the drawing's worked
// figures, the background, the four orientations and when the control swaps its width and height.
#include "controls/SetupCtrls.h"
#include "controls/ThreeJumper.h"
#include "platform/Canvas.h"
#include "platform/Form.h"
#include "platform/FormReader.h"
#include "support/TestWaits.h"

#include <QSignalSpy>
#include <QTest>

using Jumper = TThreeJumper;

namespace {

// Stands in for the info panel: the jumper knows it only by its exact class name and its Color. Kept in an
// anonymous namespace so that it never meets the real class at link time.
class TRadioPanel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
public:
    using QWidget::QWidget;
    TColor Color() const { return color_; }
    void SetColor(TColor value) { color_ = value; }

private:
    // Starts as clBtnFace, the colour expected where no panel colour is taken over, so the info
    // panel row of background() passes only if the colour written there really reaches the jumper.
    TColor color_ = Colors::clBtnFace;
};

// Inherits Color, but Q_OBJECT gives it a class name of its own. That is what background() needs:
// a panel that has the property and still is not an exact name match.
class TDerivedRadioPanel : public TRadioPanel
{
    Q_OBJECT
public:
    using TRadioPanel::TRadioPanel;
};

// Counts paints so that "does nothing" can be seen.
class CountingJumper : public TThreeJumper
{
public:
    using TThreeJumper::TThreeJumper;
    // Tests read this before and after an action; equal counts after the posted events have run
    // mean that nothing was drawn.
    int paints = 0;

protected:
    // Counts first and then draws as usual, so the control under test behaves like a plain
    // TThreeJumper.
    void Paint() override
    {
        ++paints;
        TThreeJumper::Paint();
    }
};

// A shown window holding one jumper at (10, 10).
struct Shown
{
    // Owns the jumper once the constructor has set the parent, so the raw pointer below needs no
    // delete and must not be used after the host is gone.
    QWidget host;
    CountingJumper *jumper = new CountingJumper;

    // SetBounds is given the jumper's own width and height, so only the position changes. The 200
    // by 200 host leaves room for the jumper both lying and upright.
    Shown()
    {
        host.resize(200, 200);
        jumper->setParent(&host);
        jumper->SetBounds(10, 10, jumper->Width(), jumper->Height());
    }
    // Waits for the jumper's first paint as well as for the window, because an exposed window does
    // not prove that its child has drawn. Gives false when either wait times out, so callers wrap
    // it in QVERIFY.
    bool show()
    {
        host.show();
        return QTest::qWaitForWindowExposed(&host) && QTest::qWaitFor([this] { return jumper->PaintedOnce(); });
    }
    // Waits for a paint after the current one, then lets any paint it causes run too.
    bool repainted()
    {
        // Taken on entry, so a paint that ran before the call does not count. Calling this when no
        // paint is due waits until the timeout and gives false.
        const int before = jumper->paints;
        const bool painted = QTest::qWaitFor([&] { return jumper->paints > before; });
        DeliverPostedEvents();
        return painted;
    }
};

// Gives an opaque QRgb, the form QImage::pixel returns for the pictures here, so the two compare
// with a plain ==.
QRgb Rgb(TColor color)
{
    return ToQColor(color).rgb();
}

// Colours that differ from each other and from the defaults' neighbours, so every pixel tells its source.
TJumperLook TestLook(TThreeJumper::TJumperState state)
{
    // BorderStyle is left as TJumperLook sets it; baseAndBorder() is the test that varies it.
    TJumperLook look;
    look.State = state;
    look.BaseColor = Colors::clGray;
    look.PinColor = Colors::clYellow;
    look.JumperColor = Colors::clMaroon;
    look.Background = Colors::clTeal;
    return look;
}

// Uses otUp, so the picture is the unturned drawing and the box coordinates in the tests apply to
// it directly.
QImage Drawing(int width, int height, const TJumperLook &look)
{
    return JumperPicture(width, height, TThreeJumper::otUp, look);
}

// The middle of each edge of the box: the pixel just inside must have the colour, the one just outside (where
// the picture has one) must not.
void VerifyBoxEdges(const QImage &image, const TRect &box, QRgb inside, const char *what)
{
    // Boxes are half open: Left and Top belong to the box, Right and Bottom do not. For the pin
    // {7, 6, 13, 12} the middle is (10, 9), the pixels inside are (7, 9), (12, 9), (10, 6) and
    // (10, 11), and those outside are (6, 9), (13, 9), (10, 5) and (10, 12).
    const int midX = (box.Left + box.Right) / 2;
    const int midY = (box.Top + box.Bottom) / 2;
    const QPoint insides[] = {{box.Left, midY}, {box.Right - 1, midY}, {midX, box.Top}, {midX, box.Bottom - 1}};
    const QPoint outsides[] = {{box.Left - 1, midY}, {box.Right, midY}, {midX, box.Top - 1}, {midX, box.Bottom}};
    // A failed check marks the test as failed but returns only from this helper, so the caller
    // goes on with its next step.
    for (int i = 0; i < 4; ++i) {
        QVERIFY2(
            image.pixel(insides[i]) == inside,
            qPrintable(QStringLiteral("%1: (%2, %3) just inside").arg(what).arg(insides[i].x()).arg(insides[i].y())));
        // A box may touch the picture's edge. The cap {0, 0, 27, 18} of a 43 by 18 drawing has
        // only x = 27 as a neighbour in the picture; the other three points have no pixel to read.
        if (image.rect().contains(outsides[i]))
            QVERIFY2(
                image.pixel(outsides[i]) != inside,
                qPrintable(
                    QStringLiteral("%1: (%2, %3) just outside").arg(what).arg(outsides[i].x()).arg(outsides[i].y())));
    }
}

} // namespace

// Lets addColumn and QFETCH carry a TRect through QVariant. The macro has to stand at global
// scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(TRect)

class TestThreeJumper : public QObject
{
    Q_OBJECT
private slots:
    // QTest runs this once, before the test slots. The definitions read further down name
    // TThreeJumper as text, so the class is registered before any of them is read.
    void initTestCase()
    {
        RegisterSetupControls();
        RegisterComponentClass<TThreeJumper>();
    }

    void defaults()
    {
        TThreeJumper jumper;
        QCOMPARE(jumper.size(), QSize(43, 18));
        QCOMPARE(jumper.JumperState(), Jumper::jsOpen);
        QCOMPARE(jumper.Orientation(), Jumper::otUp);
        // TColor holds blue, green and red from the high byte to the low one, so 0x00FFFF below is
        // yellow and 0x000080 is a dark red.
        QCOMPARE(jumper.BaseColor(), TColor{0x808080});
        QCOMPARE(jumper.PinColor(), TColor{0x00FFFF});
        QCOMPARE(jumper.JumperColor(), TColor{0x000080});
        QCOMPARE(jumper.BorderStyle(), Vcl::bsSingle);
        QVERIFY(jumper.AllowOpen());
        // Neither a swap nor a paint may be on record for a fresh control; the size tests rely on
        // the first paint being told apart from later ones.
        QVERIFY(!jumper.SwapPending());
        QVERIFY(!jumper.PaintedOnce());
    }

    void clicksCycleTheCap_data()
    {
        QTest::addColumn<bool>("allowOpen");
        QTest::addColumn<Jumper::TJumperState>("start");
        // The state expected after each click. Its length is also the number of clicks made.
        QTest::addColumn<QList<Jumper::TJumperState>>("seen");
        // The cycle is open, left, right, open. The fourth click shows that it starts again
        // instead of stopping at open.
        QTest::newRow("open allowed, from open")
            << true << Jumper::jsOpen << QList{Jumper::jsLeft, Jumper::jsRight, Jumper::jsOpen, Jumper::jsLeft};
        QTest::newRow("open allowed, from right") << true << Jumper::jsRight << QList{Jumper::jsOpen, Jumper::jsLeft};
        // With open refused the cycle is left, right, left. These rows start from left or right
        // because SetAllowOpen(false) would itself move an open cap to left.
        QTest::newRow("open refused, from left")
            << false << Jumper::jsLeft << QList{Jumper::jsRight, Jumper::jsLeft, Jumper::jsRight, Jumper::jsLeft};
        QTest::newRow("open refused, from right") << false << Jumper::jsRight << QList{Jumper::jsLeft, Jumper::jsRight};
    }

    // Real mouse clicks; the handler must already see the state the click moved to.
    void clicksCycleTheCap()
    {
        QFETCH(bool, allowOpen);
        QFETCH(Jumper::TJumperState, start);
        QFETCH(QList<Jumper::TJumperState>, seen);
        Shown shown;
        shown.jumper->SetJumperState(start);
        shown.jumper->SetAllowOpen(allowOpen);
        QList<Jumper::TJumperState> handled;
        TNotifyEvent onClick;
        // Records the state at the time of the call, not after it; a handler run before the move
        // would put the old state into the list.
        onClick.Handler = [&](QObject *sender) {
            QCOMPARE(sender, shown.jumper);
            handled << shown.jumper->JumperState();
        };
        shown.jumper->SetOnClick(onClick);
        QVERIFY(shown.show());
        for (qsizetype i = 0; i < seen.size(); ++i)
            QTest::mouseClick(shown.jumper, Qt::LeftButton, {}, QPoint(5, 5));
        // Compares lengths too, so a click that called the handler twice, or not at all, fails
        // here.
        QCOMPARE(handled, seen);
    }

    void onlyAWholeLeftClickOnTheControlClicks()
    {
        Shown shown;
        int clicks = 0;
        TNotifyEvent onClick;
        onClick.Handler = [&](QObject *) { ++clicks; };
        shown.jumper->SetOnClick(onClick);
        QVERIFY(shown.show());

        QTest::mouseClick(shown.jumper, Qt::RightButton, {}, QPoint(5, 5));
        QCOMPARE(clicks, 0);
        // Pressed on the control, released beside it: no click.
        QTest::mousePress(shown.jumper, Qt::LeftButton, {}, QPoint(5, 5));
        // The jumper is 43 wide, so x = 60 in its own coordinates lies past its right edge.
        QTest::mouseRelease(shown.jumper, Qt::LeftButton, {}, QPoint(60, 5));
        QCOMPARE(clicks, 0);
        // The abandoned press must not move the cap either, not just leave the handler uncalled.
        QCOMPARE(shown.jumper->JumperState(), Jumper::jsOpen);
        // A double click clicks once, its second press being a double click rather than a press. Sent through
        // the window, so Qt makes the double click from two quick presses as it does for a real mouse.
        QTest::mouseDClick(shown.host.windowHandle(), Qt::LeftButton, {},
                           shown.jumper->mapTo(&shown.host, QPoint(5, 5)));
        QCOMPARE(clicks, 1);
        // One step from open is left; had the second press counted as a click, the cap would be at
        // right.
        QCOMPARE(shown.jumper->JumperState(), Jumper::jsLeft);
    }

    void refusedAndUnchangedWritesDoNotRepaint()
    {
        Shown shown;
        // Moves the open cap to left before the window is shown, so the write of jsOpen further
        // down is one to be refused.
        shown.jumper->SetAllowOpen(false);
        QCOMPARE(shown.jumper->JumperState(), Jumper::jsLeft);
        QVERIFY(shown.show());
        // Lets paints still due from showing the window run now; otherwise they would be counted
        // against the writes below.
        DeliverPostedEvents();
        const int paints = shown.jumper->paints;

        // This write is refused because open is not allowed. The five after it give values the
        // control already has; clGray is the default base colour.
        shown.jumper->SetJumperState(Jumper::jsOpen);
        shown.jumper->SetJumperState(Jumper::jsLeft);
        shown.jumper->SetAllowOpen(false);
        shown.jumper->SetOrientation(Jumper::otUp);
        shown.jumper->SetBaseColor(Colors::clGray);
        shown.jumper->SetBorderStyle(Vcl::bsSingle);
        // A repaint is posted rather than done at once, so the queue has to run before the
        // unchanged count means anything.
        DeliverPostedEvents();
        QCOMPARE(shown.jumper->JumperState(), Jumper::jsLeft);
        QCOMPARE(shown.jumper->paints, paints);

        // The counter-check: a write that does change the state must repaint, which shows that the
        // counter would have caught the others.
        shown.jumper->SetJumperState(Jumper::jsRight);
        QVERIFY(shown.repainted());
    }

    void turningAllowOpenOff_data()
    {
        QTest::addColumn<Jumper::TJumperState>("before");
        QTest::addColumn<Jumper::TJumperState>("after");
        // Only the open cap has to move, since open is the one state that is no longer allowed; it
        // goes to left, the next state in the click cycle.
        QTest::newRow("open moves to left") << Jumper::jsOpen << Jumper::jsLeft;
        QTest::newRow("left stays") << Jumper::jsLeft << Jumper::jsLeft;
        QTest::newRow("right stays") << Jumper::jsRight << Jumper::jsRight;
    }

    void turningAllowOpenOff()
    {
        QFETCH(Jumper::TJumperState, before);
        QFETCH(Jumper::TJumperState, after);
        TThreeJumper jumper;
        // Set while open is still allowed, as it is by default; the other way round, the jsOpen
        // row would be refused and would not test the move.
        jumper.SetJumperState(before);
        jumper.SetAllowOpen(false);
        QCOMPARE(jumper.JumperState(), after);
        // Allowing open again leaves the cap where it is.
        jumper.SetAllowOpen(true);
        QCOMPARE(jumper.JumperState(), after);
    }

    // JumperStateChanged follows the cap, whatever moves it; in a click it comes before OnClick, which sees the
    // state the click moved to.
    void stateChangesAreSignalled_data()
    {
        using States = QList<Jumper::TJumperState>;
        QTest::addColumn<Jumper::TJumperState>("start");
        QTest::addColumn<bool>("allowOpen");
        QTest::addColumn<QString>("change");
        // Used by the "write" rows only; in the other rows the value just fills the column.
        QTest::addColumn<Jumper::TJumperState>("written");
        QTest::addColumn<States>("signalled");
        QTest::newRow("click") << Jumper::jsRight << true << "click" << Jumper::jsOpen << States{Jumper::jsOpen};
        QTest::newRow("write") << Jumper::jsLeft << true << "write" << Jumper::jsRight << States{Jumper::jsRight};
        QTest::newRow("write of the state it has") << Jumper::jsLeft << true << "write" << Jumper::jsLeft << States{};
        // A refused write and a write of the present state look the same from outside: no signal.
        QTest::newRow("write refused") << Jumper::jsLeft << false << "write" << Jumper::jsOpen << States{};
        // The cap moves although no state was written, so the signal has to come from the change
        // itself and not only from SetJumperState's callers.
        QTest::newRow("open forbidden on an open cap")
            << Jumper::jsOpen << true << "forbid open" << Jumper::jsOpen << States{Jumper::jsLeft};
    }

    void stateChangesAreSignalled()
    {
        QFETCH(Jumper::TJumperState, start);
        QFETCH(bool, allowOpen);
        QFETCH(QString, change);
        QFETCH(Jumper::TJumperState, written);
        QFETCH(QList<Jumper::TJumperState>, signalled);
        TThreeJumper jumper;
        jumper.SetJumperState(start);
        jumper.SetAllowOpen(allowOpen);
        // Attached after the start state is set. In the click row, the write of jsRight would
        // otherwise be recorded as a change as well.
        QSignalSpy changes(&jumper, &TThreeJumper::JumperStateChanged);
        // Holds, for each OnClick call, how many signals had arrived by then: 1 means that the
        // signal came first, 0 would mean that the handler did.
        QList<int> changesBeforeHandler;
        TNotifyEvent onClick;
        onClick.Handler = [&](QObject *) { changesBeforeHandler << int(changes.count()); };
        jumper.SetOnClick(onClick);

        if (change == u"click")
            jumper.Click();
        else if (change == u"write")
            jumper.SetJumperState(written);
        else
            jumper.SetAllowOpen(false);

        // Unpacks the new state from the first argument of each recorded signal.
        QList<Jumper::TJumperState> seen;
        for (const QList<QVariant> &arguments : std::as_const(changes))
            seen << arguments.at(0).value<Jumper::TJumperState>();
        QCOMPARE(seen, signalled);
        // The empty list for the other changes also checks that writing a state or forbidding open
        // does not call OnClick.
        QCOMPARE(changesBeforeHandler, change == u"click" ? QList<int>{1} : QList<int>{});
    }

    void readFromADefinition_data()
    {
        QTest::addColumn<QString>("properties");
        QTest::addColumn<Jumper::TJumperState>("state");
        QTest::addColumn<Jumper::TOrientationType>("orientation");
        QTest::addColumn<Vcl::TBorderStyle>("border");
        // The default state is open, so reading AllowOpen = False alone must move the cap to left,
        // just as the setter does at run time.
        QTest::newRow("open refused, no state stored")
            << "AllowOpen = False" << Jumper::jsLeft << Jumper::otUp << Vcl::bsSingle;
        // The state comes first and is right, which stays allowed, so the later AllowOpen = False
        // must leave it alone.
        QTest::newRow("the power jumpers' entries")
            << "JumperState = jsRight\n AllowOpen = False" << Jumper::jsRight << Jumper::otUp << Vcl::bsSingle;
        QTest::newRow("every enumeration by name")
            << "JumperState = jsLeft\n Orientation = otRight\n BorderStyle = bsNone" << Jumper::jsLeft
            << Jumper::otRight << Vcl::bsNone;
    }

    void readFromADefinition()
    {
        QFETCH(QString, properties);
        QFETCH(Jumper::TJumperState, state);
        QFETCH(Jumper::TOrientationType, orientation);
        QFETCH(Vcl::TBorderStyle, border);
        TForm form;
        // The row's properties go inside the jumper's object block. A row with several puts a line
        // break between them, since each property takes a line of its own.
        const QByteArray text = "object F: TForm\n object J: TThreeJumper\n " + properties.toUtf8() + "\n end\nend\n";
        ReadForm(&form, text, QStringLiteral("test.form"), QStringLiteral(":"));
        // The name after "object" in the text is the QObject name the search goes by. The check
        // that follows stops the test before a null pointer is used.
        auto *jumper = form.findChild<TThreeJumper *>(QStringLiteral("J"));
        QVERIFY(jumper);
        QCOMPARE(jumper->JumperState(), state);
        QCOMPARE(jumper->Orientation(), orientation);
        QCOMPARE(jumper->BorderStyle(), border);
    }

    // An enumeration name that does not exist must end the reading with EFormError, not leave the
    // default state in place unnoticed.
    void rejectsAnUnknownStateName()
    {
        TForm form;
        QVERIFY_THROWS_EXCEPTION(EFormError, ReadForm(&form,
                                                      "object F: TForm\n object J: TThreeJumper\n"
                                                      "  JumperState = jsMiddle\n end\nend\n",
                                                      QStringLiteral("test.form"), QStringLiteral(":")));
    }

    void measures_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("p");
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("cy");
        QTest::addColumn<int>("cx");
        QTest::addColumn<int>("q");
        // These numbers agree with the pin boxes of workedFiguresOfTheDefaultJumper(): 10 - 3 = 7
        // and 10 + 3 = 13 across, 9 - 3 = 6 and 9 + 3 = 12 down, and 21 - 3 = 18 and 21 + 3 = 24
        // for the middle pin.
        QTest::newRow("default 43 by 18") << QSize(43, 18) << 10 << 3 << 9 << 21 << 13;
        QTest::newRow("60 by 20, R from an exact half") << QSize(60, 20) << 14 << 4 << 10 << 30 << 18;
        // An exact half goes to the even neighbour here, as roundsHalvesToEven() tests on its own;
        // rounding halves up would give 3 and larger pins.
        QTest::newRow("100 by 12, 2.5 rounds to 2") << QSize(100, 12) << 23 << 2 << 6 << 50 << 29;
        // A control without any area must still give defined figures; two of them are 1, not 0.
        QTest::newRow("empty") << QSize(0, 0) << 1 << 0 << 0 << 0 << 1;
    }

    void measures()
    {
        QFETCH(QSize, size);
        const TJumperMeasures m = JumperMeasures(size.width(), size.height());
        // QTEST compares with the column of that name in the current row, so the names must match
        // those in measures_data().
        QTEST(m.P, "p");
        QTEST(m.R, "r");
        QTEST(m.Cy, "cy");
        QTEST(m.Cx, "cx");
        QTEST(m.Q, "q");
    }

    void roundsHalvesToEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("rounded");
        // A half goes to the even neighbour: 2.5 down to 2, 3.5 up to 4, 4.5 down to 4. Rounding
        // halves away from zero would give 3, 4 and 5.
        QTest::newRow("2.5") << 2.5 << 2;
        QTest::newRow("3.5") << 3.5 << 4;
        QTest::newRow("4.5") << 4.5 << 4;
        // The same rule below zero: -0.5 goes to 0, -1.5 to -2 and -2.5 to -2, so the direction
        // depends on evenness and not on the sign.
        QTest::newRow("-0.5") << -0.5 << 0;
        QTest::newRow("-1.5") << -1.5 << -2;
        QTest::newRow("-2.5") << -2.5 << -2;
        // Values close to a half are no ties and go to the nearer integer, so the half must be
        // recognised exactly and not within a tolerance.
        QTest::newRow("just below a half") << 2.4999999 << 2;
        QTest::newRow("just above a half") << 2.5000001 << 3;
        QTest::newRow("41 / 4.5") << 41 / 4.5 << 9;
        // Converting a double that int cannot hold is undefined in C++, so the result has to be
        // clamped to the limits before the conversion.
        QTest::newRow("above the int range") << 1e12 << INT_MAX;
        QTest::newRow("below the int range") << -1e12 << INT_MIN;
    }

    void roundsHalvesToEven()
    {
        QFETCH(double, value);
        QTEST(RoundHalfEven(value), "rounded");
    }

    // Every shape fills exactly its box: the pen one pixel inside, the brush within.
    void canvasShapesFillTheirBoxes_data()
    {
        // 0 is Rectangle, 1 is Ellipse and 2 is RoundRect, as the draw lambda in the test reads
        // it; canvasTakesExtremeBoxes() uses the same numbers.
        QTest::addColumn<int>("shape");
        QTest::addColumn<TRect>("box");
        QTest::newRow("rectangle") << 0 << TRect{3, 4, 17, 12};
        QTest::newRow("ellipse") << 1 << TRect{3, 4, 17, 12};
        // Six pixels across, so the centre lies between two pixels; the next row is seven across
        // and has its centre on a pixel. Both must reach all four sides of the box.
        QTest::newRow("circle, even") << 1 << TRect{5, 5, 11, 11};
        QTest::newRow("circle, odd") << 1 << TRect{5, 5, 12, 12};
        QTest::newRow("rounded rectangle") << 2 << TRect{2, 3, 19, 15};
    }

    void canvasShapesFillTheirBoxes()
    {
        QFETCH(int, shape);
        QFETCH(TRect, box);
        const QColor pen(Qt::black), brush(Qt::red), paper(Qt::white);
        // One call for the three shapes, so that each can be drawn with a pen and without one.
        // std::nullopt as a colour means that this part is not drawn.
        const auto draw = [&](QImage &image, TCanvasColor p, TCanvasColor b) {
            if (shape == 0)
                Rectangle(image, box, p, b);
            else if (shape == 1)
                Ellipse(image, box, p, b);
            else
                RoundRect(image, box, 6, 6, p, b);
        };
        // The image is larger than each box by at least one pixel on every side, so the pixels
        // just outside a box can be read.
        QImage outlined(24, 20, QImage::Format_RGB32);
        outlined.fill(paper);
        draw(outlined, pen, brush);
        VerifyBoxEdges(outlined, box, pen.rgb(), "outline");
        QImage filled(24, 20, QImage::Format_RGB32);
        filled.fill(paper);
        // Without a pen the brush must reach the edge of the box itself; leaving out the outline
        // must not make the shape smaller.
        draw(filled, std::nullopt, brush);
        VerifyBoxEdges(filled, box, brush.rgb(), "fill");
        // The outline is one pixel wide, the rest of the shape is the brush's, and nothing lies outside the box.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 24; ++x) {
                // The same half-open rule as in VerifyBoxEdges: x = Right and y = Bottom are
                // already outside.
                const bool inBox = x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom;
                if (!inBox) {
                    QCOMPARE(outlined.pixel(x, y), paper.rgb());
                    QCOMPARE(filled.pixel(x, y), paper.rgb());
                } else if (outlined.pixel(x, y) == brush.rgb()) {
                    // A pixel of the inside must have no paper among its four neighbours, so the
                    // outline is closed and the brush does not leak past it.
                    QCOMPARE(filled.pixel(x, y), brush.rgb());
                    for (const QPoint n : {QPoint(x - 1, y), QPoint(x + 1, y), QPoint(x, y - 1), QPoint(x, y + 1)})
                        QVERIFY(outlined.pixel(n) != paper.rgb());
                } else if (outlined.pixel(x, y) == pen.rgb()) {
                    // A pixel that is outline in one image must be brush in the other: both images
                    // show the same silhouette.
                    QCOMPARE(filled.pixel(x, y), brush.rgb());
                } else {
                    // What remains is the part of the box the shape leaves free, such as the
                    // corners around an ellipse; the filled image must show paper there too.
                    QCOMPARE(filled.pixel(x, y), paper.rgb());
                }
            }
        // Shapes partly or wholly off the image are clipped, and a pen without a brush leaves the inside alone.
        QImage edge(24, 20, QImage::Format_RGB32);
        // The ellipse has its centre at (15, 15) and a radius of 25, so the whole 24 by 20 image
        // lies inside its outline and, with no brush, stays paper. The rectangle starts at 30,
        // beyond the right and bottom edges.
        edge.fill(paper);
        Ellipse(edge, -10, -10, 40, 40, pen, std::nullopt);
        Rectangle(edge, 30, 30, 50, 50, pen, brush);
        QCOMPARE(edge.pixel(12, 10), paper.rgb());
    }

    // Boxes as large as int allows: the arithmetic holds, and the image shows the part of the shape it covers,
    // here all brush but where the outline runs through it.
    void canvasTakesExtremeBoxes_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<TRect>("box");
        QTest::addColumn<QColor>("covered"); // the colour of the rows the box covers; invalid: none
        // From INT_MIN to INT_MAX the width is 4294967295, which does not fit an int; a width
        // worked out in int would overflow.
        const TRect whole{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
        const QColor brush(Qt::red);
        // The outline runs along the box's edges, far away from the image, so only brush is
        // expected in it. The same holds for the two rows below.
        QTest::newRow("rectangle over every int") << 0 << whole << brush;
        QTest::newRow("ellipse over every int") << 1 << whole << brush;
        QTest::newRow("rounded rectangle over every int") << 2 << whole << brush;
        // One row is too thin to have an inside, so row 5 is expected in the pen's colour from end
        // to end and the other rows stay paper.
        QTest::newRow("ellipse as wide as int, one row high")
            << 1 << TRect{INT_MIN, 5, INT_MAX, 6} << QColor(Qt::black);
        // The invalid QColor stands for a box that misses the image. Here the box begins near
        // INT_MAX, where adding to a coordinate could overflow.
        QTest::newRow("ellipse at the far corner")
            << 1 << TRect{INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX} << QColor();
        // Right is -1 and does not belong to the box, so the box ends before column 0 although its
        // rows span the image.
        QTest::newRow("rounded rectangle left of the image") << 2 << TRect{INT_MIN, INT_MIN, -1, INT_MAX} << QColor();
    }

    void canvasTakesExtremeBoxes()
    {
        QFETCH(int, shape);
        QFETCH(TRect, box);
        QFETCH(QColor, covered);
        const QColor pen(Qt::black), brush(Qt::red), paper(Qt::white);
        QImage image(24, 20, QImage::Format_RGB32);
        image.fill(paper);
        if (shape == 0)
            Rectangle(image, box, pen, brush);
        else if (shape == 1)
            Ellipse(image, box, pen, brush);
        else
            RoundRect(image, box, INT_MAX, INT_MAX, pen, brush);
        // The expected colour depends on the row alone, which is enough because each box here
        // spans either the full width of the image or none of it.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(image.pixel(x, y),
                         (covered.isValid() && y >= box.Top && y < box.Bottom ? covered : paper).rgb());
        // Widened before the subtraction; the same difference taken in int would overflow for the
        // boxes that span the whole range.
        QCOMPARE(box.Width(), qint64(box.Right) - box.Left);
        QCOMPARE(box.Height(), qint64(box.Bottom) - box.Top);
    }

    // A jumper that Align stretches over a large parent draws a picture no larger than a definition may ask.
    void pictureIsBounded()
    {
        // Larger than 4096 both ways, so the limit has to act on the width and on the height.
        QWidget parent;
        parent.resize(5000, 4200);
        auto *jumper = new TThreeJumper;
        jumper->setParent(&parent);
        jumper->SetAlign(Vcl::alClient);
        // Grabbing paints the jumper without showing a window, and asking for one pixel keeps the
        // grabbed pixmap small; the jumper's own bitmaps still get their full size.
        jumper->grab(QRect(0, 0, 1, 1));
        QVERIFY(jumper->PaintedOnce());
        // Only the bitmaps stop at 4096 each way. The control keeps the size that Align gave it,
        // as the last check shows.
        QCOMPARE(jumper->DrawBitmap().size(), QSize(4096, 4096));
        QCOMPARE(jumper->ShownBitmap().size(), QSize(4096, 4096));
        QCOMPARE(jumper->size(), QSize(5000, 4200));
    }

    void workedFiguresOfTheDefaultJumper()
    {
        const TJumperBoxes left = JumperBoxes(43, 18, Jumper::jsLeft);
        // The 43 by 18 drawing less one pixel on each side, which leaves a rim of background
        // around the base.
        QCOMPARE(left.Base, (TRect{1, 1, 42, 17}));
        QCOMPARE(left.CornerWidth, 9);
        QCOMPARE(left.CornerHeight, 9);
        // Takes the full height and ends at 27, between the middle pin, which ends at 24, and the
        // right pin, which starts at 30.
        QCOMPARE(left.Cap, (TRect{0, 0, 27, 18}));
        // The three pins are 6 by 6, with their centres at x = 10, 21 and 33. The outer two are 10
        // from their own ends, since 43 - 10 = 33.
        QCOMPARE(left.Pins[0], (TRect{7, 6, 13, 12}));
        QCOMPARE(left.Pins[1], (TRect{18, 6, 24, 12}));
        QCOMPARE(left.Pins[2], (TRect{30, 6, 36, 12}));
        // Not quite the mirror image of the left cap: at this odd width it is 28 wide against 27.
        // At 60 by 20, in drawsTheBoxes_data(), both caps are 39 wide.
        QCOMPARE(JumperBoxes(43, 18, Jumper::jsRight).Cap, (TRect{15, 0, 43, 18}));
        // The cap is optional, and an open jumper has none; code that uses it has to test for that
        // first.
        QVERIFY(!JumperBoxes(43, 18, Jumper::jsOpen).Cap);
    }

    void drawsTheBoxes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<Jumper::TJumperState>("state");
        QTest::addColumn<TRect>("cap");
        QTest::addColumn<QList<TRect>>("pins");
        // Pins do not depend on the state, so the left and right rows of one size share a list.
        const QList<TRect> pins43{{7, 6, 13, 12}, {18, 6, 24, 12}, {30, 6, 36, 12}};
        const QList<TRect> pins60{{10, 6, 18, 14}, {26, 6, 34, 14}, {42, 6, 50, 14}};
        QTest::newRow("43 by 18, left") << QSize(43, 18) << Jumper::jsLeft << TRect{0, 0, 27, 18} << pins43;
        QTest::newRow("43 by 18, right") << QSize(43, 18) << Jumper::jsRight << TRect{15, 0, 43, 18} << pins43;
        QTest::newRow("60 by 20, left") << QSize(60, 20) << Jumper::jsLeft << TRect{0, 0, 39, 20} << pins60;
        QTest::newRow("60 by 20, right") << QSize(60, 20) << Jumper::jsRight << TRect{21, 0, 60, 20} << pins60;
        QTest::newRow("100 by 12, pins of radius 2") << QSize(100, 12) << Jumper::jsLeft << TRect{0, 0, 64, 12}
                                                     << QList<TRect>{{21, 4, 25, 8}, {48, 4, 52, 8}, {75, 4, 79, 8}};
    }

    void drawsTheBoxes()
    {
        QFETCH(QSize, size);
        QFETCH(Jumper::TJumperState, state);
        QFETCH(TRect, cap);
        QFETCH(QList<TRect>, pins);
        const QImage drawing = Drawing(size.width(), size.height(), TestLook(state));
        QCOMPARE(drawing.size(), size);
        VerifyBoxEdges(drawing, cap, Rgb(Colors::clBlack), "cap outline");
        // One pixel in from the outline the cap's own colour must begin, which also proves that
        // the outline is one pixel wide. For the left cap at 43 by 18 this box is {1, 1, 26, 17}.
        VerifyBoxEdges(drawing, {cap.Left + 1, 1, cap.Right - 1, size.height() - 1}, Rgb(Colors::clMaroon),
                       "cap inside");
        // The pins under the cap are checked like the free one, so they must be drawn over the
        // cap; drawn before it, they would vanish.
        for (const TRect &pin : pins)
            VerifyBoxEdges(drawing, pin, Rgb(Colors::clYellow), "pin");
    }

    void baseAndBorder_data()
    {
        QTest::addColumn<Vcl::TBorderStyle>("border");
        QTest::addColumn<TColor>("outline");
        QTest::newRow("single") << Vcl::bsSingle << Colors::clBlack;
        // Without a border the outermost pixels take the base's colour, so the base keeps its box
        // and does not shrink by the missing outline.
        QTest::newRow("none") << Vcl::bsNone << Colors::clGray;
    }

    void baseAndBorder()
    {
        QFETCH(Vcl::TBorderStyle, border);
        QFETCH(TColor, outline);
        TJumperLook look = TestLook(Jumper::jsOpen);
        look.BorderStyle = border;
        const QImage open = Drawing(43, 18, look);
        // Base (1, 1, 42, 17): its outline all round, the background beyond it and in the rounded corners.
        VerifyBoxEdges(open, {1, 1, 42, 17}, Rgb(outline), "base outline");
        // Column 0 lies left of the base. The two points after it are corner pixels of the base's
        // box that the rounding leaves free, so a square base would fail there.
        QCOMPARE(open.pixel(0, 9), Rgb(Colors::clTeal));
        QCOMPARE(open.pixel(1, 1), Rgb(Colors::clTeal));
        QCOMPARE(open.pixel(41, 16), Rgb(Colors::clTeal));
        // Between the base's left edge at 1 and the first pin at 7, so it must be plain base.
        QCOMPARE(open.pixel(4, 9), Rgb(Colors::clGray));
        // Open: no cap anywhere, three pins.
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 43; ++x)
                QVERIFY(open.pixel(x, y) != Rgb(Colors::clMaroon));
        // The cap keeps its black outline either way.
        look.State = Jumper::jsLeft;
        // The left cap covers columns 0 to 26, so (26, 2) and (0, 9) are on its outline and (27,
        // 2) is the first column of bare base. Row 2 is used because row 1 holds the base's own
        // outline.
        const QImage capped = Drawing(43, 18, look);
        QCOMPARE(capped.pixel(26, 2), Rgb(Colors::clBlack));
        QCOMPARE(capped.pixel(0, 9), Rgb(Colors::clBlack));
        QCOMPARE(capped.pixel(27, 2), Rgb(Colors::clGray));
    }

    void background_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<TColor>("expected");
        QTest::newRow("info panel") << "TRadioPanel" << Colors::clAqua;
        QTest::newRow("class derived from the info panel") << "TDerivedRadioPanel" << Colors::clBtnFace;
        QTest::newRow("any other parent") << "QWidget" << Colors::clBtnFace;
        QTest::newRow("no parent") << "" << Colors::clBtnFace;
    }

    void background()
    {
        QFETCH(QString, parent);
        QFETCH(TColor, expected);
        std::unique_ptr<QWidget> host;
        if (parent == QLatin1String("TRadioPanel"))
            host = std::make_unique<TRadioPanel>();
        else if (parent == QLatin1String("TDerivedRadioPanel"))
            host = std::make_unique<TDerivedRadioPanel>();
        else if (!parent.isEmpty())
            host = std::make_unique<QWidget>();
        // On the panels this goes through SetColor. On a plain QWidget it creates a dynamic
        // property of the same name, so that row shows that having a Color is not enough: the
        // class name decides.
        if (host)
            host->setProperty("Color", QVariant::fromValue(Colors::clAqua));
        auto *jumper = new TThreeJumper;
        // Owns the jumper only when there is no host; with one, the host deletes its child, and a
        // second owner would delete it twice.
        std::unique_ptr<TThreeJumper> unparented(host ? nullptr : jumper);
        if (host)
            jumper->setParent(host.get());
        QCOMPARE(jumper->BackgroundColor(), expected);
        // The corner outside the rounded base shows the background on the control itself.
        const QImage shot = jumper->grab().toImage();
        QCOMPARE(shot.pixel(0, 0), Rgb(expected));
    }

    // The cap covers the left and middle pins of the drawing; on screen that is the left, right, bottom or top
    // end. Each row lists the pins from left to right, or top to bottom, and whether the cap covers them.
    void capCoversPinsInEachOrientation_data()
    {
        QTest::addColumn<Jumper::TOrientationType>("orientation");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<bool>>("covered");
        QTest::newRow("up: left and middle") << Jumper::otUp << QSize(43, 18) << QList{true, true, false};
        QTest::newRow("down: right and middle") << Jumper::otDown << QSize(43, 18) << QList{false, true, true};
        QTest::newRow("left: bottom and middle") << Jumper::otLeft << QSize(18, 43) << QList{false, true, true};
        QTest::newRow("right: top and middle") << Jumper::otRight << QSize(18, 43) << QList{true, true, false};
    }

    void capCoversPinsInEachOrientation()
    {
        QFETCH(Jumper::TOrientationType, orientation);
        QFETCH(QSize, size);
        QFETCH(QList<bool>, covered);
        // The size given is that of the finished picture, so the left and right rows ask for 18 by
        // 43 while the drawing behind them is 43 by 18.
        const QImage picture = JumperPicture(size.width(), size.height(), orientation, TestLook(Jumper::jsLeft));
        QCOMPARE(picture.size(), size);
        const bool upright = size.height() > size.width();
        // Find the three pins along the long axis, then look just beyond each pin across that axis.
        QList<QRect> pins;
        const int length = upright ? size.height() : size.width();
        const int across = upright ? size.width() : size.height();
        // Walks along the long axis one line at a time and gathers the pin-coloured pixels of that
        // line into a bounding rectangle.
        for (int along = 0; along < length; ++along) {
            QRect column;
            for (int a = 0; a < across; ++a) {
                const QPoint p = upright ? QPoint(a, along) : QPoint(along, a);
                if (picture.pixel(p) == Rgb(Colors::clYellow))
                    column |= QRect(p, QSize(1, 1));
            }
            if (column.isEmpty())
                continue;
            // A line that directly follows the last pin extends it; after a gap a new pin begins.
            // At this size the gaps are 5 and 6 pixels, so two pins cannot merge.
            const bool adjoining =
                !pins.isEmpty() && (upright ? pins.last().bottom() == along - 1 : pins.last().right() == along - 1);
            if (adjoining)
                pins.last() |= column;
            else
                pins << column;
        }
        // Checked before the loop below, so that each entry found stands for one pin.
        QCOMPARE(pins.size(), 3);
        QList<bool> found;
        for (const QRect &pin : pins) {
            // For the first pin of the upward picture the centre is (9, 8), and the pixels looked
            // at are (9, 5) above it and (9, 12) below it.
            const QPoint c = pin.center();
            const QPoint before = upright ? QPoint(pin.left() - 1, c.y()) : QPoint(c.x(), pin.top() - 1);
            const QPoint after = upright ? QPoint(pin.right() + 1, c.y()) : QPoint(c.x(), pin.bottom() + 1);
            const bool capBefore = picture.pixel(before) == Rgb(Colors::clMaroon);
            // The cap takes the full height of the drawing, so both sides of a pin must agree; a
            // cap that hid only half of a pin fails here.
            QCOMPARE(picture.pixel(after) == Rgb(Colors::clMaroon), capBefore);
            found << capBefore;
        }
        QCOMPARE(found, covered);
    }

    // The turns are exact: a half turn twice, or a quarter turn each way, gives back the drawing.
    void turnsArePixelExact()
    {
        QImage drawing = Drawing(43, 18, TestLook(Jumper::jsRight));
        drawing.setPixel(0, 0, qRgb(1, 2, 3)); // marks the drawing's top-left corner
        QImage down, back, left, right;
        TurnJumperDrawing(drawing, Jumper::otDown, down);
        // A half turn takes the first pixel to the last one: 43 - 1 = 42 and 18 - 1 = 17.
        QCOMPARE(down.pixel(42, 17), qRgb(1, 2, 3));
        TurnJumperDrawing(down, Jumper::otDown, back);
        QCOMPARE(back, drawing);
        TurnJumperDrawing(drawing, Jumper::otLeft, left);
        QCOMPARE(left.size(), QSize(18, 43));
        QCOMPARE(left.pixel(0, 42), qRgb(1, 2, 3)); // left end at the bottom, top edge at the left
        TurnJumperDrawing(drawing, Jumper::otRight, right);
        QCOMPARE(right.pixel(17, 0), qRgb(1, 2, 3)); // left end at the top, top edge at the right
        // Turns the upright picture back by the opposite quarter, so the two quarter turns must
        // cancel out pixel by pixel.
        TurnJumperDrawing(left, Jumper::otRight, back);
        QCOMPARE(back, drawing);
    }

    void sizeSwapsAfterAChangeAcrossThePairs_data()
    {
        QTest::addColumn<QList<Jumper::TOrientationType>>("changes");
        QTest::addColumn<bool>("paintedBefore");
        QTest::addColumn<QSize>("size");
        // Up and down share the lying shape, left and right the upright one. Only a change from
        // one pair to the other swaps width and height.
        QTest::newRow("up to down") << QList{Jumper::otDown} << true << QSize(43, 18);
        QTest::newRow("up to left, shown") << QList{Jumper::otLeft} << true << QSize(18, 43);
        QTest::newRow("up to right, shown") << QList{Jumper::otRight} << true << QSize(18, 43);
        // Before the first paint the size is taken as already meant for the orientation, so
        // nothing is swapped.
        QTest::newRow("up to left before the first paint") << QList{Jumper::otLeft} << false << QSize(43, 18);
        // The swap waits for a paint, so changes made before it are judged by their net effect:
        // back in the first pair means no swap, and left then right means one.
        QTest::newRow("up to left and back before a paint")
            << QList{Jumper::otLeft, Jumper::otUp} << true << QSize(43, 18);
        QTest::newRow("up to left to down before a paint")
            << QList{Jumper::otLeft, Jumper::otDown} << true << QSize(43, 18);
        QTest::newRow("up to left to right before a paint")
            << QList{Jumper::otLeft, Jumper::otRight} << true << QSize(18, 43);
    }

    void sizeSwapsAfterAChangeAcrossThePairs()
    {
        QFETCH(QList<Jumper::TOrientationType>, changes);
        QFETCH(bool, paintedBefore);
        QFETCH(QSize, size);
        Shown shown;
        if (paintedBefore)
            QVERIFY(shown.show());
        // The events do not run between these writes, so no paint comes between them and the swap
        // sees only the last orientation.
        for (const Jumper::TOrientationType orientation : changes)
            shown.jumper->SetOrientation(orientation);
        if (paintedBefore)
            QVERIFY(shown.repainted());
        else
            QVERIFY(shown.show());
        // Needed for the rows not painted before, since show() returns without running what the
        // first paint has posted; repainted() has done that already.
        DeliverPostedEvents();
        QCOMPARE(shown.jumper->size(), size);
        // Also required where no swap took place: a request left over would turn the size at some
        // later paint.
        QVERIFY(!shown.jumper->SwapPending());
        // What is on screen is the picture for the final shape and orientation.
        TJumperLook look;
        // The other fields stay at the look's defaults, which must match the control's. The host
        // is a plain QWidget, hence clBtnFace. The grab is converted to RGB32 because images of
        // different formats may compare as unequal even when they look the same.
        look.Background = Colors::clBtnFace;
        QCOMPARE(shown.jumper->grab().toImage().convertToFormat(QImage::Format_RGB32),
                 JumperPicture(size.width(), size.height(), shown.jumper->Orientation(), look));
    }

    // Turning back after a swap swaps again; a stored upright shape is kept at the first paint.
    void swapsBackAndKeepsAStoredUprightShape()
    {
        Shown shown;
        QVERIFY(shown.show());
        shown.jumper->SetOrientation(Jumper::otRight);
        // Polled, because the size changes only once the repaint has been handled, not inside
        // SetOrientation.
        QTRY_COMPARE(shown.jumper->size(), QSize(18, 43));
        shown.jumper->SetOrientation(Jumper::otUp);
        QTRY_COMPARE(shown.jumper->size(), QSize(43, 18));

        TForm form;
        ReadForm(&form,
                 "object F: TForm\n object J: TThreeJumper\n  Orientation = otLeft\n  Width = 18\n  Height = 43\n"
                 " end\nend\n",
                 QStringLiteral("test.form"), QStringLiteral(":"));
        auto *jumper = form.findChild<TThreeJumper *>(QStringLiteral("J"));
        // Reading otLeft asks for a swap just as a write at run time does. The first paint must
        // drop it, because the 18 by 43 that was read is already upright; swapping would lay the
        // control down.
        QVERIFY(jumper->SwapPending());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_VERIFY(jumper->PaintedOnce());
        DeliverPostedEvents();
        QCOMPARE(jumper->size(), QSize(18, 43));
        // The drawing is made lying down whatever the orientation, and turned into the shown
        // bitmap, so the two have their width and height exchanged.
        QCOMPARE(jumper->DrawBitmap().size(), QSize(43, 18));
        QCOMPARE(jumper->ShownBitmap().size(), QSize(18, 43));
    }
};

// Supplies main with the application object that the windows need, and runs the slots in order.
// The .moc file is included after it because the Q_OBJECT classes are defined in a source file;
// without it their meta-objects would be missing at link time.
QTEST_MAIN(TestThreeJumper)
#include "tst_threejumper.moc"
