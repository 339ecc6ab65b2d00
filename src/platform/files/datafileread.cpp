#include "platform/files/datafileread.h"

#include <QFile>
#include <QFileInfo>

DataFileRead readDataFile(const QString &path)
{
    DataFileRead r;
    if (path.isEmpty())
        return r;
    QFile file(path);
    // A link to nowhere counts as missing: writing creates its target.
    if (!QFileInfo(path).exists())
        return r;
    if (file.open(QIODevice::ReadOnly)) {
        r.data = file.readAll();
        if (file.error() == QFileDevice::NoError) {
            r.state = DataFileRead::State::Read;
            return r;
        }
    }
    r.state = DataFileRead::State::Unreadable;
    r.error = file.errorString();
    r.data.clear();
    return r;
}

QString unreadableFileText()
{
    return QStringLiteral("このファイルは読み込めなかったため、上書きしません。");
}
