// The setup supporter: its values, the one idle build of the header, help and support windows, their texts
// and layout, the help window's one showing by timer, the tour's Start, and the timer's failures.
#include "controls/BoardHighlight.h"
#include "controls/BoardImage.h"
#include "controls/HelpForm.h"
#include "controls/SetupCtrls.h"
#include "controls/SetupSupporter.h"
#include "controls/TechForm.h"
#include "platform/Application.h"
#include "platform/Font.h"
#include "platform/FormReader.h"
#include "platform/Label.h"
#include "platform/Owner.h"
#include "platform/Screen.h"
#include "support/HandlerErrors.h"
#include "support/MessageBoxRecorder.h"
#include "support/RecordingHighlight.h"
#include "support/SupporterTimer.h"
#include "support/TestWaits.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QWindow>

#include <optional>
#include <thread>

// Checks a settings-program supporter from its stored values through to its windows on screen.
// Most window tests build a Host, change a value or two, call BuildWindows directly and then look
// at the header, help and support windows it leaves behind. One timer in the supporter serves two
// purposes, the single showing of the help window and the calibration ticks, so several tests
// watch whether it runs and what the next tick does. Screen size, idle hook and message box
// recorder are shared by the whole process; init and cleanup set and clear them around every test.
const QString HubCallHow = QStringLiteral("weekdays from 8 a.m. to 5 p.m. Pacific time at (555) 555-0142");

// A main window for the supporter, with handlers a definition can bind.
class TTestHost : public TForm
{
    Q_OBJECT
public:
    // Filled by BeginCalib alone; the other two handlers answer through their result pointers, so
    // a test reads their effect from its own variables.
    QStringList calls;

public slots:
    // Being slots, these handlers are known to Qt by name, and the definition in
    // definitionSetsTheStoredValues refers to them by those names. Their parameter lists have to
    // agree with the events they are bound to: a plain notification here, a card index with a text
    // to fill in below, and a channel with a flag and a text after that.
    void BeginCalib(QObject *) { calls << QStringLiteral("begin"); }
    void GetCardString(QObject *, int index, QString *result) { *result = QStringLiteral("card %1").arg(index); }
    // Writes both outputs. The test passes allBad in as true, so the false it reads back can only
    // have come from this handler.
    void GetCalibString(QObject *, quint8 channel, bool *allBad, QString *result)
    {
        *allBad = false;
        *result = QStringLiteral("channel %1").arg(channel);
    }
};

// Board images count for the tour also when derived.
class TDerivedBoardImage : public TBoardImage
{
    Q_OBJECT
public:
    using TBoardImage::TBoardImage;
};

namespace {

// A calibration tick that fails the way a host's handler can.
class FailingSupporter : public TSetupSupporter
{
public:
    using TSetupSupporter::TSetupSupporter;

protected:
    // Replaces the whole calibration step, so the error leaves through the supporter's own tick
    // handling, which is what failingTickIsReportedAndKeepsTheTimer examines. The message is the
    // exact text expected in the first message box.
    void CalibrationTick() override { throw std::runtime_error("reading failed"); }
};

// A circle whose click, the tour's first step, fails with an error of the given kind.
class FailingHighlight : public RecordingHighlight
{
public:
    // The kind is one of the names supplied by HandlerErrors::AddKindRows, handed on unchanged to
    // Raise when the click comes.
    explicit FailingHighlight(const QString &kind) : kind_(kind) {}
    void Click() override { HandlerErrors::Raise(kind_); }

private:
    QString kind_;
};

// The hub board's supporter on a main window of its own.
struct Host
{
    // The window must be declared before the supporter: members are initialised in declaration
    // order, and the supporter's initialiser already uses window.get(). Swapping the two would
    // read a pointer that does not exist yet.
    std::unique_ptr<TTestHost> window = std::make_unique<TTestHost>();
    TSetupSupporter *supporter = new TSetupSupporter(window.get());

    // Sets values that differ from the constructor's where the expected texts depend on them: 4
    // channels instead of 8, and no series wording. Both card names are the same, so a test that
    // wants to see name B at work has to change it first, as cardNameBReachesEveryText does.
    Host()
    {
        // A position away from the origin gives the centring check in helpWindowShowsItselfOnce
        // something to prove: a help window left at the screen's corner would not share this
        // window's centre.
        window->setGeometry(100, 80, 900, 700);
        supporter->SetCompanyName(QStringLiteral("Quenvo"));
        supporter->SetCardNameA(QStringLiteral("Portavo"));
        supporter->SetCardNameB(QStringLiteral("Portavo"));
        supporter->SetCallHow(HubCallHow);
        supporter->SetChannels(4);
        supporter->SetChangeButtons(true);
        supporter->SetbSeries(false);
    }
};

// The exact rich text expected for the hub board, compared character by character. Doubled
// backslashes are single ones in the string, while \r\n are real line ends, which rich text
// ignores; paragraphs come from \par. The colour table counts from 0, so \cf0 is the grey body
// text, \cf1 yellow, \cf2 blue and \cf3 red, matching the circles each paragraph describes.
const QString HubHelpText = QStringLiteral(
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 Verdana;}}"
    "{\\colortbl\\red64\\green64\\blue64;\\red255\\green255\\blue64;\\red64\\green64\\blue255;\\red255\\green64"
    "\\blue64;}\\viewkind4\\uc1\\pard\\f0\\fs32\\cf0\r\n"
    "{\\b Quenvo Portavo Settings Program}\\par\\par\\fs24\r\n"
    "This program will help you configure the option jumpers and settings associated with this product. You "
    "should have the product in-hand when first using this program.\\par\\par\r\n"
    "{\\cf1\\fs24\\b Yellow circles} provide information on configuring jumpers and switches.\\par\\par\r\n"
    "{\\cf2\\fs24\\b Blue circles} are informational only. They provide information on standard and optional "
    "features of the product family.\\par\\par\r\n"
    "{\\cf3\\fs24\\b Red circles} handle calibration and types of configuration that require actually controlling "
    "the hardware device. Run this settings program again once the card is installed. Repeat the {\\cf1 setup "
    "circles} (using the same settings) to configure this program, then perform the {\\cf3 calibration circles}."
    "\\par\\par\r\n"
    "Mouse over the highlight circles to see configuration or information popups for {\\cf1 setup}, {\\cf2 "
    "features}, and {\\cf3 calibration}. Click a highlight circle to make its popup remain on-screen. You can have "
    "all or as many of these popups onscreen at the same time as you desire.\\par\\par\r\n"
    "}");

// The hub text with paragraphs added before its closing brace.
QString withBeforeEnd(QString text, const QString &inserted)
{
    // Inserts in front of the last character, so the text has to end with its closing brace and
    // nothing after it: \"{a}\" with \"b\" becomes \"{ab}\". The text is taken by value, which
    // leaves the shared HubHelpText as it was for the other rows.
    text.insert(text.size() - 1, inserted);
    return text;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the test it is named after. The init and cleanup slots run around every row, so no row sees
// the windows' surroundings as another row left them.
class TestSupporter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Registration happens once, before the first test, because the form reader has to know a
        // class or event type by the time a definition uses it. TPCIEvent and TCalibEvent carry
        // more than a sender, so their handlers take more parameters than a plain notification.
        RegisterSetupControls();
        RegisterComponentClass<TSetupSupporter>();
        RegisterEventType<TPCIEvent>();
        RegisterEventType<TCalibEvent>();
    }

    void init()
    {
        // At 800 x 600 the help window's scale factor is exactly 1, so tests can expect the
        // unscaled 305 x 138 whatever screen the machine has. A test that wants another size sets
        // it again before building the windows.
        Screen::SetSizeOverride(QSize(800, 600));
        boxes.emplace();
    }

    void cleanup()
    {
        // The hook goes first: tests install lambdas that hold references to their own local
        // variables, and a check that fails returns from the test early. Cleanup still runs then,
        // and without this line a later idle moment would call into variables that are gone.
        TApplication::Instance()->SetOnIdle({});
        boxes.reset();
        Screen::SetSizeOverride(std::nullopt);
    }

    void newSupporterHoldsTheConstructorsValues()
    {
        // Built with no owner and no definition, so every value seen here comes from the
        // constructor.
        TSetupSupporter supporter;
        QCOMPARE(supporter.CompanyName(), QString());
        QCOMPARE(supporter.CardNameA(), QString());
        QCOMPARE(supporter.CardNameB(), QString());
        QCOMPARE(supporter.UseCardNameB(), false);
        QCOMPARE(supporter.CallHow(), QString());
        QCOMPARE(supporter.MultiPort(), false);
        QCOMPARE(supporter.Channels(), 8);
        QCOMPARE(supporter.ChangeButtons(), true);
        QCOMPARE(supporter.bSeries(), true);
        QVERIFY(!supporter.OnGetCardString().Assigned());
        QVERIFY(!supporter.ShowHelpPending());
        QVERIFY(!supporter.Calibrating());
        QVERIFY(!supporter.HeaderLabel && !supporter.HelpForm && !supporter.TechForm && !supporter.PCIForm);

        // Stream order is declaration order.
        QStringList names;
        // Starting at propertyOffset skips what the base classes declare, such as objectName, and
        // leaves the supporter's own properties. Moving or adding a property in the class
        // therefore fails this comparison, even when its value is right.
        const QMetaObject *meta = supporter.metaObject();
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
            names << QLatin1String(meta->property(i).name());
        QCOMPARE(names, QStringList({"CompanyName", "CardNameA", "CardNameB", "UseCardNameB", "CallHow", "MultiPort",
                                     "Channels", "ChangeButtons", "bSeries", "OnBeginCalib", "OnGetCardString",
                                     "OnGetCalibString", "OnStopButtonClick", "OnStartButtonClick"}));
    }

    // What a definition leaves out keeps the constructor's value; handlers of every event type bind.
    void definitionSetsTheStoredValues()
    {
        TTestHost host;
        // MultiPort, UseCardNameB, CallHow and ChangeButtons are left out on purpose of the check
        // below: ChangeButtons must still be true afterwards, while Channels and bSeries must have
        // moved from 8 and true to 4 and False. The handler names are resolved against the host,
        // the root object of the definition.
        ReadForm(&host,
                 "object Host: TTestHost\n"
                 "  object SetSup: TSetupSupporter\n"
                 "    CompanyName = \"Quenvo\"\n"
                 "    CardNameA = \"Portavo\"\n"
                 "    CardNameB = \"Portavo Pro\"\n"
                 "    Channels = 4\n"
                 "    bSeries = False\n"
                 "    OnStopButtonClick = BeginCalib\n"
                 "    OnGetCardString = GetCardString\n"
                 "    OnGetCalibString = GetCalibString\n"
                 "  end\n"
                 "end\n",
                 QStringLiteral("test"), QString());
        auto *supporter = qobject_cast<TSetupSupporter *>(Owner::FindComponent(&host, QStringLiteral("SetSup")));
        QVERIFY(supporter);
        QCOMPARE(supporter->CardName(), QStringLiteral("Portavo"));
        // CardName is worked out from the flag at each call, so switching it after loading changes
        // the answer from \"Portavo\" to \"Portavo Pro\" with nothing read again.
        supporter->SetUseCardNameB(true);
        QCOMPARE(supporter->CardName(), QStringLiteral("Portavo Pro"));
        QCOMPARE(supporter->Channels(), 4);
        QCOMPARE(supporter->ChangeButtons(), true);
        QCOMPARE(supporter->bSeries(), false);

        // The first pair of parentheses fetches the event, the second calls it. BeginCalib is
        // bound to the stop event here, which shows that a handler is chosen by the name in the
        // definition and not by a likeness between handler and event names.
        supporter->OnStopButtonClick()(supporter);
        QCOMPARE(host.calls, QStringList{"begin"});
        QString text;
        supporter->OnGetCardString()(supporter, 2, &text);
        QCOMPARE(text, QStringLiteral("card 2"));
        // Starts as the opposite of what the handler writes, so that an event that never reached
        // it would be noticed.
        bool allBad = true;
        supporter->OnGetCalibString()(supporter, 3, &allBad, &text);
        QCOMPARE(text, QStringLiteral("channel 3"));
        QVERIFY(!allBad);
    }

    void helpText_data()
    {
        QTest::addColumn<QString>("companyName");
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("bSeries");
        QTest::addColumn<bool>("multiPort");
        QTest::addColumn<bool>("hasCardList");
        QTest::addColumn<QString>("expected");

        QTest::newRow("hub board") << "Quenvo"
                                   << "Portavo" << false << false << false << HubHelpText;
        // The replacement works on a copy, as replace changes the string it is called on.
        // \"Portavo Settings\" stands only in the title, so the row expects \"Series\" there and
        // nowhere else in the text.
        QTest::newRow("series") << "Quenvo"
                                << "Portavo" << true << false << false
                                << QString(HubHelpText).replace("Portavo Settings", "Portavo Series Settings");
        // The expected note begins at font size \fs32, twice the points, and limits it to the
        // heading by its own braces. Two spaces follow \emdash: the first ends the command and the
        // second is printed.
        const QString note = QStringLiteral(
            "{\\fs32\\b Note:} Make sure to set the jumpers for each option group \\emdash  the configuration options "
            "for each port are handled identically; this program only shows the setup once, but you need to perform "
            "this setup for each group of options on your device.\\par\\par\r\n");
        const QString cards = QStringLiteral("To see a list of Portavo cards installed, click \"Display Portavo "
                                             "Cards Installed\" under the File menu.\\par\\par\r\n");
        QTest::newRow("several ports") << "Quenvo"
                                       << "Portavo" << false << true << false << withBeforeEnd(HubHelpText, note);
        QTest::newRow("card list") << "Quenvo"
                                   << "Portavo" << false << false << true << withBeforeEnd(HubHelpText, cards);
        // With both options on, the order counts: the note on ports comes first and the card list
        // after it, both still inside the closing brace.
        QTest::newRow("note before card list")
            << "Quenvo"
            << "Portavo" << false << true << true << withBeforeEnd(HubHelpText, note + cards);
        // Names are text, never rich-text commands.
        QTest::newRow("names escaped")
            << "Q{u}en\\vo"
            << "Portavó" << false << false << false
            << QString(HubHelpText).replace("Quenvo Portavo", "Q\\{u\\}en\\\\vo Portav\\u243?");
    }

    void helpText()
    {
        QFETCH(QString, companyName);
        QFETCH(QString, card);
        QFETCH(bool, bSeries);
        QFETCH(bool, multiPort);
        QFETCH(bool, hasCardList);
        QFETCH(QString, expected);
        // HelpText depends on its five arguments alone, so these rows need no supporter, window or
        // screen.
        QCOMPARE(HelpText(companyName, card, bSeries, multiPort, hasCardList), expected);
    }

    void supportText()
    {
        // The call details are put in the middle of a sentence, between \"You can call us\" and
        // \"for any of your product questions\". That is why HubCallHow starts in lower case and
        // has no full stop. The company name appears twice, and the blank line between the
        // paragraphs is a double \r\n.
        QCOMPARE(SupportText(QStringLiteral("Quenvo"), HubCallHow),
                 QStringLiteral("There are several ways to get technical support. First and fastest is to skim the "
                                "relevant sections of the manual. However, some questions require personal "
                                "assistance, and Quenvo stands ready to provide that help. You can call us weekdays "
                                "from 8 a.m. to 5 p.m. Pacific time at (555) 555-0142 for any of your product "
                                "questions.\r\n\r\nIn order to provide the best and fastest support possible, we "
                                "ask that you be at your computer when you call, and have the Quenvo product manual "
                                "and Software Master CD at hand."));
    }

    void headerCaption_data()
    {
        QTest::addColumn<bool>("bSeries");
        QTest::addColumn<bool>("cardsFound");
        QTest::addColumn<QString>("expected");
        // The four rows cover both flags in full. The wording is not built evenly: without cards,
        // the plain form reads \"No Portavo Found\", while the series form adds the word \"Card\"
        // as well.
        QTest::newRow("found") << false << true << "Portavo Settings Program";
        QTest::newRow("found, series") << true << true << "Portavo Series Settings Program";
        QTest::newRow("none found") << false << false << "No Portavo Found";
        QTest::newRow("none found, series") << true << false << "No Portavo Series Card Found";
    }

    void headerCaption()
    {
        QFETCH(bool, bSeries);
        QFETCH(bool, cardsFound);
        QFETCH(QString, expected);
        QCOMPARE(HeaderCaption(QStringLiteral("Portavo"), bSeries, cardsFound), expected);
    }

    void helpWindowScale_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("expected");
        // The factor is the screen's width over 800, never below 1, and applies to both sides. At
        // 1024 it is 1.28, so 305 x 138 becomes 390.4 x 176.64 and rounds to 390 x 177. Height
        // plays no part: 1920 x 1080 gives 2.4 and 732 x 331, though 1080 is only 1.8 times 600.
        QTest::newRow("800 x 600") << QSize(800, 600) << QSize(305, 138);
        QTest::newRow("1024 x 768") << QSize(1024, 768) << QSize(390, 177);
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QSize(732, 331);
        QTest::newRow("small screen keeps factor 1") << QSize(640, 400) << QSize(305, 138);
        // One pixel short of 800 wide, and very tall: a factor taken from the height, or from the
        // larger of the two, would show up here.
        QTest::newRow("narrow screen keeps factor 1") << QSize(799, 2000) << QSize(305, 138);
        // At 1.25 the height is 172.5, exactly between two whole numbers, and goes to the even
        // 172. The row below has 1.75 and 241.5, which goes to the even 242. Ordinary rounding of
        // halves upwards would pass the second row and fail this one.
        QTest::newRow("tie rounds down to even") << QSize(1000, 600) << QSize(381, 172);
        QTest::newRow("tie rounds up to even") << QSize(1400, 900) << QSize(534, 242);
    }

    void helpWindowScale()
    {
        QFETCH(QSize, screen);
        QFETCH(QSize, expected);
        QCOMPARE(ScaledHelpClientSize(QSize(305, 138), screen), expected);
    }

    void idleBuildsOnceAndUnhooks()
    {
        Host host;
        int idleCalls = 0;
        // Calls AppIdle from inside the very hook that AppIdle removes, and counts the calls so
        // that a second idle run would be seen.
        TApplication::Instance()->SetOnIdle([&] {
            ++idleCalls;
            host.supporter->AppIdle();
        });
        QTRY_VERIFY_WITH_TIMEOUT(host.supporter->HelpForm, WaitBoundMs);
        QVERIFY(!TApplication::Instance()->HasOnIdle());
        // Gives the event queue another chance to run empty. If the hook were still installed, or
        // the build repeated, the count or the number of help windows below would exceed one.
        DeliverPostedEvents();
        QCOMPARE(idleCalls, 1);
        QCOMPARE(host.window->findChildren<THelpForm *>().size(), 1);
    }

    // The idle hook runs once the queue has run empty, and a shown window's first paint is still in it; a minimised
    // window, which is never painted, does not hold it back.
    void idleWaitsForShownWindowsFirstPaint_data()
    {
        QTest::addColumn<bool>("minimised");
        QTest::newRow("shown") << false;
        QTest::newRow("minimised") << true;
    }

    void idleWaitsForShownWindowsFirstPaint()
    {
        QFETCH(bool, minimised);
        QWidget window;
        window.resize(200, 100);
        // Three states are needed: not run yet, run before the window was exposed, and run after
        // it. A plain bool could not tell the first two apart, and the wait below relies on
        // has_value.
        std::optional<bool> exposedAtIdle;
        TApplication::Instance()->SetOnIdle([&] {
            // Unhooks itself before looking at the window, so that the answer recorded is the one
            // from the first idle moment and no later run can overwrite it.
            TApplication::Instance()->SetOnIdle({});
            // The native window handle is null until Qt has created the window, so it is tested
            // before isExposed is asked of it.
            exposedAtIdle = window.windowHandle() && window.windowHandle()->isExposed();
        });
        if (minimised)
            window.showMinimized();
        else
            window.show();
        QTRY_VERIFY_WITH_TIMEOUT(exposedAtIdle.has_value(), WaitBoundMs);
        if (!minimised)
            QVERIFY(*exposedAtIdle);
    }

    void buildsHeaderAndWindows()
    {
        Host host;
        // The main window has to be shown before the build for the header's isVisible check to
        // hold, since a child widget counts as visible only while its ancestors are shown.
        host.window->show();
        TSetupSupporter &supporter = *host.supporter;
        supporter.BuildWindows();

        TLabel *header = supporter.HeaderLabel;
        QVERIFY(header);
        QCOMPARE(header->objectName(), QStringLiteral("HeaderLabel"));
        // Owner and parent are two different things here: the main window owns the label, which
        // decides where it is found by name, while the client area is its parent, which decides
        // where it is drawn.
        QCOMPARE(Owner::OwnerOf(header), host.window.get());
        QCOMPARE(header->parentWidget(), host.window->ClientWidget());
        QVERIFY(header->isVisible());
        QCOMPARE(header->Caption(), QStringLiteral("Portavo Settings Program"));
        QCOMPARE(header->Align(), Vcl::alTop);
        QCOMPARE(header->Alignment(), Vcl::taCenter);
        QCOMPARE(header->geometry().topLeft(), QPoint(0, 0));
        QCOMPARE(header->width(), host.window->ClientWidget()->width());
        QCOMPARE(header->Font()->Name(), QStringLiteral("Tahoma"));
        QCOMPARE(header->Font()->Size(), 18);
        QCOMPARE(header->Font()->Style(), Vcl::TFontStyles(Vcl::fsBold));
        QCOMPARE(header->Font()->Color(), Colors::clBlack);

        THelpForm *help = supporter.HelpForm;
        QVERIFY(help);
        QCOMPARE(help->objectName(), QStringLiteral("HelpForm"));
        QCOMPARE(help->Caption(), QStringLiteral("Instructions for Settings utility"));
        QCOMPARE(Owner::OwnerOf(help), host.window.get());
        // The help form is a window of its own although it has the main window as its parent, so
        // isWindow and parentWidget are checked together.
        QVERIFY(help->isWindow());
        QCOMPARE(help->parentWidget(), host.window.get());
        QVERIFY(help->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!help->isVisible());
        QCOMPARE(QSize(help->ClientWidth(), help->ClientHeight()), QSize(305, 138));
        QCOMPARE(help->HelpLabel->objectName(), QStringLiteral("HelpLabel"));
        QCOMPARE(help->HelpLabel->Caption(), QStringLiteral("How to use this program"));
        QCOMPARE(help->HelpLabel->Align(), Vcl::alTop);
        QCOMPARE(help->HelpLabel->Alignment(), Vcl::taCenter);
        QCOMPARE(help->HelpLabel->Font()->Name(), QStringLiteral("Verdana"));
        QCOMPARE(help->HelpLabel->Font()->Size(), 12);
        QCOMPARE(help->HelpLabel->Font()->Style(), Vcl::TFontStyles(Vcl::fsBold));
        QCOMPARE(help->HelpLabel->width(), 305);
        QCOMPARE(help->HelpRich->objectName(), QStringLiteral("HelpRich"));
        // The heights add up to the client height of 138: the label's 24, the text box's 73, a gap
        // of 8, the button's 25 and 8 below it. The button's left edge of 66 is half of what 305
        // leaves beside its width of 173.
        QCOMPARE(help->HelpRich->geometry(), QRect(0, 24, 305, 73));
        QVERIFY(help->HelpRich->isReadOnly());
        QCOMPARE(help->HelpRich->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(help->HelpRich->palette().color(QPalette::Base), QColor(0xDD, 0xDD, 0xDD));
        QVERIFY(help->HelpRich->toPlainText().startsWith(QStringLiteral("Quenvo Portavo Settings Program\n")));
        QVERIFY(help->HelpRich->toPlainText().contains(QStringLiteral("Yellow circles provide information")));
        QCOMPARE(help->StartButton->objectName(), QStringLiteral("StartButton"));
        QCOMPARE(help->StartButton->text(), QStringLiteral("Start"));
        QCOMPARE(help->StartButton->geometry(), QRect(66, 105, 173, 25));
        QVERIFY(help->StartButton->isDefault());
        QVERIFY(!help->CloseButton);

        TTechForm *tech = supporter.TechForm;
        QVERIFY(tech);
        QCOMPARE(tech->objectName(), QStringLiteral("TechForm"));
        QCOMPARE(tech->Caption(), QStringLiteral("Technical Support"));
        QCOMPARE(Owner::OwnerOf(tech), host.window.get());
        QVERIFY(tech->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!tech->isVisible());
        QCOMPARE(QSize(tech->ClientWidth(), tech->ClientHeight()), QSize(305, 122));
        QCOMPARE(tech->TechMemo->objectName(), QStringLiteral("TechMemo"));
        // The support window is laid out without a heading: 89 for the text, a gap of 8 and the
        // button's 25 make 122, so the button touches the bottom edge. Its left edge is (305 - 73)
        // / 2 = 116.
        QCOMPARE(tech->TechMemo->geometry(), QRect(0, 0, 305, 89));
        QVERIFY(tech->TechMemo->isReadOnly());
        QCOMPARE(tech->TechMemo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(tech->CloseButton->objectName(), QStringLiteral("CloseButton"));
        QCOMPARE(tech->CloseButton->text(), QStringLiteral("Close"));
        QCOMPARE(tech->CloseButton->geometry(), QRect(116, 97, 73, 25));
        const QTextDocument *memo = tech->TechMemo->document();
        // The double line end in the support text makes an empty block between its two paragraphs,
        // hence three blocks with nothing in the middle one.
        QCOMPARE(memo->blockCount(), 3);
        QVERIFY(memo->firstBlock().text().startsWith(QStringLiteral("There are several ways")));
        QVERIFY(memo->firstBlock().text().endsWith(HubCallHow + QStringLiteral(" for any of your product questions.")));
        QCOMPARE(memo->findBlockByNumber(1).text(), QString());
        QVERIFY(
            memo->lastBlock().text().endsWith(QStringLiteral("Quenvo product manual and Software Master CD at hand.")));

        QVERIFY(!supporter.PCIForm);
        // Nothing since the build has let the event loop run, so the timer has had no chance to
        // show the help window and the showing is still due.
        QVERIFY(supporter.ShowHelpPending());
    }

    void cardNameBReachesEveryText()
    {
        Host host;
        // All three values are set before BuildWindows because the header and help texts are
        // written during the build. \"Series\" follows the chosen card name in both.
        host.supporter->SetCardNameB(QStringLiteral("Portavo Pro"));
        host.supporter->SetUseCardNameB(true);
        host.supporter->SetbSeries(true);
        host.supporter->BuildWindows();
        QCOMPARE(host.supporter->HeaderLabel->Caption(), QStringLiteral("Portavo Pro Series Settings Program"));
        QVERIFY(host.supporter->HelpForm->HelpRich->toPlainText().startsWith(
            QStringLiteral("Quenvo Portavo Pro Series Settings Program\n")));
    }

    // The help window takes the screen's scale; the text box grows with it and Start stays centred at the
    // same distance from the bottom.
    void helpWindowScalesWithTheScreen()
    {
        // Has to come before the build, as init has already set 800 x 600 and the window takes its
        // size when it is built.
        Screen::SetSizeOverride(QSize(1024, 768));
        Host host;
        host.supporter->BuildWindows();
        THelpForm *help = host.supporter->HelpForm;
        QCOMPARE(QSize(help->ClientWidth(), help->ClientHeight()), QSize(390, 177));
        // The label keeps its height of 24, and the button with its two gaps keeps 41, so the text
        // box takes what remains: 177 - 24 - 41 = 112.
        QCOMPARE(help->HelpRich->geometry(), QRect(0, 24, 390, 112));
        const QRect start = help->StartButton->geometry();
        QCOMPARE(start.size(), QSize(173, 25));
        // QRect::bottom is the last row inside the rectangle, one less than top plus height. With
        // the button at 144 it is 168, and 177 - 168 - 1 gives the gap of 8.
        QCOMPARE(help->ClientHeight() - start.bottom() - 1, 8);
        QVERIFY(qAbs(start.center().x() - help->ClientWidth() / 2) <= 1);
        QCOMPARE(help->HelpLabel->width(), 390);
        help->show();
        QVERIFY(QTest::qWaitForWindowExposed(help, WaitBoundMs));
        // Measured again after the window has really been shown, since showing could lay out the
        // controls a second time and apply the scale twice.
        QCOMPARE(help->HelpRich->geometry(), QRect(0, 24, 390, 112));
        QCOMPARE(help->StartButton->geometry(), start);
    }

    void supportWindowKeepsItsLayoutWhenResized()
    {
        Host host;
        host.supporter->BuildWindows();
        TTechForm *tech = host.supporter->TechForm;
        tech->show();
        QVERIFY(QTest::qWaitForWindowExposed(tech, WaitBoundMs));
        // 100 more in each direction. The text box takes all of it, from 305 x 89 to 405 x 189,
        // while the button keeps its size, moves down from 97 to 197 and is centred again around
        // 202.
        tech->resize(405, 222);
        QTRY_COMPARE_WITH_TIMEOUT(tech->TechMemo->geometry(), QRect(0, 0, 405, 189), WaitBoundMs);
        QCOMPARE(tech->CloseButton->geometry().top(), 197);
        QVERIFY(qAbs(tech->CloseButton->geometry().center().x() - 202) <= 1);
    }

    // About a tenth of a second after the build the help window shows itself, centred on the main window,
    // with Start focused; it never does again.
    void helpWindowShowsItselfOnce()
    {
        Host host;
        host.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.window.get(), WaitBoundMs));
        QElapsedTimer clock;
        // Started before the build, so the time measured covers at least the timer's full delay.
        // The bound of 80 ms further down leaves some room under a tenth of a second for a timer
        // that fires slightly early.
        clock.start();
        host.supporter->BuildWindows();
        THelpForm *help = host.supporter->HelpForm;
        QVERIFY(!help->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(help->isVisible(), WaitBoundMs);
        QVERIFY2(clock.elapsed() >= 80, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!host.supporter->ShowHelpPending());
        // One pixel of difference is allowed because QRect::center works in whole numbers and
        // loses a half for even sizes.
        QVERIFY(qAbs(help->geometry().center().x() - host.window->geometry().center().x()) <= 1);
        QVERIFY(qAbs(help->geometry().center().y() - host.window->geometry().center().y()) <= 1);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), help->StartButton.data(), WaitBoundMs);
        // The text is read from its beginning: the first line is in view, not the last.
        QVERIFY(help->HelpRich->verticalScrollBar()->maximum() > 0);
        QCOMPARE(help->HelpRich->verticalScrollBar()->value(), 0);

        help->hide();
        // No running period means the timer has stopped, so there is no tick left that could bring
        // the hidden window back.
        QVERIFY(!SupporterTimer::RunningPeriod(*host.supporter));
        DeliverPostedEvents();
        QVERIFY(!help->isVisible());
    }

    void startHidesAndStartsTheTour_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("withBoardImage");
        QTest::newRow("click") << "click" << true;
        QTest::newRow("Enter") << "enter" << true;
        QTest::newRow("Esc") << "escape" << true;
        // The text box has the focus in these two rows and could keep Enter or Esc for itself; the
        // window must react to the key all the same.
        QTest::newRow("Enter in the text") << "enter in text" << true;
        QTest::newRow("Esc in the text") << "escape in text" << true;
        QTest::newRow("no board image") << "click" << false;
    }

    // The first board image among the main window's controls, derived classes included, gets the tour.
    void startHidesAndStartsTheTour()
    {
        QFETCH(QString, how);
        QFETCH(bool, withBoardImage);
        Host host;
        // A plain widget placed ahead of the board images, so the search has to pass over controls
        // of other kinds.
        new QWidget(host.window->ClientWidget());
        RecordingHighlight first, second;
        if (withBoardImage) {
            // The derived image is created and placed first, so it is the one that should get the
            // tour. A search that compared exact class names would skip it and choose the second
            // image, which second.calls would reveal.
            auto *image = new TDerivedBoardImage(host.window.get());
            image->setParent(host.window->ClientWidget());
            image->SetFirst(&first);
            auto *other = new TBoardImage(host.window.get());
            other->setParent(host.window->ClientWidget());
            other->SetFirst(&second);
        }
        host.window->show();
        host.supporter->BuildWindows();
        THelpForm *help = host.supporter->HelpForm;
        QTRY_VERIFY_WITH_TIMEOUT(help->isVisible(), WaitBoundMs);
        // Waits for the focus because the key rows below send their key to whichever widget has
        // it; sent too early, the key would have no proper target.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), help->StartButton.data(), WaitBoundMs);

        if (how.endsWith(QStringLiteral("in text"))) {
            help->HelpRich->setFocus();
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), help->HelpRich.data(), WaitBoundMs);
        }
        if (how == QStringLiteral("click"))
            QTest::mouseClick(help->StartButton, Qt::LeftButton);
        else
            QTest::keyClick(QApplication::focusWidget(),
                            how.startsWith(QStringLiteral("enter")) ? Qt::Key_Return : Qt::Key_Escape);

        QVERIFY(!help->isVisible());
        // The complete tour in order: the circle is entered, clicked and left. Without a board
        // image the list stays empty, yet Start must still hide the window.
        const QStringList tour{"enter 1186 0", "click", "leave 1186 0"};
        QCOMPARE(first.calls, withBoardImage ? tour : QStringList());
        QVERIFY(second.calls.isEmpty());
    }

    void startErrorOfAnyKind_data() { HandlerErrors::AddKindRows(); }

    // What the tour raises behind Start goes to the exception report; the help window is gone all the same.
    void startErrorOfAnyKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, report);
        Host host;
        FailingHighlight first(kind);
        auto *image = new TBoardImage(host.window.get());
        image->setParent(host.window->ClientWidget());
        image->SetFirst(&first);
        host.supporter->BuildWindows();
        THelpForm *help = host.supporter->HelpForm;
        // Shown directly instead of waiting for the timer, as only the button matters here.
        help->show();
        QVERIFY(QTest::qWaitForWindowExposed(help, WaitBoundMs));

        QTest::mouseClick(help->StartButton, Qt::LeftButton);
        // Exactly one report is expected, with the text that belongs to this row's kind of error.
        // The hidden window checked next shows that an error in the tour does not undo or prevent
        // the hiding.
        QCOMPARE(boxes->texts, QStringList{report});
        QVERIFY(!help->isVisible());
    }

    // Each window answers for its own controls by name; the main window, which holds two Close buttons in
    // two windows, answers for none of them.
    void windowsOwnTheirControls()
    {
        Host host;
        host.supporter->BuildWindows();
        THelpForm *help = host.supporter->HelpForm;
        TTechForm *tech = host.supporter->TechForm;
        const QList<std::pair<QObject *, QObject *>> expected{{help, help->HelpLabel},
                                                              {help, help->HelpRich},
                                                              {help, help->StartButton},
                                                              {tech, tech->TechMemo},
                                                              {tech, tech->CloseButton}};
        for (const auto &[window, control] : expected) {
            // Looks the control up by its own object name in its own window, then asks the main
            // window for the same name and expects nothing. The two lookups together show that
            // names need to be unique only within one window.
            QCOMPARE(Owner::FindComponent(window, control->objectName()), control);
            QCOMPARE(Owner::OwnerOf(control), window);
            QVERIFY(!Owner::FindComponent(host.window.get(), control->objectName()));
        }
    }

    void closeHidesTheSupportWindow_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Close") << false;
        QTest::newRow("Esc") << true;
    }

    void closeHidesTheSupportWindow()
    {
        QFETCH(bool, byEscape);
        Host host;
        host.supporter->BuildWindows();
        TTechForm *tech = host.supporter->TechForm;
        tech->show();
        QVERIFY(QTest::qWaitForWindowExposed(tech, WaitBoundMs));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), tech->CloseButton.data(), WaitBoundMs);
        if (byEscape) {
            // Moves the focus off the button into the read-only text, so that Esc has to reach the
            // window from there.
            tech->TechMemo->setFocus();
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), tech->TechMemo.data(), WaitBoundMs);
            QTest::keyClick(tech->TechMemo, Qt::Key_Escape);
        } else {
            QTest::mouseClick(tech->CloseButton, Qt::LeftButton);
        }
        QVERIFY(!tech->isVisible());
        // Closing only hides the form: it must still be among the main window's children, so that
        // it can be shown again.
        QVERIFY(host.window->findChildren<TTechForm *>().contains(tech));
    }

    // A failing tick is reported and changes nothing: the timer keeps ticking until calibration stops.
    void failingTickIsReportedAndKeepsTheTimer()
    {
        TTestHost window;
        auto *supporter = new FailingSupporter(&window);
        // No windows were built, so no help showing is pending and the first tick goes straight to
        // the failing calibration step.
        supporter->SetCalibrating(true);
        SupporterTimer::Tick(*supporter);
        QCOMPARE(SupporterTimer::RunningPeriod(*supporter), TSetupSupporter::TimerInterval);
        SupporterTimer::Tick(*supporter);
        // A lower bound, as the count is not what matters here; each failing tick may add its own
        // report, and the first one must carry the error's message.
        QVERIFY(boxes->texts.size() >= 2);
        QCOMPARE(boxes->texts.first(), QStringLiteral("reading failed"));
        QVERIFY(supporter->Calibrating());
        QVERIFY(!supporter->ShowHelpPending());
        QCOMPARE(SupporterTimer::RunningPeriod(*supporter), TSetupSupporter::TimerInterval);
        supporter->SetCalibrating(false);
        // Taken after calibration has stopped, so any further report would have to come from a
        // tick that outlived the timer.
        const qsizetype reported = boxes->texts.size();
        QVERIFY(!SupporterTimer::RunningPeriod(*supporter));
        DeliverPostedEvents();
        QCOMPARE(boxes->texts.size(), reported);
    }

    // The first tick after the build only shows the help window, even with a calibration running; the
    // calibration begins on the tick after it.
    void helpShowingTickDoesNoCalibration()
    {
        Host host;
        QStringList log;
        TNotifyEvent begin;
        // The handlers write into a common log, which makes the order between the begin event and
        // the readings visible, not just their number.
        begin.Handler = [&log](QObject *) { log << QStringLiteral("begin"); };
        host.supporter->SetOnBeginCalib(begin);
        TCalibEvent reading;
        reading.Handler = [&log](QObject *, quint8 channel, bool *itsAllBad, QString *) {
            log << QStringLiteral("get %1").arg(channel);
            *itsAllBad = false;
        };
        host.supporter->SetOnGetCalibString(reading);
        host.supporter->BuildWindows();
        host.supporter->SetCalibrating(true);

        SupporterTimer::Tick(*host.supporter);
        QVERIFY(host.supporter->HelpForm->isVisible());
        QVERIFY(!host.supporter->ShowHelpPending());
        // Calibration is already switched on at this point, but the pending help showing has used
        // up the first tick. The empty log shows that neither handler ran.
        QVERIFY(log.isEmpty());
        QVERIFY(host.supporter->Calibrating());

        SupporterTimer::Tick(*host.supporter);
        // Begin comes once, then one reading per channel, numbered from 0: the Host's 4 channels
        // give 0 to 3.
        QCOMPARE(log, QStringList({"begin", "get 0", "get 1", "get 2", "get 3"}));
        QVERIFY(boxes->texts.isEmpty());
    }

    // A thread without an event loop has no timers to give.
    void noTimerToGive()
    {
        // Announces the warning Qt prints when a timer is started on such a thread. Qt Test also
        // fails the test if the message does not come, so this checks that the timer was really
        // refused by Qt.
        QTest::ignoreMessage(QtWarningMsg,
                             "QObject::startTimer: Timers can only be used with threads started with QThread");
        QString error;
        // The supporter is created inside the thread so that it belongs to it. The exception is
        // caught there too, since one that left the thread's function would end the program. Only
        // after join is the text read, when the thread can no longer be writing it.
        std::thread([&] {
            TSetupSupporter supporter;
            try {
                supporter.SetCalibrating(true);
            } catch (const EOutOfResources &e) {
                error = QString::fromLatin1(e.what());
            }
        }).join();
        QCOMPARE(error, QStringLiteral("Not enough timers available"));
    }

private:
    // Optional so that init can make a fresh recorder for each test and cleanup can end it; no
    // test sees the message boxes of another.
    std::optional<MessageBoxRecorder> boxes;
};

// Creates a full QApplication, which widgets, focus and the idle hook need. The include after it
// brings in the meta-object code for the Q_OBJECT classes defined in this source file, which must
// come after their definitions.
QTEST_MAIN(TestSupporter)
#include "tst_supporter.moc"
