// The German translation as the program looks it up: the form definition's texts by the definition's name and
// each text's place, English wherever no translation is found, and the help text's formatting kept.
#include "app/Language.h"
#include "app/MainForm.h"
#include "controls/SetupCtrls.h"
#include "controls/SetupSupporter.h"
#include "platform/Font.h"
#include "platform/FormReader.h"
#include "platform/Label.h"
#include "platform/RichText.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTranslator>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The run of the document that holds exactly this text, if any.
std::optional<QTextCharFormat> runFormat(const QTextDocument &document, const QString &text)
{
    // A fragment is a stretch of characters sharing one format, and the comparison takes its whole
    // text. A phrase broken by a change of format, or one that is only part of a longer run, is
    // therefore not found. The first match in document order wins.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto run = block.begin(); !run.atEnd(); ++run)
            if (run.fragment().text() == text)
                return run.fragment().charFormat();
    return std::nullopt;
}

} // namespace

// The tests share one installed German translator. followsTheLocale takes it off for its own
// look-ups and must put it back, or whatever runs afterwards would see English.
class TestTranslation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void looksUpDefinitionTexts_data();
    void looksUpDefinitionTexts();
    void helpTextKeepsItsFormatting();
    void namesTextProperties();
    void followsTheLocale_data();
    void followsTheLocale();

private:
    // installTranslator takes no ownership, so the translator lives here as long as the test
    // object. It has no parent, which keeps it out of the search that followsTheLocale makes among
    // the application's children.
    QTranslator german_;
};

void TestTranslation::initTestCase()
{
    RegisterSetupControls();
    // A failure in initTestCase makes Qt Test skip all the tests, so none runs against English
    // texts for want of the translation.
    QVERIFY(german_.load(QStringLiteral(":/i18n/settings_de.qm")));
    QVERIFY(QCoreApplication::installTranslator(&german_));
}

void TestTranslation::looksUpDefinitionTexts_data()
{
    QTest::addColumn<QByteArray>("definition");
    QTest::addColumn<QString>("component");
    QTest::addColumn<QByteArray>("property");
    // A QVariant, because a caption is compared as a string and Lines as a string list.
    QTest::addColumn<QVariant>("expected");

    // Indented as a nested object, so that rows can put it between a root's opening line and its
    // "end", or replace a name or the words first.
    const QByteArray radio = "  object ExtPowerRadio: TRadioButton\n    Caption = \"External Powered\"\n  end\n";
    QTest::newRow("in its place") << "object MainForm: TMainForm\n" + radio + "end\n"
                                  << "ExtPowerRadio" << QByteArray("Caption") << QVariant(u"Extern versorgt"_s);
    QTest::newRow("the window's own") << QByteArray("object MainForm: TMainForm\n  Caption = \"Setup\"\nend\n")
                                      << "MainForm" << QByteArray("Caption") << QVariant(u"Einrichtung"_s);
    QTest::newRow("lines") << QByteArray("object MainForm: TMainForm\n  object LEDUpstreamPanel: TRadioPanel\n"
                                         "    Lines = (\"This is an overall power LED.\")\n  end\nend\n")
                           << "LEDUpstreamPanel" << QByteArray("Lines")
                           << QVariant(QStringList{u"Dies ist die allgemeine Betriebs-LED."_s});
    // A place the translation does not know takes the words' one translation in the definition, as Qt's look-up
    // does for a disambiguation it does not know.
    QTest::newRow("a new place") << "object MainForm: TMainForm\n" +
                                        QByteArray(radio).replace("ExtPowerRadio", "OtherPowerRadio") + "end\n"
                                 << "OtherPowerRadio" << QByteArray("Caption") << QVariant(u"Extern versorgt"_s);
    // The same words at the same component stay English here, since only the root's name differs:
    // that name is part of the look-up.
    QTest::newRow("another definition") << "object OtherForm: TMainForm\n" + radio + "end\n"
                                        << "ExtPowerRadio" << QByteArray("Caption") << QVariant(u"External Powered"_s);
    QTest::newRow("words without a translation")
        << "object MainForm: TMainForm\n" + QByteArray(radio).replace("External Powered", "Powered from afar") + "end\n"
        << "ExtPowerRadio" << QByteArray("Caption") << QVariant(u"Powered from afar"_s);
    // The array holds a NUL inside the caption besides its own terminator. The size less one drops
    // only the terminator, whereas building the QByteArray from the pointer alone would stop after
    // "Se". The expected text counts six characters: S, e, NUL, t, u, p.
    static const char withNul[] = "object MainForm: TMainForm\n  Caption = \"Se\0tup\"\nend\n";
    QTest::newRow("a text no C string carries") << QByteArray(withNul, sizeof withNul - 1) << "MainForm"
                                                << QByteArray("Caption") << QVariant(QString::fromUtf8("Se\0tup", 6));
}

void TestTranslation::looksUpDefinitionTexts()
{
    QFETCH(QByteArray, definition);
    QFETCH(QString, component);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, expected);

    TMainForm form;
    ReadForm(&form, definition, QStringLiteral("test.form"), QStringLiteral(SOURCE_DIR "/resources"));
    // findChild searches only below the form, so a row about the root itself has to be matched by
    // name first. The name is read after ReadForm has run.
    const QObject *object = component == form.objectName() ? &form : form.findChild<QObject *>(component);
    QVERIFY(object);
    QCOMPARE(object->property(property.constData()), expected);
}

void TestTranslation::helpTextKeepsItsFormatting()
{
    QTextDocument document;
    // Latin-1 has no „ or “ and toLatin1 would lose them, yet they are expected below. The help
    // text must therefore carry such characters in escaped form before this conversion.
    ReadRichText(HelpText(u"Quenvo"_s, u"Portavo"_s, false, true, true).toLatin1(), document);
    const QString text = document.toPlainText();
    // toPlainText ends a paragraph with a newline, so the final \n also checks that the title
    // stands in a paragraph of its own.
    QVERIFY2(text.startsWith(u"Einstellungsprogramm für Quenvo Portavo\n"_s), qPrintable(text));
    QVERIFY(text.contains(u"damit sein Hinweisfenster geöffnet bleibt."_s));
    QVERIFY(text.contains(u"der Eintrag „Installierte Portavo-Karten anzeigen“ im Menü „Datei“."_s));

    const QColor yellow(255, 255, 64), blue(64, 64, 255), red(255, 64, 64);
    const struct
    {
        const char *run;
        bool bold;
        QColor colour;
        qreal size;
    } runs[] = {
        {"Einstellungsprogramm für Quenvo Portavo", true, QColor(64, 64, 64), 16},
        {"Gelbe Kreise", true, yellow, 12},
        {"Blaue Kreise", true, blue, 12},
        {"Rote Kreise", true, red, 12},
        {"Einrichtungskreise", false, yellow, 12},
        {"Kalibrierungskreise", false, red, 12},
        {"Funktionen", false, blue, 12},
        {"Hinweis:", true, QColor(64, 64, 64), 16},
    };
    for (const auto &run : runs) {
        const std::optional<QTextCharFormat> format = runFormat(document, QString::fromUtf8(run.run));
        // Names the missing run in the failure and returns before the empty optional is
        // dereferenced.
        QVERIFY2(format, run.run);
        QCOMPARE(format->fontWeight(), int(run.bold ? QFont::Bold : QFont::Normal));
        QCOMPARE(format->foreground().color(), run.colour);
        QCOMPARE(format->fontPointSize(), run.size);
    }
}

// A class names its own texts and inherits its bases'; names and file names are no texts.
void TestTranslation::namesTextProperties()
{
    QVERIFY(IsTranslatedProperty(&TLabel::staticMetaObject, "Caption"));
    QVERIFY(IsTranslatedProperty(&TLabel::staticMetaObject, "Hint"));
    QVERIFY(IsTranslatedProperty(&TMainForm::staticMetaObject, "Caption"));
    QVERIFY(IsTranslatedProperty(&TSetupSupporter::staticMetaObject, "CallHow"));
    QVERIFY(!IsTranslatedProperty(&TSetupSupporter::staticMetaObject, "CompanyName"));
    QVERIFY(!IsTranslatedProperty(&TFont::staticMetaObject, "Name"));
    // The start of a property's name is not enough; the whole name has to match.
    QVERIFY(!IsTranslatedProperty(&TLabel::staticMetaObject, "Cap"));
}

// The locale chooses the program's translation and Qt's own, which names the standard buttons of message boxes.
void TestTranslation::followsTheLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << u"Einrichtung"_s << u"Abbrechen"_s;
    // There is no separate Austrian expectation: de_AT has to arrive at the same German texts as
    // de_DE.
    QTest::newRow("Austrian German") << QLocale(QLocale::German, QLocale::Austria) << u"Einrichtung"_s
                                     << u"Abbrechen"_s;
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << u"Setup"_s << u"Cancel"_s;
    // The two look-ups are independent: the caption falls back to English while Qt's own button
    // text is still Japanese.
    QTest::newRow("no translation of ours")
        << QLocale(QLocale::Japanese, QLocale::Japan) << u"Setup"_s << u"キャンセル"_s;
}

void TestTranslation::followsTheLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, caption);
    QFETCH(QString, cancel);
    // Otherwise the German translator would still answer for "Setup" in the English and Japanese
    // rows.
    QCoreApplication::removeTranslator(&german_);
    const QLocale before;
    QLocale::setDefault(locale);
    InstallTranslations(*QCoreApplication::instance());
    const QList<QTranslator *> installed = qApp->findChildren<QTranslator *>(Qt::FindDirectChildrenOnly);
    // Both texts are kept and compared only at the end. A failing QCOMPARE returns at once, and
    // would leave this row's locale and translators in place for the next one.
    const QString shownCaption = TranslateDefinitionText(u"MainForm"_s, u"Setup"_s, u"MainForm.Caption"_s);
    const QString shownCancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    for (QTranslator *translator : installed) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    QLocale::setDefault(before);
    QCoreApplication::installTranslator(&german_);
    QCOMPARE(shownCaption, caption);
    QCOMPARE(shownCancel, cancel);
}

// The application object is created before the test object, so it exists when initTestCase
// installs the translator.
QTEST_MAIN(TestTranslation)
#include "tst_translation.moc"
