// Zooming the board: steps, keys, the wheel, a pinch and panning; the circles follow the zoom in hit testing and in
// their rings, which are the same arithmetic per device pixel at the zoomed size; popups open where the panel's
// designed place lands on the zoomed board. At the natural size everything is as it always was.
#include "app/MainForm.h"
#include "controls/BoardHighlight.h"
#include "controls/BoardImage.h"
#include "controls/PopupForm.h"
#include "controls/RadioPanel.h"
#include "controls/SetupCtrls.h"
#include "platform/Application.h"
#include "platform/JPEGImage.h"
#include "platform/Label.h"
#include "platform/Picture.h"
#include "platform/Screen.h"
#include "support/MessageBoxRecorder.h"
#include "support/RingBitmaps.h"
#include "support/TestWaits.h"

#include <QApplication>
#include <QFile>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <optional>

namespace {

// The hub board's main window at a size of its own, its rings rendered, its help window left out.
struct Hub
{
    std::unique_ptr<TMainForm> form = CreateMainForm();
    TBoardImage *board = form->BoardImage1;

    bool show(QSize outer = QSize(1000, 800))
    {
        TApplication::Instance()->SetOnIdle({});
        form->SetWindowState(Vcl::wsNormal);
        form->SetWidth(outer.width());
        form->SetHeight(outer.height());
        form->Show();
        return WaitForFirstPaints(form.get(), board);
    }
    // What the main window shows of its client area, in the board's parent's coordinates.
    QRect shown() const { return board->parentWidget()->rect(); }
    // The board's point under a point of its parent, in the board's designed coordinates.
    QPointF designedAt(QPointF point) const { return (point - QPointF(board->pos())) / board->Zoom(); }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QTest::keyClick(form.get(), Qt::Key(key), modifiers);
    }
    // A wheel turn over the board's point (in its own coordinates). Over a circle the window system's turn goes to
    // the board when the circle leaves it, which it must.
    bool wheel(QPoint at, QPoint angle, Qt::KeyboardModifiers modifiers = {})
    {
        if (QWidget *circle = board->childAt(at)) {
            const QPointF local = circle->mapFrom(board, QPointF(at));
            QWheelEvent event(local, circle->mapToGlobal(local), QPoint(), angle, Qt::NoButton, modifiers,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(circle, &event);
            if (event.isAccepted())
                return false;
        }
        QWheelEvent event(QPointF(at), board->mapToGlobal(QPointF(at)), QPoint(), angle, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(board, &event);
        return event.isAccepted();
    }
    // The screen point of a board point, for input sent to the window as the window system sends it.
    QPoint windowPoint(QPoint boardPoint) const { return board->mapTo(form.get(), boardPoint); }
};

QRect designedRect(const TBoardHighlight *circle)
{
    return QRect(circle->Left(), circle->Top(), circle->Width(), circle->Height());
}

QImage rgb(QImage image)
{
    image.setDevicePixelRatio(1);
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestZoom : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        RegisterSetupControls();
        QCOMPARE(qApp->devicePixelRatio(), 1.0);
        // Room for every popup where the rule puts it: none is moved to stay on the screen.
        Screen::SetSizeOverride(QSize(4000, 3000));
    }

    void init()
    {
        Screen::SetCursorPosOverride(QPoint(-1000, -1000));
        TApplication::Instance()->State().Reset();
        boxes.emplace();
    }

    // No handler of the zoom raised an error.
    void cleanup()
    {
        QCOMPARE(boxes->texts, QStringList());
        boxes.reset();
    }

    void zoomSteps_data()
    {
        QTest::addColumn<qreal>("zoom");
        QTest::addColumn<int>("direction");
        QTest::addColumn<qreal>("expected");
        QTest::newRow("up from natural size") << 1.0 << 1 << 1.25;
        QTest::newRow("down from natural size") << 1.0 << -1 << 0.75;
        QTest::newRow("no further than 400%") << 4.0 << 1 << 4.0;
        QTest::newRow("no further than 25%") << 0.25 << -1 << 0.25;
        QTest::newRow("up from between steps") << 1.83 << 1 << 2.0;
        QTest::newRow("down from between steps") << 1.83 << -1 << 1.75;
        QTest::newRow("up from a fit below 25%") << 0.1 << 1 << 0.25;
    }

    void zoomSteps()
    {
        QFETCH(qreal, zoom);
        QFETCH(int, direction);
        QFETCH(qreal, expected);
        QCOMPARE(TBoardImage::ZoomStepFrom(zoom, direction), expected);
    }

    // Rounded edges: neighbours that meet at the design still meet, and at the natural size nothing moves.
    void zoomedRectangles_data()
    {
        QTest::addColumn<QRect>("designed");
        QTest::addColumn<qreal>("zoom");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("natural size") << QRect(31, 285, 55, 44) << 1.0 << QRect(31, 285, 55, 44);
        QTest::newRow("200%") << QRect(31, 285, 55, 44) << 2.0 << QRect(62, 570, 110, 88);
        QTest::newRow("25%, edges rounded") << QRect(31, 285, 55, 44) << 0.25 << QRect(8, 71, 14, 11);
        QTest::newRow("its neighbour at 25%") << QRect(86, 329, 10, 10) << 0.25 << QRect(22, 82, 2, 3);
    }

    void zoomedRectangles()
    {
        QFETCH(QRect, designed);
        QFETCH(qreal, zoom);
        QFETCH(QRect, expected);
        QCOMPARE(ZoomedRect(designed, zoom), expected);
    }

    // Ctrl+plus and Ctrl+minus about the window's centre, in steps; Ctrl+0 back to every pixel and place of the
    // natural size; Ctrl+9 the whole board in the window. The keys work whether or not the board has the keyboard.
    void keysZoomAboutTheCentre()
    {
        Hub hub;
        QVERIFY(hub.show());
        TBoardImage *board = hub.board;
        const QRect natural = board->geometry();
        QList<QRect> places;
        for (TBoardHighlight *circle : CirclesOf(board))
            places << circle->geometry();
        const QImage before = board->grab().toImage();
        const QPointF centre = QRectF(hub.shown()).center();

        hub.key(Qt::Key_Plus);
        QCOMPARE(board->Zoom(), 1.25);
        hub.key(Qt::Key_Equal);
        hub.key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(board->Zoom(), 1.75);
        // Larger than the window, the board keeps the point under the window's centre there, as far as whole pixels
        // allow; while it fits, it is centred.
        const QPointF underCentre = hub.designedAt(centre);
        hub.key(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(board->Zoom(), 2.0);
        QCOMPARE(board->size(), QSize(1200, 1048));
        QVERIFY2((hub.designedAt(centre) - underCentre).manhattanLength() <= 1, "the centre moved");
        for (TBoardHighlight *circle : CirclesOf(board))
            QCOMPARE(circle->geometry(), ZoomedRect(designedRect(circle), 2));
        hub.key(Qt::Key_Minus);
        QCOMPARE(board->Zoom(), 1.75);
        // Keys the zoom does not know pass on, and Alt keeps its own.
        hub.key(Qt::Key_Plus, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(board->Zoom(), 1.75);

        board->setFocus(Qt::TabFocusReason);
        QTest::keyClick(board, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(board->Zoom(), 1.0);
        QCOMPARE(board->geometry(), natural);
        QList<QRect> after;
        for (TBoardHighlight *circle : CirclesOf(board))
            after << circle->geometry();
        QCOMPARE(after, places);
        board->clearFocus();
        QCOMPARE(board->grab().toImage(), before);

        hub.key(Qt::Key_9);
        QCOMPARE(board->Zoom(), board->FitZoom());
        QVERIFY(board->Zoom() > 1);
        QVERIFY2(hub.shown().contains(board->geometry()), "the fitted board is not wholly in the window");
        // A window smaller than the board fits it by zooming out.
        hub.form->SetHeight(400);
        QTRY_COMPARE_WITH_TIMEOUT(hub.shown().height() < 400, true, WaitBoundMs);
        hub.key(Qt::Key_9);
        QVERIFY(board->Zoom() < 1);
        QVERIFY2(hub.shown().contains(board->geometry()), "the fitted board is not wholly in the small window");
    }

    // Ctrl+wheel zooms about the pointer, a notch a step, also over a circle; a touchpad's small turns add up; a
    // pinch zooms by its own amount.
    void wheelAndPinchZoomAboutThePointer()
    {
        Hub hub;
        // Smaller than the board: a zoom keeps the point under the pointer, where a board that fits is centred.
        QVERIFY(hub.show(QSize(700, 500)));
        TBoardImage *board = hub.board;
        // Over a circle.
        const QPoint overCircle = hub.form->PowerHighlight->geometry().center();
        QVERIFY(board->childAt(overCircle) == hub.form->PowerHighlight);
        QVERIFY(hub.wheel(overCircle, QPoint(0, 120), Qt::ControlModifier));
        QCOMPARE(board->Zoom(), 1.25);
        QVERIFY(hub.wheel(overCircle, QPoint(0, -120), Qt::ControlModifier));
        QCOMPARE(board->Zoom(), 1.0);
        // In the middle of the board, away from the edges that the pan keeps in the window.
        const QPointF pointer = board->mapToParent(QPointF(300, 250));
        const QPointF under = hub.designedAt(pointer);
        QVERIFY(hub.wheel(QPoint(300, 250), QPoint(0, 120), Qt::ControlModifier));
        QCOMPARE(board->Zoom(), 1.25);
        QVERIFY2((hub.designedAt(pointer) - under).manhattanLength() <= 1, "the point under the pointer moved");
        QVERIFY(hub.wheel(board->mapFromParent(pointer.toPoint()), QPoint(0, 60), Qt::ControlModifier));
        QCOMPARE(board->Zoom(), 1.25);
        QVERIFY(hub.wheel(board->mapFromParent(pointer.toPoint()), QPoint(0, 60), Qt::ControlModifier));
        QCOMPARE(board->Zoom(), 1.5);
        QVERIFY(hub.wheel(board->mapFromParent(pointer.toPoint()), QPoint(0, -240), Qt::ControlModifier));
        QCOMPARE(board->Zoom(), 1.0);

        // Back at the natural size the board is centred across again, the window being wider: from here the pinch.
        const QPointF underPinch = hub.designedAt(pointer);
        const QPointF local = board->mapFromParent(pointer);
        QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 1, local, local,
                                  board->mapToGlobal(local), 0.5, QPointF(), 0);
        QApplication::sendEvent(board, &pinch);
        QCOMPARE(board->Zoom(), 1.5);
        QVERIFY2((hub.designedAt(pointer) - underPinch).manhattanLength() <= 1, "the pinch moved the point under it");
    }

    // A board larger than the window pans with the wheel (Shift sideways), Ctrl+arrows and a drag of the
    // photograph, as far as it shows each edge; one that fits is centred and lets the wheel pass.
    void panning()
    {
        Hub hub;
        QVERIFY(hub.show());
        TBoardImage *board = hub.board;
        const QPoint natural = board->pos();
        QVERIFY(!board->CanPan());
        QVERIFY(!hub.wheel(QPoint(300, 20), QPoint(0, -120)));
        QCOMPARE(board->pos(), natural);

        hub.key(Qt::Key_Plus);
        hub.key(Qt::Key_Plus);
        hub.key(Qt::Key_Plus);
        hub.key(Qt::Key_Plus);
        QVERIFY(board->CanPan());
        const int notch = QApplication::wheelScrollLines() * 20;
        QPoint at = board->pos();
        QVERIFY(hub.wheel(QPoint(300, 20), QPoint(0, -120)));
        QCOMPARE(board->pos(), at - QPoint(0, notch));
        at = board->pos();
        QVERIFY(hub.wheel(QPoint(300, 20), QPoint(0, -120), Qt::ShiftModifier));
        QCOMPARE(board->pos(), at - QPoint(notch, 0));

        at = board->pos();
        const QPoint across(hub.shown().width() / 10, 0), down(0, hub.shown().height() / 10);
        hub.key(Qt::Key_Left);
        QCOMPARE(board->pos(), at + across);
        hub.key(Qt::Key_Right);
        hub.key(Qt::Key_Up);
        QCOMPARE(board->pos(), at + down);
        hub.key(Qt::Key_Down);
        QCOMPARE(board->pos(), at);

        // Dragged where no circle is.
        at = board->pos();
        const QPoint grip(300, 200);
        QVERIFY(!board->childAt(grip));
        const QPoint global = board->mapToGlobal(grip);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(grip), QPointF(global), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(board, &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(grip), QPointF(global + QPoint(50, 30)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(board, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(grip), QPointF(global + QPoint(50, 30)), Qt::LeftButton,
                            Qt::NoButton, {});
        QApplication::sendEvent(board, &release);
        QCOMPARE(board->pos(), at + QPoint(50, 30));

        // As far as the far edges, no further.
        for (int turn = 0; turn < 100; ++turn) {
            hub.wheel(QPoint(300, 20), QPoint(0, -120));
            hub.wheel(QPoint(300, 20), QPoint(0, -120), Qt::ShiftModifier);
        }
        QCOMPARE(board->geometry().bottomRight(), hub.shown().bottomRight());
        for (int turn = 0; turn < 100; ++turn)
            hub.key(Qt::Key_Left);
        QCOMPARE(board->x(), 0);

        // Back at the natural size the board is centred again, as it was.
        hub.key(Qt::Key_0);
        QCOMPARE(board->pos(), natural);

        // A bar across the top of the window (the header) covers none of the board it can pan to, nor of one fitted.
        auto *bar = new TLabel(hub.form.get());
        bar->setParent(board->parentWidget());
        bar->SetAlign(Vcl::alTop);
        bar->SetHeight(30);
        bar->show();
        hub.key(Qt::Key_Plus);
        hub.key(Qt::Key_Plus);
        hub.key(Qt::Key_Plus);
        hub.key(Qt::Key_Plus);
        for (int turn = 0; turn < 100; ++turn)
            hub.wheel(QPoint(300, 20), QPoint(0, 120));
        QCOMPARE(board->y(), 30);
        hub.key(Qt::Key_9);
        QVERIFY2(board->y() >= 30 && hub.shown().contains(board->geometry()), "the fitted board is under the bar");
    }

    // The pointer finds the zoomed circles, through the window as the window system delivers it: a hover opens the
    // group's popup and a click clicks the circle; a point of the design that the zoomed circle left is no hit.
    void hitTestingFollowsTheZoom_data()
    {
        QTest::addColumn<qreal>("zoom");
        QTest::newRow("50%") << 0.5;
        QTest::newRow("200%") << 2.0;
    }

    void hitTestingFollowsTheZoom()
    {
        QFETCH(qreal, zoom);
        Hub hub;
        QVERIFY(hub.show(QSize(1400, 1200)));
        TBoardImage *board = hub.board;
        board->SetZoom(zoom);
        TBoardHighlight *circle = hub.form->PowerHighlight;
        const QRect zoomed = ZoomedRect(designedRect(circle), zoom);
        QCOMPARE(circle->geometry(), zoomed);
        QCOMPARE(circle->Left(), 32);
        QCOMPARE(circle->Width(), 55);
        // A point of the designed rectangle outside the zoomed one.
        const QPoint designedOnly = zoom < 1 ? designedRect(circle).bottomRight() : designedRect(circle).topLeft();
        QVERIFY(!zoomed.contains(designedOnly));
        QVERIFY(board->childAt(designedOnly) != circle);

        const QPoint panelDesigned = hub.form->PowerPanel->pos();
        QSignalSpy clicked(circle, &TBoardHighlight::Clicked);
        QTest::mouseClick(hub.form->windowHandle(), Qt::LeftButton, {}, hub.windowPoint(designedOnly));
        QCOMPARE(clicked.count(), 0);
        const QPoint centre = zoomed.center();
        Screen::SetCursorPosOverride(board->mapToGlobal(centre));
        QTest::mouseClick(hub.form->windowHandle(), Qt::LeftButton, {}, hub.windowPoint(centre));
        QCOMPARE(clicked.count(), 1);
        TPopupForm *popup = circle->Popup();
        QVERIFY(popup && popup->isVisible());
        // Where the panel's designed place lands on the zoomed board: its offset from the board's designed place,
        // scaled, from the board's place now.
        const QPoint offset = panelDesigned - QPoint(board->DesignLeft(), board->DesignTop());
        const QPoint corner = board->parentWidget()->mapToGlobal(
            board->pos() + QPoint(qRound(offset.x() * zoom), qRound(offset.y() * zoom)));
        QTRY_COMPARE_WITH_TIMEOUT(popup->frameGeometry().topLeft(), corner, WaitBoundMs);
        popup->close();

        // The dotted frame goes round the zoomed circle.
        board->TakeKeyboardFocus();
        QTRY_VERIFY_WITH_TIMEOUT(board->hasFocus(), WaitBoundMs);
        QTest::keyClick(board, Qt::Key_Right);
        const TBoardHighlight *walked = board->WalkedCircle();
        QVERIFY(walked);
        QCOMPARE(board->FocusFrames().first(), walked->geometry().adjusted(-2, -2, 2, 2));
    }

    // A popup shown again after a zoom goes where the rule now puts it, at the size it had.
    void aPopupShownAgainFollowsTheZoom()
    {
        Hub hub;
        QVERIFY(hub.show(QSize(1400, 1200)));
        TBoardImage *board = hub.board;
        TBoardHighlight *circle = hub.form->PowerHighlight;
        const QPoint offset = hub.form->PowerPanel->pos() - QPoint(board->DesignLeft(), board->DesignTop());
        circle->MenuItemClick(circle);
        TPopupForm *popup = circle->Popup();
        QVERIFY(popup && popup->isVisible());
        const QSize size = popup->size();
        popup->close();
        board->SetZoom(2);
        circle->MenuItemClick(circle);
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->size(), size);
        const QPoint corner = board->parentWidget()->mapToGlobal(board->pos() + offset * 2);
        QTRY_COMPARE_WITH_TIMEOUT(popup->frameGeometry().topLeft(), corner, WaitBoundMs);
    }

    // At 200% the photograph is its rendering at twice the resolution, read when the zoom first needed it, pixel for
    // pixel; at 50% the ordinary one smoothly scaled. Each ring is RenderRing at the zoomed size on what lies beneath,
    // worked out again only when the zoom changes; back at the natural size the rings are what they were.
    void ringsAtTheZoomedSize_data()
    {
        QTest::addColumn<qreal>("zoom");
        QTest::newRow("200%") << 2.0;
        QTest::newRow("50%") << 0.5;
        QTest::newRow("175%") << 1.75;
        // Larger than the window: more tiles than are kept, and rings enough to blend side by side.
        QTest::newRow("400%") << 4.0;
    }

    void ringsAtTheZoomedSize()
    {
        QFETCH(qreal, zoom);
        Hub hub;
        QVERIFY(hub.show());
        TBoardImage *board = hub.board;
        const TGraphic *graphic = board->Picture()->Graphic();
        QVERIFY2(!graphic->DoubleResolution(), "the picture at twice the resolution was read at ratio 1");
        QList<QImage> natural;
        for (TBoardHighlight *circle : CirclesOf(board))
            natural << circle->RestBitmap();

        board->SetZoom(zoom);
        QCOMPARE(bool(graphic->DoubleResolution()), zoom > 1);
        const QImage painted = rgb(board->grab().toImage());
        QCOMPARE(painted.size(), ZoomedRect(QRect(0, 0, 600, 524), zoom).size());
        QImage beneath(painted.size(), QImage::Format_RGB32);
        {
            QPainter painter(&beneath);
            board->DrawPicture(painter, board->rect());
        }
        if (zoom == 2) {
            const auto *sharper = static_cast<const TJPEGImage *>(graphic->DoubleResolution());
            QCOMPARE(beneath, rgb(sharper->Image()));
        }
        QPainter painter(&beneath);
        QList<qint64> keys;
        for (TBoardHighlight *circle : CirclesOf(board)) {
            const QRect device = circle->geometry();
            QCOMPARE(device, ZoomedRect(designedRect(circle), zoom));
            const QImage background = beneath.copy(device);
            for (const auto &[bitmap, strength, hot] : RingBitmapsOf(circle)) {
                QCOMPARE(bitmap->size(), device.size());
                QImage expected = background.copy();
                RenderRing(expected, strength, circle->RingColor(), hot);
                QCOMPARE(rgb(*bitmap), expected);
            }
            painter.drawImage(device.topLeft(), rgb(circle->RestBitmap()));
            keys << circle->RestBitmap().cacheKey();
        }
        painter.end();
        QCOMPARE(painted, beneath);

        // Painted again at the same zoom, the rings stay; at the natural size they are the first ones again.
        board->grab();
        QList<qint64> again;
        for (TBoardHighlight *circle : CirclesOf(board))
            again << circle->RestBitmap().cacheKey();
        QCOMPARE(again, keys);
        board->SetZoom(1);
        board->grab();
        QList<QImage> back;
        for (TBoardHighlight *circle : CirclesOf(board))
            back << circle->RestBitmap();
        QCOMPARE(back, natural);
    }

    // The walk and the tour bring their circle into view on a board larger than the window.
    void theWalkAndTheTourBringTheirCircleIntoView()
    {
        Hub hub;
        QVERIFY(hub.show(QSize(700, 500)));
        TBoardImage *board = hub.board;
        board->SetZoom(4);
        board->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY_WITH_TIMEOUT(board->hasFocus(), WaitBoundMs);
        for (int step = 0; step < int(board->WalkStops().size()); ++step) {
            QTest::keyClick(board, Qt::Key_Right);
            const TBoardHighlight *walked = board->WalkedCircle();
            const QRect seen = walked->geometry().translated(board->pos());
            QVERIFY2(hub.shown().intersects(seen) && hub.shown().contains(seen.topLeft()),
                     qPrintable(walked->objectName() + QStringLiteral(" is out of view")));
        }
        hub.form->LEDFaultHighlight->MenuItemClick(hub.form->LEDFaultHighlight);
        QVERIFY(hub.shown().contains(hub.form->LEDFaultHighlight->geometry().translated(board->pos())));
    }

    // At ratio 1 the picture at twice the resolution is read only when a zoom needs it; a fault in it is reported
    // then, once, naming the file, and the ordinary picture is drawn.
    void thePictureAtTwiceTheResolutionIsReadWhenFirstNeeded()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile::copy(QStringLiteral(":/board.jpg"), folder.filePath(QStringLiteral("board.jpg")));
        QFile broken(folder.filePath(QStringLiteral("board@2x.jpg")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a photograph");
        broken.close();
        TPicture picture;
        picture.LoadFromFile(folder.filePath(QStringLiteral("board.jpg")));
        QVERIFY(!picture.Graphic()->DoubleResolution());
        TPicture copy;
        copy.Assign(&picture);
        try {
            copy.Graphic()->LoadDoubleResolution();
            QFAIL("the faulty picture was taken");
        } catch (const EInvalidGraphic &error) {
            QVERIFY2(
                error.Message().startsWith(folder.filePath(QStringLiteral("board@2x.jpg")) + QStringLiteral(": JPEG")),
                qPrintable(error.Message()));
        }
        QVERIFY(!picture.Graphic()->LoadDoubleResolution());

        TPicture good;
        good.LoadFromFile(QStringLiteral(":/board.jpg"));
        TPicture clone;
        clone.Assign(&good);
        QVERIFY(clone.Graphic()->LoadDoubleResolution());
        // Read once for every copy.
        QCOMPARE(good.Graphic()->DoubleResolution(), clone.Graphic()->DoubleResolution());
    }

private:
    std::optional<MessageBoxRecorder> boxes;
};

QTEST_MAIN(TestZoom)
#include "tst_zoom.moc"
