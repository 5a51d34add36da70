// The form-definition reader: the hub board's main window as loaded, and bad definitions rejected with
// the line and the fault.
#include "Application.h"
#include "BoardImage.h"
#include "Font.h"
#include "FormReader.h"
#include "MainForm.h"
#include "MainMenu.h"
#include "MenuItem.h"
#include "Owner.h"
#include "Picture.h"
#include "SetupCtrls.h"

#include <QAction>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

class TestFormReader : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { RegisterSetupControls(); }

    void loadsTheMainWindow()
    {
        std::unique_ptr<TMainForm> form = CreateMainForm();
        QCOMPARE(form->objectName(), QStringLiteral("MainForm"));
        QCOMPARE(form->Caption(), QStringLiteral("Setup"));
        QCOMPARE(form->WindowState(), Vcl::wsMaximized);
        QCOMPARE(form->Align(), Vcl::alClient);
        QCOMPARE(QRect(form->Left(), form->Top(), form->Width(), form->Height()), QRect(304, 76, 928, 818));
        QCOMPARE(form->Color(), Colors::clWhite);
        QCOMPARE(form->Font()->Name(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(form->Font()->Height(), -11);
        QCOMPARE(form->Font()->Size(), 8);
        QCOMPARE(form->Font()->Style(), Vcl::TFontStyles());
        QCOMPARE(form->PixelsPerInch(), 96);
        QCOMPARE(form->TextHeight(), 13);
        QCOMPARE(form->OldCreateOrder(), false);
        QCOMPARE(form->OnCreate().MethodName, QStringLiteral("FormCreate"));

        QVERIFY(form->BoardImage1);
        QCOMPARE(form->BoardImage1->geometry(), QRect(150, 98, 600, 524));
        QCOMPARE(form->BoardImage1->Picture()->Width(), 600);
        QCOMPARE(form->BoardImage1->Picture()->Height(), 524);
        QCOMPARE(form->BoardImage1->Menu(), form->MainMenu1);
        QCOMPARE(form->BoardImage1->parentWidget(), form->ClientWidget());
        QVERIFY(form->BoardImage1->CenterOnForm());
        QVERIFY(form->BoardImage1->AutoSize());

        // Every component is owned by the window and found by name.
        QCOMPARE(Owner::FindComponent(form.get(), QStringLiteral("Exit2")), form->Exit2);
        QCOMPARE(Owner::OwnerOf(form->TechnicalSupport1), form.get());
    }

    void menuBarAsLoaded()
    {
        std::unique_ptr<TMainForm> form = CreateMainForm();
        QCOMPARE(form->Menu(), form->MainMenu1);
        QStringList bar;
        for (QAction *action : form->menuBar()->actions())
            bar << action->text();
        QCOMPARE(bar, QStringList({"&File", "&Help"}));

        TMenuItem *items = form->MainMenu1->Items();
        QCOMPARE(items->Item(0), form->File1);
        QCOMPARE(form->File1->Count(), 1);
        QCOMPARE(form->File1->Item(0), form->Exit2);
        QCOMPARE(form->Exit2->Caption(), QStringLiteral("&Exit"));
        QCOMPARE(form->Help1->Count(), 2);
        QCOMPARE(form->Howtousethisprogram1->Caption(), QStringLiteral("H&ow to use this program"));
        QCOMPARE(form->TechnicalSupport1->Caption(), QStringLiteral("&Technical Support"));
        QCOMPARE(form->Howtousethisprogram1->OnClick().MethodName, QStringLiteral("Howtousethisprogram1Click"));
        QCOMPARE(form->TechnicalSupport1->OnClick().MethodName, QStringLiteral("TechnicalSupport1Click"));
    }

    void exitClosesTheWindow()
    {
        std::unique_ptr<TMainForm> form = CreateMainForm();
        form->Show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->Exit2->Action()->trigger();
        QTRY_VERIFY(!form->isVisible());
    }

    void rejectsBadDefinitions_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("fault");

        // The body goes between "object MainForm: TMainForm" (line 1) and a closing "end".
        QTest::newRow("unknown class") << "  object X: TNoSuchThing\n  end" << 2 << "unknown class TNoSuchThing";
        QTest::newRow("unknown property") << "  Wibble = 3" << 2 << "unknown property Wibble of TMainForm";
        QTest::newRow("unknown nested property") << "  Font.Wibble = 3" << 2 << "unknown property Wibble of TFont";
        QTest::newRow("component name as property") << "  objectName = \"x\"" << 2 << "unknown property objectName";
        QTest::newRow("unknown reference") << "  Menu = Nowhere" << 2 << "unknown component Nowhere for Menu";
        QTest::newRow("reference of the wrong class")
            << "  Menu = Img\n  object Img: TBoardImage\n  end" << 2 << "Img is a TBoardImage, not a TMainMenu";
        QTest::newRow("text for a number") << "  Left = \"x\"" << 2 << "bad value for Left: expected a whole number";
        QTest::newRow("number too large") << "  Left = 99999999999" << 2 << "bad value for Left";
        QTest::newRow("bad number") << "  Left = 12ab" << 2 << "bad number \"12ab\"";
        QTest::newRow("unknown enum value") << "  WindowState = wsHuge" << 2 << "bad value for WindowState";
        QTest::newRow("bad boolean") << "  OldCreateOrder = Maybe" << 2 << "expected True or False";
        QTest::newRow("unknown set member") << "  object I: TBoardImage\n    Anchors = [akLeft, akNope]\n  end" << 3
                                            << "bad value for Anchors: [akLeft, akNope]";
        QTest::newRow("unknown colour") << "  Color = clPlaid" << 2 << "expected a colour";
        QTest::newRow("unknown handler") << "  OnCreate = NoSuchMethod" << 2 << "unknown method NoSuchMethod";
        QTest::newRow("handler named as text") << "  OnCreate = \"FormCreate\"" << 2 << "bad value for OnCreate";
        QTest::newRow("unterminated string") << "  Caption = \"Setup" << 2 << "unterminated string";
        QTest::newRow("unknown escape") << "  Caption = \"a\\qb\"" << 2 << "unknown escape";
        QTest::newRow("stray character") << "  Left = 5 @" << 2 << "unexpected character '@'";
        QTest::newRow("missing value") << "  Left =\n  object I: TBoardImage\n  end" << 2 << "bad value for Left";
        QTest::newRow("duplicate name") << "  object A: TBoardImage\n  end\n  object a: TBoardImage\n  end" << 4
                                        << "a component named a exists already";
        QTest::newRow("property after children") << "  object A: TBoardImage\n  end\n  Left = 3" << 4
                                                 << "property \"Left\" after the child objects of MainForm";
        QTest::newRow("menu item outside a menu") << "  object X: TMenuItem\n  end" << 2 << "must lie in a menu";
        QTest::newRow("control inside a menu") << "  object M: TMainMenu\n    object I: TBoardImage\n    end\n  end"
                                               << 3 << "a TMainMenu cannot hold the control I";
        QTest::newRow("missing picture") << "  object I: TBoardImage\n    Picture = \"nothing.jpg\"\n  end" << 3
                                         << "bad picture for Picture: cannot read picture file";
        QTest::newRow("picture outside the folder")
            << "  object I: TBoardImage\n    Picture = \"../board.jpg\"\n  end" << 3 << "bad picture name";
        QTest::newRow("picture of unknown kind") << "  object I: TBoardImage\n    Picture = \"MainForm.form\"\n  end"
                                                 << 3 << "unknown picture file extension";
        QTest::newRow("missing end") << "  object I: TBoardImage\n" << 1 << "\"MainForm\" is not closed";
        QTest::newRow("extra end") << "end" << 3 << "unexpected \"end\" after the last \"end\"";
        QString deep;
        for (int i = 0; i < 70; ++i)
            deep += QStringLiteral("object I%1: TBoardImage\n").arg(i);
        QTest::newRow("nested too deep") << deep << 65 << "objects nested deeper than 64 levels";
    }

    void rejectsBadDefinitions()
    {
        QFETCH(QString, body);
        QFETCH(int, line);
        QFETCH(QString, fault);

        TMainForm form;
        const QByteArray text = "object MainForm: TMainForm\n" + body.toUtf8() + "\nend\n";
        try {
            ReadForm(&form, text, QStringLiteral("test.form"), QStringLiteral(":"));
            QFAIL("the definition was accepted");
        } catch (const EFormError &error) {
            QVERIFY2(error.Fault().contains(fault), qPrintable(error.Message()));
            QCOMPARE(error.Line(), line);
            QVERIFY(error.Message().startsWith(QStringLiteral("test.form, line %1: ").arg(line)));
        }
        // Nothing half-built stays behind.
        QCOMPARE(Owner::Components(&form).size(), 0);
        QVERIFY(form.findChildren<TBoardImage *>().isEmpty());
    }

    void rejectsADefinitionForAnotherWindow()
    {
        TMainForm form;
        try {
            ReadForm(&form, "object F: TForm\nend\n", QStringLiteral("test.form"), QStringLiteral(":"));
            QFAIL("accepted");
        } catch (const EFormError &error) {
            QCOMPARE(error.Line(), 1);
            QVERIFY(error.Fault().contains(QStringLiteral("for a TForm, not a TMainForm")));
        }
    }

    void reportsAFailureToTheUser()
    {
        QString shown;
        TApplication::SetMessageBoxHook(
            [&](const QString &text, const QString &, QMessageBox::Icon, QMessageBox::StandardButtons) {
                shown = text;
                return QMessageBox::Ok;
            });
        int code = 0;
        try {
            TMainForm form;
            ReadForm(&form, "object MainForm: TMainForm\n  Left = x\nend\n", QStringLiteral("MainForm.form"),
                     QStringLiteral(":"));
        } catch (const EFormError &error) {
            code = ReportLoadFailure(error);
        }
        TApplication::SetMessageBoxHook({});
        QVERIFY(code != 0);
        QVERIFY2(shown.contains(QStringLiteral("MainForm.form, line 2: bad value for Left")), qPrintable(shown));
    }

    void fuzzCrashesStayFixed_data()
    {
        // Inputs that once looked dangerous: each must end in an ordinary error.
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("only object") << QByteArray("object");
        QTest::newRow("nul bytes") << QByteArray("object M\0: TMainForm", 20);
        QTest::newRow("minus alone") << QByteArray("object MainForm: TMainForm\n Left = -\nend");
        QTest::newRow("dollar alone") << QByteArray("object MainForm: TMainForm\n Left = $\nend");
        QTest::newRow("dotted name") << QByteArray("object MainForm: TMainForm\n Font. = 1\nend");
        QTest::newRow("set not closed") << QByteArray("object MainForm: TMainForm\n Font.Style = [fsBold");
    }

    void fuzzCrashesStayFixed()
    {
        QFETCH(QByteArray, text);
        TMainForm form;
        QVERIFY_THROWS_EXCEPTION(EFormError, ReadForm(&form, text, QStringLiteral("t"), QStringLiteral(":")));
    }
};

QTEST_MAIN(TestFormReader)
#include "tst_formreader.moc"
