#include "base/parallel.h"
#include "fakes/testsuite.h"

#include <QTest>
#include <atomic>
#include <thread>
#include <vector>

// A job runs each of its parts exactly once and returns only after the last; a job started
// from inside a part, or by a second thread while the first runs, is done all the same.
class TestParallel : public QObject
{
    Q_OBJECT
private slots:
    void everyPartOnce_data()
    {
        QTest::addColumn<int>("parts");
        for (int parts : {1, 2, 7, 16, 40})
            QTest::newRow(qPrintable(QString::number(parts))) << parts;
    }
    void everyPartOnce()
    {
        QFETCH(int, parts);
        // Twice: the second job finds the threads of the first waiting.
        for (int round = 0; round < 2; ++round) {
            std::vector<std::atomic<int>> ran(static_cast<size_t>(parts));
            parallel::run(parts, [&](int k) { ran[size_t(k)].fetch_add(1); });
            for (int k = 0; k < parts; ++k)
                QCOMPARE(ran[size_t(k)].load(), 1);
        }
    }

    void jobsInsideJobsAndSideBySide()
    {
        std::atomic<int> inner{0};
        std::atomic<int> outer{0};
        const auto job = [&] {
            parallel::run(4, [&](int) {
                parallel::run(3, [&](int) { inner.fetch_add(1); });
                outer.fetch_add(1);
            });
        };
        std::thread other(job);
        job();
        other.join();
        QCOMPARE(outer.load(), 8);
        QCOMPARE(inner.load(), 24);
    }

    void partsForTheWork()
    {
        QCOMPARE(parallel::partsFor(100, 1000), 1);
        QCOMPARE(parallel::partsFor(0, 1000), 1);
        const int most = parallel::partsFor(size_t(1) << 40, 1);
        QVERIFY(most >= 1 && most <= 16);
        QCOMPARE(parallel::partsFor(3000, 1000), std::min(3, most));
        parallel::setPartsForTesting(5);
        QCOMPARE(parallel::partsFor(100, 1000), 5);
        parallel::setPartsForTesting(0);
        QCOMPARE(parallel::partsFor(100, 1000), 1);
    }
};

VELDA_REGISTER_TEST(TestParallel)
#include "tst_parallel.moc"
