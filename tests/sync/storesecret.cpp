// Puts a password into the desktop's secret store as the organizer's sync settings do, for the
// test that velda-tool sync takes it from there: the key as the argument, the password as
// the first line of the standard input (never an argument).

#include "sync/secrets.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 2;
    const QByteArray password = in.readLine().trimmed();
    QString error;
    if (!caldav::writeSecret(QString::fromUtf8(argv[1]), QString::fromUtf8(password), &error)) {
        std::fprintf(stderr, "storesecret: %s\n", error.toUtf8().constData());
        return 1;
    }
    return 0;
}
