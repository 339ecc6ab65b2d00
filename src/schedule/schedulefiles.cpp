#include "schedule/schedulefiles.h"

#include "base/cp932.h"
#include "platform/files/filefilter.h"
#include "platform/services/waitsignal.h"
#include "schedule/threewaymerge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopedValueRollback>
#include <cerrno>
#include <utility>

namespace {
const QString OpenTitle = QStringLiteral("ファイルを開く");
const QString SaveTitle = QStringLiteral("名前を付けて保存");
const QString SaveMessageTitle = QStringLiteral("VELDA ファイルの保存");
const QString NoNameText = QStringLiteral("現在のデータを保存するファイル名を入力してください。");
const QString CannotWriteText =
    QStringLiteral("パスの変更等によりデータを保存するファイルがなくなりました。\n"
                   "現在のデータを保存するファイル名を入力してください。");

QString changedOnDiskText(const QByteArray &name)
{
    return cp932::toUnicode(name) +
           QStringLiteral(" は、読み込んだ後にほかのプログラムによって変更されています。\n"
                          "はい: 両方の変更を残す (ここで加えた予定も、ほかのプログラムで"
                          "加えた予定も残します)\n"
                          "いいえ: どちらか一方の変更だけを残す\n"
                          "キャンセル: 別の名前で保存する");
}

QString oneSideText(const QByteArray &name)
{
    return cp932::toUnicode(name) +
           QStringLiteral(" のどちらの変更を残しますか。\n"
                          "はい: 上書きして保存する (ほかのプログラムによる変更は失われます)\n"
                          "いいえ: ファイルを読み込み直す (ここでの変更は失われます)\n"
                          "キャンセル: 別の名前で保存する");
}

QString heldElsewhereText(const QString &path)
{
    return QDir::toNativeSeparators(path) +
           QStringLiteral(" は、ほかの VELDA で開かれています。\n"
                          "読み取り専用で開きますか？\n"
                          "はい: 読み取り専用で開く (ここでの変更はこのファイルに保存しません)\n"
                          "いいえ: そのまま開く (保存のときに、ほかの VELDA による変更があれば"
                          "お尋ねします)");
}

const QString ReadOnlyText = QStringLiteral("ほかの VELDA で開かれているため、読み取り専用で"
                                            "開いています。");

QString autoSaveFailedText(const QByteArray &name, const QString &reason)
{
    return cp932::toUnicode(name) + QStringLiteral(" に変更を保存できませんでした。\n") +
           (reason.isEmpty() ? QString() : QStringLiteral("(理由: %1)\n").arg(reason)) +
           QStringLiteral("変更はまだファイルに保存されていません。終了するときに保存先を"
                          "お尋ねします。\n"
                          "(保存できるようになるまで、このお知らせはもう表示しません)");
}

QString sizeWarningText(const QByteArray &name)
{
    return QStringLiteral(" ") + cp932::toUnicode(name) +
           QStringLiteral("のサイズが大きくなりました。\n"
                          "　ファイルの読み込みや表示が遅くなります。データの\n"
                          "書き込みができなくなる場合もあります。\n"
                          "バックアップを取った後，エディタなどを利用してファイル\n"
                          "を分割，または利用しない過去のデータは削除してください。");
}
QString keptAsideText(const QString &path, qsizetype count)
{
    return QStringLiteral(
               " %1 の %2 件の記録は予定の形に合わないため表示していません。\n"
               "これらの記録は変更せずにファイルに残し、保存のたびにそのまま書き戻します。\n"
               "行番号つきの一覧は velda-tool check %1 で見られます。")
        .arg(path)
        .arg(count);
}
} // namespace

Prompter::FileDialog scheduleFileDialog(Prompter::FileDialog::Kind kind, const QString &title)
{
    Prompter::FileDialog d;
    d.kind = kind;
    d.title = title;
    d.filter = textFileFilter();
    d.filterIndex = 1;
    d.defaultExtension = QStringLiteral("TXT");
    const bool open = kind == Prompter::FileDialog::Kind::Open;
    d.overwritePrompt = !open;
    d.mustExist = open;
    d.hideReadOnly = open;
    return d;
}

Prompter::Message cannotWriteMessage(const QString &path, const QString &reason)
{
    QString text =
        path.isEmpty() ? CannotWriteText : QDir::toNativeSeparators(path) + '\n' + CannotWriteText;
    if (!reason.isEmpty())
        text += QStringLiteral("\n(理由: %1)").arg(reason);
    return {SaveMessageTitle, text, Prompter::Buttons::Ok, Prompter::Icon::Exclamation,
            Prompter::Answer::Ok};
}

ScheduleFiles::ScheduleFiles(ScheduleList &list2, QList<QByteArray> &list3, QByteArray &dataFile,
                             Prompter &prompter, const Clock &clock, ScheduleHost &host)
    : m_list2(list2)
    , m_list3(list3)
    , m_dataFile(dataFile)
    , m_prompter(prompter)
    , m_clock(clock)
    , m_host(host)
{}

QString ScheduleFiles::pathOf(const QByteArray &name) const
{
    if (!m_currentPath.isEmpty() && name == m_dataFile && name == cp932::rtrim(m_current))
        return m_currentPath;
    return QDir::current().absoluteFilePath(cp932::toUnicode(name));
}

void ScheduleFiles::LoadSchedule(const QByteArray &name)
{
    // A save still being written reaches the file before it is read; what it found goes
    // with the file it was made for.
    m_saver.wait();
    m_untold.reset();
    const QScopedValueRollback loading(m_loading, true);
    m_list2.clear();
    m_base.clear(); // the old file's buffers go before the new file is read
    m_list3.clear();
    const QString path = name.isEmpty() ? QString() : pathOf(name);
    std::optional<WaitScope> wait;
    size_t hash = 0;
    const ScheduleReadResult read = ReadScheduleFile(
        path, m_list2,
        [&](qint64 size) {
            if (size > SizeWarningBytes)
                m_prompter.refuse(QStringLiteral("スケジュールファイルの大きさ"),
                                  sizeWarningText(name));
            wait.emplace(m_host);
        },
        &hash);
    QString reason;
    const bool missing = !read.opened && dataFileState(path, &reason) == DataFileState::Missing;
    const bool unreadable = !read.opened && !missing;
    m_unreadable.noteRead(path,
                          unreadable ? DataFileRead::State::Unreadable : DataFileRead::State::Read);
    // The bytes just read stand for the file: it is not read a second time for its hash.
    m_disk = read.opened ? DiskImage::withHash(path, hash)
             : missing   ? DiskImage::of(path)
                         : DiskImage();

    // A copy that shares the list's buffers and position table until an edit: nothing is
    // made of it unless a merge needs it.
    m_base = m_list2;

    const Date today = m_clock.today();
    if (read.opened)
        m_host.selectEntry(today.toText());
    m_list3 = m_list2.textsOf(today);

    // Something that is there but could not be read (a FIFO, a device, a link that loops, no
    // permission) is never written over; the user hears why the schedule is empty.
    if (unreadable) {
        wait.reset();
        if (reason.isEmpty())
            reason =
                !QFileInfo(path).isReadable() ? systemReasonText(EACCES) : systemReasonText(EIO);
        m_prompter.refuse(QStringLiteral("スケジュールファイルの読み込み"),
                          QDir::toNativeSeparators(path) + '\n' + reason + '\n' +
                              unreadableFileText());
    }
    // Records that fit no entry are shown nowhere; without a word they would look lost.
    if (const qsizetype kept = m_list2.oddRecords().size(); kept > 0) {
        wait.reset();
        m_prompter.refuse(QStringLiteral("スケジュールファイルの読み込み"),
                          keptAsideText(QDir::toNativeSeparators(path), kept));
    }
}

void ScheduleFiles::startWrite(const QString &path, bool trimItem, bool background,
                               ScheduleSaver::Done then)
{
    // The file loaded here is looked at before the save and right before the rename; it is
    // left alone when another program changed it meanwhile.
    const bool loadedHere = path == m_disk.path;
    ScheduleSaver::Job job{path, m_list2, trimItem, std::nullopt, background, loadedHere};
    if (loadedHere)
        job.expect = m_disk;
    m_saver.start(std::move(job), [this, path, then = std::move(then)](SaveOutcome &o) {
        m_changedAtLastLook = o.result == SaveOutcome::Result::ChangedOnDisk;
        if (o.result == SaveOutcome::Result::Failed)
            m_writeError = o.error;
        if (o.result == SaveOutcome::Result::Written) {
            m_writeError.clear();
            if (path == m_currentPath)
                m_autoSaveQuiet = false;
            // The file now holds what was written, as if just read: the entries written are
            // the base of a later merge, whatever was changed since.
            m_unreadable.noteRead(path, DataFileRead::State::Read);
            if (path == m_disk.path) {
                m_disk = o.written;
                m_base = std::move(o.base);
            }
        }
        then(o);
    });
}

bool ScheduleFiles::writeTo(const QString &path, bool trimItem)
{
    bool written = false;
    startWrite(path, trimItem, false, [&written](const SaveOutcome &o) {
        written = o.result == SaveOutcome::Result::Written;
    });
    m_saver.wait();
    return written;
}

namespace {
QList<QByteArrayView> entriesOf(const ScheduleList &list)
{
    QList<QByteArrayView> entries;
    entries.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        entries.append(list.at(i));
    return entries;
}
} // namespace

bool ScheduleFiles::changedSinceBase() const
{
    return threeway::baseKeys(entriesOf(m_list2)) != threeway::baseKeys(entriesOf(m_base));
}

bool ScheduleFiles::mergeWithDisk(const QString &path)
{
    ScheduleList theirs;
    size_t hash = 0;
    if (!ReadScheduleFile(path, theirs, {}, &hash).opened)
        return false;
    QList<QByteArrayView> ours = entriesOf(m_list2);
    const QList<QByteArrayView> their = entriesOf(theirs);
    const threeway::Merge merge =
        threeway::mergeThreeWay(threeway::baseKeys(entriesOf(m_base)), ours, their);
    ours.clear();
    // One edit of the list, so it can be undone as one.
    for (auto it = merge.removeFromOurs.rbegin(); it != merge.removeFromOurs.rend(); ++it)
        m_list2.removeAt(*it);
    for (const QByteArrayView e : merge.addFromTheirs)
        m_list2.insert(e);
    // Records that fit no entry cannot be changed here: the file's stand.
    m_list2.setOddRecords(theirs.oddRecords());
    // What the file holds now is the base of the next merge, and the file to compare with.
    m_base = std::move(theirs);
    m_disk = DiskImage::withHash(path, hash);
    refreshViews();
    return true;
}

void ScheduleFiles::refreshViews()
{
    m_host.clearWeekView();
    m_host.clearLastYearView();
    m_list3 = m_list2.textsOf(m_clock.today());
    if (m_host.lastYearViewOpen())
        m_host.buildLastYearView();
    m_host.buildWeekView();
}

ScheduleFiles::BeforeSave ScheduleFiles::askChangedOnDisk(const QByteArray &name)
{
    switch (m_prompter.message({SaveMessageTitle, changedOnDiskText(name),
                                Prompter::Buttons::YesNoCancel, Prompter::Icon::Question,
                                Prompter::Answer::Cancel})) {
    case Prompter::Answer::Yes:
        return BeforeSave::Merge;
    case Prompter::Answer::No:
        break;
    default:
        return BeforeSave::Elsewhere;
    }
    switch (m_prompter.message({SaveMessageTitle, oneSideText(name), Prompter::Buttons::YesNoCancel,
                                Prompter::Icon::Question, Prompter::Answer::Cancel})) {
    case Prompter::Answer::Yes:
        // What the user agreed to overwrite is the file as it is now; a change after that
        // is asked about again.
        m_disk = DiskImage::of(m_disk.path);
        return BeforeSave::Write;
    case Prompter::Answer::No:
        return BeforeSave::Reload;
    default:
        return BeforeSave::Elsewhere;
    }
}

ScheduleFiles::BeforeSave ScheduleFiles::checkChangedOnDisk(const QByteArray &name)
{
    // The saving thread looks at the file; what it found is asked about here.
    return m_changedAtLastLook ? askChangedOnDisk(name) : BeforeSave::Write;
}

std::optional<ScheduleFiles::Chosen> ScheduleFiles::chooseFile(Prompter::FileDialog::Kind kind,
                                                               const QString &title)
{
    const std::optional<QString> file = m_prompter.chooseFile(scheduleFileDialog(kind, title));
    if (!file)
        return std::nullopt;
    const QString path = QDir::current().absoluteFilePath(*file);
    // The name is stored as a setting in code page 932; a name it cannot hold would point to
    // another file once written back.
    const std::optional<QByteArray> name = cp932::fromUnicode(QDir::toNativeSeparators(path));
    if (!name) {
        m_prompter.refuse(title, QStringLiteral("このファイル名は使えません。"));
        return std::nullopt;
    }
    QDir::setCurrent(QFileInfo(path).absolutePath());
    return Chosen{path, *name};
}

bool ScheduleFiles::SaveSchedule(const QByteArray &name)
{
    // A save that comes while a file is being loaded (the display lost under the size
    // warning) would write the list emptied for the load over the file: the file stays.
    if (m_loading)
        return true;
    // A save after an edit still being written is done first: it is never lost, and this
    // save, with everything since, comes after it.
    m_saver.wait();
    m_untold.reset(); // this save looks at the file itself
    m_changedAtLastLook = false;
    const QScopedValueRollback saving(m_saving, true);
    if (!name.isEmpty()) {
        const QString path = pathOf(name);
        if (!m_unreadable.mayWrite(path)) {
            m_writeError = unreadableFileText();
            return SaveScheduleToNewFile();
        }
        if (m_readOnly && path == m_currentPath) {
            // Nothing to keep when nothing was changed here; else another file takes it.
            if (!changedSinceBase())
                return true;
            m_writeError = ReadOnlyText;
            return SaveScheduleToNewFile();
        }
        for (;;) {
            switch (checkChangedOnDisk(name)) {
            case BeforeSave::Write:
                if (writeTo(path, true))
                    return true;
                if (m_changedAtLastLook)
                    continue; // changed while the save was made: asked again
                return SaveScheduleToNewFile();
            case BeforeSave::Merge:
                m_changedAtLastLook = false;
                if (mergeWithDisk(path))
                    continue; // written once nothing changed since the merge
                m_writeError = unreadableFileText();
                return SaveScheduleToNewFile();
            case BeforeSave::Reload:
                reload();
                return true;
            case BeforeSave::Elsewhere:
                return saveToOtherFile(false);
            }
        }
    }
    m_prompter.refuse(SaveMessageTitle, NoNameText);
    const std::optional<Chosen> chosen = chooseFile(Prompter::FileDialog::Kind::Save, SaveTitle);
    if (!chosen)
        return false;
    if (!writeTo(chosen->path, false))
        return SaveScheduleToNewFile();
    SetCurrentFile(chosen->name);
    return true;
}

bool ScheduleFiles::SaveScheduleToNewFile()
{
    return saveToOtherFile(true);
}

bool ScheduleFiles::saveToOtherFile(bool cannotWrite)
{
    // Until a file has taken the list: making an unwritten file current would drop it.
    for (;;) {
        if (cannotWrite) {
            // Told now; the saves after the next edits need not tell it again.
            m_autoSaveQuiet = true;
            m_prompter.message(cannotWriteMessage(QString(), m_writeError));
        }
        const std::optional<Chosen> chosen =
            chooseFile(Prompter::FileDialog::Kind::Save, SaveTitle);
        if (!chosen)
            return false;
        if (writeTo(chosen->path, false)) {
            SetCurrentFile(chosen->name);
            return true;
        }
        cannotWrite = true;
    }
}

QByteArray ScheduleFiles::caption() const
{
    QByteArray text = QByteArray("VELDA ") + " [" + m_dataFile + "]";
    if (m_readOnly)
        text += cp932::fromUnicode(QStringLiteral(" (読み取り専用)")).value_or(QByteArray());
    return text;
}

void ScheduleFiles::SetCurrentFile(const QByteArray &name)
{
    if (name == m_current)
        return;
    m_current = name;
    m_list2.clear();
    m_dataFile = cp932::rtrim(name);
    m_currentPath = m_dataFile.isEmpty()
                        ? QString()
                        : QDir::current().absoluteFilePath(cp932::toUnicode(m_dataFile));
    m_lock.release();
    m_readOnly = false;
    if (!m_currentPath.isEmpty() && m_lock.take(m_currentPath) == FileLock::Result::HeldElsewhere) {
        m_readOnly = m_prompter.message({QStringLiteral("VELDA ファイルを開く"),
                                         heldElsewhereText(m_currentPath), Prompter::Buttons::YesNo,
                                         Prompter::Icon::Question, Prompter::Answer::Yes}) ==
                     Prompter::Answer::Yes;
    }
    m_host.currentFileChanged();
    m_host.setCaption(caption());
    reload();
}

bool ScheduleFiles::autoSave(bool mayAsk)
{
    if (m_saving || m_loading || m_saver.busy())
        return false; // a little later
    if (m_untold) {
        if (!mayAsk)
            return false;
        tellAutoSaveOutcome();
        return true;
    }
    if (m_dataFile.isEmpty())
        return true; // the next save asks for a name
    const QString path = pathOf(m_dataFile);
    if (!m_unreadable.mayWrite(path)) {
        if (!mayAsk && !m_autoSaveQuiet)
            return false;
        m_writeError = unreadableFileText();
        reportAutoSaveFailed();
        return true;
    }
    if (m_readOnly && path == m_currentPath)
        return true; // the save at the end offers another file
    startAutoSave(m_dataFile, path);
    return true;
}

void ScheduleFiles::startAutoSave(const QByteArray &name, const QString &path)
{
    startWrite(path, true, true, [this, name, path](const SaveOutcome &o) {
        if (o.result == SaveOutcome::Result::Written)
            return;
        // Never written over without the user's word, and asked once only: after a "no" to
        // every way out, the next save that asks is the one at the end. Not asked once the
        // schedule has another file.
        if (m_autoSaveQuiet ||
            (o.result == SaveOutcome::Result::ChangedOnDisk && name != m_dataFile))
            return;
        m_untold = Untold{o.result == SaveOutcome::Result::ChangedOnDisk, name, path};
        // Under a pressed mouse button (a drag may be under way) it waits for a later try.
        if (m_host.mayAsk())
            tellAutoSaveOutcome();
        else
            m_host.autoSaveLater();
    });
}

void ScheduleFiles::tellAutoSaveOutcome()
{
    const Untold untold = *std::exchange(m_untold, std::nullopt);
    if (!untold.changedOnDisk) {
        reportAutoSaveFailed();
        return;
    }
    if (m_autoSaveQuiet || untold.name != m_dataFile)
        return;
    const QScopedValueRollback saving(m_saving, true);
    switch (askChangedOnDisk(untold.name)) {
    case BeforeSave::Write:
        startAutoSave(untold.name, untold.path);
        break;
    case BeforeSave::Merge:
        if (mergeWithDisk(untold.path)) {
            startAutoSave(untold.name, untold.path);
            break;
        }
        m_writeError = unreadableFileText();
        reportAutoSaveFailed();
        break;
    case BeforeSave::Reload:
        reload();
        break;
    case BeforeSave::Elsewhere:
        if (!saveToOtherFile(false))
            m_autoSaveQuiet = true;
        break;
    }
}

void ScheduleFiles::reportAutoSaveFailed()
{
    if (std::exchange(m_autoSaveQuiet, true))
        return;
    m_prompter.refuse(SaveMessageTitle, autoSaveFailedText(m_dataFile, m_writeError));
}

void ScheduleFiles::reload()
{
    m_autoSaveQuiet = false;
    m_host.clearWeekView();
    m_host.clearLastYearView();
    m_host.clearSearchResults();
    LoadSchedule(m_dataFile);
    if (m_host.lastYearViewOpen())
        m_host.buildLastYearView();
    m_host.buildWeekView();
}

void ScheduleFiles::OpenScheduleCommand()
{
    if (!m_host.commandAllowed())
        return;
    // A list that reached no file stays: opening another file would drop it.
    if (!SaveSchedule(m_dataFile) && holdsEntries())
        return;
    const QString currentPath = m_dataFile.isEmpty() ? QString() : pathOf(m_dataFile);
    const std::optional<Chosen> chosen = chooseFile(Prompter::FileDialog::Kind::Open, OpenTitle);
    if (!chosen)
        return;
    if (!currentPath.isEmpty() && QFileInfo(chosen->path) == QFileInfo(currentPath))
        return; // the current file itself: just saved, not read again
    SetCurrentFile(chosen->name);
}

void ScheduleFiles::SaveAsCommand()
{
    if (!m_host.commandAllowed())
        return;
    for (;;) {
        const std::optional<Chosen> chosen =
            chooseFile(Prompter::FileDialog::Kind::Save, SaveTitle);
        if (!chosen)
            return;
        bool written;
        {
            WaitScope wait(m_host);
            written = writeTo(chosen->path, true);
        }
        if (written)
            return;
        // No copy was made; say so instead of passing it over.
        m_prompter.message(cannotWriteMessage(QString(), m_writeError));
    }
}

void ScheduleFiles::NewScheduleCommand()
{
    if (!m_host.commandAllowed())
        return;
    if (!SaveSchedule(m_dataFile) && holdsEntries())
        return;
    SetCurrentFile(QByteArray());
}
