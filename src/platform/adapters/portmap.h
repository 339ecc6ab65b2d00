#pragma once
// Which device stands for "COM1".."COM4". The rule: a file or symbolic link named like the
// port ("COM1") in the override folder (the program's folder) is that port's device;
// otherwise COM1 is /dev/ttyS0, COM2 /dev/ttyS1, COM3 /dev/ttyUSB0 and COM4 /dev/ttyACM0.
// Other names have no device.

#include <QString>

class PortMap
{
public:
    explicit PortMap(QString overrideFolder = {});
    // The device path, or empty for a name that is not COM1..COM4 (letter case ignored).
    QString device(const QString &portName) const;
    static QString defaultDevice(int number);

private:
    QString m_folder;
};
