// port_holder FOLDER PORT: another program that holds a serial port open, as a terminal
// program would, until its standard input closes. Prints "held" once the port is open.

#include "platform/adapters/deviceserialport.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    DeviceSerialPort port{PortMap(QString::fromLocal8Bit(argv[1]))};
    const int result = port.open(QString::fromLocal8Bit(argv[2]), 128, 128);
    if (result != SerialPort::Opened) {
        std::printf("failed %d\n", result);
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    port.close();
    return 0;
}
