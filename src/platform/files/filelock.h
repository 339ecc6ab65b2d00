#pragma once
// The mark a copy of the program sets on the data file it has open, so a second copy that opens
// the same file knows. It is a lock on a small file beside the data file (".<name>.velda-lock"),
// not on the data file itself, which every save replaces by a new one. The system releases it
// when the file is closed here or the program ends, however it ends; the small file itself
// stays and means nothing without the lock.
//
// Every copy takes it the same way, so two copies started from different folders with the same
// file (an absolute DATAFILE) meet here; links are followed to the real file first.

#include <QString>

class FileLock
{
public:
    enum class Result
    {
        Taken,         // this copy has the file now
        HeldElsewhere, // another copy of the program has it open
        NotPossible,   // no lock can be set there (a folder that takes no file): not checked
    };

    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    FileLock(FileLock &&other) noexcept;
    FileLock &operator=(FileLock &&other) noexcept;

    // Releases what this lock held, then tries to take path's lock.
    Result take(const QString &path);
    void release();
    bool held() const { return m_fd >= 0; }

    // The small file whose lock stands for path.
    static QString lockPathFor(const QString &path);

private:
    int m_fd = -1;
};
