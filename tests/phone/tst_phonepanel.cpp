#include "../editing/weekfixture.h"
#include "editing/entrydragdrop.h"
#include "fakes/dropevents.h"
#include "fakes/testfiles.h"
#include "fakes/testsuite.h"
#include "fakes/testtext.h"
#include "forms/formlabel.h"
#include "forms/inptelform.h"
#include "forms/option3d.h"
#include "phone/phoneline.h"
#include "phone/phonepanel.h"
#include "platform/files/datafileread.h"
#include "schedule/scheduleentry.h"
#include "state/entrydrag.h"
#include "state/panelslots.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using testfiles::readAll;

QByteArray record(const QString &name, const QByteArray &number)
{
    return "\"" + sj(name) + "\",\"" + number + "\"\r\n";
}

// Three entries, not in the book's order.
const QByteArray threeEntries = record("山田太郎", "03-1234-5678") +
                                record("鈴木花子", "045-987-6543") +
                                record("やぎ商店", "0120-000-111");

struct Dialled
{
    QByteArray text;
    QString port;
    bool tone;
};

} // namespace

class PhonePanelTest : public QObject
{
    Q_OBJECT

    // The panel over a fixture whose phone book lies in a temporary folder; dials are recorded.
    struct Phone : WeekFixture
    {
        QTemporaryDir dir;
        QString path;
        std::unique_ptr<PhonePanel> panel;
        QList<Dialled> dials;

        explicit Phone(const QByteArray &file = {})
        {
            path = dir.filePath("vdphon.txt");
            settings.telFile = path.toLocal8Bit();
            if (!file.isNull())
                testfiles::writeAll(path, file);
            panel = std::make_unique<PhonePanel>(form, state);
            state.Dial.set([this](QByteArray text, QString port, bool tone) {
                dials.append({text, port, tone});
            });
        }
        void open() { state.preparePhonePanel(); }
        void close() { button(2)->click(); }
        bool isOpen() const { return panelslot::isOpen(form.control("telePicture1")); }
        QListWidget *list() const { return form.control<QListWidget>("telelist1"); }
        QLineEdit *box(int k) const
        {
            return form.control<QLineEdit>(QStringLiteral("teleText%1").arg(k));
        }
        QPushButton *button(int k) const
        {
            return form.control<QPushButton>(QStringLiteral("teleCommand%1").arg(k));
        }
        QString caption(const char *name) const { return form.control<FormLabel>(name)->caption(); }
        Option3D *option(const QString &name) const { return form.control<Option3D>(name); }
        Option3D *port(int k) const { return form.control<Option3D>("ComPrt", k); }
        void clickLine(int row)
        {
            const QRect r = list()->visualItemRect(list()->item(row));
            QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, r.center());
        }
        QStringList names() const
        {
            QStringList out;
            for (const QByteArray &line : panel->lines())
                out << cp932::toUnicode(phoneline::name(line));
            return out;
        }
        // Fills the open dialog and presses OK.
        void dialogOk(const QString &name, const QString &number)
        {
            InpTelForm *dlg = panel->dialog();
            QVERIFY(dlg);
            dlg->control<QLineEdit>("Text2")->setText(name);
            dlg->control<QLineEdit>("Text1")->setText(number);
            dlg->control<QPushButton>("Command1")->click();
        }
        void insert(const QString &name, const QString &number)
        {
            button(5)->click();
            dialogOk(name, number);
        }
        bool editEnabled() const { return button(3)->isEnabled() && button(4)->isEnabled(); }
        // A drop as the window system delivers it at the end of a drag; whether it was taken.
        bool drop(QWidget *target, QPoint pos = {5, 5})
        {
            return testdrops::dropEntry(target, state.Label8.text(), pos, Qt::CopyAction);
        }
        void pressLine(int row)
        {
            const QPoint at = list()->visualItemRect(list()->item(row)).center();
            QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(list()->viewport(), Qt::LeftButton, {}, at);
        }
    };

private slots:
    // The 山田太郎 line of the file, the list in the book's order, the options from the
    // settings, the outside-line box from STARTNO.
    void openReadsTheBookAndTheSettings_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("com");
        QTest::addColumn<int>("port"); // -1: none selected
        QTest::newRow("Pulse COM1") << QByteArray("Pulse") << QByteArray("COM1") << 0;
        QTest::newRow("Tone COM3") << QByteArray("Tone") << QByteArray("COM3") << 1;
        QTest::newRow("other COM9") << QByteArray("tone") << QByteArray("COM9") << -1;
    }
    void openReadsTheBookAndTheSettings()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, com);
        QFETCH(int, port);
        Phone p(threeEntries);
        p.settings.TELline = line;
        p.settings.TELcom = com;
        p.settings.STARTNO = "0";
        // A port left selected from an earlier opening is cleared when TELcom names another.
        p.port(3)->setValue(true);
        p.open();
        QVERIFY(p.isOpen());
        QVERIFY(p.prompter.messages.isEmpty());
        QCOMPARE(p.names(), QStringList({"やぎ商店", "山田太郎", "鈴木花子"}));
        QCOMPARE(p.panel->lines().at(1),
                 sj("山田太郎") + QByteArray(11, ' ') + "|03-1234-5678    ");
        QCOMPARE(p.list()->item(1)->text(), "山田太郎           |03-1234-5678    ");
        QCOMPARE(p.option("teleOption3D1")->value(), line == "Tone");
        QCOMPARE(p.option("teleOption3D2")->value(), line != "Tone");
        for (int k = 0; k < 4; ++k)
            QCOMPARE(p.port(k)->value(), k == port);
        QCOMPARE(p.box(4)->text(), "0");
        QCOMPARE(p.list()->height(), 3180 / 15);
        QCOMPARE(p.list()->font().pointSizeF(), 10.5);
        QVERIFY(!p.editEnabled());
        QCOMPARE(p.caption("teleLabel2"), "-1");
        // Closing copies the options back; with no port selected TELcom stays.
        p.option("teleOption3D2")->setValue(true);
        p.close();
        QVERIFY(!p.isOpen());
        QCOMPARE(p.settings.TELline, "Pulse");
        QCOMPARE(p.settings.TELcom, port < 0 ? com : p.port(port)->tag().toLatin1());
        QCOMPARE(p.list()->count(), 0);
        p.open();
        p.port(2)->setValue(true);
        p.close();
        QCOMPARE(p.settings.TELcom, "COM2");
    }

    // A relative TEL-FILE lies beside velda.ini: a file dialog of another panel (the search's
    // Save As) that made another folder current neither hides the book nor takes its edits.
    void relativeFileStaysInTheProgramFolder()
    {
        Phone p(threeEntries);
        p.settings.settingsPath = p.dir.filePath("velda.ini");
        p.settings.telFile = "vdphon.txt";
        QTemporaryDir elsewhere;
        const QString before = QDir::currentPath();
        QDir::setCurrent(elsewhere.path());
        p.open();
        const bool asked = !p.prompter.messages.isEmpty();
        const QStringList names = p.names();
        p.insert("森", "099-1");
        p.close();
        QDir::setCurrent(before);
        QVERIFY(!asked);
        QCOMPARE(names, QStringList({"やぎ商店", "山田太郎", "鈴木花子"}));
        QVERIFY(readAll(p.path).contains(record("森", "099-1")));
        QVERIFY(!QFileInfo::exists(elsewhere.filePath("vdphon.txt")));
    }

    void fileQuestion_data()
    {
        QTest::addColumn<QByteArray>("file"); // null: missing
        QTest::addColumn<bool>("named");
        QTest::addColumn<int>("lines");
        QTest::newRow("missing") << QByteArray() << true << 0;
        QTest::newRow("empty") << QByteArray("") << true << 0;
        QTest::newRow("unnamed") << QByteArray() << false << 0;
        QTest::newRow("last name alone")
            << QByteArray("\"a\",\"1\"\r\n\"b\",\"2\"\r\n\"c\"\r\n") << true << 2;
    }
    void fileQuestion()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, named);
        QFETCH(int, lines);
        for (const Prompter::Answer answer : {Prompter::Answer::Yes, Prompter::Answer::No}) {
            Phone p(file);
            if (!named)
                p.settings.telFile.clear();
            const QByteArray name = p.settings.telFile;
            p.prompter.answers = {answer};
            p.open();
            QVERIFY(p.isOpen());
            QCOMPARE(p.list()->count(), lines);
            QCOMPARE(p.prompter.messages.size(), 1);
            const Prompter::Message &m = p.prompter.messages.first();
            QCOMPARE(m.title, "電話帳ファイルの確認");
            QCOMPARE(m.text, "Settingで指定されたファイルは新規のファイル\r"
                             "または,形式が異なり読み込めないファイルです。\r"
                             "新規の場合は\"はい\"を押して続けてください。\r"
                             "そうでない場合は\"いいえ\"を押した後,Settingで\r"
                             "正しいファイル名を指定しなおして下さい");
            QCOMPARE(m.buttons, Prompter::Buttons::YesNo);
            QCOMPARE(m.icon, Prompter::Icon::Question);
            QCOMPARE(m.defaultAnswer, Prompter::Answer::No);
            QCOMPARE(p.settings.telFile, answer == Prompter::Answer::Yes ? name : QByteArray());
            // Asked on every opening until an entry has been saved.
            p.close();
            p.open();
            QCOMPARE(p.prompter.messages.size(), 2);
        }
    }

    // A book closed by a DOS end-of-file mark is read without the file question; a line that
    // makes no entry (a quote not closed) takes no other entry along, puts no line break into
    // the list (nor into an entry dragged from it), is told of once and goes back unchanged.
    void damagedLinesAreKeptAside()
    {
        Phone p("\"abc,1\r\n" + threeEntries + "\x1A");
        p.open();
        QCOMPARE(p.names(), QStringList({"やぎ商店", "山田太郎", "鈴木花子"}));
        for (const QByteArray &line : p.panel->lines())
            QVERIFY(!line.contains('\r') && !line.contains('\n') && !line.contains('\x1A'));
        QCOMPARE(p.prompter.messages.size(), 1);
        QCOMPARE(p.prompter.messages[0].buttons, Prompter::Buttons::Ok);
        QVERIFY(p.prompter.messages[0].text.contains("1 行"));
        QCOMPARE(p.settings.telFile, p.path.toLocal8Bit());
        p.insert("abc", "1");
        p.close();
        const QByteArray written =
            QByteArray("\"abc\",\"1\"\r\n") + record("やぎ商店", "0120-000-111") +
            record("山田太郎", "03-1234-5678") + record("鈴木花子", "045-987-6543") + "\"abc,1\r\n";
        QCOMPARE(readAll(p.path), written);
        // Told once a run.
        p.open();
        QCOMPARE(p.prompter.messages.size(), 1);
        QCOMPARE(p.list()->count(), 4);
    }

    void closeWritesOnlyAfterAnEdit()
    {
        Phone p(threeEntries);
        const QDateTime written = QFileInfo(p.path).lastModified();
        p.open();
        p.clickLine(0);
        p.close();
        QCOMPARE(readAll(p.path), threeEntries);
        QCOMPARE(QFileInfo(p.path).lastModified(), written);
        // An edit: the closing writes the book in its order, without blanks.
        p.open();
        p.insert("abc", "1");
        QCOMPARE(p.caption("teleLabel4"), "1");
        QCOMPARE(readAll(p.path), threeEntries);
        p.close();
        const QByteArray ordered =
            QByteArray("\"abc\",\"1\"\r\n") + record("やぎ商店", "0120-000-111") +
            record("山田太郎", "03-1234-5678") + record("鈴木花子", "045-987-6543");
        QCOMPARE(readAll(p.path), ordered);
        QCOMPARE(p.caption("teleLabel4"), "0");
        // Written once: a later Close without a new edit writes nothing (a book that cannot be
        // written would repeat its error at every Close).
        QFile::remove(p.path);
        p.prompter.answers = {Prompter::Answer::Yes};
        p.open();
        p.close();
        QVERIFY(!QFileInfo::exists(p.path));
        QVERIFY(p.prompter.dialogs.isEmpty());
    }

    void newBookIsCreatedAtTheFirstSave()
    {
        Phone p;
        p.prompter.answers = {Prompter::Answer::Yes};
        p.open();
        p.close();
        QVERIFY(!QFileInfo::exists(p.path));
        p.prompter.answers = {Prompter::Answer::Yes};
        p.open();
        p.insert("山田太郎", "03-1234-5678");
        p.close();
        QCOMPARE(readAll(p.path), record("山田太郎", "03-1234-5678"));
    }

    // After the answer No the book has no file: closing after edits asks for one. Edits that
    // reach no file are never dropped without a word: the user may go back to them.
    void closeWithoutFileNameAsksForOne_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<Prompter::Answer>("dropEdits"); // the answer to closing without them
        QTest::newRow("chosen") << true << Prompter::Answer::No;
        QTest::newRow("cancelled, back to the edits") << false << Prompter::Answer::No;
        QTest::newRow("cancelled, closed without them") << false << Prompter::Answer::Yes;
    }
    void closeWithoutFileNameAsksForOne()
    {
        QFETCH(bool, chosen);
        QFETCH(Prompter::Answer, dropEdits);
        Phone p;
        p.prompter.answers = {Prompter::Answer::No};
        p.open();
        QCOMPARE(p.settings.telFile, QByteArray());
        p.insert("a", "1");
        const QString other = p.dir.filePath("book.txt");
        p.prompter.files = {chosen ? std::optional<QString>(other) : std::nullopt};
        p.prompter.answers = {dropEdits};
        const qsizetype asked = p.prompter.messages.size();
        p.close();
        QCOMPARE(p.prompter.dialogs.size(), 1);
        QCOMPARE(p.prompter.dialogs[0].kind, Prompter::FileDialog::Kind::Save);
        QVERIFY(p.prompter.dialogs[0].overwritePrompt);
        QCOMPARE(readAll(other), chosen ? QByteArray("\"a\",\"1\"\r\n") : QByteArray());
        QCOMPARE(p.settings.telFile, chosen ? other.toLocal8Bit() : QByteArray());
        if (chosen) {
            QVERIFY(!p.isOpen());
            QCOMPARE(p.prompter.messages.size(), asked);
            return;
        }
        QCOMPARE(p.prompter.messages.size(), asked + 1);
        const Prompter::Message &m = p.prompter.messages.last();
        QCOMPARE(m.title, "電話帳ファイルの保存");
        QVERIFY(m.text.contains("変更は失われます"));
        QCOMPARE(m.buttons, Prompter::Buttons::YesNo);
        QCOMPARE(m.defaultAnswer, Prompter::Answer::No);
        if (dropEdits == Prompter::Answer::Yes) {
            QVERIFY(!p.isOpen());
            return;
        }
        // Back in the open panel with the edit; the next Close tries again.
        QVERIFY(p.isOpen());
        QCOMPARE(p.names(), QStringList{"a"});
        QCOMPARE(p.caption("teleLabel4"), "1");
        p.prompter.files = {other};
        p.close();
        QVERIFY(!p.isOpen());
        QCOMPARE(readAll(other), QByteArray("\"a\",\"1\"\r\n"));
    }

    void unwritableFileAsksForAnother()
    {
        Phone p(threeEntries);
        p.open();
        p.insert("a", "1");
        // A folder stands where the file was.
        QFile::remove(p.path);
        QVERIFY(QDir(p.dir.path()).mkdir("vdphon.txt"));
        const QString other = p.dir.filePath("book.txt");
        p.prompter.files = {other};
        p.close();
        QCOMPARE(p.prompter.messages.size(), 1);
        QCOMPARE(p.prompter.messages[0].title, "電話帳ファイルの保存");
        QVERIFY(p.prompter.messages[0].text.contains("vdphon.txt"));
        QVERIFY(readAll(other).startsWith("\"a\",\"1\"\r\n"));
        QCOMPARE(p.settings.telFile, other.toLocal8Bit());
    }

    // A book that exists but cannot be read opens empty; closing after an edit must not
    // write that empty book over it: it says why and asks for another file.
    void unreadableFileIsNeverWrittenOver()
    {
        Phone p;
        QVERIFY(testfiles::makeUnreadable(p.path, threeEntries));
        const ino_t before = testfiles::inodeOf(p.path);
        p.prompter.answers = {Prompter::Answer::Yes}; // the file question: go on
        p.open();
        QCOMPARE(p.list()->count(), 0);
        p.insert("a", "1");
        const QString other = p.dir.filePath("book.txt");
        p.prompter.files = {p.path, other}; // the same file first: refused again
        p.close();
        QCOMPARE(testfiles::inodeOf(p.path), before);
        int refusals = 0;
        for (const Prompter::Message &m : p.prompter.messages)
            refusals += m.text.contains(unreadableFileText()) ? 1 : 0;
        QCOMPARE(refusals, 2);
        QCOMPARE(p.prompter.dialogs.size(), 2);
        QCOMPARE(readAll(other), QByteArray("\"a\",\"1\"\r\n"));
        QCOMPARE(p.settings.telFile, other.toLocal8Bit());
    }

    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("row");  // -1: none
        QTest::addColumn<bool>("top"); // the line can stand at the top
        QTest::newRow("や") << "や" << 1 << true;
        QTest::newRow("ワ1") << "ワ1" << 12 << true;
        QTest::newRow("山田") << "山田" << 32 << false;
        QTest::newRow("case folded") << "SUZ" << 0 << true;
        QTest::newRow("begins no name") << "わ" << -1 << false;
        QTest::newRow("not in the code page") << "😀" << -1 << false;
    }
    void search()
    {
        QFETCH(QString, typed);
        QFETCH(int, row);
        QFETCH(bool, top);
        // Enough entries that the list scrolls: suzuki, やぎ商店, ワ00 to ワ29, 山田太郎, 鈴木花子.
        QByteArray file = threeEntries + record("suzuki", "0467-00-1111");
        for (int k = 0; k < 30; ++k)
            file += record(QStringLiteral("ワ%1").arg(k, 2, 10, QLatin1Char('0')), "1");
        Phone p(file);
        p.open();
        QCOMPARE(p.names().at(1), "やぎ商店");
        QCOMPARE(p.names().at(32), "山田太郎");
        // A line shown before: a search that finds nothing must clear it.
        p.clickLine(3);
        QVERIFY(p.editEnabled());
        // Typed through the input method: the box's text changes as a whole.
        p.box(1)->setText(typed);
        if (row < 0) {
            QVERIFY(p.list()->selectedItems().isEmpty());
            QCOMPARE(p.caption("teleLabel2"), "-1");
            QCOMPARE(p.box(2)->text(), "");
            QCOMPARE(p.box(3)->text(), "");
            QCOMPARE(p.caption("teleLabel34"), "");
            QVERIFY(!p.button(3)->isEnabled());
            QVERIFY(!p.button(4)->isEnabled());
            return;
        }
        const QByteArray line = p.panel->lines().at(row);
        QCOMPARE(p.list()->currentRow(), row);
        QVERIFY(p.list()->item(row)->isSelected());
        QCOMPARE(p.caption("teleLabel2"), QString::number(row));
        QCOMPARE(p.box(2)->text(), cp932::toUnicode(line.first(19)));
        QCOMPARE(p.box(3)->text(), cp932::toUnicode(phoneline::number(line)));
        QCOMPARE(p.caption("teleLabel34"), p.box(2)->text());
        QVERIFY(p.editEnabled());
        if (top)
            QCOMPARE(p.list()->indexAt(QPoint(2, 2)).row(), row);
        // Emptied: nothing selected, the entry still shown.
        p.box(1)->clear();
        QVERIFY(p.list()->selectedItems().isEmpty());
        QCOMPARE(p.caption("teleLabel2"), QString::number(row));
        QCOMPARE(p.box(3)->text(), cp932::toUnicode(phoneline::number(line)));
    }

    void outsideLineAndDialling_data()
    {
        QTest::addColumn<QString>("outside");
        QTest::addColumn<QByteArray>("startNo");
        QTest::addColumn<QByteArray>("dialled");
        QTest::newRow("0") << "0" << QByteArray("0") << QByteArray("0-03-1234-5678");
        QTest::newRow("5") << "5" << QByteArray("5") << QByteArray("5-03-1234-5678");
        QTest::newRow("12") << "12" << QByteArray() << QByteArray("03-1234-5678");
        QTest::newRow("empty") << "" << QByteArray() << QByteArray("03-1234-5678");
    }
    void outsideLineAndDialling()
    {
        QFETCH(QString, outside);
        QFETCH(QByteArray, startNo);
        QFETCH(QByteArray, dialled);
        Phone p(threeEntries);
        p.settings.STARTNO = "7";
        p.settings.TELline = "Tone";
        p.settings.TELcom = "COM4";
        p.open();
        p.box(4)->setText(outside);
        QCOMPARE(p.settings.STARTNO, startNo);
        p.clickLine(1);
        p.button(1)->click();
        QCOMPARE(p.dials.size(), 1);
        QCOMPARE(p.dials[0].text, dialled);
        QCOMPARE(p.dials[0].port, "COM4");
        QVERIFY(p.dials[0].tone);
        // A double click dials the line it selected; Pulse and no port selected.
        p.option("teleOption3D2")->setValue(true);
        p.port(3)->setValue(false);
        const QRect r = p.list()->visualItemRect(p.list()->item(0));
        // As the window system delivers it: a click, then the second press.
        QTest::mouseClick(p.list()->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(p.list()->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(p.dials.size(), 2);
        QVERIFY(p.dials[1].text.endsWith("0120-000-111"));
        QCOMPARE(p.dials[1].port, QString());
        QVERIFY(!p.dials[1].tone);
        // The TEL button dials also with an empty number box.
        p.box(3)->clear();
        p.button(1)->click();
        QCOMPARE(p.dials.size(), 3);
        // A number the code page cannot hold is refused, not dialled as a substitute.
        p.box(3)->setText("03☎");
        p.button(1)->click();
        QCOMPARE(p.dials.size(), 3);
        QCOMPARE(p.prompter.messages.size(), 1);
        QVERIFY(p.prompter.messages[0].text.contains("☎"));
    }

    void insertSelectsTheNewEntry()
    {
        QByteArray file = threeEntries;
        for (int k = 0; k < 30; ++k)
            file += record(QStringLiteral("name%1").arg(k, 2, 10, QLatin1Char('0')), "1");
        Phone p(file);
        p.open();
        p.clickLine(2);
        p.button(5)->click();
        InpTelForm *dlg = p.panel->dialog();
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), "電話番号の追加");
        QCOMPARE(dlg->control<QLineEdit>("Text1")->text(), "");
        QCOMPARE(dlg->control<QLineEdit>("Text2")->text(), "");
        QCOMPARE(p.box(2)->text(), "");
        QVERIFY(p.list()->selectedItems().isEmpty());
        QVERIFY(!p.editEnabled());
        p.dialogOk("name05x", "044-1");
        QVERIFY(!p.panel->dialog());
        const int row = p.names().indexOf("name05x");
        QCOMPARE(row, 6);
        QCOMPARE(p.list()->currentRow(), row);
        QCOMPARE(p.list()->indexAt(QPoint(2, 2)).row(), row);
        QCOMPARE(p.box(1)->text(), "name05x");
        QCOMPARE(p.box(3)->text(), "044-1");
        QCOMPARE(p.caption("teleLabel34"), "name05x            ");
        QVERIFY(p.editEnabled());
    }

    // A name longer than the line is stored cut and still found.
    void insertLongName()
    {
        Phone p(threeEntries);
        p.open();
        p.insert("あいうえおかきくけこさし", "0120-1234-5678-9999");
        const QByteArray line = sj("あいうえおかきくけ") + " |0120-1234-5678-9";
        QVERIFY(p.panel->lines().contains(line));
        QCOMPARE(p.box(1)->text(), "あいうえおかきくけ");
        QCOMPARE(p.box(3)->text(), "0120-1234-5678-9");
        p.close();
        QVERIFY(readAll(p.path).contains("\"" + sj("あいうえおかきくけ") +
                                         "\",\"0120-1234-5678-9\"\r\n"));
    }

    void dialogRefusals_data()
    {
        QTest::addColumn<bool>("add");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("text"); // the message
        QTest::addColumn<bool>("staysOpen");
        const QString check = "名前,電話番号の入力を確認してください";
        QTest::newRow("add, no name") << true << "  "
                                      << "1" << check << false;
        QTest::newRow("add, no number") << true << "a"
                                        << "" << check << false;
        QTest::newRow("change, no number") << false << "a"
                                           << " " << check << false;
        QTest::newRow("emoji name")
            << true << "山田😀"
            << "1"
            << "この文字は電話帳に使えません: 😀\n文字を確認してください" << true;
        QTest::newRow("emoji number")
            << false << "a"
            << "03☎"
            << "この文字は電話帳に使えません: ☎\n文字を確認してください" << true;
    }
    void dialogRefusals()
    {
        QFETCH(bool, add);
        QFETCH(QString, name);
        QFETCH(QString, number);
        QFETCH(QString, text);
        QFETCH(bool, staysOpen);
        Phone p(threeEntries);
        p.open();
        const QList<QByteArray> before = p.panel->lines();
        p.clickLine(1);
        p.button(add ? 5 : 3)->click();
        p.dialogOk(name, number);
        QCOMPARE(p.prompter.messages.size(), 1);
        QCOMPARE(p.prompter.messages[0].title, add ? "電話番号の登録" : "電話番号の変更");
        QCOMPARE(p.prompter.messages[0].text, text);
        QCOMPARE(p.prompter.messages[0].icon, Prompter::Icon::Exclamation);
        QCOMPARE(p.panel->lines(), before);
        QCOMPARE(p.caption("teleLabel4"), "0");
        QCOMPARE(bool(p.panel->dialog()), staysOpen);
        if (staysOpen) {
            QCOMPARE(p.panel->dialog()->control<QLineEdit>("Text2")->text(), name);
            QCOMPARE(p.panel->dialog()->control<QLineEdit>("Text1")->text(), number);
            return;
        }
        QVERIFY(p.list()->selectedItems().isEmpty());
        QCOMPARE(p.box(1)->text(), "");
        QCOMPARE(p.box(2)->text(), "");
        QCOMPARE(p.box(3)->text(), "");
        QVERIFY(!p.button(3)->isEnabled() && !p.button(4)->isEnabled());
    }

    void dialogShowsOverLongTextInRed_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("red");
        QTest::newRow("number 16") << "Text1"
                                   << "0123456789012345" << false;
        QTest::newRow("number 17") << "Text1"
                                   << "01234567890123456" << true;
        QTest::newRow("name 19") << "Text2"
                                 << "あいうえおかきくけX" << false;
        QTest::newRow("name 20") << "Text2"
                                 << "あいうえおかきくけこ" << true;
    }
    void dialogShowsOverLongTextInRed()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(bool, red);
        Phone p;
        p.prompter.answers = {Prompter::Answer::Yes};
        p.open();
        p.button(5)->click();
        InpTelForm *dlg = p.panel->dialog();
        auto *edit = dlg->control<QLineEdit>(box);
        edit->setText(text);
        QCOMPARE(edit->palette().color(QPalette::Text) == QColor(255, 0, 0), red);
        edit->clear();
        QVERIFY(edit->palette().color(QPalette::Text) != QColor(255, 0, 0));
        // The number box first, without input method; the name box with it.
        QVERIFY(dlg->isVisible());
        QCOMPARE(dlg->focusWidget(), dlg->control<QLineEdit>("Text1"));
        QCOMPARE(dlg->control<QLineEdit>("Text1")->property("ime").toString(), "off");
        QCOMPARE(dlg->control<QLineEdit>("Text2")->property("ime").toString(), "on");
        // Closed without OK: nothing changes.
        dlg->close();
        QTRY_VERIFY(!p.panel->dialog());
        QVERIFY(p.panel->lines().isEmpty());
        QCOMPARE(p.caption("teleLabel4"), "0");
    }

    void changeReplacesTheShownEntry()
    {
        Phone p(threeEntries);
        p.open();
        p.clickLine(1);
        p.button(3)->click();
        InpTelForm *dlg = p.panel->dialog();
        QCOMPARE(dlg->windowTitle(), "電話番号の変更");
        QCOMPARE(dlg->control<QLineEdit>("Text1")->text(), "03-1234-5678");
        QCOMPARE(dlg->control<QLineEdit>("Text2")->text(), "山田太郎");
        // The search box already holds the name: the changed line is selected all the same.
        p.box(1)->setText("山田太郎");
        p.button(3)->click();
        p.dialogOk("山田太郎", "03-9999-0000");
        QCOMPARE(p.names(), QStringList({"やぎ商店", "山田太郎", "鈴木花子"}));
        QCOMPARE(phoneline::number(p.panel->lines().at(1)), "03-9999-0000");
        QCOMPARE(p.list()->currentRow(), 1);
        QCOMPARE(p.caption("teleLabel2"), "1");
        QCOMPARE(p.caption("teleLabel4"), "1");
        // Renamed: it moves to its place in the order.
        p.button(3)->click();
        p.dialogOk("ABC", "1");
        QCOMPARE(p.names(), QStringList({"ABC", "やぎ商店", "鈴木花子"}));
        QCOMPARE(p.list()->currentRow(), 0);
    }

    // With no entry shown (a number typed into the box), a change adds and removes nothing;
    // after a delete no other entry can be removed through the position that is gone.
    void changeAndDeleteWithoutAShownEntry()
    {
        Phone p(threeEntries);
        p.open();
        p.clickLine(2);
        p.prompter.answers = {Prompter::Answer::Yes};
        p.button(4)->click();
        QCOMPARE(p.prompter.messages.last().title, "電話番号の削除");
        QCOMPARE(p.prompter.messages.last().text, "削除しますか？");
        QCOMPARE(p.prompter.messages.last().defaultAnswer, Prompter::Answer::No);
        QCOMPARE(p.names(), QStringList({"やぎ商店", "山田太郎"}));
        QVERIFY(!p.editEnabled());
        QCOMPARE(p.caption("teleLabel4"), "1");
        // Typing a number enables both buttons again.
        QTest::keyClicks(p.box(3), "0");
        QVERIFY(p.editEnabled());
        p.prompter.answers = {Prompter::Answer::Yes};
        p.button(4)->click();
        QCOMPARE(p.names(), QStringList({"やぎ商店", "山田太郎"}));
        p.button(3)->click();
        p.dialogOk("新規", "0");
        QCOMPARE(p.names(), QStringList({"やぎ商店", "山田太郎", "新規"}));
    }

    // The position of a line shown before a closing names no line of the next opening.
    void closingForgetsTheShownEntry()
    {
        Phone p(threeEntries);
        p.open();
        p.clickLine(2);
        p.close();
        QCOMPARE(p.caption("teleLabel2"), "-1");
        p.open();
        QTest::keyClicks(p.box(3), "0");
        p.prompter.answers = {Prompter::Answer::Yes};
        p.button(4)->click();
        QVERIFY(p.prompter.messages.isEmpty());
        QCOMPARE(p.panel->lines().size(), 3);
    }

    void deleteAnsweredNo()
    {
        Phone p(threeEntries);
        p.open();
        p.clickLine(0);
        p.prompter.answers = {Prompter::Answer::No};
        p.button(4)->click();
        QCOMPARE(p.panel->lines().size(), 3);
        QCOMPARE(p.caption("teleLabel4"), "0");
        p.close();
        QCOMPARE(readAll(p.path), threeEntries);
    }

    // A line pressed and dropped on a day: an entry of that day with the item 電話連絡 whose
    // text is the name blank-filled to 19 bytes, "|" and the number.
    void dragALineOntoADay()
    {
        Phone p(threeEntries);
        EntryDragDrop dnd(p.form, p.state);
        p.load({MakeEntry("2024/05/09", "A", "nine")});
        p.open();
        // A press below the last line arms nothing.
        QTest::mousePress(p.list()->viewport(), Qt::LeftButton, {},
                          QPoint(5, p.list()->viewport()->height() - 3));
        QCOMPARE(p.state.Label29.text(), "Label29");
        p.pressLine(1);
        const QByteArray text = sj("山田太郎") + QByteArray(11, ' ') + "|03-1234-5678";
        QCOMPARE(p.state.Label8.text(), "2024/05/02|" + sj("電話連絡") + "|" + text);
        QCOMPARE(p.state.Label28.text(), "22");
        QCOMPARE(p.state.Label29.text(), "COPY");
        // Thursday 2024/05/09 of the second week.
        QVERIFY(p.drop(p.day(11)->viewport()));
        const QByteArray entry = "2024/05/09|" + sj("電話連絡") + "|" + text;
        QVERIFY(p.schedule().contains(entry));
        QCOMPARE(p.schedule().size(), 2);
        QCOMPARE(WeekFixture::lines(p.day(11)).last(), sj("電話連絡") + "|" + text);
        // The phone book keeps its line.
        QCOMPARE(p.panel->lines().size(), 3);
    }

    // A real mouse drag starts a QDrag carrying the phone-call entry.
    void mouseDragStartsADrag()
    {
        Phone p(threeEntries);
        p.open();
        QByteArray carried;
        QSize image;
        p.panel->onDragStarted([&](const QMimeData *mime, const QPixmap &pixmap) {
            carried = mime->data(entrydrag::mimeType);
            image = pixmap.size();
            // Ends the drag's own loop, where there is one.
            QTimer::singleShot(0, [] {
                if (QWidget *w = QApplication::focusWidget())
                    QTest::keyClick(w, Qt::Key_Escape);
            });
        });
        QListWidget *l = p.list();
        const QPoint at = l->visualItemRect(l->item(0)).center();
        QTest::mousePress(l->viewport(), Qt::LeftButton, {}, at);
        QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(30, 0)),
                         l->viewport()->mapToGlobal(QPointF(at + QPoint(30, 0))), Qt::NoButton,
                         Qt::LeftButton, {});
        QCoreApplication::sendEvent(l->viewport(), &move);
        QVERIFY(carried.startsWith("2024/05/02|" + sj("電話連絡") + "|" + sj("やぎ商店")));
        QCOMPARE(image.width(), l->width());
    }

    void dropOnTel_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<bool>("number");
        QTest::addColumn<bool>("dials");
        QTest::newRow("phone line") << QByteArray("22") << true << true;
        QTest::newRow("empty number box") << QByteArray("22") << false << false;
        QTest::newRow("day line") << QByteArray("4") << true << false;
        QTest::newRow("search result") << QByteArray("21") << true << false;
    }
    void dropOnTel()
    {
        QFETCH(QByteArray, source);
        QFETCH(bool, number);
        QFETCH(bool, dials);
        Phone p(threeEntries);
        p.open();
        p.pressLine(1);
        p.state.Label28.set(source);
        if (!number)
            p.box(3)->clear();
        QCOMPARE(p.drop(p.button(1)), dials);
        QCOMPARE(p.dials.size(), dials ? 1 : 0);
        if (dials)
            QCOMPARE(p.dials[0].text, "03-1234-5678");
    }

    // A drag takes the line under the press, not the one clicked before: the press shows that
    // line as a click does, and dropping it on TEL dials its number.
    void dropOnTelDialsThePressedLine()
    {
        Phone p(threeEntries);
        p.open();
        p.clickLine(0);
        QCOMPARE(p.box(3)->text(), "0120-000-111");
        const QPoint at = p.list()->visualItemRect(p.list()->item(1)).center();
        QTest::mousePress(p.list()->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(p.box(3)->text(), "03-1234-5678");
        QCOMPARE(p.caption("teleLabel2"), "1");
        QVERIFY(p.drop(p.button(1)));
        QCOMPARE(p.dials.size(), 1);
        QCOMPARE(p.dials[0].text, "03-1234-5678");
    }
};

VELDA_REGISTER_TEST(PhonePanelTest)
#include "tst_phonepanel.moc"
