// The form-definition reader: the hub board's main window as loaded, and bad definitions rejected with
// the line and the fault.
#include "app/MainForm.h"
#include "controls/BoardHighlight.h"
#include "controls/BoardImage.h"
#include "controls/SetupCtrls.h"
#include "controls/ThreeJumper.h"
#include "platform/Application.h"
#include "platform/Font.h"
#include "platform/FormReader.h"
#include "platform/MainMenu.h"
#include "platform/MenuItem.h"
#include "platform/Owner.h"
#include "platform/Picture.h"
#include "platform/RadioButton.h"
#include "platform/Screen.h"
#include "support/MessageBoxRecorder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray definition(const QByteArray &body)
{
    return "object MainForm: TMainForm\n" + body + "\nend\n";
}

// Everything a definition can set on the window itself: its name, its own properties and its font's, and its
// menu bar.
QVariantMap windowState(const TMainForm &form)
{
    // The name is stored by hand because objectName is declared by QObject, below the offset at
    // which the property loop starts.
    QVariantMap state;
    state.insert(QStringLiteral("name"), form.objectName());
    const auto insert = [&](const QObject *object, const QMetaObject &from) {
        // The loop starts at the first property that the class given as `from` declares and runs
        // to the last one of the object's real class. For the window that leaves out what TForm
        // inherits but keeps whatever TMainForm adds. Keys carry the real class name, as in
        // "TMainForm.Caption", so the window's and the font's properties cannot overwrite each
        // other.
        const QMetaObject *meta = object->metaObject();
        for (int i = from.propertyOffset(); i < meta->propertyCount(); ++i)
            state.insert(QLatin1String(meta->className()) + u'.' + QLatin1String(meta->property(i).name()),
                         meta->property(i).read(object));
    };
    insert(&form, TForm::staticMetaObject);
    insert(form.Font(), TFont::staticMetaObject);
    // menuWidget() only reports the bar, and is null when there is none. QMainWindow::menuBar()
    // would create an empty bar on the spot, so taking the snapshot would change the state being
    // compared.
    state.insert(QStringLiteral("menu bar"), QVariant::fromValue(static_cast<QObject *>(form.menuWidget())));
    return state;
}

// Does what a person can do with whatever the definition built: shows the window, enters, clicks and leaves
// every circle, clicks every jumper and radio button, and closes the window.
void exercise(TMainForm &form)
{
    // The callers build their windows with ReadForm() directly, so creation is run here by hand,
    // before the window is shown.
    form.DoCreate();
    form.Show();
    // A failing QVERIFY returns from this helper only. The test is marked as failed, but the
    // caller carries on with whatever follows exercise().
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::processEvents();
    // The QPointer turns null if this circle is destroyed while it is being used. A click or the
    // events handled after it may run handlers with wide effects, so the pointer is tested again
    // before each step.
    for (const QPointer<TBoardHighlight> circle : form.findChildren<TBoardHighlight *>()) {
        if (circle)
            SendMessage(circle, CM_MOUSEENTER, 0, 0);
        if (circle)
            circle->Click();
        // Work queued by the click is carried out before the pointer leaves, as it would be with a
        // person at the mouse.
        QCoreApplication::processEvents();
        if (circle)
            SendMessage(circle, CM_MOUSELEAVE, 0, 0);
    }
    // The search is made anew after the circles have been clicked, so it returns the jumpers that
    // exist at this point. findChildren() descends through all levels, so jumpers inside panels
    // are found too.
    for (const QPointer<TThreeJumper> jumper : form.findChildren<TThreeJumper *>())
        if (jumper)
            jumper->Click();
    for (const QPointer<TRadioButton> button : form.findChildren<TRadioButton *>())
        if (button)
            button->click();
    QCoreApplication::processEvents();
    // Events are processed once more after closing, so that anything the close has queued runs
    // while the window still exists.
    form.close();
    QCoreApplication::processEvents();
}

} // namespace

// A window with a picture of its own, which a definition loads in place.
class TPictureForm : public TForm
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/Picture.h")
    Q_PROPERTY(TPicture *Picture READ Picture)
public:
    // The property has a READ function and no WRITE, so a reader cannot hand the window another
    // picture. It has to load into the object returned here.
    TPicture *Picture() const { return picture_; }

private:
    // Made together with the window and not reassigned, so Picture() has an object to return from
    // the start. A picture that is not loaded is one whose Graphic() is null.
    TPicture *picture_ = new TPicture(this);
};

// QTest runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once per row. Each test builds its own window, so no
// result depends on the order of the tests.
class TestFormReader : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before all tests. The definitions name control classes as text, and those names
    // must be known before the first definition is read, or good definitions would be refused for
    // an unknown class.
    void initTestCase() { RegisterSetupControls(); }
    // Runs before every test and every data row. The cursor is reported far off any window, so
    // that hover behaviour does not depend on where the real pointer happens to be.
    void init() { Screen::SetCursorPosOverride(QPoint(-1000, -1000)); }

    void loadsTheMainWindow()
    {
        // Called without a path, CreateMainForm() loads the definition shipped with the program.
        // The values below are that definition's, and must be changed along with it.
        std::unique_ptr<TMainForm> form = CreateMainForm();
        QCOMPARE(form->objectName(), QStringLiteral("MainForm"));
        QCOMPARE(form->Caption(), QStringLiteral("Setup"));
        QCOMPARE(form->WindowState(), Vcl::wsMaximized);
        QCOMPARE(form->Align(), Vcl::alClient);
        // The window is maximized but is not shown in this test, so the position and size are
        // still the ones written in the definition and not those of the screen.
        QCOMPARE(QRect(form->Left(), form->Top(), form->Width(), form->Height()), QRect(304, 76, 928, 818));
        QCOMPARE(form->Color(), Colors::clWhite);
        QCOMPARE(form->Font()->Name(), QStringLiteral("MS Sans Serif"));
        // A negative height counts the character height in pixels. At 96 pixels per inch, 11 * 72
        // / 96 = 8.25, which gives the size of 8 points checked next.
        QCOMPARE(form->Font()->Height(), -11);
        QCOMPARE(form->Font()->Size(), 8);
        QCOMPARE(form->Font()->Style(), Vcl::TFontStyles());
        QCOMPARE(form->PixelsPerInch(), 96);
        QCOMPARE(form->TextHeight(), 13);
        QCOMPARE(form->OldCreateOrder(), false);
        // The event keeps the name of its handler beside the handler, so the binding can be
        // checked without running it.
        QCOMPARE(form->OnCreate().MethodName, QStringLiteral("FormCreate"));

        QVERIFY(form->BoardImage1);
        QCOMPARE(form->BoardImage1->geometry(), QRect(150, 98, 600, 524));
        QCOMPARE(form->BoardImage1->Picture()->Width(), 600);
        QCOMPARE(form->BoardImage1->Picture()->Height(), 524);
        QCOMPARE(form->BoardImage1->Menu(), form->MainMenu1);
        // Controls lie in the client widget and not directly in the window, so the geometry above
        // is measured from the client area's corner.
        QCOMPARE(form->BoardImage1->parentWidget(), form->ClientWidget());
        QVERIFY(form->BoardImage1->CenterOnForm());
        QVERIFY(form->BoardImage1->AutoSize());

        // Every component is owned by the window and found by name.
        QCOMPARE(Owner::FindComponent(form.get(), QStringLiteral("Exit2")), form->Exit2);
        QCOMPARE(Owner::OwnerOf(form->TechnicalSupport1), form.get());
    }

    void menuBarAsLoaded()
    {
        // Checks the same menu from two sides: first the QAction objects that Qt shows in the bar,
        // then the tree of TMenuItem objects behind them. A menu that was read but not attached
        // would pass only the second part.
        std::unique_ptr<TMainForm> form = CreateMainForm();
        QCOMPARE(form->Menu(), form->MainMenu1);
        QStringList bar;
        for (QAction *action : form->menuBar()->actions())
            bar << action->text();
        QCOMPARE(bar, QStringList({"&File", "&Help"}));

        // Items() is the root of the tree and does not appear on screen itself. Its children are
        // the entries of the bar, so Item(0) is the File menu.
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
        // Triggering the action takes the path of a user choosing the entry, so this also proves
        // that the handler named in the definition is connected.
        form->Exit2->Action()->trigger();
        // Polls for a while and does not look just once, as the window may only close when later
        // events are processed.
        QTRY_VERIFY(!form->isVisible());
    }

    void rejectsBadDefinitions_data()
    {
        // The fault column may hold just a fragment, because the test looks for it with
        // contains(). The line column must match exactly.
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("fault");

        // The body goes between "object MainForm: TMainForm" (line 1) and a closing "end".
        QTest::newRow("unknown class") << "  object X: TNoSuchThing\n  end" << 2 << "unknown class TNoSuchThing";
        QTest::newRow("unknown property") << "  Wibble = 3" << 2 << "unknown property Wibble of TMainForm";
        QTest::newRow("unknown nested property") << "  Font.Wibble = 3" << 2 << "unknown property Wibble of TFont";
        // objectName is a real, writable Qt property, so a plain property lookup would accept it.
        // The name must come from the "object" line only, and the reader has to refuse this way
        // round it.
        QTest::newRow("component name as property") << "  objectName = \"x\"" << 2 << "unknown property objectName";
        QTest::newRow("unknown reference") << "  Menu = Nowhere" << 2 << "unknown component Nowhere for Menu";
        QTest::newRow("reference of the wrong class")
            << "  Menu = Img\n  object Img: TBoardImage\n  end" << 2 << "Img is a TBoardImage, not a TMainMenu";
        QTest::newRow("text for a number") << "  Left = \"x\"" << 2 << "bad value for Left: expected a whole number";
        // The value is made of digits only but exceeds the 32-bit maximum of 2147483647. It must
        // be refused and not cut down to some other number.
        QTest::newRow("number too large") << "  Left = 99999999999" << 2 << "bad value for Left";
        QTest::newRow("bad number") << "  Left = 12ab" << 2 << "bad number \"12ab\"";
        // Font has no setter. A definition can set parts of it, such as Font.Size, but cannot
        // replace the whole.
        QTest::newRow("property that is only read") << "  Font = 3" << 2 << "property Font cannot be set";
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
        // Pictures are looked up in the folder handed to ReadForm(). A name that leads out of it
        // is refused as a name, whether or not such a file exists.
        QTest::newRow("picture outside the folder")
            << "  object I: TBoardImage\n    Picture = \"../board.jpg\"\n  end" << 3 << "bad picture name";
        QTest::newRow("picture of unknown kind") << "  object I: TBoardImage\n    Picture = \"MainForm.form\"\n  end"
                                                 << 3 << "unknown picture file extension";
        QTest::newRow("missing end") << "  object I: TBoardImage\n" << 1 << "\"MainForm\" is not closed";
        QTest::newRow("extra end") << "end" << 3 << "unexpected \"end\" after the last \"end\"";
        // A circle's panel is what it pops up, so a circle lying inside that panel would have to
        // contain its own container. This row has the circle directly in the panel.
        QTest::newRow("circle in its own panel")
            << "  object P: TRadioPanel\n    object C: TBoardHighlight\n      RadioPanel = P\n    end\n  end" << 4
            << "C names P for RadioPanel, but P contains C";
        // The circle's parent is the board and not the panel, so looking at the direct parent is
        // not enough: the check has to follow the whole chain of parents.
        QTest::newRow("circle on a board in its own panel")
            << "  object P: TRadioPanel\n    object B: TBoardImage\n      object C: TBoardHighlight\n"
               "        RadioPanel = P\n      end\n    end\n  end"
            << 5 << "C names P for RadioPanel, but P contains C";
        // Each popup would take the other circle along, and then the circle that opened it.
        QTest::newRow("circles in each other's panels")
            << "  object P1: TRadioPanel\n    object C2: TBoardHighlight\n      RadioPanel = P2\n    end\n  end\n"
               "  object P2: TRadioPanel\n    object C1: TBoardHighlight\n      RadioPanel = P1\n    end\n  end"
            << 4 << "C2 names P2 for RadioPanel, but P2 contains C2 once C1 takes P1";
        QTest::newRow("position beyond the coordinates") << "  object I: TBoardImage\n    Left = 40000\n  end" << 3
                                                         << "bad value for Left: 40000 is outside -32767..32767";
        // One more than the largest coordinate allowed, which pins down the edge of the range. The
        // row before it only shows that a control's position is limited as well.
        QTest::newRow("window beyond the coordinates")
            << "  Left = 32768" << 2 << "bad value for Left: 32768 is outside -32767..32767";
        QTest::newRow("window larger than its memory should be")
            << "  ClientHeight = 9000" << 2 << "bad value for ClientHeight: 9000 is outside 0..8192";
        QTest::newRow("panel larger than a popup should be") << "  object P: TRadioPanel\n    Width = 5000\n  end" << 3
                                                             << "bad value for Width: 5000 is outside 0..4096";
        // This number fits a 32-bit integer, so it parses without trouble and only the range check
        // can stop it, before a conversion from points to pixels could overflow.
        QTest::newRow("font size beyond the coordinates")
            << "  Font.Size = -1610612736" << 2 << "bad value for Font.Size: -1610612736 is outside";
        QTest::newRow("circle larger than its ring")
            << "  object B: TBoardImage\n    object C: TBoardHighlight\n      Width = 30000\n    end\n  end" << 4
            << "bad value for Width: 30000 is outside 0..4096";
        QTest::newRow("jumper larger than its picture") << "  object J: TThreeJumper\n    Height = 5000\n  end" << 3
                                                        << "bad value for Height: 5000 is outside 0..4096";
        // The largest 32-bit integer: adding anything to it in a layout sum would overflow, so it
        // has to be refused when read.
        QTest::newRow("bevel too wide") << "  object P: TRadioPanel\n    BevelWidth = 2147483647\n  end" << 3
                                        << "bad value for BevelWidth: 2147483647 is outside 0..100";
        // The smallest 32-bit integer, whose negation does not fit the type either. The lower
        // bound of 0 keeps it out of any arithmetic.
        QTest::newRow("negative border") << "  object P: TRadioPanel\n    BorderWidth = -2147483648\n  end" << 3
                                         << "bad value for BorderWidth: -2147483648 is outside 0..100";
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

        // A new window for every row, so nothing left by one failed read can affect the next.
        TMainForm form;
        const QByteArray text = "object MainForm: TMainForm\n" + body.toUtf8() + "\nend\n";
        try {
            // The third argument is the name shown in error messages and the fourth is the folder
            // for pictures. ":" is the root of the Qt resources built into the program.
            ReadForm(&form, text, QStringLiteral("test.form"), QStringLiteral(":"));
            QFAIL("the definition was accepted");
        } catch (const EFormError &error) {
            QVERIFY2(error.Fault().contains(fault), qPrintable(error.Message()));
            QCOMPARE(error.Line(), line);
            QVERIFY(error.Message().startsWith(QStringLiteral("test.form, line %1: ").arg(line)));
        }
        // Nothing half-built stays behind.
        QCOMPARE(Owner::Components(&form).size(), 0);
        // Components() goes by owner and findChildren() by Qt parent. An object removed from one
        // of the two structures could linger in the other, so both are checked.
        QVERIFY(form.findChildren<TBoardImage *>().isEmpty());
    }

    // What an error echoes of the definition is short and shows every byte; lines are counted whatever ends them.
    void errorsShowTheDefinitionPlainly_data()
    {
        // These rows hold the whole definition as raw bytes. NUL, invalid UTF-8 and bare CR have
        // to reach the reader unchanged, which a trip through QString would not guarantee.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("fault");
        const QByteArray header = "object MainForm: TMainForm\n";
        // A long token is echoed as its first 40 characters and three dots. For the long number
        // further down, that is the digit 1 and 39 letters.
        const QString clipped = QString(40, u'W') + QStringLiteral("...");
        QTest::newRow("long name") << header + "  " + QByteArray(1'000'000, 'W') + " = 1\nend\n"
                                   << 2 << "unknown property " + clipped + " of TMainForm";
        QTest::newRow("long class name") << header + "  object X: " + QByteArray(1'000'000, 'W') + "\n  end\nend\n"
                                         << 2 << "unknown class " + clipped;
        QTest::newRow("long number") << header + "  Left = 1" + QByteArray(1'000'000, 'W') + "\nend\n"
                                     << 2 << "bad number \"1" + QString(39, u'W') + "...\"";
        // The length is given because a constructor that takes only a C string would stop at the
        // NUL. The 16 bytes reach up to and include "end", without the last line feed.
        QTest::newRow("NUL byte") << header + QByteArray("  Left = 5 \0\nend\n", 16) << 2
                                  << "unexpected character '\\x00'";
        // The byte 0xFF occurs nowhere in valid UTF-8. It is echoed as an escape, so the message
        // stays readable text.
        QTest::newRow("byte that is not UTF-8") << header + "  Left = 5 \xff\nend\n"
                                                << 2 << "unexpected character '\\xFF'";
        // The literal is split before the "e" because a hex escape in C++ takes every hex digit
        // that follows: "\x9fe" would be read as one number too large for a char.
        QTest::newRow("letters beyond ASCII") << header + "  Gr\xc3\xb6\xc3\x9f"
                                                          "e = 1\nend\n"
                                              << 2
                                              << QString::fromUtf8("unknown property Gr\xc3\xb6\xc3\x9f"
                                                                   "e of TMainForm");
        // 0xC3 announces a two-byte character, but "(" cannot be its second byte. Only the broken
        // byte is escaped in the message, and the parenthesis stays as it is.
        QTest::newRow("string cut short") << header + "  Caption = \"ab\xc3(\"\nend\n"
                                          << 2 << "string is not UTF-8: \"ab\\xC3(\"";
        // These two bytes would decode to "/", which must be written as the single byte 0x2F. A
        // lenient decoder would let the character in under a disguise.
        QTest::newRow("overlong encoding in a string") << header + "  Caption = \"\xc0\xaf\"\nend\n"
                                                       << 2 << "string is not UTF-8: \"\\xC0\\xAF\"";
        // The three bytes would decode to U+D800, half of a surrogate pair, which is not a
        // character and is not allowed in UTF-8.
        QTest::newRow("surrogate in a string") << header + "  Caption = \"\xed\xa0\x80\"\nend\n"
                                               << 2 << "string is not UTF-8: \"\\xED\\xA0\\x80\"";
        // The doubled backslash puts the two characters \t into the definition, where they are an
        // escape for a tab. The message shows that tab as \x09 and not as a blank gap.
        QTest::newRow("control character echoed")
            << header + "  object I: TBoardImage\n    Picture = \"a\\tb/c\"\n  end\nend\n"
            << 3 << "bad picture name \"a\\x09b/c\" for Picture";
        QTest::newRow("lines ended by CR") << QByteArray("object MainForm: TMainForm\r  Left = 1\r  Wibble = 2\rend\r")
                                           << 3 << "unknown property Wibble of TMainForm";
        QTest::newRow("lines ended by CR LF")
            << QByteArray("object MainForm: TMainForm\r\n  Left = 1\r\n  Wibble = 2\r\nend\r\n") << 3
            << "unknown property Wibble of TMainForm";
        QTest::newRow("line ends mixed")
            << QByteArray("object MainForm: TMainForm\r\n  Left = 1\r  Top = 2\n\r  Wibble = 3\rend") << 5
            << "unknown property Wibble of TMainForm";
        // A CR must end the comment as well. Otherwise the comment would swallow the rest of the
        // text, and Wibble would go unnoticed.
        QTest::newRow("comment ended by CR") << QByteArray("object MainForm: TMainForm # c\r  Wibble = 2\rend") << 2
                                             << "unknown property Wibble of TMainForm";
        // The size is refused before any line is read, which is why the expected line is 0.
        const QByteArray tooLong = "  Caption = \"" + QByteArray(100'000'000, 'W') + "\"\nend\n";
        QTest::newRow("100 MB token") << header + tooLong << 0 << "the definition is larger than the limit of 4 MiB";
        QByteArray justOver = header + "  Caption = \"\"\nend\n";
        // Fills the empty caption with as many letters as bring the text to the limit, plus one.
        // The size is taken before the insertion, so the result is FormDefinitionMaxBytes + 1
        // bytes long. The first quote found is the caption's, as the header contains none.
        justOver.insert(justOver.indexOf('"') + 1, QByteArray(FormDefinitionMaxBytes - justOver.size() + 1, 'W'));
        QTest::newRow("a byte over the limit") << justOver << 0 << "the definition is larger than the limit of 4 MiB";
        QByteArray components = header;
        for (int i = 0; i <= FormMaxComponents; ++i)
            components += "  object M" + QByteArray::number(i) + ": TMainMenu\n  end\n";
        QTest::newRow("too many components")
            << components + "end\n"
            << 2 + 2 * FormMaxComponents << QStringLiteral("more than %1 components").arg(FormMaxComponents);
        QTest::newRow("string ended by CR")
            << QByteArray("object MainForm: TMainForm\r  Caption = \"Setup\r  Left = 1\rend") << 2
            << "unterminated string";
    }

    void errorsShowTheDefinitionPlainly()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        QFETCH(QString, fault);
        TMainForm form;
        try {
            ReadForm(&form, text, QStringLiteral("t"), QStringLiteral(":"));
            QFAIL("the definition was accepted");
        } catch (const EFormError &error) {
            // The whole fault is compared here, not a part of it, because how the definition is
            // quoted and clipped is the very thing under test.
            QCOMPARE(error.Fault(), fault);
            QCOMPARE(error.Line(), line);
            QCOMPARE(error.Message(), QStringLiteral("t, line %1: %2").arg(line).arg(fault));
        }
    }

    // The most components a definition may have are read, and each is found by its name.
    void readsAsManyComponentsAsAllowed()
    {
        // Exactly the limit, with the window itself not counted. One component more is the "too
        // many components" row above.
        QByteArray body;
        for (int i = 0; i < FormMaxComponents; ++i)
            body += "  object Label" + QByteArray::number(i) + ": TLabel\n  end\n";
        TMainForm form;
        ReadForm(&form, definition(body), QStringLiteral("t"), QStringLiteral(":"));
        QCOMPARE(Owner::Components(&form).size(), FormMaxComponents);
        // The names are written "Label0" and looked up as "LABEL0", so this also checks that the
        // search ignores case.
        for (int i = 0; i < FormMaxComponents; ++i)
            QVERIFY(Owner::FindComponent(&form, QStringLiteral("LABEL%1").arg(i)));
    }

    void failedReadPutsBackTheWindowsPicture()
    {
        TPictureForm form;
        QVERIFY_THROWS_EXCEPTION(EFormError, ReadForm(&form,
                                                      "object F: TPictureForm\n  Picture = \"polarity.bmp\"\n"
                                                      "  Wibble = 1\nend\n",
                                                      QStringLiteral("t"), QStringLiteral(SOURCE_DIR "/resources")));
        QVERIFY(!form.Picture()->Graphic());
    }

    // A definition read from disk must be a file: a FIFO would block the read until a writer came, a device such as
    // /dev/zero never ends, and a sparse file would be read whole before its size was refused.
    void definitionThatIsNoFileIsRefused_data()
    {
        // The kind column selects what the test puts at the path where a definition is expected.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fault");
        QTest::newRow("FIFO") << "fifo"
                              << "cannot read the form definition: it is not a regular file";
        QTest::newRow("link to /dev/zero") << "zero"
                                           << "cannot read the form definition: it is not a regular file";
        QTest::newRow("folder") << "folder"
                                << "cannot read the form definition: it is not a regular file";
        QTest::newRow("sparse 3 GB") << "sparse"
                                     << "the definition is larger than the limit of 4 MiB";
    }

    void definitionThatIsNoFileIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fault);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("MainForm.form"));
        // The POSIX calls below take the path as bytes in the file system's encoding, not as a
        // QString.
        const QByteArray encoded = QFile::encodeName(path);
        if (kind == u"fifo") {
            QCOMPARE(::mkfifo(encoded.constData(), 0600), 0);
        } else if (kind == u"zero") {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (kind == u"folder") {
            QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("MainForm.form")));
        } else {
            // The file is given its size without any data being written, so it takes up next to no
            // disk space. The cast comes before the shift because 3 << 30 is 3221225472, more than
            // a 32-bit int can hold.
            const int descriptor = ::open(encoded.constData(), O_WRONLY | O_CREAT, 0600);
            QVERIFY(descriptor >= 0);
            QCOMPARE(::ftruncate(descriptor, off_t(3) << 30), 0);
            ::close(descriptor);
        }
        // The read runs on a thread of its own so that this one can notice when it hangs. The
        // result is the fault, or an empty string if the definition was accepted, which matches
        // none of the expected texts.
        std::future<QString> read = std::async(std::launch::async, [path] {
            try {
                TMainForm form;
                ReadFormFile(&form, path);
            } catch (const EFormError &error) {
                return error.Fault();
            }
            return QString();
        });
        // Remembers that the read hung. Failing at once would not end the test, because a future
        // from std::async waits in its destructor until the thread is done, so the thread has to
        // be released first.
        bool waited = false;
        while (read.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
            // Lets a read blocked on the FIFO go on, so that the test ends and says so.
            waited = true;
            // Opening the writing end wakes a reader blocked in open(), and closing it again gives
            // the reader an end of file. With O_NONBLOCK the call fails at once if no reader is
            // there and does not block this thread too.
            const int writer = ::open(encoded.constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
        // Tested before the fault, so that a hang is reported as such and not as a text that
        // differs. The loop has ended, so get() no longer has to wait.
        QVERIFY2(!waited, "the read waited for a writer on the FIFO");
        QCOMPARE(read.get(), fault);
    }

    void rejectsADefinitionForAnotherWindow()
    {
        // TForm is a base class of TMainForm, yet it is refused: the class named on the first line
        // has to be that of the window being filled.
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
        // Has to exist before the failure is reported, so that the text of the message box is
        // recorded for the checks below.
        MessageBoxRecorder boxes;
        // Starts at 0, the value the check below refuses, so the test also fails if no exception
        // is thrown.
        int code = 0;
        try {
            TMainForm form;
            ReadForm(&form, "object MainForm: TMainForm\n  Left = x\nend\n", QStringLiteral("MainForm.form"),
                     QStringLiteral(":"));
        } catch (const EFormError &error) {
            code = ReportLoadFailure(error);
        }
        QVERIFY(code != 0);
        // value(0) yields an empty string if no box was shown. The check then fails in the
        // ordinary way and does not index an empty list.
        const QString shown = boxes.texts.value(0);
        QVERIFY2(shown.contains(QStringLiteral("MainForm.form, line 2: bad value for Left")), qPrintable(shown));
    }

    void fuzzCrashesStayFixed_data()
    {
        // Inputs that once looked dangerous: each must end in an ordinary error.
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("only object") << QByteArray("object");
        // The length of 20 covers the whole text including the NUL. Without it the array would end
        // after "object M".
        QTest::newRow("nul bytes") << QByteArray("object M\0: TMainForm", 20);
        QTest::newRow("minus alone") << QByteArray("object MainForm: TMainForm\n Left = -\nend");
        QTest::newRow("dollar alone") << QByteArray("object MainForm: TMainForm\n Left = $\nend");
        QTest::newRow("dotted name") << QByteArray("object MainForm: TMainForm\n Font. = 1\nend");
        // The text ends inside the set, so the reader has to recognise the end of the input while
        // it is still looking for "]".
        QTest::newRow("set not closed") << QByteArray("object MainForm: TMainForm\n Font.Style = [fsBold");
    }

    void fuzzCrashesStayFixed()
    {
        QFETCH(QByteArray, text);
        TMainForm form;
        // Only the type of the exception matters here. A read that succeeds or throws anything
        // else fails the row.
        QVERIFY_THROWS_EXCEPTION(EFormError, ReadForm(&form, text, QStringLiteral("t"), QStringLiteral(":")));
    }

    // Definitions the reader takes, however odd: the window they build must stand being used and closed.
    void acceptedDefinitionsRunSafely_data()
    {
        QTest::addColumn<QByteArray>("body");
        // These fragments supply only a few of the window's fields. ReadForm() accepts that unless
        // told to refuse it, so the window's handlers run while other fields are still null.
        const QByteArray jumper0 = "  object BusPowerJumper0: TThreeJumper\n    OnClick = BusPowerJumperClick\n  end\n";
        const QByteArray busRadio = "  object BusPowerRadio: TRadioButton\n    OnClick = BusPowerRadioClick\n  end\n";
        // Here the jumpers' handler runs for an event of the window, with no jumper clicked and
        // none present.
        QTest::newRow("jumper handler for the window's creation") << QByteArray("  OnCreate = BusPowerJumperClick");
        QTest::newRow("radio handler for the window's creation") << QByteArray("  OnCreate = BusPowerRadioClick");
        QTest::newRow("jumper without radio buttons") << jumper0;
        QTest::newRow("radio button without jumpers") << busRadio;
        QTest::newRow("one jumper of two") << jumper0 + busRadio;
        QTest::newRow("jumper handler on a radio button")
            << QByteArray("  object BusPowerRadio: TRadioButton\n    OnClick = BusPowerJumperClick\n  end\n") + jumper0;
        // The circle names P before P is declared. The panel's own events are bound to the power
        // handlers, so those run while the popup is being opened and closed.
        QTest::newRow("power handlers for a popup's activation")
            << QByteArray("  object B: TBoardImage\n    object C: TBoardHighlight\n      RadioPanel = P\n    end\n"
                          "  end\n  object P: TRadioPanel\n    OnActivate = BusPowerJumperClick\n"
                          "    OnDeactivate = BusPowerRadioClick\n  end\n") +
                   jumper0 + busRadio;
        // C2 opens P2, which holds C1, which opens P1. The chain ends there because P1 holds
        // nothing, unlike the rejected rows in which it leads back to the first circle.
        QTest::newRow("circle in another circle's panel")
            << QByteArray("  object B: TBoardImage\n    object C2: TBoardHighlight\n      RadioPanel = P2\n    end\n"
                          "  end\n  object P1: TRadioPanel\n  end\n  object P2: TRadioPanel\n"
                          "    object C1: TBoardHighlight\n      RadioPanel = P1\n    end\n  end");
        QTest::newRow("circle on the window itself")
            << QByteArray("  object C: TBoardHighlight\n    RadioPanel = P\n  end\n  object P: TRadioPanel\n  end");
    }

    void acceptedDefinitionsRunSafely()
    {
        QFETCH(QByteArray, body);
        auto form = std::make_unique<TMainForm>();
        ReadForm(form.get(), definition(body), QStringLiteral("test.form"), QStringLiteral(":"));
        exercise(*form);
        // Destroys the window inside the test, so that a fault in taking it down after use is put
        // down to this row.
        form.reset();
    }

    // A definition that fails part way leaves the window exactly as it found it, pointing at nothing the reader
    // has removed.
    void failedReadLeavesTheWindowAsItWas_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("withMenu");
        // Covers plain values, a nested font property, an event, a reference and the window state,
        // each of which the reader may have to put back in its own way. Menu refers to a component
        // that is declared later or, in the "bad property" rows, not at all.
        const QByteArray windowProperties = "  Caption = \"Read\"\n  Left = 5\n  Width = 300\n  Color = clWhite\n"
                                            "  Font.Height = -20\n  OnCreate = FormCreate\n  Menu = MainMenu1\n"
                                            "  WindowState = wsMaximized\n";
        const QByteArray components = "  object MainMenu1: TMainMenu\n    object File1: TMenuItem\n    end\n  end\n"
                                      "  object BoardImage1: TBoardImage\n  end\n";
        const QByteArray badProperty = windowProperties + "  Wibble = 1\n";
        const QByteArray badReference = windowProperties + components + "  object I: TBoardImage\n    First = X\n  end";
        // BusPowerRadio is a field of the window that holds a radio button. A label of that name
        // cannot be put into it, so the read fails because of the field and not because of the
        // text.
        const QByteArray badField = windowProperties + components + "  object BusPowerRadio: TLabel\n  end";
        // Every body is read into a window without a menu and into one that has a menu. In the
        // first case the reader must go back to no menu, in the second to the very menu that was
        // there.
        for (const bool withMenu : {false, true}) {
            const char *menu = withMenu ? ", window with a menu" : "";
            QTest::addRow("bad property%s", menu) << badProperty << withMenu;
            QTest::addRow("bad reference%s", menu) << badReference << withMenu;
            QTest::addRow("field of the wrong class%s", menu) << badField << withMenu;
        }
    }

    void failedReadLeavesTheWindowAsItWas()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, withMenu);
        TMainForm form;
        form.SetCaption(QStringLiteral("Before"));
        TMainMenu *menu = nullptr;
        if (withMenu) {
            menu = new TMainMenu(&form);
            form.SetMenu(menu);
        }
        // Taken after the caption and menu are set, so it describes the window exactly as the
        // reader receives it.
        const QVariantMap before = windowState(form);
        QVERIFY_THROWS_EXCEPTION(EFormError,
                                 ReadForm(&form, definition(body), QStringLiteral("t"), QStringLiteral(":")));
        const QVariantMap after = windowState(form);
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
        QCOMPARE(form.Menu(), menu);
        QCOMPARE(Owner::Components(&form), withMenu ? QList<QObject *>({menu}) : QList<QObject *>());
        // Comparing values would not reveal a pointer to a removed object that is kept elsewhere.
        // Showing, using and closing the window makes such a pointer matter.
        exercise(form);
    }

    // The main window counts on its fields: a definition whose components no longer match them is refused on the
    // line of the window's object, naming the first field in the window's order.
    void mainWindowRefusesAFieldWithoutItsComponent_data()
    {
        QTest::addColumn<QStringList>("renamed");
        QTest::addColumn<QString>("fault");
        QTest::newRow("one") << QStringList{"BusPowerRadio"} << "field BusPowerRadio has no component";
        // Label2 is renamed first, but the fault names Label1, because the order is that of the
        // window's fields. The second missing field is only counted.
        QTest::newRow("two") << QStringList{"Label2", "Label1"} << "field Label1 has no component, nor have 1 more";
    }

    void mainWindowRefusesAFieldWithoutItsComponent()
    {
        QFETCH(QStringList, renamed);
        QFETCH(QString, fault);
        QFile shipped(QString::fromLatin1(TMainForm::DefinitionFile));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QByteArray text = shipped.readAll();
        for (const QString &name : renamed) {
            // The colon is part of the search, so that a name which is merely the beginning of a
            // longer one is not matched.
            const QByteArray object = "object " + name.toLatin1() + ':';
            QVERIFY(text.contains(object));
            // Only the name changes. No line is added or removed, so the line numbers of the
            // shipped definition stay valid.
            text.replace(object, "object Renamed" + name.toLatin1() + ':');
        }
        QTemporaryDir folder;
        QFile definition(folder.filePath(QStringLiteral("MainForm.form")));
        QVERIFY(definition.open(QIODevice::WriteOnly) && definition.write(text) == text.size());
        // Closing writes out what is still buffered. CreateMainForm() opens the file by its name
        // and has to find it complete.
        definition.close();
        // Pictures are looked up beside the definition. Without these copies the load would fail
        // on a missing picture and not on the missing field.
        for (const QString &picture : {QStringLiteral("board.jpg"), QStringLiteral("polarity.bmp")})
            QVERIFY(QFile::copy(QStringLiteral(":/") + picture, folder.filePath(picture)));

        try {
            CreateMainForm(definition.fileName());
            QFAIL("the definition was accepted");
        } catch (const EFormError &error) {
            QCOMPARE(error.Message(), QStringLiteral("MainForm.form, line 3: ") + fault);
        }
    }

    // Only the fields of the window's own class take components by name: a component may share its name with a
    // property every window has (its font, its menu) without becoming that property.
    void componentNamedLikeAWindowPropertyIsNoField_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("label named Font") << QByteArray("  object Font: TLabel\n  end");
        QTest::newRow("label named Menu") << QByteArray("  object Menu: TLabel\n  end");
        QTest::newRow("menu named Menu") << QByteArray("  object Menu: TMainMenu\n  end");
    }

    void componentNamedLikeAWindowPropertyIsNoField()
    {
        QFETCH(QByteArray, body);
        TMainForm form;
        // Kept to prove that the window still has the same font object afterwards, and not just
        // one with equal values.
        TFont *font = form.Font();
        try {
            ReadForm(&form, definition(body), QStringLiteral("t"), QStringLiteral(":"));
        } catch (const EFormError &error) {
            QFAIL(qPrintable(error.Message()));
        }
        QCOMPARE(Owner::Components(&form).size(), 1);
        QCOMPARE(form.Font(), font);
        // This holds for the TMainMenu row too: a menu of the right class is attached only by a
        // "Menu =" line, not by being called Menu.
        QCOMPARE(form.Menu(), nullptr);
        QCOMPARE(form.menuWidget(), nullptr);
    }

    // Refused, the read takes back the fields it had filled along with everything else it made.
    void refusedUnboundFieldLeavesTheWindowEmpty()
    {
        TMainForm form;
        const QByteArray body =
            "  object BusPowerJumper0: TThreeJumper\n  end\n  object BusPowerRadio: TRadioButton\n  end";
        try {
            // The last argument makes the read insist that every field is filled. Without it,
            // definitions as sparse as this one are accepted.
            ReadForm(&form, definition(body), QStringLiteral("t"), QStringLiteral(":"), TUnboundFields::Refused);
            QFAIL("the definition was accepted");
        } catch (const EFormError &error) {
            // Two fields are filled, MainMenu1 is named and 37 more are counted, which makes 40 in
            // all. Adding a component field to the window changes the number.
            QCOMPARE(error.Message(), QStringLiteral("t, line 1: field MainMenu1 has no component, nor have 37 more"));
        }
        // The components are gone, so a field still set would point at a destroyed object. Both
        // fields must be null again.
        QVERIFY(!form.BusPowerJumper0 && !form.BusPowerRadio);
        QVERIFY(Owner::Components(&form).isEmpty());
    }
};

// Supplies main() with the application object that widgets need before they can be created. The
// .moc file is included below because the classes with Q_OBJECT are defined in this source file
// and not in a header.
QTEST_MAIN(TestFormReader)
#include "tst_formreader.moc"
