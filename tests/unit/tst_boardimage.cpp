// The board image: centring at paint, clear of the header, the designed position, the picture rectangle and the
// opaque mark, and the guided tour's start message.
#include "app/MainForm.h"
#include "controls/BoardHighlight.h"
#include "controls/BoardImage.h"
#include "controls/SetupCtrls.h"
#include "controls/SetupSupporter.h"
#include "platform/Application.h"
#include "platform/Bitmap.h"
#include "platform/Form.h"
#include "platform/Label.h"
#include "platform/Picture.h"
#include "support/RecordingHighlight.h"
#include "support/TestWaits.h"

#include <QTest>

namespace {

// The size is set before the fill, which colours only pixels that exist. The caller gets ownership
// and passes it on to SetGraphic.
std::unique_ptr<TGraphic> solidBitmap(int width, int height)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(width, height);
    bitmap->Image().fill(Qt::darkGreen);
    return bitmap;
}

// Counts paints so that "does nothing" can be seen.
class CountingBoardImage : public TBoardImage
{
public:
    using TBoardImage::TBoardImage;
    int paints = 0;

protected:
    // Counts first and then paints as usual, so the board under test still goes through its real
    // paint code.
    void Paint() override
    {
        ++paints;
        TBoardImage::Paint();
    }
};

// The control's place as each of its paints begins.
class PaintPlaces : public QObject
{
public:
    // Install it before showing the window if the very first paint matters. The watched widget
    // must outlive this object's use of it, since only a plain pointer is kept.
    explicit PaintPlaces(QWidget *watched) : watched_(watched) { watched->installEventFilter(this); }
    QList<QPoint> seen;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // A filter sees the event before the widget does, so a position changed by the paint
        // itself would not show up in this entry.
        if (object == watched_ && event->type() == QEvent::Paint)
            seen.append(watched_->pos());
        // False lets the event go on to the widget, which paints normally.
        return false;
    }

private:
    QWidget *watched_;
};

} // namespace

class TestBoardImage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { RegisterSetupControls(); }

    // Half the difference between parent and picture: (1000 - 600) / 2 = 200 and (800 - 524) / 2 =
    // 138. A smaller parent gives negative places. For 401 by 301, -199 / 2 is -99 and -223 / 2 is
    // -111, where rounding down would give -100 and -112.
    void centresInItsParentAtPaint_data()
    {
        QTest::addColumn<QSize>("parentSize");
        QTest::addColumn<QPoint>("position");
        QTest::newRow("wider parent") << QSize(1000, 800) << QPoint(200, 138);
        QTest::newRow("narrower parent") << QSize(400, 300) << QPoint(-100, -112);
        QTest::newRow("odd difference truncates toward zero") << QSize(401, 301) << QPoint(-99, -111);
    }

    void centresInItsParentAtPaint()
    {
        QFETCH(QSize, parentSize);
        QFETCH(QPoint, position);
        QWidget window;
        window.resize(1200, 900);
        QWidget parent(&window);
        parent.resize(parentSize);
        TBoardImage image;
        image.setParent(&parent);
        // The 10 by 10 size is replaced as soon as the picture is set, while the position stays as
        // the designed one.
        image.SetBounds(150, 98, 10, 10);
        image.Picture()->SetGraphic(solidBitmap(600, 524));
        QCOMPARE(image.size(), QSize(600, 524));
        // Still 0 here: the designed position is recorded only once the board has been centred, as
        // the last check shows.
        QCOMPARE(image.DesignLeft(), 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Polled, because an exposed window need not have painted yet and the centring happens at
        // paint.
        QTRY_COMPARE(image.pos(), position);
        QCOMPARE(QPoint(image.DesignLeft(), image.DesignTop()), QPoint(150, 98));
    }

    void recentresAfterAResizeKeepingTheDesignedPosition()
    {
        QWidget window;
        window.resize(1200, 900);
        QWidget parent(&window);
        parent.resize(1000, 800);
        TBoardImage image;
        image.setParent(&parent);
        image.SetBounds(150, 98, 600, 524);
        image.Picture()->SetGraphic(solidBitmap(600, 524));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(image.pos(), QPoint(200, 138));
        // Installed after the first centring, so it records just the paints that follow the
        // resize. The new place is (800 - 600) / 2 = 100 and (700 - 524) / 2 = 88.
        PaintPlaces places(&image);
        parent.resize(800, 700);
        QTRY_COMPARE(image.pos(), QPoint(100, 88));
        QCOMPARE(QPoint(image.DesignLeft(), image.DesignTop()), QPoint(150, 98));
        // Moved as the parent was resized, not by a paint: a paint that moves the board would show it at the
        // wrong place for a frame.
        QTRY_VERIFY(!places.seen.isEmpty());
        // Compared with a list of the same length filled with the final place, so one paint at the
        // old position is enough to fail.
        QCOMPARE(places.seen, QList<QPoint>(places.seen.size(), QPoint(100, 88)));
    }

    void firstPaintOfTheMainWindowIsCentred()
    {
        std::unique_ptr<TMainForm> form = CreateMainForm();
        // Watching starts before the window is shown, otherwise the first paint would be missed.
        PaintPlaces places(form->BoardImage1);
        form->showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTRY_VERIFY(!places.seen.isEmpty());
        const QSize outer = form->frameGeometry().size();
        QCOMPARE(places.seen.first(), QPoint((outer.width() - 600) / 2, (outer.height() - 524) / 2));
    }

    void staysWhereItWasPutWithoutCenterOnForm()
    {
        QWidget parent;
        parent.resize(1000, 800);
        CountingBoardImage image;
        image.setParent(&parent);
        image.SetCenterOnForm(false);
        image.SetBounds(150, 98, 600, 524);
        image.Picture()->SetGraphic(solidBitmap(600, 524));
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        // The position is checked only after a paint, since that is when centring would have moved
        // the board.
        QTRY_VERIFY(image.paints > 0);
        QCOMPARE(image.pos(), QPoint(150, 98));
    }

    // The main window's outer size counts its menu bar, so the photograph sits below the client centre.
    void centresOnTheMainWindowsOuterSize()
    {
        std::unique_ptr<TMainForm> form = CreateMainForm();
        form->resize(1000, 800);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const QSize outer = form->frameGeometry().size();
        // The outer size comes from frameGeometry, so it is read after the window is exposed. The
        // 600 by 524 in the sum is the photograph's size.
        QTRY_COMPARE(form->BoardImage1->pos(), QPoint((outer.width() - 600) / 2, (outer.height() - 524) / 2));
        QCOMPARE(QPoint(form->BoardImage1->DesignLeft(), form->BoardImage1->DesignTop()), QPoint(150, 98));
        // The photograph is on screen at natural size where the control is.
        const QImage shot = form->BoardImage1->grab().toImage();
        QCOMPARE(shot.size(), QSize(600, 524));
    }

    // The header that comes across the top of the main window never covers the board at rest: where the centre would
    // put the board partly beneath it, the board goes just below it, and one lower than what the window shows below
    // the header shows its top there, its bottom panned to. 800x572 is what an 800x600 screen's taskbar leaves.
    void restsBelowTheHeader_data()
    {
        QTest::addColumn<QSize>("outer");
        QTest::addColumn<bool>("beneath");
        QTest::newRow("centre below the header") << QSize(1000, 800) << false;
        QTest::newRow("centre beneath the header") << QSize(800, 572) << true;
        QTest::newRow("window lower than the board") << QSize(800, 400) << true;
    }

    void restsBelowTheHeader()
    {
        QFETCH(QSize, outer);
        QFETCH(bool, beneath);
        std::unique_ptr<TMainForm> form = CreateMainForm();
        TApplication::Instance()->SetOnIdle({});
        form->SetWindowState(Vcl::wsNormal);
        form->SetWidth(outer.width());
        form->SetHeight(outer.height());
        form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        TBoardImage *board = form->BoardImage1;
        const auto centreOn = [](QSize size) { return QPoint((size.width() - 600) / 2, (size.height() - 524) / 2); };
        const QPoint centre = centreOn(ParentOuterSize(board));
        QTRY_COMPARE(board->pos(), centre);

        // As the supporter builds its windows: the board follows the header at once, before anything paints.
        form->SetSup->BuildWindows();
        const int below = form->SetSup->HeaderLabel->geometry().bottom() + 1;
        const QRect shown = board->parentWidget()->rect().adjusted(0, below, 0, 0);
        QCOMPARE(centre.y() < below, beneath);
        QCOMPARE(board->pos(), QPoint(centre.x(), std::max(centre.y(), below)));
        if (board->height() <= shown.height()) {
            QVERIFY2(shown.contains(board->geometry()), "the board does not show whole below the header");
            QVERIFY(!board->CanPan());
        } else {
            QVERIFY(board->CanPan());
            board->Pan(QPoint(0, -board->height()));
            QCOMPARE(board->geometry().bottom(), shown.bottom());
            board->Pan(QPoint(0, board->height()));
            QCOMPARE(board->y(), below);
        }
        // So it stays when the window is resized, and when the header goes.
        form->SetHeight(outer.height() + 1);
        QTRY_COMPARE(ParentOuterSize(board).height(), outer.height() + 1);
        QCOMPARE(board->y(), std::max(centreOn(ParentOuterSize(board)).y(), below));
        form->SetSup->HeaderLabel->hide();
        QCOMPARE(board->pos(), centreOn(ParentOuterSize(board)));
    }

    // Centring gives (300 - 100) / 2 = 100 and (200 - 50) / 2 = 75. The control counts as opaque
    // only in the rows where the picture fills it.
    void pictureRectangleAndOpaqueMark_data()
    {
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<bool>("center");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<bool>("opaque");
        // A 300 by 200 control with AutoSize off and a 100 by 50 picture.
        QTest::newRow("natural size") << false << false << QRect(0, 0, 100, 50) << false;
        QTest::newRow("centred") << false << true << QRect(100, 75, 100, 50) << false;
        QTest::newRow("stretched") << true << false << QRect(0, 0, 300, 200) << true;
        QTest::newRow("stretch wins over center") << true << true << QRect(0, 0, 300, 200) << true;
    }

    void pictureRectangleAndOpaqueMark()
    {
        QFETCH(bool, stretch);
        QFETCH(bool, center);
        QFETCH(QRect, rect);
        QFETCH(bool, opaque);
        TBoardImage image;
        // Turned off before the picture is set, or the control would shrink to 100 by 50 and the
        // rows could not differ.
        image.SetAutoSize(false);
        image.SetBounds(0, 0, 300, 200);
        image.Picture()->SetGraphic(solidBitmap(100, 50));
        image.SetStretch(stretch);
        image.SetCenter(center);
        QCOMPARE(image.PictureRect(), rect);
        QCOMPARE(image.IsOpaque(), opaque);
    }

    // AutoSize makes the control as large as the picture, which therefore covers it. Being marked
    // transparent or having no picture each takes the opaque mark away.
    void opaqueWhenThePictureCoversTheControl()
    {
        TBoardImage image;
        image.Picture()->SetGraphic(solidBitmap(600, 524));
        QVERIFY(image.IsOpaque());
        QCOMPARE(image.PictureRect(), QRect(0, 0, 600, 524));
        image.SetTransparent(true);
        QVERIFY(!image.IsOpaque());
        image.SetTransparent(false);
        image.Picture()->Clear();
        QVERIFY(!image.IsOpaque());
        QCOMPARE(image.size(), QSize(600, 524)); // an empty picture leaves the size alone
    }

    void autoSizeFollowsThePicture()
    {
        TBoardImage image;
        QCOMPARE(image.size(), QSize(105, 105));
        image.Picture()->SetGraphic(solidBitmap(60, 40));
        QCOMPARE(image.size(), QSize(60, 40));
        // The position is accepted, but the size snaps back to the picture's 60 by 40.
        image.SetBounds(5, 6, 200, 200);
        QCOMPARE(image.geometry(), QRect(5, 6, 60, 40));
        image.SetAlign(Vcl::alTop);
        // Passed in as the proposed size and changed in place. Aligned to the top, the width of
        // 200 is kept and only the height follows the picture, to 40.
        int width = 200, height = 200;
        QVERIFY(image.CanAutoSize(width, height));
        QCOMPARE(QSize(width, height), QSize(200, 40));
    }

    void settersIgnoreUnchangedValues()
    {
        QWidget parent;
        parent.resize(700, 600);
        CountingBoardImage image;
        image.setParent(&parent);
        image.SetCenterOnForm(false);
        image.Picture()->SetGraphic(solidBitmap(600, 524));
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QTRY_VERIFY(image.paints > 0);
        DeliverPostedEvents();
        const int before = image.paints;
        image.SetStretch(false);
        image.SetCenter(false);
        image.SetScale(true);
        image.SetTransparent(false);
        DeliverPostedEvents();
        QCOMPARE(image.paints, before);
        image.SetStretch(true);
        QTRY_VERIFY(image.paints > before);
    }

    // With no first circle set, the message must still be answered with 0.
    void startTourWithoutFirstDoesNothing()
    {
        TBoardImage image;
        QCOMPARE(SendMessage(&image, WM_STARTTOUR), qintptr(0));
    }

    void startTourRunsEntryClickAndLeaveOnFirst()
    {
        TBoardImage image;
        RecordingHighlight first;
        image.SetFirst(&first);
        QCOMPARE(SendMessage(&image, WM_STARTTOUR, 0, 0), qintptr(0));
        // SendMessage has returned by now, so the three calls were made while it ran. Their order
        // counts: entry, click, then leave.
        QCOMPARE(first.calls, QStringList({"enter 1186 0", "click", "leave 1186 0"}));
    }
};

QTEST_MAIN(TestBoardImage)
#include "tst_boardimage.moc"
