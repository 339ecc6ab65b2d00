#include "platform/adapters/localsocketinstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int answerWaitMs = 2000;
constexpr int idleDropMs = 2000;
const QByteArray raiseRequest = "raise\n";
const QByteArray raiseAnswer = "ok\n";
const QByteArray openRequest = "open ";
constexpr int maxFiles = 32;
constexpr qint64 maxLine = 16384; // a path of 4096 bytes in UTF-8, in base64, and the name

// Whether the other end of a connected local socket belongs to this user.
bool peerIsUs(const QLocalSocket &socket)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
}

// Whether path is a folder of this user's that nobody else may enter, made so when it is
// missing or merely too open. A link, another user's folder or a file is refused.
bool makePrivateFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    struct stat st = {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    return (st.st_mode & 077) == 0 || ::chmod(native.constData(), 0700) == 0;
}

// A folder only the user can enter: XDG_RUNTIME_DIR or Qt's checked fallback, otherwise a
// folder in the user's cache folder. Never a shared folder such as /tmp, where another user
// could plant the socket or its lock; empty when there is no private folder.
QString runtimeFolder()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!dir.isEmpty())
        return dir;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache))
        return {};
    const QString own = QDir(cache).filePath(QStringLiteral("velda"));
    return makePrivateFolder(own) ? own : QString();
}
} // namespace

LocalSocketInstance::LocalSocketInstance(const QString &programFolder, QObject *parent)
    : QObject(parent)
{
    const QString folder = runtimeFolder();
    if (!folder.isEmpty())
        m_path = QDir(folder).filePath(socketName(programFolder));
}

LocalSocketInstance::~LocalSocketInstance() = default;

QString LocalSocketInstance::socketName(const QString &programFolder)
{
    QString folder = QFileInfo(programFolder).canonicalFilePath();
    if (folder.isEmpty())
        folder = QFileInfo(programFolder).absoluteFilePath();
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(QByteArray::number(qulonglong(::getuid())));
    h.addData(QByteArrayView("\0", 1));
    h.addData(folder.toUtf8());
    return QStringLiteral("velda-") + QString::fromLatin1(h.result().toHex().left(16));
}

SingleInstance::Claim LocalSocketInstance::claim()
{
    if (m_server)
        return Claim::First;
    // Without a private folder there is no safe place for the socket: run without the check.
    if (m_path.isEmpty())
        return Claim::First;

    // Two copies started at the same moment must not both take the socket, and one must not
    // remove the other's fresh socket as stale: the check and the listen run under a lock.
    QLockFile lock(m_path + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    // A lock nobody gives back within seconds belongs to a hung start: go on without it.
    lock.tryLock(5000);

    const Answer answer = askRunningCopy();
    if (answer == Answer::Answered)
        return Claim::AnotherRuns;
    const Claim claimed = answer == Answer::Silent ? Claim::PassedHungCopy : Claim::First;

    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_path)) {
        // Nobody answered: what is left is the socket of a copy that died, or of one that
        // hangs, which will not serve it again.
        QLocalServer::removeServer(m_path);
        if (!server->listen(m_path)) {
            // No way to tell a second start about us; run without it rather than not at all.
            delete server;
            return claimed;
        }
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &LocalSocketInstance::serveRequest);
    return claimed;
}

LocalSocketInstance::Answer LocalSocketInstance::askRunningCopy()
{
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(answerWaitMs))
        return Answer::Nobody;
    if (!peerIsUs(socket))
        return Answer::Nobody;
    for (const QString &f : m_handOver.mid(0, maxFiles))
        socket.write(openRequest + f.toUtf8().toBase64() + '\n');
    socket.write(raiseRequest);
    socket.waitForBytesWritten(answerWaitMs);
    // The kernel takes the connection even for a copy that no longer runs its event loop; only
    // the answer shows that it is alive. One that is merely busy answers within the wait.
    QByteArray answer;
    QDeadlineTimer deadline(answerWaitMs);
    while (!answer.contains('\n') && !deadline.hasExpired() &&
           socket.state() == QLocalSocket::ConnectedState) {
        if (socket.waitForReadyRead(int(deadline.remainingTime())))
            answer += socket.readAll();
    }
    socket.disconnectFromServer();
    return answer.startsWith(raiseAnswer) ? Answer::Answered : Answer::Silent;
}

void LocalSocketInstance::serveRequest()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsUs(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A later start writes its request at once; one that keeps silent is not kept.
        QTimer::singleShot(idleDropMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        auto files = std::make_shared<QStringList>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, files] {
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine(maxLine);
                if (line.startsWith(openRequest) && line.endsWith('\n') &&
                    files->size() < maxFiles) {
                    files->append(QString::fromUtf8(
                        QByteArray::fromBase64(line.mid(openRequest.size()).trimmed())));
                    continue;
                }
                if (line == raiseRequest) {
                    socket->write(raiseAnswer);
                    socket->flush();
                    if (m_raise)
                        m_raise();
                    // Opening a file may ask the user: not inside this socket's handler.
                    if (m_open && !files->isEmpty())
                        QTimer::singleShot(0, this, [this, list = *files] {
                            if (m_open)
                                m_open(list);
                        });
                }
                socket->disconnectFromServer();
                return;
            }
            if (socket->bytesAvailable() > maxLine)
                socket->abort();
        });
    }
}
