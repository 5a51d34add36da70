// Jobs run side by side: each exactly once, the work goes on while the pool's threads are all busy or a job runs
// jobs of its own, and a job's exception reaches the caller once every job has ended.
#include "platform/Parallel.h"

#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <stdexcept>
#include <vector>

class TestParallel : public QObject
{
    Q_OBJECT
private slots:
    void eachJobRunsOnce_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("two") << 2;
        QTest::newRow("many more than threads") << 5000;
    }

    void eachJobRunsOnce()
    {
        QFETCH(int, count);
        std::vector<std::atomic<int>> runs(size_t(std::max(count, 1)));
        RunInParallel(count, [&](int index) { runs[size_t(index)].fetch_add(1); });
        for (int index = 0; index < count; ++index)
            QCOMPARE(runs[size_t(index)].load(), 1);
    }

    // Every thread of the pool held up elsewhere, and a job that runs jobs itself: the callers do the work.
    void goesOnWhileThePoolIsBusy()
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        QSemaphore release;
        QSemaphore started;
        const int threads = pool->maxThreadCount();
        for (int thread = 0; thread < threads; ++thread)
            pool->start([&] {
                started.release();
                release.acquire();
            });
        QVERIFY(started.tryAcquire(threads, 20000));
        std::atomic<int> inner{0};
        RunInParallel(8, [&](int) { RunInParallel(8, [&](int) { inner.fetch_add(1); }); });
        release.release(threads);
        pool->waitForDone();
        QCOMPARE(inner.load(), 64);
    }

    void theFirstExceptionReachesTheCaller()
    {
        std::atomic<int> runs{0};
        try {
            RunInParallel(100, [&](int index) {
                runs.fetch_add(1);
                if (index % 10 == 3)
                    throw std::runtime_error("job " + std::to_string(index));
            });
            QFAIL("no exception reached the caller");
        } catch (const std::runtime_error &error) {
            QVERIFY(QByteArray(error.what()).startsWith("job "));
        }
        QCOMPARE(runs.load(), 100);
    }
};

QTEST_GUILESS_MAIN(TestParallel)
#include "tst_parallel.moc"
