// The calibration loop: what one tick asks, hides and writes, in which order; the failure box with Retry and
// Cancel; the not-assigned box; the buttons put back to "Start"; the timer's period; errors of the host's
// handlers; the end of the supporter. Ticks are delivered as the timer delivers them, through the hidden
// window's message handler.
#include "controls/SetupSupporter.h"
#include "platform/Application.h"
#include "platform/Button.h"
#include "support/HandlerErrors.h"
#include "support/SupporterTimer.h"
#include "support/TestWaits.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <chrono>
#include <memory>
#include <thread>

namespace {

// One record per message box the hook intercepts. The last two fields are sampled while the box is
// opening, which lets a test prove order: calibration already stopped, buttons not yet put back.
struct Box
{
    QString text;
    QString caption;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    bool calibrating; // while the box is open
    QString firstButton;
};

// Reads a control back as lines. A text control with no text still gives one empty line, while an
// empty list gives none. The control must be one of the three kinds handled here, because the list
// pointer is used without a check.
QStringList linesOf(QWidget *control)
{
    QStringList lines;
    if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
        return memo->toPlainText().split(u'\n');
    if (auto *rich = qobject_cast<QTextEdit *>(control))
        return rich->toPlainText().split(u'\n');
    auto *list = qobject_cast<QListWidget *>(control);
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

// A host with two displays, a memo and a list, each with a calibration button showing "Stop" and a control
// to hide. Every look-up of a display's control and every handler call goes into the log; a handler named
// in failAt throws, an error of the kind failWith names if it is set.
struct Host
{
    // Declared before the supporter, so it is destroyed after it: the controls the displays point
    // to, all children of this window, are still there while the supporter goes.
    QWidget window;
    TSetupSupporter supporter;
    QPlainTextEdit *memo = new QPlainTextEdit(QStringLiteral("old 0\nold 1"), &window);
    QListWidget *list = new QListWidget(&window);
    TButton *buttons[2] = {new TButton(&window), new TButton(&window)};
    QWidget *hidden[2] = {new QWidget(&window), new QWidget(&window)};
    // Where the host keeps the first display's readings control.
    QWidget *firstReadings = memo;
    QStringList log;
    // Matched against the handler's plain name, such as "get 1", not against the log entry, which
    // may carry a " good" suffix. Empty matches no handler.
    QString failAt;
    QString failWith;
    // The channel whose reading is good; -1: none.
    int goodChannel = 0;
    QList<Box> boxes;
    QMessageBox::StandardButton answer = QMessageBox::Cancel;

    Host()
    {
        for (TButton *button : buttons) {
            // Makes the window the Qt parent, which then deletes the buttons together with its
            // other children.
            button->setParent(&window);
            button->SetCaption(QStringLiteral("Stop"));
            button->SetOnClick(Handler(QStringLiteral("stop clicked")));
        }
        // Five lines against four channels, so that one line lies beyond the last channel; the
        // memo starts with two lines, so that two are lacking.
        list->addItems({"old 0", "old 1", "old 2", "old 3", "kept 4"});
        supporter.SetChannels(4);
        supporter.SetOnBeginCalib(Handler(QStringLiteral("begin")));
        // As a host does: Start turns its button into Stop.
        TNotifyEvent start;
        // Logs only after the failure check, so a start that throws leaves no log entry and the
        // button unchanged. There is no plain runtime_error here for an empty failWith, so a test
        // that fails this handler sets both strings.
        start.Handler = [this, name = QStringLiteral("start clicked")](QObject *sender) {
            if (failAt == name)
                HandlerErrors::Raise(failWith);
            auto *button = static_cast<TButton *>(sender);
            button->SetOnClick(Handler(QStringLiteral("stop clicked")));
            button->SetCaption(QStringLiteral("Stop"));
            log << name;
        };
        supporter.SetOnStartButtonClick(start);
        TCalibEvent getCalibString;
        getCalibString.Handler = [this](QObject *sender, quint8 channel, bool *itsAllBad, QString *text) {
            // On a mismatch QCOMPARE records the failure and returns from this lambda only; the
            // test function itself runs on.
            QCOMPARE(sender, &supporter);
            const QString name = QStringLiteral("get %1").arg(channel);
            // Logs the flag as it arrives, before this channel can clear it. With goodChannel 2
            // the entries are "get 0", "get 1", "get 2", "get 3 good": the suffix says that an
            // earlier channel of the same tick was good.
            log << name + (*itsAllBad ? QString() : QStringLiteral(" good"));
            if (failAt == name && !failWith.isEmpty())
                HandlerErrors::Raise(failWith);
            if (failAt == name)
                throw std::runtime_error("channel failed");
            // The flag is only ever cleared here. A bad channel leaves it alone, since setting it
            // would wipe out an earlier channel's good reading.
            if (channel == goodChannel)
                *itsAllBad = false;
            *text = QStringLiteral("%1.50 V").arg(channel);
        };
        supporter.SetOnGetCalibString(getCalibString);
        // The hook is static and holds this host's pointer, so it has to be taken away again
        // before the host is gone; the destructor does that.
        TApplication::SetMessageBoxHook([this](const QString &text, const QString &caption, QMessageBox::Icon icon,
                                               QMessageBox::StandardButtons boxButtons) {
            boxes << Box{text, caption, icon, boxButtons, supporter.Calibrating(), buttons[0]->Caption()};
            return answer;
        });
    }

    // Runs before any member is destroyed. Stopping here keeps a tick from reaching handlers whose
    // log, declared after the supporter, would already be gone.
    ~Host()
    {
        TApplication::SetMessageBoxHook({});
        supporter.SetCalibrating(false);
    }

    // Makes a handler that logs its name before it throws, so a failing call still appears in the
    // log. The handler keeps the host's pointer and must not outlive it.
    TNotifyEvent Handler(const QString &name)
    {
        TNotifyEvent event;
        event.Handler = [this, name](QObject *sender) {
            QVERIFY(sender);
            log << name;
            if (failAt == name && !failWith.isEmpty())
                HandlerErrors::Raise(failWith);
            if (failAt == name)
                throw std::runtime_error("begin failed");
        };
        return event;
    }

    // Both displays, each place logging its look-up.
    void AddDisplays()
    {
        // The places are functions, run at each look-up. That puts the moment of every look-up
        // into the log, and because firstReadings is read through the host at that time, a test
        // can swap the control after the displays were added.
        supporter.CalibDisplays.Add({[this] { return Logged(QStringLiteral("memo"), firstReadings); },
                                     [this] { return Logged(QStringLiteral("button 0"), buttons[0]); },
                                     [this] { return Logged(QStringLiteral("hide 0"), hidden[0]); }});
        supporter.CalibDisplays.Add({[this] { return Logged(QStringLiteral("list"), list); },
                                     [this] { return Logged(QStringLiteral("button 1"), buttons[1]); },
                                     [this] { return Logged(QStringLiteral("hide 1"), hidden[1]); }});
    }

    template <class T> T *Logged(const QString &name, T *control)
    {
        log << name;
        return control;
    }

    void Tick() { SupporterTimer::Tick(supporter); }
    bool TimerRunning() const { return SupporterTimer::RunningPeriod(supporter) == TSetupSupporter::TimerInterval; }

    QStringList Captions() const { return {buttons[0]->Caption(), buttons[1]->Caption()}; }
};

const QString FailureText = QStringLiteral(
    "Total A/D failure. The card may not be installed, or it may be installed at a different base address.");
const QStringList Stop{"Stop", "Stop"};
const QStringList Start{"Start", "Start"};

} // namespace

class TestCalibration : public QObject
{
    Q_OBJECT
private slots:
    // Hidden first; then per channel the reading, then its line in each display in list order. The memo gets
    // the lines it lacks; the list's line beyond the channels stays.
    void tickWritesEveryDisplayInOrder()
    {
        Host host;
        host.AddDisplays();
        // Leaves no entry in the expected log and must not upset the two displays before it.
        host.supporter.CalibDisplays.Add({}); // places the host left empty
        host.supporter.SetCalibrating(true);
        // Drops whatever was logged while starting, so that the comparison below covers the tick
        // alone.
        host.log.clear();
        host.Tick();

        // Channel 0 clears the flag, hence " good" from channel 1 on. No "button" entry appears: a
        // good tick doesn't even look the buttons up.
        QCOMPARE(host.log, QStringList({"begin", "hide 0", "hide 1", "get 0", "memo", "list", "get 1 good", "memo",
                                        "list", "get 2 good", "memo", "list", "get 3 good", "memo", "list"}));
        QCOMPARE(linesOf(host.memo),
                 QStringList({"Channel 0\t0.50 V", "Channel 1\t1.50 V", "Channel 2\t2.50 V", "Channel 3\t3.50 V"}));
        QCOMPARE(linesOf(host.list), QStringList({"Channel 0\t0.50 V", "Channel 1\t1.50 V", "Channel 2\t2.50 V",
                                                  "Channel 3\t3.50 V", "kept 4"}));
        QVERIFY(host.hidden[0]->isHidden() && host.hidden[1]->isHidden());
        QVERIFY(host.boxes.isEmpty());
        QVERIFY(host.supporter.Calibrating());
        QCOMPARE(host.Captions(), Stop);
        // Live readings must not pile up as undo steps.
        QVERIFY(!host.memo->document()->isUndoAvailable());
        // Together with the line above: no undo step was recorded, yet undo is still switched on.
        // A write that turned it off and left it off would fail here.
        QVERIFY(host.memo->document()->isUndoRedoEnabled());
    }

    void emptyDisplayListStillAsksEveryChannel()
    {
        Host host;
        host.supporter.SetChannels(3);
        host.supporter.SetCalibrating(true);
        host.log.clear();
        host.Tick();
        // The channels are asked for their own sake: the good reading of channel 0 keeps the
        // calibration running although nothing displays it.
        QCOMPARE(host.log, QStringList({"begin", "get 0", "get 1 good", "get 2 good"}));
        QVERIFY(host.boxes.isEmpty());
        QVERIFY(host.supporter.Calibrating());
    }

    void replaceLine_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("after");
        for (const char *kind : {"memo", "rich text", "list"}) {
            QTest::addRow("%s: one line", kind)
                << kind << QStringList{"a", "b", "c"} << 1 << QStringList{"a", "x\ty", "c"};
            QTest::addRow("%s: lines added", kind) << kind << QStringList{"a"} << 3 << QStringList{"a", "", "", "x\ty"};
        }
        QTest::newRow("list: empty") << "list" << QStringList{} << 0 << QStringList{"x\ty"};
    }

    void replaceLine()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, before);
        QFETCH(int, index);
        QFETCH(QStringList, after);
        std::unique_ptr<QWidget> control;
        if (kind == u"memo")
            control = std::make_unique<QPlainTextEdit>(before.join(u'\n'));
        else if (kind == u"rich text")
            control = std::make_unique<QTextEdit>();
        else
            control = std::make_unique<QListWidget>();
        // Filled by setPlainText because QTextEdit's constructor takes its text as HTML, in which
        // line breaks are mere white space.
        if (auto *rich = qobject_cast<QTextEdit *>(control.get()))
            rich->setPlainText(before.join(u'\n'));
        if (auto *list = qobject_cast<QListWidget *>(control.get()))
            list->addItems(before);
        ReplaceLine(control.get(), index, QStringLiteral("x\ty"));
        QCOMPARE(linesOf(control.get()), after);
    }

    void goodTick_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("goodChannel");
        QTest::addColumn<bool>("good");
        QTest::newRow("one good channel in the middle") << 4 << 2 << true;
        QTest::newRow("last channel good") << 4 << 3 << true;
        QTest::newRow("no channel good") << 4 << -1 << false;
        // With no channel to ask, nothing can clear the flag, so the tick counts as failed
        // although goodChannel is 0.
        QTest::newRow("no channels") << 0 << 0 << false;
    }

    // One good reading makes a good tick, and every tick starts out all bad.
    void goodTick()
    {
        QFETCH(int, channels);
        QFETCH(int, goodChannel);
        QFETCH(bool, good);
        Host host;
        host.AddDisplays();
        host.supporter.SetChannels(channels);
        host.goodChannel = goodChannel;
        host.supporter.SetCalibrating(true);
        host.log.clear();
        host.Tick();
        // Only for good rows: a failed tick has stopped the calibration by then.
        if (good)
            host.Tick();

        QCOMPARE(host.supporter.Calibrating(), good);
        QCOMPARE(host.log.count(QStringLiteral("begin")), good ? 2 : 1);
        // Counts entries that are exactly "get 0". Had the flag stayed cleared from the first
        // tick, the second would log "get 0 good" and the count would be 1 instead of 2.
        if (channels > 0)
            QCOMPARE(host.log.count(QStringLiteral("get 0")), good ? 2 : 1);
        QCOMPARE(host.boxes.size(), good ? 0 : 1);
        if (!good) {
            QCOMPARE(host.boxes[0].caption, QStringLiteral("Total A/D failure"));
            QCOMPARE(host.boxes[0].text, FailureText);
            QCOMPARE(host.boxes[0].icon, QMessageBox::Warning);
            QCOMPARE(host.boxes[0].buttons, QMessageBox::Retry | QMessageBox::Cancel);
            QVERIFY(!host.boxes[0].calibrating);
        }
    }

    void failureAnswer_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("changeButtons");
        QTest::addColumn<bool>("reset");
        QTest::newRow("Retry") << QMessageBox::Retry << true << false;
        QTest::newRow("Cancel") << QMessageBox::Cancel << true << true;
        // Separates the two effects of Cancel: the loop stops all the same, but the buttons keep
        // their caption and their handler.
        QTest::newRow("Cancel, buttons unchanged") << QMessageBox::Cancel << false << false;
        // NoButton stands for a box closed without a choice; it must act as Cancel does.
        QTest::newRow("closed otherwise") << QMessageBox::NoButton << true << true;
    }

    // Retry runs the loop again, with the buttons as they were; anything else stops it and, with
    // ChangeButtons, hands the buttons back to the host's start handler as "Start".
    void failureAnswer()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, changeButtons);
        QFETCH(bool, reset);
        Host host;
        host.AddDisplays();
        host.goodChannel = -1;
        host.answer = answer;
        host.supporter.SetChangeButtons(changeButtons);
        host.supporter.SetCalibrating(true);
        host.Tick();

        QCOMPARE(host.boxes.size(), 1);
        QVERIFY(!host.boxes[0].calibrating);
        QCOMPARE(host.boxes[0].firstButton, QStringLiteral("Stop"));
        QCOMPARE(host.Captions(), reset ? Start : Stop);
        host.log.clear();
        host.buttons[0]->click();
        host.buttons[0]->click();
        QCOMPARE(host.log, reset ? QStringList({"start clicked", "stop clicked"})
                                 : QStringList({"stop clicked", "stop clicked"}));
        if (answer == QMessageBox::Retry) {
            QVERIFY(host.supporter.Calibrating());
            // The timer runs again: its next tick fails the same way.
            QVERIFY(host.TimerRunning());
            host.Tick();
            QCOMPARE(host.boxes.size(), 2);
        } else {
            QVERIFY(!host.supporter.Calibrating());
            QVERIFY(!host.TimerRunning());
            DeliverPostedEvents();
            QCOMPARE(host.boxes.size(), 1);
        }
    }

    void handlerNotAssigned_data()
    {
        QTest::addColumn<bool>("changeButtons");
        QTest::newRow("buttons reset") << true;
        QTest::newRow("buttons unchanged") << false;
    }

    // The tick has called OnBeginCalib; it stops, tells, and then resets the buttons.
    void handlerNotAssigned()
    {
        QFETCH(bool, changeButtons);
        Host host;
        host.AddDisplays();
        host.supporter.SetOnGetCalibString({});
        host.supporter.SetChangeButtons(changeButtons);
        host.supporter.SetCalibrating(true);
        host.log.clear();
        host.Tick();

        QCOMPARE(host.boxes.size(), 1);
        QCOMPARE(host.boxes[0].caption, QStringLiteral("OnGetCalibString Not Assigned"));
        QCOMPARE(host.boxes[0].text, QStringLiteral("Error: calibration begun, but OnGetCalibString isn't assigned."));
        QCOMPARE(host.boxes[0].icon, QMessageBox::Warning);
        QCOMPARE(host.boxes[0].buttons, QMessageBox::Ok);
        QVERIFY(!host.boxes[0].calibrating);
        QCOMPARE(host.boxes[0].firstButton, QStringLiteral("Stop"));
        QCOMPARE(host.log, changeButtons ? QStringList({"begin", "button 0", "button 1"}) : QStringList{"begin"});
        QCOMPARE(host.Captions(), changeButtons ? Start : Stop);
        QVERIFY(!host.supporter.Calibrating());
        QVERIFY(!host.TimerRunning());
        DeliverPostedEvents();
        QCOMPARE(host.log.count(QStringLiteral("begin")), 1);
    }

    void period_data()
    {
        QTest::addColumn<bool>("assignBeginCalib");
        QTest::newRow("Calibrating set True again keeps the period") << false;
        QTest::newRow("assigning OnBeginCalib restarts it") << true;
    }

    // 90 ms into a period, without letting the timer tick meanwhile; a kept period ends 10 ms later.
    void period()
    {
        QFETCH(bool, assignBeginCalib);
        Host host;
        QElapsedTimer clock;
        QList<qint64> ticks;
        TNotifyEvent recordTick;
        recordTick.Handler = [&](QObject *) { ticks << clock.elapsed(); };
        host.supporter.SetOnBeginCalib(recordTick);
        host.supporter.SetCalibrating(true);
        // Blocks the thread instead of running an event loop, so the timer goes on counting but
        // can't be delivered before the next step.
        std::this_thread::sleep_for(std::chrono::milliseconds(90));
        if (assignBeginCalib)
            host.supporter.SetOnBeginCalib(recordTick);
        else
            host.supporter.SetCalibrating(true);
        // Started 90 ms into the period, so the recorded times count from the second assignment
        // and not from the start of the calibration.
        clock.start();
        QTRY_VERIFY_WITH_TIMEOUT(!ticks.isEmpty(), WaitBoundMs);
        // Expected are about 100 ms for a restarted period and about 10 ms for a kept one. The
        // limits of 80 and 50 lie between the two with room for a timer that is early or late.
        if (assignBeginCalib)
            QVERIFY2(ticks[0] >= 80, qPrintable(QString::number(ticks[0])));
        else
            QVERIFY2(ticks[0] < 50, qPrintable(QString::number(ticks[0])));
    }

    // A good calibration keeps ticking, each tick starting with OnBeginCalib.
    void beginCalibOnEveryTick()
    {
        Host host;
        host.supporter.SetCalibrating(true);
        host.log.clear();
        for (int tick = 0; tick < 3; ++tick) {
            QVERIFY(host.TimerRunning());
            host.Tick();
        }
        QVERIFY(host.log.count(QStringLiteral("begin")) >= 3);
        QVERIFY(host.TimerRunning());
        QCOMPARE(host.log.count(QStringLiteral("get 0")), host.log.count(QStringLiteral("begin")));
        QVERIFY(host.supporter.Calibrating());
    }

    void handlerError_data()
    {
        QTest::addColumn<QString>("failAt");
        QTest::addColumn<bool>("readingsWithoutLines");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("OnBeginCalib") << "begin" << false << "begin failed" << QStringList{"begin"};
        // Channel 0 is complete, its line written to both displays, before channel 1 throws. The
        // failing call is logged, but no look-up for its line follows.
        QTest::newRow("OnGetCalibString")
            << "get 1" << false << "channel failed"
            << QStringList{"begin", "hide 0", "hide 1", "get 0", "memo", "list", "get 1 good"};
        // The empty failAt lets every handler succeed; the error comes from the supporter when it
        // finds a QLabel in place of the memo. "memo" is the last entry because the look-up
        // succeeds and the write fails, and the list is then not reached.
        QTest::newRow("writing a line") << QString() << true << "A QLabel shows no text lines to write readings into"
                                        << QStringList{"begin", "hide 0", "hide 1", "get 0", "memo"};
    }

    // The tick ends where the error arose; the error is reported and the calibration goes on.
    void handlerError()
    {
        QFETCH(QString, failAt);
        QFETCH(bool, readingsWithoutLines);
        QFETCH(QString, report);
        QFETCH(QStringList, log);
        Host host;
        host.AddDisplays();
        // Declared after the host and so destroyed first, which takes it out of the window's
        // children. In the other order the window would delete an object that lives on the stack.
        QLabel label(&host.window);
        if (readingsWithoutLines)
            host.firstReadings = &label;
        host.failAt = failAt;
        host.supporter.SetCalibrating(true);
        host.log.clear();
        host.Tick();

        QCOMPARE(host.log, log);
        QCOMPARE(host.boxes.size(), 1);
        QCOMPARE(host.boxes[0].text, report);
        QCOMPARE(host.boxes[0].icon, QMessageBox::Critical);
        // The hook answers Cancel here as well, but this is an error report and not the failure
        // box, so the answer doesn't stop the loop.
        QVERIFY(host.supporter.Calibrating());
        QCOMPARE(host.Captions(), Stop);
    }

    void handlerErrorOfAnyKind_data()
    {
        QTest::addColumn<QString>("failAt");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("report");
        // Each way into a host's handler is combined with each kind of error, and each kind brings
        // the report text expected for it.
        for (const auto &[failAt, path] : {std::pair{"begin", "OnBeginCalib"}, std::pair{"get 1", "OnGetCalibString"},
                                           std::pair{"start clicked", "Start button"}}) {
            for (const auto &[kind, report] : HandlerErrors::Kinds())
                QTest::addRow("%s: %s", path, qPrintable(kind)) << failAt << kind << report;
        }
    }

    // Whatever a host's handler raises, in a tick or behind a button the supporter handed back, reaches the
    // exception report; none of it escapes to end the program.
    void handlerErrorOfAnyKind()
    {
        QFETCH(QString, failAt);
        QFETCH(QString, kind);
        QFETCH(QString, report);
        Host host;
        host.AddDisplays();
        const bool byButton = failAt == u"start clicked";
        if (byButton) {
            // A failed calibration hands the buttons back to the host's start handler.
            host.goodChannel = -1;
            host.supporter.SetCalibrating(true);
            host.Tick();
            QCOMPARE(host.Captions(), Start);
            // Removes the failure box of the preparing tick, so that the count below is of the
            // error report alone.
            host.boxes.clear();
        }
        // Set only after the preparing tick, which has to run through without an error for the
        // buttons to be handed back.
        host.failAt = failAt;
        host.failWith = kind;
        // The tick rows need a running calibration. For the button it stays off, which also keeps
        // timer ticks out of the result.
        host.supporter.SetCalibrating(!byButton);
        if (byButton)
            host.buttons[0]->click();
        else
            host.Tick();

        QCOMPARE(host.boxes.size(), 1);
        QCOMPARE(host.boxes[0].text, report);
        QCOMPARE(host.boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(host.supporter.Calibrating(), !byButton);
    }

    // The real failure box: modal, kept on top and in front of the host's window once shown. Cancel is its
    // default button, so Enter stops the calibration rather than retrying.
    void failureBoxAsShown()
    {
        Host host;
        host.AddDisplays();
        host.goodChannel = -1;
        // Without a hook the box really opens, and Tick doesn't return until something closes it.
        TApplication::SetMessageBoxHook({});
        host.window.show();
        host.window.activateWindow();
        QVERIFY(QTest::qWaitFor([&] { return host.window.isActiveWindow(); }, WaitBoundMs));

        // The lambda only collects; the checks come after Tick. A QVERIFY failing inside it would
        // return early and leave the box open, with Tick still waiting.
        bool active = false;
        bool modal = false;
        bool onTop = false;
        bool cancelIsDefault = false;
        QString caption;
        // Queued before the tick, it runs inside the event loop of the modal box, the only place
        // from which the box can be examined and closed.
        QTimer::singleShot(0, &host.window, [&] {
            QMessageBox *box = nullptr;
            // Polled because the box may not be there, or not yet be the active window, when the
            // lambda starts.
            active = QTest::qWaitFor(
                [&] {
                    box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                    return box && box->isActiveWindow();
                },
                WaitBoundMs);
            if (!box)
                return;
            modal = box->windowModality() == Qt::ApplicationModal;
            onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            cancelIsDefault = box->defaultButton() && box->defaultButton() == box->button(QMessageBox::Cancel);
            caption = box->windowTitle();
            // The key goes to whatever has the focus, as a user's would, so the default button
            // itself is put to the test. Without focus the box is rejected instead, so that Tick
            // returns and the checks can report.
            if (active && QApplication::focusWidget())
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            else
                box->reject();
        });
        host.supporter.SetCalibrating(true);
        host.Tick();

        QCOMPARE(caption, QStringLiteral("Total A/D failure"));
        QVERIFY(active);
        QVERIFY(modal);
        QVERIFY(onTop);
        QVERIFY(cancelIsDefault);
        QVERIFY(!host.supporter.Calibrating());
        QCOMPARE(host.Captions(), Start);
    }

    // A supporter that goes mid-calibration leaves no timer behind: nothing ticks into it afterwards.
    void destroyingEndsTheCalibration()
    {
        QStringList log;
        auto *supporter = new TSetupSupporter;
        TNotifyEvent begin;
        begin.Handler = [&log](QObject *) { log << QStringLiteral("begin"); };
        supporter->SetOnBeginCalib(begin);
        TCalibEvent reading;
        reading.Handler = [](QObject *, quint8, bool *itsAllBad, QString *) { *itsAllBad = false; };
        supporter->SetOnGetCalibString(reading);
        supporter->SetCalibrating(true);
        SupporterTimer::Tick(*supporter);
        QVERIFY(!log.isEmpty());

        // Its own objects still exist while it announces its end; by then none of them may hold a timer.
        QList<QAbstractEventDispatcher::TimerInfo> timersLeft;
        connect(supporter, &QObject::destroyed, [&timersLeft](QObject *gone) {
            const QList<QObject *> objects = gone->findChildren<QObject *>() << gone;
            for (QObject *object : objects)
                timersLeft += QAbstractEventDispatcher::instance()->registeredTimers(object);
        });
        delete supporter;
        QVERIFY(timersLeft.isEmpty());
        log.clear();
        DeliverPostedEvents();
        QVERIFY(log.isEmpty());
    }

    // While the report of one tick's error is open, the ticks that fall due open no further reports.
    void ticksWaitForAnOpenReport()
    {
        Host host;
        host.failAt = QStringLiteral("begin");
        int open = 0;
        int mostOpen = 0;
        int reports = 0;
        bool tickFellDue = true;
        TApplication::SetMessageBoxHook(
            [&](const QString &, const QString &, QMessageBox::Icon, QMessageBox::StandardButtons) {
                mostOpen = std::max(mostOpen, ++open);
                // The report stays open until the timer's next tick is due, as a user reading it would keep it.
                tickFellDue = SupporterTimer::WaitUntilDue(host.supporter) && tickFellDue;
                QCoreApplication::processEvents();
                --open;
                ++reports;
                return QMessageBox::Ok;
            });
        host.supporter.SetCalibrating(true);
        QTRY_VERIFY_WITH_TIMEOUT(reports >= 2, WaitBoundMs);
        QVERIFY(tickFellDue);
        QCOMPARE(mostOpen, 1);
        QVERIFY(host.supporter.Calibrating());
    }

    void channelLineNumbersFromZero()
    {
        Host host;
        host.AddDisplays();
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, host.supporter.SetChannelLine(-1, QStringLiteral("x")));
        host.supporter.SetChannelLine(255, QStringLiteral("2.50 V"));
        QCOMPARE(host.list->count(), 256);
        QCOMPARE(host.list->item(255)->text(), QStringLiteral("Channel 255\t2.50 V"));
    }

    void displayListHoldsAtMost256()
    {
        TCalibDisplays displays;
        for (int i = 0; i < TCalibDisplays::Capacity; ++i)
            displays.Add({});
        QCOMPARE(displays.Count(), 256);
        QVERIFY_THROWS_EXCEPTION(std::length_error, displays.Add({}));
        // The refused display must leave the list as it was.
        QCOMPARE(displays.Count(), 256);
        // The last valid index is 255, so 256 is the first one out of range.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, displays[256]);
    }
};

// Supplies main with the application object the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCalibration)
#include "tst_calibration.moc"
