// Every component a person clicks runs its OnClick handler as the event loop's own work and then emits Clicked:
// the signal follows the handler, and whatever the handler raises reaches the exception report instead of
// ending the program.
#include "controls/BoardHighlight.h"
#include "controls/SetupCtrls.h"
#include "controls/ThreeJumper.h"
#include "platform/Application.h"
#include "platform/Button.h"
#include "platform/Form.h"
#include "platform/MenuItem.h"
#include "platform/RadioButton.h"
#include "support/HandlerErrors.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestWaits.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// One component on a window of its own, with its Clicked signal and the way a person clicks it.
struct Clickable
{
    // The window is the one owner here: a control is made its Qt child in place(), so the raw
    // pointer below is valid for as long as the window lives and must not be deleted separately.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QObject *component = nullptr;
    QMetaMethod clicked;
    std::function<void()> click;
};

// clickable() picks a branch by these exact words. "radio button checked by code" shares the radio
// branch by its beginning and then swaps the click by its ending "by code". A name that fits no
// branch would leave component null and click empty, so a new entry here needs a branch there.
const QStringList Paths{"button", "radio button", "radio button checked by code", "menu item", "circle", "jumper"};

// Circles and jumpers take a real mouse click; a button's click() is what a press, Space or Return comes to.
std::unique_ptr<Clickable> clickable(const QString &path)
{
    auto made = std::make_unique<Clickable>();
    QWidget *window = made->window.get();
    // Sets the common case, a left mouse click in the middle of the control. The stored lambda
    // copies the control pointer, because it is called after this function has returned; the outer
    // lambda may use references, as it runs only inside it.
    const auto place = [&](QWidget *control, QMetaMethod clicked) {
        control->setParent(window);
        made->component = control;
        made->clicked = clicked;
        made->click = [control] { QTest::mouseClick(control, Qt::LeftButton); };
    };
    if (path == u"button") {
        auto *button = new TButton(window);
        place(button, QMetaMethod::fromSignal(&TButton::Clicked));
        // Has to come after place(), which would otherwise overwrite it with the mouse click.
        made->click = [button] { button->click(); };
    } else if (path.startsWith(u"radio button")) {
        auto *radio = new TRadioButton(window);
        place(radio, QMetaMethod::fromSignal(&TRadioButton::Clicked));
        made->click = [radio] { radio->click(); };
        if (path.endsWith(u"by code"))
            made->click = [radio] { radio->SetChecked(true); };
    } else if (path == u"menu item") {
        auto *item = new TMenuItem(window);
        made->component = item;
        made->clicked = QMetaMethod::fromSignal(&TMenuItem::Clicked);
        // A menu item is not a widget on this window, so it bypasses place() and is started
        // through its action.
        made->click = [item] { item->Action()->trigger(); };
    } else if (path == u"circle") {
        auto *circle = new TBoardHighlight(window);
        // Keeps the circle from building a popup of its own, so the row is about the click alone.
        circle->SetCreatePopup(false);
        place(circle, QMetaMethod::fromSignal(&TBoardHighlight::Clicked));
    } else if (path == u"jumper") {
        place(new TThreeJumper(window), QMetaMethod::fromSignal(&TThreeJumper::Clicked));
    }
    // Showing comes last because Qt shows the children a window already has, while a child added
    // to a visible window stays hidden and could not take the mouse click.
    window->resize(200, 100);
    window->show();
    return made;
}

} // namespace

class TestHandlers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { RegisterSetupControls(); }

    void init() { boxes.emplace(); }

    void cleanup() { boxes.reset(); }

    void clickRunsTheHandlerThenSignals_data()
    {
        QTest::addColumn<QString>("path");
        for (const QString &path : Paths)
            QTest::newRow(qPrintable(path)) << path;
    }

    void clickRunsTheHandlerThenSignals()
    {
        QFETCH(QString, path);
        // The leading colons are needed: the new variable hides the function of the same name from
        // its own initializer.
        const std::unique_ptr<Clickable> clickable = ::clickable(path);
        QVERIFY(QTest::qWaitForWindowExposed(clickable->window.get(), WaitBoundMs));
        // The spy must exist before the handler is built, because the handler reads its count.
        QSignalSpy clicked(clickable->component, clickable->clicked);
        QList<QObject *> senders;
        QList<int> signalsBeforeHandler;
        TNotifyEvent onClick;
        onClick.Handler = [&](QObject *sender) {
            senders << sender;
            // Notes how many signals had arrived when the handler ran: 0 if the handler came
            // first, 1 if the signal did.
            signalsBeforeHandler << int(clicked.count());
        };
        // Setting the handler by property name lets one test serve unrelated classes.
        // setProperty() returns false when the class declares no such property, so the check also
        // proves that OnClick exists.
        QVERIFY(clickable->component->setProperty("OnClick", QVariant::fromValue(onClick)));

        clickable->click();
        // Comparing with a one-element list checks two things at once: the handler ran exactly
        // once, and its sender was the component itself.
        QCOMPARE(senders, QList<QObject *>{clickable->component});
        QCOMPARE(signalsBeforeHandler, QList<int>{0});
        QCOMPARE(clicked.count(), 1);
    }

    void handlerErrorOfAnyKind_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("report");
        // Crosses the paths with the kinds of error, so six paths and, say, three kinds would give
        // eighteen rows.
        for (const QString &path : Paths)
            for (const auto &[kind, report] : HandlerErrors::Kinds())
                QTest::addRow("%s: %s", qPrintable(path), qPrintable(kind)) << path << kind << report;
    }

    // The error is reported once, and the click goes on: its signal still follows.
    void handlerErrorOfAnyKind()
    {
        QFETCH(QString, path);
        QFETCH(QString, kind);
        QFETCH(QString, report);
        const std::unique_ptr<Clickable> clickable = ::clickable(path);
        QVERIFY(QTest::qWaitForWindowExposed(clickable->window.get(), WaitBoundMs));
        QSignalSpy clicked(clickable->component, clickable->clicked);
        TNotifyEvent failing;
        failing.Handler = [kind](QObject *) { HandlerErrors::Raise(kind); };
        QVERIFY(clickable->component->setProperty("OnClick", QVariant::fromValue(failing)));

        clickable->click();
        QCOMPARE(boxes->texts, QStringList{report});
        QCOMPARE(clicked.count(), 1);
    }

    void createHandlerErrorOfAnyKind_data() { HandlerErrors::AddKindRows(); }

    // OnCreate runs before the event loop, where nothing else would catch what it raises.
    void createHandlerErrorOfAnyKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, report);
        TForm form;
        TNotifyEvent failing;
        failing.Handler = [kind](QObject *) { HandlerErrors::Raise(kind); };
        QVERIFY(form.setProperty("OnCreate", QVariant::fromValue(failing)));
        form.DoCreate();
        QCOMPARE(boxes->texts, QStringList{report});
    }

private:
    std::optional<MessageBoxRecorder> boxes;
};

QTEST_MAIN(TestHandlers)
#include "tst_handlers.moc"
