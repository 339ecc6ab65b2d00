#include "fakes/testsuite.h"
#include "schedule/scheduleentry.h"
#include "schedule/schedulehistory.h"
#include "schedule/schedulelist.h"

#include <QSignalSpy>
#include <QTest>

namespace {

QByteArrayList entries(const ScheduleList &l)
{
    QByteArrayList out;
    for (qsizetype i = 0; i < l.size(); ++i)
        out.append(l.entry(i));
    return out;
}

QByteArray e(const char *date, const char *text)
{
    return MakeEntry(date, "a       ", text);
}

// What each edit of the input panel and the drops does to the list, as they do it.
enum class Edit
{
    Register, // insert
    Change,   // remove the old entry, insert the new
    Delete,   // remove
    Copy,     // insert on another day
    Move,     // insert on the other day, then remove the source
};

void make(ScheduleList &list, Edit edit, qsizetype at)
{
    const QByteArray old = list.entry(at);
    switch (edit) {
    case Edit::Register:
        list.insert(e("2024/05/03", "new"));
        break;
    case Edit::Change:
        list.removeAt(at);
        list.insert(e("2024/05/02", "changed"));
        break;
    case Edit::Delete:
        list.removeAt(at);
        break;
    case Edit::Copy:
        list.insert(e("2024/05/09", "copy"));
        break;
    case Edit::Move:
        list.insert(MakeEntry("2024/05/09", entry::item(old), entry::text(old)));
        list.removeAt(list.currentIndex() >= 0 ? list.currentIndex() : at);
        break;
    }
}

} // namespace

class TestScheduleHistory : public QObject
{
    Q_OBJECT
private slots:
    void undoRedoEachEdit_data();
    void undoRedoEachEdit();
    void manyEditsBackAndForth();
    void entriesEqualButForCaseKeepTheirOrder();
    void newEditDropsRedo();
    void loadStartsAfresh();
};

void TestScheduleHistory::undoRedoEachEdit_data()
{
    QTest::addColumn<int>("edit");
    QTest::newRow("register") << int(Edit::Register);
    QTest::newRow("change") << int(Edit::Change);
    QTest::newRow("delete") << int(Edit::Delete);
    QTest::newRow("copy") << int(Edit::Copy);
    QTest::newRow("move") << int(Edit::Move);
}

// One edit, however many steps it takes, is one undo; the list comes back entry for entry.
void TestScheduleHistory::undoRedoEachEdit()
{
    QFETCH(int, edit);
    ScheduleList list;
    for (const char *t : {"x", "y", "z"})
        list.insert(e("2024/05/02", t));
    ScheduleHistory history(list);
    QSignalSpy changed(&history, &ScheduleHistory::changed);
    const QByteArrayList before = entries(list);
    list.setCurrentIndex(1);
    make(list, Edit(edit), 1);
    const QByteArrayList after = entries(list);
    QVERIFY(after != before);
    QVERIFY(changed.count() > 0);
    QCoreApplication::processEvents(); // the edit is over

    QVERIFY(history.undo());
    QCOMPARE(entries(list), before);
    QVERIFY(!history.canUndo());
    QVERIFY(!history.undo());
    QVERIFY(history.redo());
    QCOMPARE(entries(list), after);
    QVERIFY(!history.redo());
    // Undone and redone is a change of the schedule too (it is saved).
    const qsizetype told = changed.count();
    QVERIFY(history.undo());
    QCOMPARE(changed.count(), told + 1);
}

void TestScheduleHistory::manyEditsBackAndForth()
{
    ScheduleList list;
    ScheduleHistory history(list);
    QList<QByteArrayList> states{entries(list)};
    for (int i = 0; i < 30; ++i) {
        if (i % 3 == 2)
            list.removeAt(i % list.size());
        else
            list.insert(e(i % 2 ? "2024/05/02" : "2024/05/01", QByteArray::number(i).constData()));
        QCoreApplication::processEvents();
        states.append(entries(list));
    }
    for (qsizetype k = states.size() - 2; k >= 0; --k) {
        QVERIFY(history.undo());
        QCOMPARE(entries(list), states[k]);
    }
    QVERIFY(!history.undo());
    for (qsizetype k = 1; k < states.size(); ++k) {
        QVERIFY(history.redo());
        QCOMPARE(entries(list), states[k]);
    }
}

// The list places an entry after those equal to it with letter case folded; an undone delete
// puts it back where it stood, so the file saved afterwards is the file before.
void TestScheduleHistory::entriesEqualButForCaseKeepTheirOrder()
{
    ScheduleList list;
    for (const char *t : {"abc", "ABC", "Abc", "aBC"})
        list.insert(e("2024/05/02", t));
    ScheduleHistory history(list);
    const QByteArrayList before = entries(list);
    list.removeAt(0);
    list.removeAt(1);
    QCoreApplication::processEvents();
    QVERIFY(history.undo());
    QCOMPARE(entries(list), before);
    QVERIFY(history.redo());
    QCOMPARE(entries(list), (QByteArrayList{before[1], before[3]}));
}

void TestScheduleHistory::newEditDropsRedo()
{
    ScheduleList list;
    ScheduleHistory history(list);
    list.insert(e("2024/05/02", "1"));
    QCoreApplication::processEvents();
    QVERIFY(history.undo());
    list.insert(e("2024/05/02", "2"));
    QVERIFY(!history.canRedo());
    QVERIFY(history.undo());
    QVERIFY(list.isEmpty());
}

// An undo never reaches into the schedule that was there before a load or a new file.
void TestScheduleHistory::loadStartsAfresh()
{
    ScheduleList list;
    ScheduleHistory history(list);
    QSignalSpy changed(&history, &ScheduleHistory::changed);
    list.insert(e("2024/05/02", "1"));
    list.clear();
    list.appendUnsorted("2024/05/04", "b", "loaded");
    list.finishLoading();
    QVERIFY(!history.canUndo());
    QCOMPARE(changed.count(), 1); // the load itself is no edit
    QVERIFY(!history.undo());
    QCOMPARE(list.size(), 1);
}

VELDA_REGISTER_TEST(TestScheduleHistory)
#include "tst_schedulehistory.moc"
