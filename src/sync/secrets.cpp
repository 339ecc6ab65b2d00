/*
 * Reads, writes and deletes passwords through QtKeychain jobs, or takes one from the output of a
 * shell command. The three store functions each set up a job and leave running it to runJob(),
 * which turns its asynchronous end into a plain return value.
 */
#include "sync/secrets.h"

#include <QEventLoop>
#include <QProcess>
#include <qt6keychain/keychain.h>

namespace caldav {

namespace {

constexpr QLatin1StringView Service("invalid.velda.Velda sync");

bool runJob(QKeychain::Job &job, QString *error)
{
    // The callers keep the job on their stack, so it must not delete itself when finished.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    // Connected before the start, so that the end of the job cannot be missed.
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    if (job.error() != QKeychain::NoError) {
        if (error)
            *error = job.errorString();
        return false;
    }
    return true;
}

} // namespace

QString secretKey(const QString &user, const QString &url)
{
    return user + QLatin1Char('@') + url;
}

std::optional<QString> readSecret(const QString &key, QString *error)
{
    QKeychain::ReadPasswordJob job(Service);
    job.setKey(key);
    if (!runJob(job, error))
        return std::nullopt;
    return job.textData();
}

bool writeSecret(const QString &key, const QString &password, QString *error)
{
    QKeychain::WritePasswordJob job(Service);
    job.setKey(key);
    job.setTextData(password);
    return runJob(job, error);
}

bool deleteSecret(const QString &key, QString *error)
{
    QKeychain::DeletePasswordJob job(Service);
    job.setKey(key);
    return runJob(job, error);
}

std::optional<QString> passwordFromCommand(const QString &command, QString *error)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A command that tries to read input meets its end at once instead of waiting for someone to
    // type.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    if (!p.waitForStarted(10000) || !p.waitForFinished(120000)) {
        if (error)
            *error =
                QStringLiteral("the password command could not be run: %1").arg(p.errorString());
        // Reached on a failed start or after two minutes without an end; the short wait lets the
        // killed shell be reaped before p is destroyed.
        p.kill();
        p.waitForFinished(1000);
        return std::nullopt;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("the password command failed (exit %1)").arg(p.exitCode());
        return std::nullopt;
    }
    QByteArray out = p.readAllStandardOutput();
    // Output "abc\r\nxyz\n" gives "abc". An empty first line counts as no password, even if more
    // lines follow.
    const qsizetype nl = out.indexOf('\n');
    if (nl >= 0)
        out.truncate(nl);
    if (out.endsWith('\r'))
        out.chop(1);
    if (out.isEmpty()) {
        if (error)
            *error = QStringLiteral("the password command printed no password");
        return std::nullopt;
    }
    return QString::fromUtf8(out);
}

} // namespace caldav
