// The installed-cards window counting through the real driver binding: each ctest entry puts one stand-in
// library, or none, where the library search finds it, and says in DRIVER_CARDS how many cards it counts and
// in DRIVER_REPORT what the binding's one line on the standard error stream holds (no line without it). The
// windows come up as at start-up, from the first idle moment, whatever the stand-in does.
#include "StandardErrorCapture.h"
#include "controls/HelpForm.h"
#include "controls/PCIForm.h"
#include "controls/SetupSupporter.h"
#include "driver/LLPELKDRV.h"
#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/Label.h"
#include "platform/MainMenu.h"
#include "platform/MenuItem.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestWaits.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QtTest>

#include <dlfcn.h>

#include <atomic>
#include <chrono>

namespace {

// Far above the binding's bound on the driver's answer, far below the 10 s a blocking stand-in sleeps: a
// start-up that takes longer has hung on the driver.
constexpr std::chrono::milliseconds HangBound(6000);
static_assert(HangBound >= 3 * LLPELKDRV::AnswerBound);

// One of the stand-in's counts of its GetNumCards calls; the library is loaded by then, so the loader finds
// it by its name without searching.
const std::atomic<int> &StandInCalls(const char *name)
{
    void *library = dlopen("libPELKDRV.so", RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        qFatal("the stand-in is not loaded");
    const auto *calls = static_cast<const std::atomic<int> *>(dlsym(library, name));
    dlclose(library);
    if (!calls)
        qFatal("the stand-in does not count its calls");
    return *calls;
}

} // namespace

class TestCardCount : public QObject
{
    Q_OBJECT
private slots:
    void listsWhatTheLibraryCounts()
    {
        const int cards = qEnvironmentVariableIntValue("DRIVER_CARDS");
        const QString report = qEnvironmentVariable("DRIVER_REPORT");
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
        getCardString.Handler = [&asked](QObject *, int index, QString *text) {
            ++asked;
            *text = QStringLiteral("Portavo %1").arg(index);
        };
        supporter->SetOnGetCardString(getCardString);
        MessageBoxRecorder boxes;
        window.show();

        StandardErrorCapture standardError;
        QElapsedTimer clock;
        clock.start();
        TApplication::Instance()->SetOnIdle([supporter] { supporter->AppIdle(); });
        QTRY_VERIFY_WITH_TIMEOUT((supporter->HelpForm && supporter->HelpForm->isVisible()) || !boxes.texts.isEmpty(),
                                 WaitBoundMs);
        const qint64 elapsed = clock.elapsed();
        const QString said = standardError.Text();

        // Whatever the driver does, the windows come up as with no cards, and no exception report opens.
        QCOMPARE(boxes.texts, QStringList());
        QVERIFY2(elapsed < HangBound.count(), qPrintable(QStringLiteral("up after %1 ms").arg(elapsed)));
        QStringList lines;
        for (int i = 0; i < cards; ++i)
            lines << QStringLiteral("Portavo %1").arg(i);
        QCOMPARE(asked, qMax(cards, 0));
        QVERIFY(supporter->PCIForm && supporter->PCIForm->isVisible());
        QCOMPARE(supporter->PCIForm->PCIMemo->toPlainText(),
                 cards > 0 ? lines.join(u'\n') : QStringLiteral("No Card Found"));
        QCOMPARE(supporter->HeaderLabel->Caption(), cards > 0 ? QStringLiteral("Portavo Series Settings Program")
                                                              : QStringLiteral("No Portavo Series Card Found"));

        // Qt may have its own say on the stream; the binding's is one short line.
        QString fromBinding;
        for (const QString &line : said.split(u'\n', Qt::SkipEmptyParts))
            if (line.startsWith(u"Settings: driver library: "))
                fromBinding += line + u'\n';
        if (report.isEmpty()) {
            QCOMPARE(fromBinding, QString());
        } else {
            QVERIFY2(IsOneReport(fromBinding), qPrintable(fromBinding.left(2000)));
            QVERIFY2(fromBinding.contains(report), qPrintable(fromBinding.left(2000)));
            QVERIFY2(fromBinding.size() < 1000, qPrintable(fromBinding.left(2000)));
        }

        // A driver that answers after the bound is not asked again, and its late answer changes nothing.
        if (qEnvironmentVariableIsSet("DRIVER_ANSWERS_LATE")) {
            QTRY_COMPARE_WITH_TIMEOUT(StandInCalls("StandInCallsLeft").load(), 1, WaitBoundMs);
            QCoreApplication::processEvents();
            QCOMPARE(LLPELKDRV::CardCount(), 0);
            QCOMPARE(StandInCalls("StandInCallsEntered").load(), 1);
            QCOMPARE(supporter->PCIForm->PCIMemo->toPlainText(), QStringLiteral("No Card Found"));
        }
    }
};

QTEST_MAIN(TestCardCount)
#include "tst_cardcount.moc"
