/*
 * Checks how QtPrompter sets up a QFileDialog from a Prompter::FileDialog, what accepting or
 * cancelling leaves behind, and how qtNameFilters converts filter strings with bars. The
 * table-driven tests show no dialog. The others call chooseFile, which returns only when its modal
 * dialog ends, so an Answerer must exist before that call: its timer fires inside the dialog's own
 * event loop and answers there. Those tests also change the current folder, which the whole
 * process shares, and a scope guard puts it back even when a check fails.
 */
#include "platform/adapters/qtprompter.h"
#include "platform/files/filefilter.h"
#include "tests.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <sys/inotify.h>
#include <unistd.h>

namespace {
// Answers the next file dialog from the event loop, so that no test waits for a person.
class Answerer
{
public:
    explicit Answerer(std::function<void(QFileDialog *)> act)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, act] {
            // The cast gives null both when nothing is modal yet and when the modal widget is of
            // another kind. Either way the tick counts as a try; at 10 ms a tick, widgets are
            // closed from the 301st try on, after about three seconds.
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                // Something else is modal: close it rather than hang.
                if (++m_tries > 300)
                    if (QWidget *w = QApplication::activeModalWidget())
                        w->close();
                return;
            }
            // Stopped before act runs, because act may spin the event loop itself, as qWait does,
            // and another tick would then answer the same dialog twice.
            m_timer.stop();
            act(dialog);
        });
        m_timer.start(10);
    }

private:
    QTimer m_timer;
    int m_tries = 0;
};
} // namespace

void FileDialogTest::filterConversion_data()
{
    QTest::addColumn<QString>("pipe");
    QTest::addColumn<QStringList>("qt");

    // Qt takes *.* literally and would hide names without a dot, so the pattern for all files has
    // to become a plain *.
    QTest::newRow("schedule files") << "Text File (*.TXT)|*.TXT|All Files (*.*)|*.*|"
                                    << QStringList{"Text File (*.TXT)", "All Files (*)"};
    QTest::newRow("no trailing bar")
        << "Text File (*.TXT)|*.TXT" << QStringList{"Text File (*.TXT)"};
    // Qt reads the patterns from the parentheses, so they are added when the description does not
    // show them.
    QTest::newRow("description without patterns")
        << "Sounds|*.WAV" << QStringList{"Sounds (*.WAV)"};
    // The parentheses in the description name other patterns than the real ones, so the real ones
    // are appended as a second pair at the end.
    QTest::newRow("shown patterns differ")
        << "Text (*.doc)|*.TXT|" << QStringList{"Text (*.doc) (*.TXT)"};
    // Semicolons separate the patterns on the way in, spaces on the way out.
    QTest::newRow("several patterns")
        << "Data (*.TXT;*.DAT)|*.TXT;*.DAT|" << QStringList{"Data (*.TXT *.DAT)"};
    QTest::newRow("empty description") << "|*.TXT|" << QStringList{"(*.TXT)"};
    // The empty field still counts as the pattern half of its pair. Skipping it alone would pair
    // "Nothing" with "Text File" and shift everything after it.
    QTest::newRow("pair without patterns dropped")
        << "Nothing||Text File|*.TXT|" << QStringList{"Text File (*.TXT)"};
    QTest::newRow("dangling description")
        << "Text File|*.TXT|Other" << QStringList{"Text File (*.TXT)"};
    QTest::newRow("empty") << "" << QStringList{};
}

void FileDialogTest::filterConversion()
{
    QFETCH(QString, pipe);
    QFETCH(QStringList, qt);
    QCOMPARE(qtNameFilters(pipe), qt);
}

void FileDialogTest::dialogFlags_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("overwritePrompt");
    QTest::addColumn<bool>("mustExist");
    // Counts from 1: with two filters, 2 selects "All Files (*)", while 0 and 7 both fall back to
    // the first.
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QString>("selectedFilter");

    QTest::newRow("open, must exist") << false << false << true << 1 << "Text File (*.TXT)";
    QTest::newRow("save with prompt, second filter")
        << true << true << false << 2 << "All Files (*)";
    QTest::newRow("save without prompt") << true << false << false << 1 << "Text File (*.TXT)";
    QTest::newRow("index out of range") << false << false << false << 7 << "Text File (*.TXT)";
    QTest::newRow("index zero") << true << true << false << 0 << "Text File (*.TXT)";
}

void FileDialogTest::dialogFlags()
{
    QFETCH(bool, save);
    QFETCH(bool, overwritePrompt);
    QFETCH(bool, mustExist);
    QFETCH(int, filterIndex);
    QFETCH(QString, selectedFilter);

    Prompter::FileDialog d;
    d.kind = save ? Prompter::FileDialog::Kind::Save : Prompter::FileDialog::Kind::Open;
    d.title = QString::fromUtf8("ファイルを開く");
    d.filter = "Text File (*.TXT)|*.TXT|All Files (*.*)|*.*|";
    d.filterIndex = filterIndex;
    d.defaultExtension = "TXT";
    d.overwritePrompt = overwritePrompt;
    d.mustExist = mustExist;
    d.hideReadOnly = true;

    QtPrompter prompter;
    QFileDialog dialog;
    prompter.configure(dialog, d);
    QCOMPARE(dialog.windowTitle(), d.title);
    QCOMPARE(dialog.acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    QCOMPARE(dialog.fileMode(), mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The option is a negative one: it is off only for a save that asks for the prompt, and on for
    // every open dialog.
    QCOMPARE(dialog.testOption(QFileDialog::DontConfirmOverwrite), !(save && overwritePrompt));
    QCOMPARE(dialog.nameFilters(), (QStringList{"Text File (*.TXT)", "All Files (*)"}));
    QCOMPARE(dialog.selectedNameFilter(), selectedFilter);
    QCOMPARE(dialog.defaultSuffix(), QString("TXT"));
}

void FileDialogTest::startsInCurrentFolderWithRememberedName()
{
    // Two folders, so that the result tells which one was used: start is current, but the initial
    // file lies in dir, and the chosen path must be in dir.
    QTemporaryDir start, dir;
    QVERIFY(start.isValid() && dir.isValid());
    const QString before = QDir::currentPath();
    const auto restore = qScopeGuard([&] { QDir::setCurrent(before); });
    QVERIFY(QDir::setCurrent(start.path()));

    Prompter::FileDialog d;
    d.kind = Prompter::FileDialog::Kind::Save;
    d.filter = "Text File (*.TXT)|*.TXT|";
    d.defaultExtension = "TXT";
    d.initialFile = dir.filePath("old.txt");

    // The user types a name without extension and accepts.
    QtPrompter prompter;
    Answerer answer([](QFileDialog *dialog) {
        auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
        QVERIFY(name);
        name->setText("plan");
        // QFileDialog makes accept protected; through QDialog it is public, and the virtual call
        // still reaches the file dialog's own version.
        static_cast<QDialog *>(dialog)->accept();
    });
    const std::optional<QString> chosen = prompter.chooseFile(d);
    QVERIFY(chosen);
    QCOMPARE(*chosen, QDir(dir.path()).absoluteFilePath("plan.TXT"));
    QCOMPARE(prompter.rememberedFileName(), QString("plan.TXT"));
    // Choosing the file made its folder the current one.
    QCOMPARE(QDir::current().canonicalPath(), QDir(dir.path()).canonicalPath());

    // The next dialog of any kind starts with that name in the current folder.
    QTemporaryDir other;
    QVERIFY(QDir::setCurrent(other.path()));
    QFileDialog next;
    Prompter::FileDialog open;
    // The same prompter is used again, and only the name carries over: plan.TXT is now expected in
    // other, not in dir where it was chosen.
    prompter.configure(next, open);
    QCOMPARE(QDir(next.directory()).canonicalPath(), QDir(other.path()).canonicalPath());
    QCOMPARE(next.selectedFiles().value(0), QDir(next.directory()).filePath("plan.TXT"));
}

void FileDialogTest::cancelChoosesNothing()
{
    QTemporaryDir start;
    const QString before = QDir::currentPath();
    const auto restore = qScopeGuard([&] { QDir::setCurrent(before); });
    QVERIFY(QDir::setCurrent(start.path()));

    QtPrompter prompter;
    Answerer answer([](QFileDialog *dialog) { static_cast<QDialog *>(dialog)->reject(); });
    Prompter::FileDialog d;
    d.mustExist = true;
    // A cancelled dialog gives no value at all, which differs from an empty file name.
    QCOMPARE(prompter.chooseFile(d), std::optional<QString>());
    QVERIFY(prompter.rememberedFileName().isEmpty());
    QCOMPARE(QDir::current().canonicalPath(), QDir(start.path()).canonicalPath());
}

// A file that blocks whoever reads it (/proc/kmsg, a device) must not hang the dialog, so the
// dialog never opens a file to show it: here every open of a file of the folder is seen.
void FileDialogTest::showsFilesWithoutOpeningThem()
{
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    const auto restore = qScopeGuard([&] { QDir::setCurrent(before); });
    QVERIFY(QDir::setCurrent(dir.path()));
    // Names that tell nothing of what the files hold, and one that does.
    for (const char *name : {"kmsg", "data.bin0", "plan.txt"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("\x7f\x01\x02 some bytes") > 0);
    }
    // The watch starts after the files are written, so the test's own opens are not counted. It is
    // non-blocking so that the read loop below ends once the queue is empty.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    const auto closeWatch = qScopeGuard([&] { close(watch); });
    QVERIFY(inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(),
                              IN_OPEN | IN_ACCESS) >= 0);

    bool listed = false;
    QtPrompter prompter;
    Answerer answer([&](QFileDialog *dialog) {
        auto *model = dialog->findChild<QFileSystemModel *>();
        QVERIFY(model);
        // The folder is listed, with every file's icon and type, before the dialog goes.
        listed =
            QTest::qWaitFor([&] { return model->rowCount(model->index(dir.path())) == 3; }, 5000);
        // Column 2 of the model is the file type; asking for it makes the model work out the type
        // of each file.
        for (int r = 0; r < 3; ++r)
            (void)model->data(model->index(r, 2, model->index(dir.path())));
        // The model gathers file details in a thread of its own, so late opens get time to happen
        // before the dialog closes.
        QTest::qWait(300);
        dialog->reject();
    });
    Prompter::FileDialog d;
    d.filter = "All Files (*.*)|*.*|";
    QCOMPARE(prompter.chooseFile(d), std::optional<QString>());
    QVERIFY(listed);

    QStringList opened;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
        for (char *p = buffer; p < buffer + n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(p);
            // Listing the folder opens the folder itself. Such events carry IN_ISDIR or no name,
            // and only opens of the files in it count.
            if (e->len > 0 && !(e->mask & IN_ISDIR))
                opened << QString::fromLocal8Bit(e->name);
            // Events vary in length, as the name is padded: "kmsg" takes 16 bytes after the
            // 16-byte header, so the next event starts 32 bytes on.
            p += sizeof(inotify_event) + e->len;
        }
    }
    QCOMPARE(opened, QStringList());
}
