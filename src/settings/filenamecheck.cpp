/*
 * Checks the file-name settings by walking one table of key, Settings member and default, whose
 * order is also the order of the returned list.
 */
#include "settings/filenamecheck.h"

namespace {
struct FileNameKey
{
    const char *name;
    // A pointer to member, so the table works for whichever Settings object is passed.
    QByteArray Settings::*value;
    const char *def;
};

const FileNameKey fileNameKeys[] = {
    {"DATAFILE", &Settings::DATAFILE, "velda.txt"},
    {"TEL-FILE", &Settings::telFile, "vdphon.txt"},
    {"CATEGORYFILE", &Settings::CATEGORYFILE, "vditem.txt"},
    {"alarmfile", &Settings::alarmfile, "ding.wav"},
    {"clockfile", &Settings::clockfile, "ding.wav"},
};
} // namespace

QList<RefusedFileName> refuseUnusableFileNames(Settings &s)
{
    QList<RefusedFileName> refused;
    for (const FileNameKey &k : fileNameKeys) {
        QByteArray &value = s.*k.value;
        if (!value.contains('\0'))
            continue;
        value = k.def;
        refused.append(RefusedFileName{k.name, k.def});
    }
    return refused;
}
