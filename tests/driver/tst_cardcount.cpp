// The installed-cards window counting through the real driver binding: each ctest entry puts one stand-in
// library, or none, where the library search finds it, and says in DRIVER_CARDS how many cards it counts.
#include "platform/Form.h"
#include "platform/Label.h"
#include "platform/MainMenu.h"
#include "platform/MenuItem.h"
#include "controls/PCIForm.h"
#include "controls/SetupSupporter.h"

#include <QPlainTextEdit>
#include <QtTest>

#include <memory>

class TestCardCount : public QObject
{
    Q_OBJECT
private slots:
    void listsWhatTheLibraryCounts()
    {
        // An unset or non-numeric variable reads as 0, the same as a library that counts no cards.
        // The value may also be negative.
        const int cards = qEnvironmentVariableIntValue("DRIVER_CARDS");
        TForm window;
        auto *menu = new TMainMenu(&window);
        auto *file = new TMenuItem(menu);
        file->SetCaption(QStringLiteral("&File"));
        menu->Items()->Add(file);
        window.SetMenu(menu);
        auto *supporter = new TSetupSupporter(&window);
        supporter->SetCardNameA(QStringLiteral("Portavo"));
        int asked = 0;
        TPCIEvent getCardString;
        // Counts its calls, so the test sees how often a card's text was asked for as well as what
        // was shown. The handler must be in place before BuildWindows(), after which the results
        // are read.
        getCardString.Handler = [&asked](QObject *, int index, QString *text) {
            ++asked;
            *text = QStringLiteral("Portavo %1").arg(index);
        };
        supporter->SetOnGetCardString(getCardString);
        supporter->BuildWindows();

        QStringList lines;
        for (int i = 0; i < cards; ++i)
            lines << QStringLiteral("Portavo %1").arg(i);
        // For 3 cards the handler must be asked 3 times, giving "Portavo 0" to "Portavo 2" on
        // separate lines without a trailing line break. A count of -1 must ask for nothing and
        // show the texts for no card.
        QCOMPARE(asked, qMax(cards, 0));
        QCOMPARE(supporter->PCIForm->PCIMemo->toPlainText(),
                 cards > 0 ? lines.join(u'\n') : QStringLiteral("No Card Found"));
        QCOMPARE(supporter->HeaderLabel->Caption(), cards > 0 ? QStringLiteral("Portavo Series Settings Program")
                                                              : QStringLiteral("No Portavo Series Card Found"));
    }
};

QTEST_MAIN(TestCardCount)
#include "tst_cardcount.moc"
