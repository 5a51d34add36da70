// The scale factors the program lets Qt have: a number from 1/16 to 16, as Qt reads numbers, passes untouched; any
// other is taken out of the environment with one line that names it. A list of screens' factors goes as a whole.
#include "platform/Application.h"

#include <QTest>

class TestScaleFactors : public QObject
{
    Q_OBJECT
private slots:
    void keepsWhatQtCanUse_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        for (const char *value : {"1", "1.5", "2", "2.0", " 2 ", "0.0625", "16", "1e1", ""})
            QTest::newRow(value) << QByteArray("QT_SCALE_FACTOR") << QByteArray(value);
        for (const char *value : {"2", "1;2", "DP-1=2;HDMI-1=1.5", "2;"})
            QTest::addRow("screens %s", value) << QByteArray("QT_SCREEN_SCALE_FACTORS") << QByteArray(value);
    }

    void keepsWhatQtCanUse()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        qputenv(name, value);
        QCOMPARE(TApplication::DropUnusableScaleFactors(), QStringList());
        QCOMPARE(qgetenv(name), value);
        qunsetenv(name);
    }

    void dropsWhatQtCannotUse_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        for (const char *value : {"-1", "0", "-0", "nan", "inf", "-inf", "1e9", "1e-9", "0.06", "16.5", "abc", "2,5"})
            QTest::newRow(value) << QByteArray("QT_SCALE_FACTOR") << QByteArray(value);
        for (const char *value : {"inf", "2;1e9", "DP-1=1e-9", "2;-1"})
            QTest::addRow("screens %s", value) << QByteArray("QT_SCREEN_SCALE_FACTORS") << QByteArray(value);
    }

    void dropsWhatQtCannotUse()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        qputenv(name, value);
        const QStringList said = TApplication::DropUnusableScaleFactors();
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().startsWith(QStringLiteral("%1 \"%2\" is ignored: ").arg(name, value)),
                 qPrintable(said.first()));
        QVERIFY(!qEnvironmentVariableIsSet(name));
    }

    // The value is quoted as the form reader quotes a definition, on one line.
    void quotesTheValueClipped()
    {
        qputenv("QT_SCALE_FACTOR", QByteArray(120 * 1024, '9') + "\n");
        const QStringList said = TApplication::DropUnusableScaleFactors();
        QCOMPARE(said.size(), 1);
        QVERIFY2(
            said.first().startsWith(QStringLiteral("QT_SCALE_FACTOR \"%1...\" is ignored: ").arg(QString(40, u'9'))),
            qPrintable(said.first()));
        QVERIFY(!said.first().contains(u'\n'));
    }
};

QTEST_GUILESS_MAIN(TestScaleFactors)
#include "tst_scalefactors.moc"
