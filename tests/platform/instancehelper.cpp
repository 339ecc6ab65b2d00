// A copy of the program as far as the one-running-copy check goes. Arguments: the program
// folder, then files to hand over. Prints "first" and serves raise requests (printing "raised"
// for each, and "open " and the path of each file handed over) until its standard input
// closes, or prints "another" and exits with 3.
#include "platform/adapters/localsocketinstance.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    LocalSocketInstance instance(QString::fromLocal8Bit(argv[1]));
    instance.setFilesToHandOver(app.arguments().mid(2));
    const SingleInstance::Claim claim = instance.claim();
    if (claim == SingleInstance::Claim::AnotherRuns) {
        std::puts("another");
        return 3;
    }
    if (claim == SingleInstance::Claim::PassedHungCopy)
        std::puts("passed a hung copy");
    instance.setRaiseHandler([] {
        std::puts("raised");
        std::fflush(stdout);
    });
    instance.setOpenHandler([](const QStringList &files) {
        for (const QString &f : files)
            std::printf("open %s\n", f.toUtf8().constData());
        std::fflush(stdout);
    });
    std::puts("first");
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char c;
        if (::read(STDIN_FILENO, &c, 1) <= 0)
            app.quit();
    });
    return app.exec();
}
