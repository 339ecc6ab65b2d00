#include "../editing/weekfixture.h"
#include "categories/categorypanel.h"
#include "categories/categorytable.h"
#include "editing/inputpanel.h"
#include "fakes/testfiles.h"
#include "fakes/testsuite.h"
#include "fakes/testtext.h"
#include "forms/formlabel.h"
#include "forms/inpcategform.h"
#include "search/searchpanel.h"
#include "state/panelslots.h"

#include <QByteArrayList>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using testfiles::readAll;

void writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray fileOf(const QList<QByteArray> &mains, const QList<QByteArray> &subs)
{
    CategoryTable t;
    t.setMainItems(mains);
    t.setSubItems(subs);
    return t.fileImage();
}

} // namespace

class CategoryTest : public QObject
{
    Q_OBJECT

    // The panel over a fixture whose category file lies in a temporary folder.
    struct Panel : WeekFixture
    {
        QTemporaryDir dir;
        CategoryTable table;
        // The panels whose item boxes the categories fill.
        InputPanel input{form, state};
        SearchPanel search{form, state};
        std::unique_ptr<CategoryPanel> panel;
        QString path;
        explicit Panel(const QByteArray &file = {})
        {
            path = dir.filePath("vditem.txt");
            settings.CATEGORYFILE = path.toLocal8Bit();
            if (!file.isNull())
                writeAll(path, file);
            panel = std::make_unique<CategoryPanel>(form, state, table);
            state.loadCategories();
            state.FillCategoryBoxes();
        }
        void open()
        {
            state.prepareCategoryPanel();
            panelslot::openRight(form, "catPicture1");
        }
        QListWidget *list(int k) const
        {
            return form.control<QListWidget>(k == 1 ? "catList1" : "catList2");
        }
        QString caption(const char *name) const { return form.control<FormLabel>(name)->caption(); }
        QPushButton *button(int k) const
        {
            return form.control<QPushButton>(QStringLiteral("catCommand%1").arg(k));
        }
        void click(int k) const { button(k)->click(); }
        void clickLine(int list, int row)
        {
            QListWidget *l = this->list(list);
            const QRect r = l->visualItemRect(l->item(row));
            QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
        }
        // Types into the open dialog and presses OK.
        void dialogOk(const QString &text)
        {
            InpCategForm *dlg = panel->dialog();
            QVERIFY(dlg);
            dlg->control<QLineEdit>("Text1")->setText(text);
            dlg->control<QPushButton>("Command1")->click();
        }
        QStringList texts(int k) const
        {
            QStringList out;
            for (int r = 0; r < list(k)->count(); ++r)
                out << list(k)->item(r)->text();
            return out;
        }
    };

private slots:
    void fileOfFortyAndOfThreeLines_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("used");
        QTest::addColumn<QByteArray>("slot2");
        QTest::newRow("40 lines") << fileOf({"a", "b", "c"}, {"x"}) << 4 << QByteArray("c");
        QTest::newRow("3 lines") << QByteArray("\"one\"\r\n\"two\"\r\n\"thr,ee\"\r\n") << 3
                                 << QByteArray("thr,ee");
        QTest::newRow("unquoted commas") << QByteArray("a,b,c\r\n") << 3 << QByteArray("c");
        QTest::newRow("missing") << QByteArray() << 0 << QByteArray();
    }
    void fileOfFortyAndOfThreeLines()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, used);
        QFETCH(QByteArray, slot2);
        QTemporaryDir dir;
        const QString path = dir.filePath("vditem.txt");
        if (!file.isNull())
            writeAll(path, file);
        CategoryTable t;
        t.set(5, "stale");
        t.load(path);
        int n = 0;
        for (int k = 0; k < CategoryTable::SlotCount; ++k)
            n += t.at(k).isEmpty() ? 0 : 1;
        QCOMPARE(n, used);
        QCOMPARE(t.at(2), slot2);
        // Written back, always 40 lines.
        QVERIFY(t.save(path));
        QCOMPARE(readAll(path).count("\r\n"), 40);
        CategoryTable again;
        again.load(path);
        for (int k = 0; k < CategoryTable::SlotCount; ++k)
            QCOMPARE(again.at(k), t.at(k));
    }

    // The fields of a line that is whole fields ending at its line end fill the slots, as the
    // schedule reads its records; a damaged line fills none and goes back unchanged after the
    // 40 lines. No slot ever holds a line break; a final DOS end-of-file mark is no slot.
    void fileReadByTheRecordRule_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArrayList>("filled"); // from slot 0; the rest empty
        QTest::addColumn<QByteArray>("keptTail");   // written after the 40 lines
        QTest::newRow("end-of-file mark") << QByteArray("\"one\"\r\n\"two\"\r\n\x1A")
                                          << QByteArrayList{"one", "two"} << QByteArray();
        QTest::newRow("end-of-file mark after 40 lines")
            << fileOf({"a"}, {"x"}) + "\x1A"
            << QByteArrayList{"a", {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
                              {},  {}, {}, {}, {}, {}, {}, {}, {}, "x"}
            << QByteArray();
        QTest::newRow("unclosed quote") << QByteArray("\"abc\r\n\"def\"\r\n")
                                        << QByteArrayList{"def"} << QByteArray("\"abc\r\n");
        QTest::newRow("text after a quote")
            << QByteArray("\"a\"b\r\n\"c\"\r\n") << QByteArrayList{"c"} << QByteArray("\"a\"b\r\n");
        QByteArray full;
        for (int k = 0; k < 41; ++k)
            full += "\"k" + QByteArray::number(k) + "\"\r\n";
        QByteArrayList fortySlots;
        for (int k = 0; k < 40; ++k)
            fortySlots << "k" + QByteArray::number(k);
        QTest::newRow("a line after the table is full")
            << full << fortySlots << QByteArray("\"k40\"\r\n");
    }
    void fileReadByTheRecordRule()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArrayList, filled);
        QFETCH(QByteArray, keptTail);
        QTemporaryDir dir;
        const QString path = dir.filePath("vditem.txt");
        writeAll(path, file);
        for (int round = 0; round < 2; ++round) {
            CategoryTable t;
            t.load(path);
            for (int k = 0; k < CategoryTable::SlotCount; ++k) {
                QVERIFY(!t.at(k).contains('\r') && !t.at(k).contains('\n'));
                QCOMPARE(t.at(k), filled.value(k));
            }
            // Written back and read again: the same slots, the kept lines unchanged.
            QVERIFY(t.save(path));
            QVERIFY(readAll(path).endsWith(keptTail));
            QCOMPARE(readAll(path).count("\r\n"), 40 + keptTail.count("\r\n"));
        }
    }

    // A category file chosen in the settings while the panel holds edits: the edits stay with
    // the file they were made for; the new file is never written with them.
    void switchingTheFileKeepsEditsWithTheirFile()
    {
        Panel p(fileOf({"a", "b", "c"}, {"x"}));
        const QString other = p.dir.filePath("other.txt");
        const QByteArray otherFile = fileOf({"p", "q"}, {"y"});
        writeAll(other, otherFile);
        p.open();
        p.clickLine(1, 1);
        p.prompter.answers = {Prompter::Answer::Yes};
        p.click(2); // delete b
        // The settings dialog names the other file and reloads the table from it.
        p.settings.CATEGORYFILE = other.toLocal8Bit();
        p.state.loadCategories();
        // The save after the edit, and Close.
        QVERIFY(p.timers.fire(2000) > 0);
        QCOMPARE(readAll(other), otherFile);
        p.click(3);
        QCOMPARE(readAll(other), otherFile);
        QCOMPARE(readAll(p.path), fileOf({"a", "c"}, {"x"}));
        // The program goes on with the new file's items.
        QCOMPARE(p.table.mainItems(), QList<QByteArray>({"p", "q"}));
        QCOMPARE(p.form.control<QComboBox>("inpCombo2")->count(), 2);
        QVERIFY(p.prompter.messages.last().text.contains(QDir::toNativeSeparators(p.path)));
        // The next edits belong to the new file.
        p.open();
        QCOMPARE(p.texts(1), QStringList({"p", "q"}));
        p.click(5);
        p.dialogOk("r");
        p.click(3);
        QCOMPARE(readAll(other), fileOf({"p", "q", "r"}, {"y"}));
        QCOMPARE(readAll(p.path), fileOf({"a", "c"}, {"x"}));
    }

    void cutNeverSplitsACharacter_data()
    {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("12 bytes") << sj("電話連絡会議") << sj("電話連絡");
        QTest::newRow("lead byte 8th") << sj("abc電話連絡") << sj("abc電話");
        QTest::newRow("trailing blanks") << QByteArray("ab      cd") << QByteArray("ab");
        QTest::newRow("blanks only") << QByteArray("   ") << QByteArray();
        QTest::newRow("trail byte 0x5C") << sj("表表表表表") << sj("表表表表");
    }
    void cutNeverSplitsACharacter()
    {
        QFETCH(QByteArray, typed);
        QFETCH(QByteArray, stored);
        QCOMPARE(CutCategoryText(typed), stored);
    }

    void openFillsListsAndCounts()
    {
        Panel p(fileOf({sj("会議"), "", sj("外出")}, {sj("至急")}));
        // The input boxes hold the non-empty slots; the search boxes get a blank first line.
        QCOMPARE(p.form.control<QComboBox>("inpCombo2")->count(), 2);
        QCOMPARE(p.form.control<QComboBox>("inpCombo1")->itemText(0), "至急");
        QCOMPARE(p.form.control<QComboBox>("serCombo1")->count(), 3);
        QCOMPARE(p.form.control<QComboBox>("serCombo1")->itemText(0), "");
        p.open();
        QCOMPARE(p.texts(1), QStringList({"会議", "外出"}));
        QCOMPARE(p.caption("catLabel3"), "18");
        QCOMPARE(p.caption("catLabel8"), "19");
        QVERIFY(!p.button(1)->isEnabled());
        QVERIFY(!p.button(2)->isEnabled());
        p.clickLine(1, 1);
        QCOMPARE(p.caption("catLabel2"), "1");
        QCOMPARE(p.form.control<QLineEdit>("catText1")->text(), "外出");
        QVERIFY(p.button(1)->isEnabled() && p.button(2)->isEnabled());
    }

    void changeAddAndDeleteThenClose()
    {
        Panel p(fileOf({"a", "b", "c", "d", "e"}, {}));
        p.open();
        // Delete the third of five.
        p.clickLine(1, 2);
        p.prompter.answers = {Prompter::Answer::Yes};
        p.click(2);
        QCOMPARE(p.prompter.messages.last().title, "入力項目の削除");
        QCOMPARE(p.prompter.messages.last().text, "削除しますか？");
        QCOMPARE(p.prompter.messages.last().defaultAnswer, Prompter::Answer::No);
        QCOMPARE(p.texts(1), QStringList({"a", "b", "d", "e"}));
        QCOMPARE(p.caption("catLabel3"), "16");
        // A change with the 12-byte item stores its first 8 bytes; no line stays selected.
        p.clickLine(1, 0);
        p.click(1);
        QCOMPARE(p.panel->dialog()->windowTitle(), "入力項目の変更");
        QCOMPARE(p.panel->dialog()->control<QLineEdit>("Text1")->text(), "a");
        p.dialogOk("電話連絡会議");
        QVERIFY(!p.panel->dialog());
        QCOMPARE(p.texts(1).first(), "電話連絡");
        QVERIFY(!p.button(1)->isEnabled() && !p.button(2)->isEnabled());
        QVERIFY(p.list(1)->selectedItems().isEmpty());
        // A sub item added.
        p.click(8);
        QCOMPARE(p.panel->dialog()->windowTitle(), "サブ項目の追加");
        p.dialogOk("至急");
        QCOMPARE(p.caption("catLabel8"), "19");
        // Nothing reaches the table or the boxes before Close.
        QCOMPARE(p.table.at(0), "a");
        // A search result standing in the search panel.
        p.state.List2.insert("2024/05/02|A       |x");
        p.state.prepareSearchPanel();
        auto *years = p.form.control<QComboBox>("serCombo3");
        years->setCurrentIndex(years->findText("2024"));
        p.search.RunSearch();
        QCOMPARE(p.search.results().rowCount(), 1);
        QCOMPARE(p.caption("serLabel3"), "2024/05/02");
        p.click(3);
        QVERIFY(!panelslot::isOpen(p.form.control("catPicture1")));
        QCOMPARE(p.caption("catLabel35"), "0");
        QCOMPARE(p.table.mainItems(), QList<QByteArray>({sj("電話連絡"), "b", "d", "e"}));
        QCOMPARE(p.table.at(4), "");
        QCOMPARE(p.table.at(20), sj("至急"));
        QCOMPARE(p.form.control<QComboBox>("inpCombo2")->itemText(0), "電話連絡");
        auto *subs = p.form.control<QComboBox>("serCombo2");
        QCOMPARE(subs->count(), 2);
        QCOMPARE(subs->itemText(0), "");
        QCOMPARE(subs->itemText(1), "至急");
        // The search results are gone and the year box holds only its blank line.
        QCOMPARE(p.search.results().rowCount(), 0);
        QCOMPARE(p.caption("serLabel3"), "");
        QCOMPARE(years->count(), 1);
        QCOMPARE(years->itemText(0), "");
        const QList<QByteArray> fileLines = readAll(p.path).split('\n');
        QCOMPARE(fileLines.size(), 41);
        QCOMPARE(fileLines[4], "\"\"\r");
        QCOMPARE(fileLines[20], QByteArray("\"") + sj("至急") + "\"\r");
        QCOMPARE(p.list(1)->count(), 0);
    }

    void addWithEmptyTextOrBlanks()
    {
        Panel p;
        p.open();
        QCOMPARE(p.caption("catLabel3"), "20");
        p.click(5);
        p.dialogOk("");
        QCOMPARE(p.prompter.messages.size(), 1);
        QCOMPARE(p.prompter.messages[0].title, "入力項目の登録");
        QCOMPARE(p.prompter.messages[0].text, "項目の入力を確認してください");
        QCOMPARE(p.list(1)->count(), 0);
        // Blanks only: an empty line that counts until Close and is saved as a free slot.
        p.click(5);
        p.dialogOk("   ");
        QCOMPARE(p.texts(1), QStringList({""}));
        QCOMPARE(p.caption("catLabel3"), "19");
        p.click(3);
        QVERIFY(p.table.mainItems().isEmpty());
        p.open();
        QCOMPARE(p.list(1)->count(), 0);
    }

    void fullListDisablesAdd()
    {
        QList<QByteArray> twenty;
        for (int k = 0; k < 20; ++k)
            twenty << QByteArray::number(k);
        Panel p(fileOf(twenty, {}));
        p.open();
        QCOMPARE(p.caption("catLabel3"), "0");
        QVERIFY(!p.button(5)->isEnabled());
        QVERIFY(p.button(8)->isEnabled());
    }

    void deleteAnsweredNoStillRewritesTheFile()
    {
        const QByteArray original = fileOf({"a", "b"}, {"s"});
        Panel p(original);
        QFile::remove(p.path); // so the rewrite shows
        p.open();
        p.clickLine(1, 1);
        p.prompter.answers = {Prompter::Answer::No};
        p.click(2);
        QCOMPARE(p.caption("catLabel35"), "1");
        QCOMPARE(p.list(1)->count(), 2);
        p.click(3);
        QCOMPARE(readAll(p.path), original);
    }

    // A relative CATEGORYFILE lies beside velda.ini: a file dialog that made another folder
    // current neither hides the items at the next read nor takes the edits.
    void relativeFileStaysInTheProgramFolder()
    {
        Panel p(fileOf({"a", "b"}, {}));
        p.settings.settingsPath = p.dir.filePath("velda.ini");
        p.settings.CATEGORYFILE = "vditem.txt";
        QTemporaryDir elsewhere;
        const QString before = QDir::currentPath();
        QDir::setCurrent(elsewhere.path());
        p.state.loadCategories();
        const QList<QByteArray> items = p.table.mainItems();
        p.open();
        p.click(5);
        p.dialogOk("c");
        p.click(3);
        QDir::setCurrent(before);
        QCOMPARE(items, QList<QByteArray>({"a", "b"}));
        QVERIFY(readAll(p.path).startsWith("\"a\"\r\n\"b\"\r\n\"c\"\r\n"));
        QVERIFY(!QFileInfo::exists(elsewhere.filePath("vditem.txt")));
    }

    void closeWithoutChangeWritesNothing()
    {
        Panel p(fileOf({"a"}, {}));
        QFile::remove(p.path);
        p.open();
        p.click(3);
        QVERIFY(!QFile::exists(p.path));
        QVERIFY(!panelslot::isOpen(p.form.control("catPicture1")));
    }

    void unwritableFileIsReportedAndItemsKept()
    {
        Panel p;
        p.settings.CATEGORYFILE = p.dir.filePath("no/such/folder/vditem.txt").toLocal8Bit();
        p.open();
        p.click(5);
        p.dialogOk("会議");
        p.click(3);
        QCOMPARE(p.prompter.messages.size(), 1);
        QCOMPARE(p.prompter.messages[0].icon, Prompter::Icon::Exclamation);
        QVERIFY(p.prompter.messages[0].text.contains("no/such/folder"));
        QCOMPARE(p.table.mainItems(), QList<QByteArray>({sj("会議")}));
        QCOMPARE(p.form.control<QComboBox>("inpCombo2")->itemText(0), "会議");
    }

    // A file that exists but cannot be read loads as an empty table; saving that table would
    // wipe the items the file holds.
    void unreadableFileIsNeverWrittenOver()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("vditem.txt");
        QVERIFY(testfiles::makeUnreadable(path, fileOf({"a", "b"}, {"x"})));
        const ino_t before = testfiles::inodeOf(path);
        Panel p;
        p.settings.CATEGORYFILE = path.toLocal8Bit();
        p.state.loadCategories();
        p.open();
        QCOMPARE(p.list(1)->count(), 0);
        p.click(5);
        p.dialogOk("NEW");
        p.click(3);
        QCOMPARE(testfiles::inodeOf(path), before);
        QCOMPARE(p.prompter.messages.size(), 1);
        QVERIFY2(p.prompter.messages[0].text.contains(unreadableFileText()),
                 qPrintable(p.prompter.messages[0].text));
        QCOMPARE(p.table.mainItems(), QList<QByteArray>({"NEW"}));

        // Once the file reads again, it is written as always; another file was never barred.
        QFile::remove(path);
        writeAll(path, fileOf({"a"}, {}));
        // Compared with the file as written here: the freed inode of the first one may be
        // handed out again.
        const ino_t readable = testfiles::inodeOf(path);
        p.state.loadCategories();
        QCOMPARE(p.table.mainItems(), QList<QByteArray>({"a"}));
        QVERIFY(p.table.save(path));
        QVERIFY(testfiles::inodeOf(path) != readable);
    }

    // Each edit reaches the file soon, as Close will write it, while the table and the item
    // boxes wait for Close.
    void editsReachTheFileBeforeClose()
    {
        Panel p(fileOf({"a", "b"}, {"x"}));
        p.open();
        p.click(5);
        p.dialogOk("会議");
        const QByteArray edited = fileOf({"a", "b", sj("会議")}, {"x"});
        QVERIFY(p.timers.fire(2000) > 0);
        QCOMPARE(readAll(p.path), edited);
        QCOMPARE(p.table.mainItems(), QList<QByteArray>({"a", "b"}));
        p.clickLine(2, 0);
        p.prompter.answers = {Prompter::Answer::Yes};
        p.click(7);
        QVERIFY(p.timers.fire(2000) > 0);
        QCOMPARE(readAll(p.path), fileOf({"a", "b", sj("会議")}, {}));
        p.click(3);
        QCOMPARE(readAll(p.path), fileOf({"a", "b", sj("会議")}, {}));
        QCOMPARE(p.prompter.messages.size(), 1); // the delete question
    }

    // The save that was due while the question stood open found nothing deleted yet; the
    // delete itself is saved all the same.
    void deleteAfterALongQuestionIsSaved()
    {
        Panel p(fileOf({"a", "b"}, {"x"}));
        p.open();
        p.clickLine(1, 0);
        p.prompter.answers = {Prompter::Answer::Yes};
        // The question stands open past the save's time: the save runs under it.
        p.prompter.whileMessageOpen = [&p] {
            p.timers.fire();
        };
        p.click(2);
        QCOMPARE(p.texts(1), QStringList{"b"});
        QVERIFY(p.timers.fire(2000) > 0);
        QCOMPARE(readAll(p.path), fileOf({"b"}, {"x"}));
    }

    // A file that cannot be written is reported once for all the edits, not after each one.
    void failedSaveAfterEditsIsReportedOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("vditem.txt");
        QVERIFY(testfiles::makeUnreadable(path, fileOf({"a"}, {})));
        const ino_t before = testfiles::inodeOf(path);
        Panel p;
        p.settings.CATEGORYFILE = path.toLocal8Bit();
        p.state.loadCategories();
        p.open();
        for (const char *item : {"NEW", "NEW2"}) {
            p.click(5);
            p.dialogOk(QString::fromLatin1(item));
            QVERIFY(p.timers.fire(1200) > 0);
        }
        QCOMPARE(p.prompter.messages.size(), 1);
        QVERIFY(p.prompter.messages[0].text.contains(unreadableFileText()));
        QCOMPARE(testfiles::inodeOf(path), before);
    }

    void dialogRedOverEightBytesAndPlacement()
    {
        Panel p;
        p.form.setGeometry(100, 80, 621, 440);
        p.open();
        p.click(5);
        InpCategForm *dlg = p.panel->dialog();
        auto *edit = dlg->control<QLineEdit>("Text1");
        edit->setText("電話連絡");
        QVERIFY(edit->palette().color(QPalette::Text) != QColor(255, 0, 0));
        edit->setText("電話連絡会");
        QCOMPARE(edit->palette().color(QPalette::Text), QColor(255, 0, 0));
        // Over the right half of the main window.
        const QRect main = p.form.frameGeometry();
        QVERIFY(dlg->x() > main.x() + main.width() / 2);
        const int mainTop = dlg->y();
        dlg->close();
        p.click(8);
        QVERIFY(p.panel->dialog()->y() > mainTop);
        // An emoji cannot be stored: refused, the dialog stays open with the text.
        p.dialogOk(QString::fromUtf8("\xF0\x9F\x98\x80"));
        QVERIFY(p.panel->dialog());
        QCOMPARE(p.prompter.messages.size(), 1);
        QCOMPARE(p.list(2)->count(), 0);
    }
    // OK is the dialog's default button: Enter in the text box presses it.
    void enterInTheDialogPressesOk()
    {
        Panel p;
        p.open();
        p.click(5);
        InpCategForm *dlg = p.panel->dialog();
        auto *edit = dlg->control<QLineEdit>("Text1");
        edit->setText("abc");
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(!p.panel->dialog());
        QCOMPARE(p.texts(1), QStringList({"abc"}));
    }
};

VELDA_REGISTER_TEST(CategoryTest)
VELDA_TEST_MAIN(QApplication)
#include "tst_categories.moc"
