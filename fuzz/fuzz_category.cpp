// The category file from any bytes: loading never fails, and the table, written as the
// program writes it, reads back slot for slot.

#include "categories/categorytable.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {
void writeAll(const QString &path, const char *data, qint64 size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data, size) != size)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    const QString path = dir.filePath(QStringLiteral("vditem.txt"));
    writeAll(path, reinterpret_cast<const char *>(data), qint64(size));
    CategoryTable first;
    first.load(path);
    const QByteArray image = first.fileImage();
    if (image.count("\r\n") < CategoryTable::SlotCount)
        std::abort();
    writeAll(path, image.constData(), image.size());
    CategoryTable again;
    again.load(path);
    for (int k = 0; k < CategoryTable::SlotCount; ++k) {
        if (again.at(k) != first.at(k))
            std::abort();
    }
    if (again.fileImage() != image)
        std::abort();
    return 0;
}
