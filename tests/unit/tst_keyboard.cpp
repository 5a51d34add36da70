// The program's windows from the keyboard: Return and Enter press the focused button in every window, and Tab
// follows the form definition's TabOrder and TabStop, also in the popup that takes an info panel.
#include "app/MainForm.h"
#include "controls/BoardHighlight.h"
#include "controls/BoardImage.h"
#include "controls/HelpForm.h"
#include "controls/PopupForm.h"
#include "controls/RadioPanel.h"
#include "controls/SetupCtrls.h"
#include "controls/SetupSupporter.h"
#include "controls/ThreeJumper.h"
#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/FormReader.h"
#include "platform/MenuItem.h"
#include "platform/RadioButton.h"
#include "platform/Screen.h"
#include "support/TestWaits.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <algorithm>

namespace {

// The window system grants activation later, so the function waits for it and returns false if it
// has not come within WaitBoundMs. Call it before focusOn, as a widget gets the application's
// focus only in the active window.
bool showActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitFor([&] { return window->isActiveWindow(); }, WaitBoundMs);
}

// The widget must not be null, so a lookup by name has to succeed first.
bool focusOn(QWidget *widget)
{
    widget->setFocus(Qt::OtherFocusReason);
    return QTest::qWaitFor([&] { return QApplication::focusWidget() == widget; }, WaitBoundMs);
}

// The result is empty both when nothing has the focus and when the focused widget has no object
// name.
QString focusName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// The names Tab visits from the focus it finds, once round the window or until it sticks.
QStringList tabCycle()
{
    // The starting name is not repeated at the end: Panel, A, B, C and then Panel again gives four
    // names. If Tab never returns to the start, ten presses end the loop with eleven names, so the
    // caller's comparison fails instead of hanging. Stops are told apart by name only, so names
    // must be unique in the window.
    QStringList names{focusName()};
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (focusName() == names.first())
            break;
        names << focusName();
    }
    return names;
}

// The hub board's main window, shown, with its power popup open and active.
struct PowerPopup
{
    // The struct owns the form, while popup is a plain pointer got from the highlight and stays
    // null until open has clicked the menu item.
    std::unique_ptr<TMainForm> form = CreateMainForm();
    TPopupForm *popup = nullptr;

    bool open()
    {
        // The help window would open by itself soon after start and take the activation from the popup.
        TApplication::Instance()->SetOnIdle({});
        form->Show();
        if (!WaitForFirstPaints(form.get(), form->BoardImage1))
            return false;
        // The highlight passes for the sender of its own menu click. Popup() is asked only
        // afterwards, and a null result makes open return false.
        form->PowerHighlight->MenuItemClick(form->PowerHighlight);
        popup = form->PowerHighlight->Popup();
        return popup && QTest::qWaitFor([&] { return popup->isActiveWindow(); }, WaitBoundMs);
    }
};

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        RegisterSetupControls();
        TApplication::Instance();
    }
    void init()
    {
        // Qt Test runs init before each test row. The cursor is reported far outside the windows,
        // so that the place where the real pointer rests does not matter, and the application
        // state shared by the tests is reset.
        Screen::SetCursorPosOverride(QPoint(-1000, -1000));
        TApplication::Instance()->State().Reset();
    }
    // This runs after a failed test too, so the override does not outlive the test that needed it.
    void cleanup() { Screen::SetCursorPosOverride(std::nullopt); }

    void returnPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("push button, Return") << "Push" << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        // Enter is the keypad's key, which Qt reports with its own code and the keypad modifier.
        QTest::newRow("push button, Enter")
            << "Push" << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
        QTest::newRow("radio button, Return") << "Radio" << int(Qt::Key_Return) << Qt::KeyboardModifiers();
        QTest::newRow("radio button, Enter")
            << "Radio" << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    }

    // A window like a popup: a tool window, not a dialog, with its own push button and radio buttons.
    void returnPressesTheFocusedButton()
    {
        QFETCH(QString, focused);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        TForm window(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
        window.resize(300, 200);
        QStringList clicks;
        auto *push = new QPushButton(QStringLiteral("Push"), window.ClientWidget());
        push->setObjectName(QStringLiteral("Push"));
        connect(push, &QPushButton::clicked, &window, [&] { clicks << QStringLiteral("Push"); });
        // This button starts checked, so Return on the other radio button has to take the check
        // over, and Return on the push button has to leave it here. It has no object name, as no
        // row focuses it.
        auto *checked = new TRadioButton;
        checked->setParent(window.ClientWidget());
        checked->SetChecked(true);
        checked->move(0, 40);
        auto *radio = new TRadioButton;
        radio->setParent(window.ClientWidget());
        radio->setObjectName(QStringLiteral("Radio"));
        radio->move(0, 60);
        radio->SetOnClick(TNotifyEvent{[&](QObject *) { clicks << QStringLiteral("Radio"); }, QStringLiteral("r")});
        QVERIFY(showActive(&window));
        auto *target = window.findChild<QWidget *>(focused);
        QVERIFY(focusOn(target));

        QTest::keyClick(target, Qt::Key(key), modifiers);
        // The list must hold exactly one entry: a key that clicked twice, or also clicked the
        // other button, would fail here.
        QCOMPARE(clicks, QStringList{focused});
        QCOMPARE(radio->Checked(), focused == QStringLiteral("Radio"));
        QCOMPARE(checked->Checked(), focused != QStringLiteral("Radio"));
    }

    void returnInTheHelpWindow_data()
    {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<bool>("starts");
        QTest::newRow("another button presses it") << "OtherButton" << false;
        QTest::newRow("Start") << "StartButton" << true;
        QTest::newRow("rich text presses Start") << "HelpRich" << true;
    }

    void returnInTheHelpWindow()
    {
        QFETCH(QString, focused);
        QFETCH(bool, starts);
        TForm mainWindow;
        auto *supporter = new TSetupSupporter(&mainWindow);
        supporter->BuildWindows();
        THelpForm *help = supporter->HelpForm;
        QVERIFY(help);
        // A second button beside the window's own shows that Return goes to the focused button and
        // not always to Start. The rich text row is the opposite case, where the focused widget is
        // no button and Start is pressed for it.
        auto *other = new QPushButton(QStringLiteral("Other"), help->ClientWidget());
        other->setObjectName(QStringLiteral("OtherButton"));
        other->move(0, help->StartButton->y());
        int otherClicks = 0;
        connect(other, &QPushButton::clicked, help, [&] { ++otherClicks; });
        QVERIFY(showActive(help));
        auto *target = help->findChild<QWidget *>(focused);
        QVERIFY(focusOn(target));

        QTest::keyClick(target, Qt::Key_Return);
        // Start closes the help window, so its visibility tells whether Start was pressed.
        QCOMPARE(help->isVisible(), !starts);
        QCOMPARE(otherClicks, starts ? 0 : 1);
    }

    // In the power popup Return chooses the focused radio button, and on Done closes the popup.
    void returnInThePowerPopup()
    {
        PowerPopup power;
        QVERIFY(power.open());
        TMainForm &form = *power.form;
        QVERIFY(focusOn(form.ExtPowerRadio));
        QTest::keyClick(form.ExtPowerRadio, Qt::Key_Return);
        QVERIFY(form.ExtPowerRadio->Checked());
        // Choosing the radio button must also move the jumper picture, where left stands for
        // external power.
        QCOMPARE(form.BusPowerJumper0->JumperState(), TThreeJumper::jsLeft);

        auto *done = power.popup->findChild<QPushButton *>(QStringLiteral("DoneButton"));
        QVERIFY(focusOn(done));
        QTest::keyClick(done, Qt::Key_Return);
        QVERIFY(!power.popup->isVisible());
        // Closing through Done also clears the check mark on the highlight's title menu item.
        QVERIFY(!form.PowerHighlight->TitleItem()->Checked());
    }

    void tabFollowsTheDefinition_data()
    {
        QTest::addColumn<QByteArray>("controls");
        QTest::addColumn<QStringList>("tabs");
        // Radio buttons in one panel: only those with TabStop are reached by Tab, in TabOrder.
        const auto panel = [](const QByteArray &name, int tabOrder, const QByteArray &radios) {
            // The radio buttons' own object blocks are nested before the panel's closing end,
            // which makes them its children.
            return "object " + name +
                   ": TRadioPanel\n Visible = True\n TabStop = True\n TabOrder = " + QByteArray::number(tabOrder) +
                   "\n" + radios + "end\n";
        };
        // Passing an empty string leaves TabStop out of the definition, so the row tests what
        // happens without it.
        const auto radio = [](const QByteArray &name, int tabOrder, const QByteArray &more = "TabStop = True") {
            return "object " + name + ": TRadioButton\n TabOrder = " + QByteArray::number(tabOrder) + "\n " + more +
                   "\nend\n";
        };
        // The definition order C, A, B differs from the TabOrder, so a cycle that followed
        // creation order would fail.
        QTest::newRow("siblings by TabOrder")
            << panel("Panel", 0, radio("C", 2) + radio("A", 0) + radio("B", 1)) << QStringList{"Panel", "A", "B", "C"};
        QTest::newRow("TabStop False is skipped")
            << panel("Panel", 0, radio("A", 0) + radio("B", 1, "TabStop = False") + radio("C", 2))
            << QStringList{"Panel", "A", "C"};
        // No radio button here states TabStop, and only the checked one may be reached, so A and C
        // are passed over.
        QTest::newRow("a checked radio button is the group's tab stop")
            << panel("Panel", 0, radio("A", 0, "") + radio("B", 1, "Checked = True") + radio("C", 2, ""))
            << QStringList{"Panel", "B"};
        // Second is defined first but has TabOrder 1, so First and both its children must come
        // before it.
        QTest::newRow("depth first, parents by TabOrder")
            << panel("Second", 1, radio("D", 1) + radio("C", 0)) + panel("First", 0, radio("B", 1) + radio("A", 0))
            << QStringList{"First", "A", "B", "Second", "C", "D"};
    }

    void tabFollowsTheDefinition()
    {
        QFETCH(QByteArray, controls);
        QFETCH(QStringList, tabs);
        TForm form;
        form.resize(400, 300);
        ReadForm(&form, "object Form: TForm\n" + controls + "end\n", QStringLiteral("test"), QString());
        QVERIFY(showActive(&form));
        QVERIFY(focusOn(form.findChild<QWidget *>(tabs.first())));
        QCOMPARE(tabCycle(), tabs);
    }

    // The power panel moves into its popup: Tab from the panel reaches the checked power source first, then
    // leaves the radio buttons for the popup's own buttons; Shift+Tab comes back to it.
    void tabInThePowerPopup_data()
    {
        QTest::addColumn<bool>("external");
        QTest::addColumn<QString>("first");
        QTest::newRow("bus powered") << false << "BusPowerRadio";
        QTest::newRow("externally powered") << true << "ExtPowerRadio";
    }

    void tabInThePowerPopup()
    {
        QFETCH(bool, external);
        QFETCH(QString, first);
        PowerPopup power;
        // The choice is made while the panel is still in the main window, before open moves it
        // into the popup.
        if (external)
            power.form->ExtPowerRadio->SetChecked(true);
        QVERIFY(power.open());
        // The panel gets the focus without the test setting it, possibly after the activation, so
        // the test waits for it.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), power.form->PowerPanel, WaitBoundMs);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusName(), first);
        // The second Tab must pass over the other radio button, which is unchecked.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusName(), QStringLiteral("PreviousButton"));
        // Qt reports Shift+Tab as Key_Backtab, not as Key_Tab with a modifier.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusName(), first);
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
