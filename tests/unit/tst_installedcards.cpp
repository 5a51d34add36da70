// The installed-cards window of a host that lists its cards: the File menu's entry, the window's layout, the
// card lines and the header they decide, and a host handler's error. The card count is planted in the driver
// binding's reference, which stays as planted because no driver library is found here.
#include "controls/HelpForm.h"
#include "controls/PCIForm.h"
#include "controls/SetupCtrls.h"
#include "controls/SetupSupporter.h"
#include "driver/LLPELKDRV.h"
#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/Label.h"
#include "platform/MainMenu.h"
#include "platform/MenuItem.h"
#include "platform/Owner.h"
#include "platform/Screen.h"
#include "support/HandlerErrors.h"
#include "support/MessageBoxRecorder.h"
#include "support/SupporterTimer.h"
#include "support/TestWaits.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// Kept at file scope because PlantedGetNumCards takes no arguments and so has to find its count
// here.
std::int32_t plantedCards = 0;

std::int32_t PlantedGetNumCards()
{
    return plantedCards;
}

// A missing count stands for a driver library that does not give one.
void PlantCardCount(std::optional<int> cards)
{
    // For a missing count the stored 0 is not read, because the binding's pointer is null. A
    // planted 0 is a different case, in which the function exists and reports no cards.
    plantedCards = cards.value_or(0);
    LLPELKDRV::GetNumCards = cards ? PlantedGetNumCards : nullptr;
}

// A host window with a main menu whose top-level captions are given, and a supporter that lists its cards
// with the answers given, recording the indexes it is asked for.
struct Host
{
    // Members are initialised in declaration order, so the window has to stand before the
    // supporter, which is constructed with it.
    std::unique_ptr<TForm> window = std::make_unique<TForm>();
    TSetupSupporter *supporter = new TSetupSupporter(window.get());
    // Indexed by card. An index past the end reads as an empty string, so a Host given no answers
    // acts like one whose handler leaves the text empty.
    QStringList answers;
    QList<int> asked;

    // The handler set here captures this, so a Host must stay at the address where it was built.
    // Settings and handler are in place when the constructor returns, but the build is left to the
    // test, which may first change answers, flags or the handler.
    explicit Host(const QStringList &menuCaptions = {QStringLiteral("&File"), QStringLiteral("&Help")})
    {
        window->setGeometry(100, 80, 900, 700);
        // An empty caption list leaves the window without a main menu. TopLevel goes through that
        // menu, so it may be called only on a Host that was given captions.
        if (!menuCaptions.isEmpty()) {
            auto *menu = new TMainMenu(window.get());
            for (const QString &caption : menuCaptions) {
                auto *item = new TMenuItem(menu);
                item->SetCaption(caption);
                // One child in each top-level item makes the counts telling: 1 means untouched, 2
                // means the entry was added. It also means Item(0) exists in both cases.
                auto *exit = new TMenuItem(item);
                exit->SetCaption(QStringLiteral("&Exit"));
                item->Add(exit);
                menu->Items()->Add(item);
            }
            window->SetMenu(menu);
        }
        supporter->SetCompanyName(QStringLiteral("Quenvo"));
        // The two names differ so that the captions and headers compared in the tests show which
        // of them was used.
        supporter->SetCardNameA(QStringLiteral("Portavo"));
        supporter->SetCardNameB(QStringLiteral("Portavo Pro"));
        TPCIEvent getCardString;
        getCardString.Handler = [this](QObject *sender, int index, QString *text) {
            // QCOMPARE returns from the enclosing function when it fails, which here is the
            // lambda: the test is marked failed, the index is not recorded and the text stays
            // unset.
            QCOMPARE(sender, supporter);
            asked << index;
            *text = answers.value(index);
        };
        supporter->SetOnGetCardString(getCardString);
    }

    TMenuItem *TopLevel(int index) const { return window->Menu()->Items()->Item(index); }
};

} // namespace

// Qt Test runs init and cleanup around each test function and each data row. A test plants its
// count, makes a Host and then builds, either by calling BuildWindows directly or by letting the
// idle handler reach AppIdle. The count and the host's handler must be set before that step, since
// the build is what reads them.
class TestInstalledCards : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { RegisterSetupControls(); }

    void init()
    {
        // A fixed screen size keeps the tests from depending on the display of the machine they
        // run on.
        Screen::SetSizeOverride(QSize(800, 600));
        // A new recorder for each test, because the error tests compare its whole list of texts
        // and must not see boxes from an earlier one.
        boxes.emplace();
    }

    // Runs after a failed test too, so state shared through the binding, the application and the
    // screen does not leak into the next one.
    void cleanup()
    {
        // Tests that plant nothing, such as closeHidesTheWindow, therefore build with no card
        // count.
        PlantCardCount(std::nullopt);
        // The idle handlers refer to a Host local to the test function, which is gone by now, so
        // they must be dropped before an event loop runs again.
        TApplication::Instance()->SetOnIdle({});
        boxes.reset();
        Screen::SetSizeOverride(std::nullopt);
    }

    void listsTheCards_data()
    {
        QTest::addColumn<std::optional<int>>("cards");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("bSeries");
        QTest::addColumn<QList<int>>("asked");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("header");

        const QString none = QStringLiteral("No Card Found");
        // Three cards are asked for in order and the empty answer for index 1 is skipped rather
        // than leaving a blank line, so the memo reads "A\nC".
        QTest::newRow("empty answer gives no line")
            << std::optional(3) << QStringList{"A", "", "C"} << false << QList<int>{0, 1, 2} << "A\nC"
            << "Portavo Settings Program";
        QTest::newRow("one card, series")
            << std::optional(1) << QStringList{"Portavo in slot 4"} << true << QList<int>{0} << "Portavo in slot 4"
            << "Portavo Series Settings Program";
        // Two cards are counted but no line results, and the texts are those of a host with no
        // cards: the lines decide the header, not the count.
        QTest::newRow("all answers empty")
            << std::optional(2) << QStringList{"", ""} << false << QList<int>{0, 1} << none << "No Portavo Found";
        QTest::newRow("all answers empty, series") << std::optional(2) << QStringList{"", ""} << true
                                                   << QList<int>{0, 1} << none << "No Portavo Series Card Found";
        // An answer is ready for index 0, yet the list of asked indexes must stay empty, which
        // shows that the handler is not consulted when the count is 0.
        QTest::newRow("no cards") << std::optional(0) << QStringList{"A"} << false << QList<int>{} << none
                                  << "No Portavo Found";
        QTest::newRow("no cards, series")
            << std::optional(0) << QStringList{"A"} << true << QList<int>{} << none << "No Portavo Series Card Found";
        // A count below zero is expected to act as zero: no index is asked for and the "not found"
        // texts appear.
        QTest::newRow("negative count") << std::optional(-1) << QStringList{"A"} << true << QList<int>{} << none
                                        << "No Portavo Series Card Found";
        QTest::newRow("library gives no count")
            << std::optional<int>() << QStringList{"A"} << false << QList<int>{} << none << "No Portavo Found";
    }

    void listsTheCards()
    {
        QFETCH(std::optional<int>, cards);
        QFETCH(QStringList, answers);
        QFETCH(bool, bSeries);
        QFETCH(QList<int>, asked);
        QFETCH(QString, lines);
        QFETCH(QString, header);
        PlantCardCount(cards);
        Host host;
        host.answers = answers;
        host.supporter->SetbSeries(bSeries);
        host.supporter->BuildWindows();

        QCOMPARE(host.asked, asked);
        // Ends the test on a null window before the next line dereferences it.
        QVERIFY(host.supporter->PCIForm);
        QCOMPARE(host.supporter->PCIForm->PCIMemo->toPlainText(), lines);
        QCOMPARE(host.supporter->HeaderLabel->Caption(), header);
        // A build that runs to its end leaves the help window's showing pending;
        // handlerErrorEndsTheBuild checks the opposite for one that is cut short.
        QVERIFY(host.supporter->ShowHelpPending());
    }

    // Everything in the card name in use; the window shown at once with Close where a new empty window's
    // width puts it, and the memo and Close anchored when it is resized.
    void buildsTheWindowAndTheEntry()
    {
        PlantCardCount(2);
        Host host;
        host.answers = QStringList{"first", "second"};
        host.supporter->SetUseCardNameB(true);
        host.window->show();
        host.supporter->BuildWindows();

        TMenuItem *file = host.TopLevel(0);
        // The entry goes in at index 0 and pushes the Exit item to index 1, while the Help menu
        // keeps its single child.
        QCOMPARE(file->Count(), 2);
        TMenuItem *entry = file->Item(0);
        QCOMPARE(entry->objectName(), QStringLiteral("DisplayPCI"));
        QCOMPARE(entry->Caption(), QStringLiteral("Display Portavo Pro Cards Installed"));
        QCOMPARE(Owner::OwnerOf(entry), file);
        QCOMPARE(file->Item(1)->Caption(), QStringLiteral("&Exit"));
        QCOMPARE(host.TopLevel(1)->Count(), 1);

        TPCIForm *cards = host.supporter->PCIForm;
        QCOMPARE(cards->objectName(), QStringLiteral("PCIForm"));
        QCOMPARE(cards->Caption(), QStringLiteral("Portavo Pro Cards installed"));
        QCOMPARE(Owner::OwnerOf(cards), host.window.get());
        QVERIFY(cards->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(cards->isVisible());
        QCOMPARE(QSize(cards->ClientWidth(), cards->ClientHeight()), QSize(305, 122));

        QPlainTextEdit *memo = cards->PCIMemo;
        QCOMPARE(memo->objectName(), QStringLiteral("PCIMemo"));
        // The heights add up to the client height of 122: the memo takes 0 to 89, a gap of 8
        // follows, and the button runs from 97 for 25 pixels to the bottom edge.
        QCOMPARE(memo->geometry(), QRect(0, 0, 305, 89));
        QVERIFY(memo->isReadOnly());
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(memo->font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(memo->font().pixelSize(), 13);
        QVERIFY(memo->font().bold());
        QCOMPARE(memo->toPlainText(), QStringLiteral("first\nsecond"));

        QPushButton *close = cards->CloseButton;
        QCOMPARE(close->objectName(), QStringLiteral("CloseButton"));
        QCOMPARE(close->text(), QStringLiteral("Close"));
        QCOMPARE(close->geometry(), QRect(115, 97, 73, 25));
        // Focus arrives through window activation, which needs the event loop, so it is waited for
        // instead of compared at once.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), close, WaitBoundMs);

        // Both sides grow by 100. The memo takes up the growth, from 305 by 89 to 405 by 189,
        // while the button keeps its size and moves down from 97 to 197.
        cards->resize(405, 222);
        QTRY_COMPARE_WITH_TIMEOUT(memo->geometry(), QRect(0, 0, 405, 189), WaitBoundMs);
        QCOMPARE(close->geometry().top(), 197);
        QCOMPARE(close->geometry().size(), QSize(73, 25));
    }

    void closeHidesTheWindow_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Close") << false;
        QTest::newRow("Esc in the memo") << true;
    }

    void closeHidesTheWindow()
    {
        QFETCH(bool, byEscape);
        // No count is planted, so the memo holds the "not found" text; the window is built and
        // shown even so.
        Host host;
        host.supporter->BuildWindows();
        TPCIForm *cards = host.supporter->PCIForm;
        QVERIFY(QTest::qWaitForWindowExposed(cards, WaitBoundMs));
        if (byEscape) {
            // Focus is moved off the Close button first, so that the key press is handled from the
            // memo, the control that would otherwise receive the typing.
            cards->PCIMemo->setFocus();
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), cards->PCIMemo.data(), WaitBoundMs);
            QTest::keyClick(cards->PCIMemo, Qt::Key_Escape);
        } else {
            QTest::mouseClick(cards->CloseButton, Qt::LeftButton);
        }
        QVERIFY(!cards->isVisible());
    }

    // Only a top-level item captioned exactly "&File" gets the entry, the first such item only; the window is
    // built and shown all the same.
    void fileMenuEntry_data()
    {
        QTest::addColumn<QStringList>("captions");
        // Index of the top-level item expected to hold the entry, or -1 when none should.
        QTest::addColumn<int>("withEntry");
        QTest::newRow("&File") << QStringList{"&Help", "&File"} << 1;
        QTest::newRow("first of two") << QStringList{"&File", "&File"} << 0;
        QTest::newRow("no ampersand") << QStringList{"File"} << -1;
        QTest::newRow("other case") << QStringList{"&file"} << -1;
        QTest::newRow("trailing space") << QStringList{"&File "} << -1;
        QTest::newRow("no main menu") << QStringList{} << -1;
    }

    void fileMenuEntry()
    {
        QFETCH(QStringList, captions);
        QFETCH(int, withEntry);
        PlantCardCount(1);
        Host host(captions);
        host.answers = QStringList{"A"};
        host.supporter->BuildWindows();

        for (int i = 0; i < captions.size(); ++i) {
            TMenuItem *item = host.TopLevel(i);
            // With -1 no index matches, so each item must still have just its Exit child. With no
            // captions the loop body does not run, which keeps TopLevel away from the absent menu.
            const bool entry = i == withEntry;
            QCOMPARE(item->Count(), entry ? 2 : 1);
            QCOMPARE(item->Item(0)->objectName() == QStringLiteral("DisplayPCI"), entry);
        }
        QVERIFY(host.supporter->PCIForm && host.supporter->PCIForm->isVisible());
        QCOMPARE(host.supporter->PCIForm->PCIMemo->toPlainText(), QStringLiteral("A"));
        // The test leaves the series flag alone, so this also pins its default: the header takes
        // the series wording unless SetbSeries(false) is called.
        QCOMPARE(host.supporter->HeaderLabel->Caption(), QStringLiteral("Portavo Series Settings Program"));
    }

    // The entry brings back the one window, behind another or closed, and never makes a second.
    void entryBringsTheWindowToTheFront()
    {
        Host host;
        host.window->show();
        host.supporter->BuildWindows();
        TPCIForm *cards = host.supporter->PCIForm;
        TMenuItem *entry = host.TopLevel(0)->Item(0);
        // The help window's first showing comes in front of it.
        QTRY_VERIFY_WITH_TIMEOUT(host.supporter->HelpForm->isActiveWindow(), WaitBoundMs);

        entry->Click();
        QTRY_VERIFY_WITH_TIMEOUT(cards->isActiveWindow(), WaitBoundMs);

        // Closing only hides the window, so the pointer taken above stays valid for the checks
        // that follow.
        cards->CloseButton->click();
        QVERIFY(!cards->isVisible());
        // The menu is chosen in the main window.
        host.window->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(host.window->isActiveWindow(), WaitBoundMs);
        // The second time the entry is set off through its QAction, the way a menu choice arrives,
        // rather than through Click.
        entry->Action()->trigger();
        QVERIFY(cards->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(cards->isActiveWindow(), WaitBoundMs);
        QCOMPARE(host.window->findChildren<TPCIForm *>().size(), 1);
        QCOMPARE(host.supporter->PCIForm.data(), cards);
    }

    // The build ends where the host's handler fails; the idle processing reports the error, and neither the
    // header nor the help window's showing follows.
    void handlerErrorEndsTheBuild()
    {
        PlantCardCount(3);
        Host host;
        TPCIEvent failing;
        // This replaces the handler that Host installed, so it has to record the indexes itself.
        // Index 0 yields the line "A", index 1 throws, and index 2 must not be reached.
        failing.Handler = [&host](QObject *, int index, QString *text) {
            host.asked << index;
            if (index == 1)
                throw std::runtime_error("card 1 cannot be read");
            *text = QStringLiteral("A");
        };
        host.supporter->SetOnGetCardString(failing);
        // The build is started from idle processing here, so it happens inside the event loop that
        // the next wait runs.
        TApplication::Instance()->SetOnIdle([&host] { host.supporter->AppIdle(); });

        QTRY_COMPARE_WITH_TIMEOUT(boxes->texts, QStringList{"card 1 cannot be read"}, WaitBoundMs);
        // The parentheses keep the comma inside the braces from being read by the macro as an
        // argument separator.
        QCOMPARE(host.asked, (QList<int>{0, 1}));
        // The line added before the failure stays in the memo; the build is not rolled back.
        QCOMPARE(host.supporter->PCIForm->PCIMemo->toPlainText(), QStringLiteral("A"));
        QCOMPARE(host.supporter->HeaderLabel->Caption(), QString());
        QVERIFY(!host.supporter->ShowHelpPending());
        QVERIFY(!SupporterTimer::RunningPeriod(*host.supporter));
        // Lets work that is already queued run, so that a late showing of the help window or a
        // second report would be caught by the two checks below.
        DeliverPostedEvents();
        QVERIFY(!host.supporter->HelpForm->isVisible());
        QCOMPARE(boxes->texts.size(), 1);
    }

    void handlerErrorOfAnyKind_data() { HandlerErrors::AddKindRows(); }

    // Whatever the host's handler raises during the idle build reaches the exception report, once.
    void handlerErrorOfAnyKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, report);
        PlantCardCount(1);
        Host host;
        TPCIEvent failing;
        failing.Handler = [kind](QObject *, int, QString *) { HandlerErrors::Raise(kind); };
        host.supporter->SetOnGetCardString(failing);
        TApplication::Instance()->SetOnIdle([&host] { host.supporter->AppIdle(); });

        QTRY_COMPARE_WITH_TIMEOUT(boxes->texts, QStringList{report}, WaitBoundMs);
        // The idle handler must be gone after the failure; left in place, it could start the build
        // again and report the same error repeatedly.
        QVERIFY(!TApplication::Instance()->HasOnIdle());
        QVERIFY(!host.supporter->ShowHelpPending());
    }

    // The window answers for its memo and Close button by name; the main window does not.
    void windowOwnsItsControls()
    {
        PlantCardCount(1);
        Host host;
        host.answers = QStringList{"A"};
        host.supporter->BuildWindows();
        TPCIForm *cards = host.supporter->PCIForm;
        // The casts give both list elements one type, which the braced list needs for its element
        // type to be deduced.
        for (QObject *control : {static_cast<QObject *>(cards->PCIMemo), static_cast<QObject *>(cards->CloseButton)}) {
            QCOMPARE(Owner::FindComponent(cards, control->objectName()), control);
            QCOMPARE(Owner::OwnerOf(control), cards);
            // The main window owns the cards window but not its controls, so a lookup by name
            // there must not reach down into it.
            QVERIFY(!Owner::FindComponent(host.window.get(), control->objectName()));
        }
    }

private:
    // Holds a recorder only between init and cleanup, so it may be dereferenced only while a test
    // is running.
    std::optional<MessageBoxRecorder> boxes;
};

// Supplies main with a QApplication. The moc output is included below because the Q_OBJECT class
// is defined in this source file rather than in a header.
QTEST_MAIN(TestInstalledCards)
#include "tst_installedcards.moc"
