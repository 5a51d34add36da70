// The hub board's main window as a user meets it: its generated menus, the guided tour's start and the
// power setting kept in step between the jumper pictures and the radio buttons.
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
#include "platform/Image.h"
#include "platform/Label.h"
#include "platform/MainMenu.h"
#include "platform/MenuItem.h"
#include "platform/Picture.h"
#include "platform/RadioButton.h"
#include "platform/Screen.h"
#include "support/TestWaits.h"

#include <QTest>

namespace {

std::unique_ptr<TMainForm> shownMainForm()
{
    std::unique_ptr<TMainForm> form = CreateMainForm();
    form->Show();
    if (!WaitForFirstPaints(form.get(), form->BoardImage1))
        return nullptr;
    return form;
}

// Joins each direct child's caption and object name, such as "&File=File1", in menu order. It does
// not descend, so each submenu needs a call of its own.
QStringList captionsAndNames(const TMenuItem *menu)
{
    QStringList result;
    for (int i = 0; i < menu->Count(); ++i)
        result << menu->Item(i)->Caption() + u'=' + menu->Item(i)->objectName();
    return result;
}

} // namespace

class TestMainForm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { RegisterSetupControls(); }
    void init()
    {
        Screen::SetCursorPosOverride(QPoint(-1000, -1000));
        TApplication::Instance()->State().Reset();
    }

    void generatedMenus()
    {
        auto form = shownMainForm();
        QVERIFY(form);
        TMenuItem *bar = form->MainMenu1->Items();
        // Order matters here as well as content: the checks below reach Settings and Options by
        // their positions 1 and 2 in the bar.
        QCOMPARE(captionsAndNames(bar),
                 QStringList({"&File=File1", "&Settings=Settings1", "&Options=Options1", "&Help=Help1"}));
        QCOMPARE(captionsAndNames(form->File1), QStringList({"&Exit=Exit2"}));
        QCOMPARE(captionsAndNames(bar->Item(1)), QStringList({"&External Power Selection=ExternalPowerSelection1"}));
        QCOMPARE(captionsAndNames(bar->Item(2)),
                 QStringList({"USB &Upstream=USBUpstream1", "DC &Power=DCPower1", "Power &LED=PowerLED1",
                              "USB &Downstream=USBDownstream1", "Downstream Power LEDs=DownstreamPowerLEDs1",
                              "Port &Fault LEDs=PortFaultLEDs1", "&External LEDs=ExternalLEDs1"}));
    }

    void circlesPanelsAndGroupsAsDefined()
    {
        // The form is created but never shown, so everything checked here must already hold after
        // creation.
        auto form = CreateMainForm();
        QCOMPARE(form->BoardImage1->findChildren<TBoardHighlight *>().size(), 17);
        QCOMPARE(form->PowerHighlight->HighlightType(), TBoardHighlight::htSettings);
        QCOMPARE(form->USBDownstreamHighlight3->geometry(), QRect(478, 380, 122, 84));
        // The group contains the circle it is asked of, and the comparison is sensitive to order:
        // 1, 0, 2.
        QCOMPARE(form->DCINHighlight0->Group(),
                 (QList<TBoardHighlight *>{form->DCINHighlight1, form->DCINHighlight0, form->DCINHighlight2}));
        QCOMPARE(form->LEDDownstreamHighlight2->RadioPanel(), form->LEDDownstreamPanel);
        QCOMPARE(form->BoardImage1->First(), form->DCINHighlight0);
        QCOMPARE(form->PowerPanel->geometry(), QRect(289, 352, 304, 73));
        QCOMPARE(form->USBUpstreamPanel->Lines(),
                 QStringList({"The \"upstream\" USB port has a USB type B socket, and an alternate connector for "
                              "embedded applications."}));
        // In a form not yet shown isVisible() is false for every child. isVisibleTo() asks instead
        // whether the panel would appear along with the form, so it can tell a hidden panel from a
        // shown one.
        QVERIFY(!form->PowerPanel->isVisibleTo(form.get()));
        QCOMPARE(form->Image1->size(), QSize(112, 48));
        QCOMPARE(form->Label2->Caption(), QStringLiteral("VBUS"));
    }

    void startingTheTourOpensDcPowerKept()
    {
        auto form = shownMainForm();
        QVERIFY(form);
        // As a person starts it: from the help window, once it has come up and taken the focus. Started before
        // that, the tour's popup would lose the focus to the help window arriving after it.
        QTRY_VERIFY_WITH_TIMEOUT(form->SetSup && form->SetSup->HelpForm && form->SetSup->HelpForm->isActiveWindow(),
                                 WaitBoundMs);
        form->SetSup->HelpForm->StartButtonClick(nullptr);
        TPopupForm *popup = form->DCINHighlight0->Popup();
        // Checked without waiting: the popup has to be open by the time the click handler returns.
        QVERIFY(popup && popup->isVisible());
        QCOMPARE(popup->windowTitle(), QStringLiteral("DC Power"));
        QVERIFY(form->DCINHighlight0->Pinned());
        QVERIFY(form->DCINHighlight0->TitleItem()->Checked());
        QVERIFY(form->DCINHighlight1->Hovered() && form->DCINHighlight2->Hovered());
        // The popup's activation is queued: the group lights when it arrives.
        QTRY_VERIFY_WITH_TIMEOUT(form->DCINHighlight2->Lit(), WaitBoundMs);
        // The polarity picture sits above the text.
        QCOMPARE(form->Image1->window(), popup);
        // With window() being the popup, the picture now lives in the popup's widget tree and
        // shows with it.
        QVERIFY(form->Image1->isVisible());
        // Next goes on to the following title of the Options menu.
        form->DCINHighlight0->NextClick();
        // The first popup is hidden, not destroyed, by the step to the next title; the pointer
        // taken above is still used here. In the Options menu "Power LED" follows "DC Power".
        QVERIFY(!popup->isVisible());
        QVERIFY(form->LEDUpstreamHighlight->Popup() && form->LEDUpstreamHighlight->Popup()->isVisible());
        QCOMPARE(form->LEDUpstreamHighlight->Popup()->windowTitle(), QStringLiteral("Power LED"));
    }

    // A window manager that maps a window maximised may publish no state for a moment before the maximised one (the
    // window already at the maximised size). A request for the designed bounds made then is one it ignores without a
    // word, while the toolkit takes it as done: the window would be laid out for a size it does not have.
    void momentaryNormalStateKeepsTheMaximisedSize()
    {
        auto form = shownMainForm();
        QVERIFY(form);
        const QRect maximised = form->geometry();
        QCOMPARE(form->OuterGeometry(), form->screen()->availableGeometry());

        form->overrideWindowState(Qt::WindowNoState);
        // The frame read again, or a configuration that changes nothing, in the same moment.
        QMoveEvent unchanged(maximised.topLeft(), maximised.topLeft());
        QCoreApplication::sendEvent(form.get(), &unchanged);
        QCoreApplication::processEvents();
        QCOMPARE(form->geometry(), maximised);
        form->overrideWindowState(Qt::WindowMaximized);
        QCoreApplication::processEvents();
        QCOMPARE(form->geometry(), maximised);
    }

    void powerSelectionKeepsJumpersAndButtonsInStep()
    {
        auto form = shownMainForm();
        QVERIFY(form);
        const auto state = [&] {
            return QStringLiteral("%1 %2 %3 %4")
                .arg(form->BusPowerJumper0->JumperState())
                .arg(form->BusPowerJumper1->JumperState())
                .arg(form->BusPowerRadio->Checked())
                .arg(form->ExtPowerRadio->Checked());
        };
        const QString bus = QStringLiteral("%1 %1 1 0").arg(int(TThreeJumper::jsRight));
        const QString external = QStringLiteral("%1 %1 0 1").arg(int(TThreeJumper::jsLeft));
        QCOMPARE(state(), bus);

        form->PowerHighlight->MenuItemClick(form->PowerHighlight);
        QVERIFY(form->BusPowerJumper1->isVisible());
        QTest::mouseClick(form->BusPowerJumper1, Qt::LeftButton);
        QCOMPARE(state(), external);
        // The test's own clicks carry times half a second apart, so this one is no second press of a double click.
        QTest::mouseClick(form->BusPowerJumper0, Qt::LeftButton);
        QCOMPARE(state(), bus);

        form->ExtPowerRadio->click();
        QCOMPARE(state(), external);
        form->ExtPowerRadio->click(); // already checked: nothing changes
        QCOMPARE(state(), external);
        form->BusPowerRadio->SetChecked(true);
        QCOMPARE(state(), bus);
    }
};

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
