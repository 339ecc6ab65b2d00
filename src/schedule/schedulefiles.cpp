#include "schedule/schedulefiles.h"

#include "base/cp932.h"
#include "schedule/waitpointer.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString FileFilter = QStringLiteral("Text File (*.TXT)|*.TXT|All Files (*.*)|*.*|");
const QString OpenTitle = QStringLiteral("ファイルを開く");
const QString SaveTitle = QStringLiteral("名前を付けて保存");
const QString SaveMessageTitle = QStringLiteral("VELDA ファイルの保存");
const QString NoNameText = QStringLiteral("現在のデータを保存するファイル名を入力してください。");
const QString CannotWriteText =
    QStringLiteral("パスの変更等によりデータを保存するファイルがなくなりました。\n"
                   "現在のデータを保存するファイル名を入力してください。");

QString sizeWarningText(const QByteArray &name)
{
    return QStringLiteral(" ") + cp932::toUnicode(name) +
           QStringLiteral("のサイズが大きくなりました。\n"
                          "　ファイルの読み込みや表示が遅くなります。データの\n"
                          "書き込みができなくなる場合もあります。\n"
                          "バックアップを取った後，エディタなどを利用してファイル\n"
                          "を分割，または利用しない過去のデータは削除してください。");
}
} // namespace

Prompter::FileDialog scheduleFileDialog(Prompter::FileDialog::Kind kind, const QString &title)
{
    Prompter::FileDialog d;
    d.kind = kind;
    d.title = title;
    d.filter = FileFilter;
    d.filterIndex = 1;
    d.defaultExtension = QStringLiteral("TXT");
    const bool open = kind == Prompter::FileDialog::Kind::Open;
    d.overwritePrompt = !open;
    d.mustExist = open;
    d.hideReadOnly = open;
    return d;
}

Prompter::Message cannotWriteMessage(const QString &path)
{
    const QString text =
        path.isEmpty() ? CannotWriteText : QDir::toNativeSeparators(path) + '\n' + CannotWriteText;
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
    m_list2.clear();
    m_list3.clear();
    const QString path = name.isEmpty() ? QString() : pathOf(name);
    std::optional<WaitPointer> wait;
    m_lastRead = ReadScheduleFile(path, m_list2, [&](qint64 size) {
        if (size > SizeWarningBytes)
            m_prompter.refuse(QStringLiteral("スケジュールファイルの大きさ"),
                              sizeWarningText(name));
        wait.emplace(m_host);
    });
    if (!m_lastRead.opened && !path.isEmpty() && QFileInfo::exists(path))
        m_unreadablePath = path;
    else if (path == m_unreadablePath)
        m_unreadablePath.clear();

    const Date today = m_clock.today();
    if (m_lastRead.opened)
        m_host.selectEntry(today.toText());
    m_list3 = m_list2.textsOf(today);
}

bool ScheduleFiles::writeTo(const QString &path, bool trimItem)
{
    if (!WriteScheduleFile(path, m_list2, trimItem))
        return false;
    if (path == m_unreadablePath)
        m_unreadablePath.clear();
    return true;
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
    if (!name.isEmpty()) {
        const QString path = pathOf(name);
        if (path != m_unreadablePath && writeTo(path, true))
            return true;
        return SaveScheduleToNewFile();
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
    // Until a file has taken the list: making an unwritten file current would drop it.
    for (;;) {
        m_prompter.message(cannotWriteMessage());
        const std::optional<Chosen> chosen =
            chooseFile(Prompter::FileDialog::Kind::Save, SaveTitle);
        if (!chosen)
            return false;
        if (writeTo(chosen->path, false)) {
            SetCurrentFile(chosen->name);
            return true;
        }
    }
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
    m_host.setCaption(QByteArray("VELDA ") + " [" + m_dataFile + "]");
    m_host.clearWeekView();
    m_host.clearLastYearView();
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
            WaitPointer wait(m_host);
            written = writeTo(chosen->path, true);
        }
        if (written)
            return;
        // No copy was made; say so instead of passing it over.
        m_prompter.message(cannotWriteMessage());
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
