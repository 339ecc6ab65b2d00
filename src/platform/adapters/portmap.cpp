/*
 * Resolves a port name in steps: trim and upper-case it, check its form, look for an entry in the
 * override folder, and fall back to the built-in table.
 */
#include "platform/adapters/portmap.h"

#include <QDir>
#include <QFileInfo>

PortMap::PortMap(QString overrideFolder)
    : m_folder(std::move(overrideFolder))
{}

QString PortMap::defaultDevice(int number)
{
    switch (number) {
    case 1:
        return QStringLiteral("/dev/ttyS0");
    case 2:
        return QStringLiteral("/dev/ttyS1");
    case 3:
        return QStringLiteral("/dev/ttyUSB0");
    case 4:
        return QStringLiteral("/dev/ttyACM0");
    }
    return {};
}

QString PortMap::device(const QString &portName) const
{
    // Only the four fixed names, so a stored port name never becomes an arbitrary path.
    const QString name = portName.trimmed().toUpper();
    // The length test comes first, so name[3] exists when read; " com3 " passes as "COM3".
    if (name.size() != 4 || !name.startsWith(QLatin1String("COM")) || name[3] < QLatin1Char('1') ||
        name[3] > QLatin1Char('4'))
        return {};
    if (!m_folder.isEmpty()) {
        const QString link = QDir(m_folder).filePath(name);
        const QFileInfo info(link);
        // exists() follows links, so isSymLink() keeps a link with a missing target from falling
        // back to the built-in device.
        if (info.exists() || info.isSymLink())
            return link;
    }
    return defaultDevice(name[3].digitValue());
}
