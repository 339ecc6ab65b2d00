#pragma once
// Runs one of our programs, or another one, to its end and keeps what it said.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace programrun {

inline const QString VeldaTool = QStringLiteral(VELDA_BINARY_DIR "/tools/velda-tool/velda-tool");

struct Run
{
    int status = -1; // the exit code; -1 when the program crashed or did not end in time
    QByteArray out, err;
};

// Runs program with args through p (set up by the caller beforehand) and waits up to timeoutMs
// for it to end; one that does not end is killed.
inline Run runWith(QProcess &p, const QString &program, const QStringList &args,
                   int timeoutMs = 60000)
{
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// The same in the test's environment; with a home, HOME and the XDG folders are moved there,
// so that no file of the user's is read or written.
inline Run run(const QString &program, const QStringList &args, const QString &home = {})
{
    QProcess p;
    if (!home.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_HOME", home + "/.config");
        env.insert("XDG_DATA_HOME", home + "/.local/share");
        p.setProcessEnvironment(env);
    }
    return runWith(p, program, args);
}

} // namespace programrun
