#pragma once
// Reading a data file whole, the counterpart of the atomic save. A missing file and a file
// that exists but cannot be read (no read permission, a read error) are told apart: a missing
// file is an empty start, while an unreadable one must never be written over, since what the
// failed read gave (nothing) would replace what the file holds.
//
// Only a regular file is read: a FIFO, a device or a folder in the file's place is refused
// without waiting on it (and never written over), as is a link that cannot be followed; a link
// to nowhere counts as missing, since writing creates its target. What is read is capped at
// a size no real settings, category or phone file reaches.
//
// A file's owner reads it with readDataFile(), keeps an UnreadableFileGuard, passes every
// read to noteRead() and asks mayWrite() before each save; when the guard refuses, the save
// is not made and the user is told (unreadableFileText() says why).

#include <QByteArray>
#include <QString>

struct DataFileRead
{
    enum class State
    {
        Read,
        Missing,
        Unreadable,
    };
    State state = State::Missing;
    QByteArray data;
    QString error; // the system's reason, when Unreadable

    bool read() const { return state == State::Read; }
};

// Far more than any settings, category or phone-book file holds.
constexpr qint64 DataFileMaxBytes = 16 << 20;

DataFileRead readDataFile(const QString &path, qint64 maxBytes = DataFileMaxBytes);
// The first bytes of a file (all of a shorter one), by the same rules: a regular file only,
// never waited on. For a look at a file's kind, such as a sound's header.
DataFileRead readDataFileStart(const QString &path, qsizetype bytes);

// What stands at a data file's path, without opening it.
enum class DataFileState
{
    Regular,
    Missing, // nothing, or a link to nowhere
    Unusable // a FIFO, a device, a folder, a link that cannot be followed, no permission
};
DataFileState dataFileState(const QString &path, QString *reason = nullptr);

// The system's reason for errno error, in the program's words, for the messages.
QString systemReasonText(int error);
// "Not a regular file", for the messages.
QString notRegularFileText();

// The file of one owner that could not be read the last time it was read.
class UnreadableFileGuard
{
public:
    void noteRead(const QString &path, const DataFileRead &r) { noteRead(path, r.state); }
    void noteRead(const QString &path, DataFileRead::State state)
    {
        if (state == DataFileRead::State::Unreadable)
            m_path = path;
        else if (path == m_path)
            m_path.clear();
    }
    // False for the file that could not be read, until it is read again successfully.
    bool mayWrite(const QString &path) const { return m_path.isEmpty() || path != m_path; }

private:
    QString m_path;
};

// "The file could not be read, so it is not written over", for the messages of the owners.
QString unreadableFileText();
