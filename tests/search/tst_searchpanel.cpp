// The search panel on the real main window frame, week view and category panel, over the
// small schedule of the search tests, with the fake prompter and clock.
#include "categories/categorypanel.h"
#include "categories/categorytable.h"
#include "editing/entrydragdrop.h"
#include "fakes/fakeservices.h"
#include "fakes/testfiles.h"
#include "fakes/testsuite.h"
#include "forms/formlabel.h"
#include "forms/formshape.h"
#include "forms/twips.h"
#include "forms/weekform.h"
#include "mainwin/mainwindow.h"
#include "mainwin/weekview.h"
#include "schedule/schedulefile.h"
#include "search/searchpanel.h"
#include "searchfixture.h"
#include "state/mainstate.h"
#include "state/panelslots.h"
#include "state/viewcolours.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using searchfixture::sj;

namespace {

// The main window on Thursday 1997/03/20 with the frame, the week view, the category panel,
// the drop targets and the search panel, in a temporary current folder.
struct Frame
{
    QTemporaryDir dir;
    Settings settings;
    FakeServices fakes{DateTime{Date::fromYmd(1997, 3, 20), 10, 0, 0}};
    FakePrompter &prompter = fakes.prompter;
    FakeClock &clock = fakes.clock;
    WeekForm form;
    MainState state{settings, fakes.services()};
    MainWindow window{form, state};
    WeekView week{form, state};
    CategoryTable table;
    CategoryPanel categories{form, state, table};
    EntryDragDrop dragDrop{form, state};
    SearchPanel search{form, state};

    Frame()
    {
        QDir::setCurrent(dir.path());
        settings.CATEGORYFILE = "vditem.txt";
        table.setMainItems({sj("会議"), sj("出張"), sj("来客")});
        table.setSubItems({sj("佐藤")});
        searchfixture::fill(state.List2);
        state.Label6 = clock.today().toText();
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            qWarning("main window not exposed");
    }

    template<class T = QWidget> T *get(const QString &name) const { return form.need<T>(name); }
    QComboBox *box(int k) const { return get<QComboBox>(QStringLiteral("serCombo%1").arg(k)); }
    QAbstractItemView *results() const { return get<QAbstractItemView>("serList1"); }
    QString caption(const char *name) const { return get<FormLabel>(name)->caption(); }
    bool isOpen() const { return panelslot::isOpen(get(sidepanel::search)); }

    void command(const char *label) { QTest::mouseClick(get<FormLabel>(label), Qt::LeftButton); }
    void open() { command("Label24"); }
    // A choice in a drop-down box, as a click on its line.
    void pick(int k, const QString &text)
    {
        QComboBox *b = box(k);
        const int i = b->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        b->setCurrentIndex(i);
        emit b->activated(i);
    }
    // Typing into the sub item box as the input method commits it, one character at a time.
    void type(const QString &text)
    {
        for (const QChar *c = text.constBegin(); c != text.constEnd(); ++c) {
            const int n = c->isHighSurrogate() ? 2 : 1;
            QInputMethodEvent e;
            e.setCommitString(QString(c, n));
            QCoreApplication::sendEvent(box(2)->lineEdit(), &e);
            c += n - 1;
        }
    }

    QStringList shown() const
    {
        QStringList out;
        const QAbstractItemModel *m = results()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString();
        return out;
    }
    QStringList items(int k) const
    {
        QStringList out;
        for (int i = 0; i < box(k)->count(); ++i)
            out << box(k)->itemText(i);
        return out;
    }
    QPoint lineCentre(int row) const
    {
        return results()->visualRect(results()->model()->index(row, 0)).center();
    }
};

} // namespace

class SearchPanelTest : public QObject
{
    Q_OBJECT

private slots:
    void openFromClosedResetsAndFills()
    {
        Frame f;
        f.open();
        QVERIFY(f.isOpen());
        QCOMPARE(f.get(sidepanel::search)->pos(),
                 QPoint(forms::twipsToPx(4970), forms::twipsToPx(270)));
        QCOMPARE(f.get<FormShape>("Shape7(9)")->fillColor(), forms::vbColor(0xC0C0C0));
        QCOMPARE(f.items(1), (QStringList{"", "会議", "出張", "来客"}));
        QCOMPARE(f.items(2), (QStringList{"", "佐藤"}));
        QCOMPARE(f.items(3), (QStringList{"", "1997", "1996", "1995", "1998"}));
        QCOMPARE(f.box(3)->currentIndex(), 0);
        QVERIFY(f.shown().isEmpty());
        QCOMPARE(f.caption("serLabel1"), "");

        // Open already: only to the front, the results stay.
        f.pick(3, "1996");
        QCOMPARE(f.shown().size(), 2);
        f.open();
        QCOMPARE(f.shown().size(), 2);
        QCOMPARE(f.box(3)->currentText(), "1996");

        // Closed, the results go and the labels stay; opened again, all starts blank.
        QTest::mouseClick(f.get<QPushButton>("serCommand2"), Qt::LeftButton);
        QVERIFY(!f.isOpen());
        QCOMPARE(f.get(sidepanel::search)->x(), forms::twipsToPx(9630));
        QCOMPARE(f.get<FormShape>("Shape7(9)")->fillColor(), forms::vbColor(0x808000));
        QVERIFY(f.shown().isEmpty());
        QCOMPARE(f.caption("serLabel3"), "1996/11/05");
        f.open();
        QCOMPARE(f.box(3)->currentIndex(), 0);
        QCOMPARE(f.caption("serLabel3"), "");
    }

    // Every change of a criterion searches again; the last line is selected and shown.
    void everyChangeSearchesAndSelectsTheLast()
    {
        Frame f;
        f.open();
        f.pick(1, "会議");
        QCOMPARE(f.shown(),
                 (QStringList{"1996/05/10|AM10:00 佐藤さんと定例", "1997/03/12|PM3:00 予算",
                              "1997/05/20|AM9:00 佐藤部長", "1998/02/03|Budget review"}));
        QCOMPARE(f.results()->currentIndex().row(), 3);
        QCOMPARE(f.caption("serLabel1"), "1998/02/03|Budget review");
        QCOMPARE(f.caption("serLabel2"), "Budget review");
        QCOMPARE(f.caption("serLabel3"), "1998/02/03");
        QCOMPARE(f.get<FormLabel>("serLabel3")->backColor(), viewcolour::white());

        // Typing: one search per key.
        f.type("佐");
        QCOMPARE(f.shown().size(), 2);
        f.type("藤");
        QCOMPARE(f.shown().size(), 2);
        QCOMPARE(f.caption("serLabel3"), "1997/05/20");
        f.pick(3, "1996");
        QCOMPARE(f.shown(), QStringList{"1996/05/10|AM10:00 佐藤さんと定例"});

        // A click on a line selects it.
        f.pick(3, "");
        QTest::mouseClick(f.results()->viewport(), Qt::LeftButton, {}, f.lineCentre(0));
        QCOMPARE(f.caption("serLabel2"), "AM10:00 佐藤さんと定例");
        QCOMPARE(f.caption("serLabel3"), "1996/05/10");

        // All three blank: no lines, the line and text labels empty, the date stays.
        f.pick(1, "");
        QCOMPARE(f.caption("serLabel3"), "1997/05/20"); // by sub item now
        f.box(2)->lineEdit()->selectAll();
        QTest::keyClick(f.box(2)->lineEdit(), Qt::Key_Delete);
        QVERIFY(f.shown().isEmpty());
        QCOMPARE(f.caption("serLabel1"), "");
        QCOMPARE(f.caption("serLabel2"), "");
        QCOMPARE(f.caption("serLabel3"), "1997/05/20");
    }

    void subItemBoxTakesJapaneseAndTypedTextAsIs()
    {
        Frame f;
        f.open();
        QLineEdit *edit = f.box(2)->lineEdit();
        QVERIFY(edit->testAttribute(Qt::WA_InputMethodEnabled));
        QVERIFY(!(edit->inputMethodHints() & (Qt::ImhLatinOnly | Qt::ImhPreferLatin)));
        // No completion from the list: 佐 finds what 佐 finds, not what 佐藤 would.
        QVERIFY(!f.box(2)->completer());
    }

    void subItemCodePageCannotHoldFindsNothing()
    {
        Frame f;
        f.open();
        f.type("佐藤");
        QCOMPARE(f.shown().size(), 2);
        f.type(QStringLiteral("\U0001F600"));
        QVERIFY(f.shown().isEmpty());
        QCOMPARE(f.caption("serLabel1"), "");
        QVERIFY(f.box(2)->toolTip().contains(QStringLiteral("\U0001F600")));
        QTest::keyClick(f.box(2)->lineEdit(), Qt::Key_Backspace); // the whole pair
        QCOMPARE(f.box(2)->currentText(), "佐藤");
        QCOMPARE(f.shown().size(), 2);
        QCOMPARE(f.box(2)->toolTip(), "");
    }

    // Jump on Wednesday 1997/03/12: the week from Sunday 1997/03/09, its fourth heading
    // chosen, the date box chosen until the button loses the focus.
    void jumpShowsTheWeekAndMarksTheDay()
    {
        Frame f;
        f.form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.form));
        f.open();
        f.pick(1, "会議");
        QTest::mouseClick(f.results()->viewport(), Qt::LeftButton, {}, f.lineCentre(1));
        QCOMPARE(f.caption("serLabel3"), "1997/03/12");
        auto *jump = f.get<QPushButton>("serCommand1");
        jump->setFocus();
        QTest::mouseClick(jump, Qt::LeftButton);
        QCOMPARE(f.state.Label5.text(), QByteArray("1997/03/09"));
        QCOMPARE(f.get<FormLabel>("Label1(3)")->backColor(), viewcolour::chosen());
        QCOMPARE(f.get<FormLabel>("Label1(2)")->backColor(), viewcolour::windowBackground());
        auto *date = f.get<FormLabel>("serLabel3");
        QCOMPARE(date->backColor(), viewcolour::chosen());
        f.box(3)->setFocus();
        QTRY_COMPARE(date->backColor(), viewcolour::white());

        // The chosen colour also goes when the week view moves on.
        QTest::mouseClick(jump, Qt::LeftButton);
        QCOMPARE(date->backColor(), viewcolour::chosen());
        f.state.Label5 = "1997/03/16";
        QCOMPARE(date->backColor(), viewcolour::white());
    }

    void exportNeedsResults()
    {
        Frame f;
        f.open();
        QTest::mouseClick(f.get<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(f.prompter.messages.size(), 1);
        QCOMPARE(f.prompter.messages[0].title, "検索結果の保存");
        QCOMPARE(f.prompter.messages[0].text, "まず検索項目を設定してください。");
        QCOMPARE(f.prompter.messages[0].icon, Prompter::Icon::Exclamation);
        QVERIFY(f.prompter.dialogs.isEmpty());
    }

    void exportWritesTheResultsAsASchedule()
    {
        Frame f;
        f.open();
        f.pick(1, "会議");
        f.pick(3, "1997");
        f.prompter.files = {QStringLiteral("found.txt")};
        int waiting = 0, waited = 0;
        f.state.beginWaitPointer.set([&] { ++waiting; });
        f.state.endWaitPointer.set([&] { ++waited; });
        QTest::mouseClick(f.get<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(waiting, 1);
        QCOMPARE(waited, 1);
        QCOMPARE(f.prompter.dialogs.size(), 1);
        const Prompter::FileDialog &d = f.prompter.dialogs[0];
        QCOMPARE(d.kind, Prompter::FileDialog::Kind::Save);
        QCOMPARE(d.title, "検索結果を名前を付けて保存");
        QCOMPARE(d.filter, "Text File (*.TXT)|*.TXT|All Files (*.*)|*.*|");
        QCOMPARE(d.filterIndex, 1);
        QCOMPARE(d.defaultExtension, "TXT");
        QVERIFY(d.overwritePrompt);
        QVERIFY(f.prompter.messages.isEmpty());
        QCOMPARE(testfiles::readAll(f.dir.filePath("found.txt")),
                 sj("\"1997/03/12\",\"会議\",\"PM3:00 予算\"\r\n"
                    "\"1997/05/20\",\"会議\",\"AM9:00 佐藤部長\"\r\n"));
        // The schedule is only read.
        QCOMPARE(f.state.List2.size(), searchfixture::lines().size());
    }

    // A file that cannot be created is named in a message that says the results were not
    // saved (not the schedule), and another file is asked for.
    void exportIntoAFolderThatCannotBeWritten()
    {
        Frame f;
        f.open();
        f.pick(3, "1997");
        QFile blocker(f.dir.filePath("notadir"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString target = f.dir.filePath("notadir/found.txt");
        f.prompter.files = {target, QStringLiteral("again.txt")};
        QTest::mouseClick(f.get<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(f.prompter.messages.size(), 1);
        QCOMPARE(f.prompter.messages[0].title, "検索結果の保存");
        QCOMPARE(f.prompter.messages[0].text, QDir::toNativeSeparators(target) +
                                                  "\n検索結果をファイルに保存できませんでした。\n"
                                                  "別のファイル名を指定してください。");
        QCOMPARE(f.prompter.messages[0].icon, Prompter::Icon::Exclamation);
        QCOMPARE(f.prompter.dialogs.size(), 2);
        ScheduleList back;
        QVERIFY(ReadScheduleFile(f.dir.filePath("again.txt"), back).opened);
        QCOMPARE(back.size(), 5);
    }

    // The result list acts as a list box: Home and End go to the first and the last line and
    // select it, as a click would.
    void homeAndEndGoToTheFirstAndLastLine()
    {
        Frame f;
        f.open();
        f.pick(3, "1997");
        QCOMPARE(f.shown().size(), 5);
        f.results()->setFocus();
        QTest::keyClick(f.results(), Qt::Key_Home);
        QCOMPARE(f.results()->currentIndex().row(), 0);
        QCOMPARE(f.caption("serLabel3"), "1997/01/15");
        QTest::keyClick(f.results(), Qt::Key_End);
        QCOMPARE(f.results()->currentIndex().row(), 4);
        QCOMPARE(f.caption("serLabel3"), "1997/08/01");
    }

    // However many results, the list shows whole lines: scrolled to the last result (as every
    // search leaves it), its top line is not cut.
    void wholeLinesOnly()
    {
        Frame f;
        for (int k = 1; k <= 200; ++k)
            f.state.List2.insert(sj(QStringLiteral("1997/09/%1|会議    |予定 %2")
                                        .arg(1 + k % 28, 2, 10, QLatin1Char('0'))
                                        .arg(k)));
        f.open();
        f.pick(1, "会議");
        QAbstractItemView *list = f.results();
        const int rows = list->model()->rowCount();
        const QRect last = list->visualRect(list->model()->index(rows - 1, 0));
        QVERIFY(last.bottom() < list->viewport()->height());
        const QModelIndex top = list->indexAt(QPoint(1, 0));
        QVERIFY(top.isValid());
        QCOMPARE(list->visualRect(top).top(), 0);
        // The list keeps the height of its layout, less than a line short of it.
        const int rowHeight = last.height();
        QVERIFY(list->height() > forms::twipsToPx(3990) - rowHeight);
        QVERIFY(list->height() <= forms::twipsToPx(3990));
    }

    // The category panel's Close after a change empties the results and leaves the year box
    // its blank line until the panel opens again from closed.
    void categoryResetLeavesTheYearBoxBlank()
    {
        Frame f;
        f.open();
        f.pick(3, "1997");
        QCOMPARE(f.shown().size(), 5);
        f.command("Label20");
        auto *mains = f.get<QListWidget>("catList1");
        QTest::mouseClick(mains->viewport(), Qt::LeftButton, {},
                          mains->visualItemRect(mains->item(1)).center());
        f.prompter.answers = {Prompter::Answer::Yes};
        f.get<QPushButton>("catCommand2")->click(); // 出張 deleted
        f.get<QPushButton>("catCommand3")->click();
        QVERIFY(f.shown().isEmpty());
        QCOMPARE(f.items(3), QStringList{""});
        QCOMPARE(f.items(1), (QStringList{"", "会議", "来客"}));
        for (const char *label : {"serLabel1", "serLabel2", "serLabel3"})
            QCOMPARE(f.caption(label), "");
        f.open(); // open already: the year box stays as it is
        QCOMPARE(f.items(3), QStringList{""});
        f.state.CloseSearchPanel();
        f.open();
        QCOMPARE(f.items(3).size(), 5);
    }

    // Results of one file never reach another: opening or creating a schedule file empties
    // them (and what a press on the list would arm), while the criteria stay.
    void anotherScheduleFileEmptiesTheResults_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("open") << "Label18";
        QTest::newRow("new") << "Label10";
    }
    void anotherScheduleFileEmptiesTheResults()
    {
        QFETCH(QString, command);
        Frame f;
        QVERIFY(WriteScheduleFile(f.dir.filePath("a.txt"), f.state.List2, true));
        QVERIFY(testfiles::writeAll(f.dir.filePath("b.txt"),
                                    sj("\"1997/03/18\",\"会議\",\"PM1:00 別のファイル\"\r\n")));
        f.settings.DATAFILE = "a.txt";
        f.window.files().SetCurrentFile("a.txt");
        f.open();
        f.pick(1, "会議");
        QCOMPARE(f.shown().size(), 4);
        const QPoint line = f.lineCentre(0);
        f.prompter.files = {f.dir.filePath("b.txt")};
        f.command(command.toLatin1().constData());
        QCOMPARE(f.window.files().currentName().isEmpty(), command == "Label10");
        QVERIFY(f.shown().isEmpty());
        for (const char *label : {"serLabel1", "serLabel2", "serLabel3"})
            QCOMPARE(f.caption(label), "");
        QCOMPARE(f.box(1)->currentText(), "会議");
        QTest::mousePress(f.results()->viewport(), Qt::LeftButton, {}, line);
        QTest::mouseRelease(f.results()->viewport(), Qt::LeftButton, {}, line);
        QCOMPARE(f.state.Label8.text(), QByteArray());
        // A criterion chosen again searches the new file.
        f.pick(1, "会議");
        QCOMPARE(f.shown().size(), command == "Label18" ? 1 : 0);
    }

    void settingsCommandClosesThePanel()
    {
        Frame f;
        f.open();
        f.pick(3, "1997");
        f.command("Label26");
        QVERIFY(!f.isOpen());
        QVERIFY(f.shown().isEmpty());
    }

    // A press on a result arms the copy: the entry with the searched item in its field.
    void pressOnAResultArmsACopy_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("year");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("entry");
        QTest::newRow("item search") << "会議"
                                     << "" << 1 << "1997/03/12|会議    |PM3:00 予算";
        QTest::newRow("year search") << ""
                                     << "1996" << 1 << "1996/11/05|出張    |大阪";
    }

    void pressOnAResultArmsACopy()
    {
        QFETCH(QString, item);
        QFETCH(QString, year);
        QFETCH(int, row);
        QFETCH(QString, entry);
        Frame f;
        f.open();
        f.pick(1, item);
        f.pick(3, year);
        QTest::mousePress(f.results()->viewport(), Qt::LeftButton, {}, f.lineCentre(row));
        QTest::mouseRelease(f.results()->viewport(), Qt::LeftButton, {}, f.lineCentre(row));
        QCOMPARE(cp932::toUnicode(f.state.Label8.text()), entry);
        QCOMPARE(f.state.Label28.text(), QByteArray("21"));
        QCOMPARE(f.state.Label29.text(), QByteArray("COPY"));
        QCOMPARE(f.get<FormLabel>("Label29")->textColor(), forms::vbColor(0xFFFF));
        // Dropped on Friday 1997/03/21 of the week shown: a copy there.
        f.dragDrop.dropOnDay(5);
        const QByteArray copy = "1997/03/21" + sj(entry).sliced(10);
        QVERIFY(f.state.List2.findFirst(copy) >= 0);
        QCOMPARE(f.state.List2.size(), searchfixture::lines().size() + 1);
    }
};

VELDA_REGISTER_TEST(SearchPanelTest)
#include "tst_searchpanel.moc"
