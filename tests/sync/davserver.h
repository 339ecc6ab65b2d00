#pragma once
// A real calendar server for the sync tests on a free loopback port, with a storage of its own
// and one calendar collection, stopped by its PID: Radicale, optionally behind a login or on
// TLS with a certificate of its own making (one no client can verify), Xandikos (a server that
// keeps each calendar in a git repository, with no login of its own), or DAViCal (PHP over
// PostgreSQL, always behind a login; one server for the whole test program, a calendar of its
// own for each CalendarServer). The events are read and written over HTTP, as another device
// would, whatever the server keeps them in.
// And a small HTTP proxy in front of it that can answer a chosen request with a fault.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QXmlStreamReader>
#include <functional>
#include <initializer_list>
#include <memory>
#include <unistd.h>

namespace davtest {

inline quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Whether the socket listening on the loopback port belongs to the process pid: the port
// freePort() found can be taken by another program before the server binds it, and a connect
// alone cannot tell whose socket answered.
inline bool listensOn(qint64 pid, quint16 port)
{
    QFile tcp(QStringLiteral("/proc/net/tcp"));
    if (!tcp.open(QIODevice::ReadOnly))
        return false;
    const QByteArray local =
        "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    QByteArray socket;
    for (const QByteArray &line : tcp.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() > 9 && f[1] == local && f[3] == "0A") // listening
            socket = "socket:[" + f[9] + ']';
    }
    if (socket.isEmpty())
        return false;
    const QByteArray fds = "/proc/" + QByteArray::number(pid) + "/fd/";
    for (const QString &fd : QDir(QString::fromLatin1(fds)).entryList(QDir::System)) {
        char target[64];
        const ssize_t n = ::readlink((fds + fd.toLatin1()).constData(), target, sizeof target);
        if (n > 0 && QByteArrayView(target, n) == socket)
            return true;
    }
    return false;
}

// The body of an HTTP/1.1 answer as it was sent, put together when it came in chunks.
inline QByteArray dechunked(const QByteArray &body)
{
    QByteArray whole;
    for (qsizetype at = 0;;) {
        const qsizetype end = body.indexOf("\r\n", at);
        bool ok = false;
        const qsizetype size = body.mid(at, end - at).split(';').first().toLongLong(&ok, 16);
        if (end < 0 || !ok || size == 0)
            break;
        whole += body.mid(end + 2, size);
        at = end + 2 + size + 2;
    }
    return whole;
}

// The status of an answer from its head (0 where it has none).
inline int statusOf(const QByteArray &head)
{
    return head.left(head.indexOf('\r')).split(' ').value(1).toInt();
}

struct HttpAnswer
{
    int status = 0; // 0: no answer
    QByteArray body;
};

// Where a server is, and the login it asks for (empty: none).
struct HttpPeer
{
    quint16 port = 0;
    QString caFile; // https, with this certificate taken as the authority; empty: http
    QByteArray user, password;
};

// One request on a connection of its own, waited for without an event loop: a proxy's callback
// may send it while the client under test waits on the proxy. A header without a value is not
// sent.
inline HttpAnswer httpRequest(const HttpPeer &peer, const QByteArray &verb, const QByteArray &path,
                              const QByteArray &body = {},
                              std::initializer_list<std::pair<QByteArray, QByteArray>> headers = {})
{
    std::unique_ptr<QTcpSocket> s;
    if (peer.caFile.isEmpty()) {
        s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress::LocalHost, peer.port);
        if (!s->waitForConnected(10000))
            return {};
    } else {
        auto tls = std::make_unique<QSslSocket>();
        QSslConfiguration config = tls->sslConfiguration();
        config.setCaCertificates(QSslCertificate::fromPath(peer.caFile));
        tls->setSslConfiguration(config);
        tls->connectToHostEncrypted(QStringLiteral("127.0.0.1"), peer.port);
        if (!tls->waitForEncrypted(10000))
            return {};
        s = std::move(tls);
    }
    QByteArray request =
        verb + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(peer.port) +
        "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    if (!peer.user.isEmpty())
        request += "Authorization: Basic " + (peer.user + ':' + peer.password).toBase64() + "\r\n";
    for (const auto &[name, value] : headers) {
        if (!value.isEmpty())
            request += name + ": " + value + "\r\n";
    }
    s->write(request + "\r\n" + body);
    QByteArray answer;
    while (s->waitForReadyRead(30000) || s->bytesAvailable())
        answer += s->readAll();
    const qsizetype headEnd = answer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return {};
    const QByteArray head = answer.left(headEnd).toLower();
    HttpAnswer a;
    a.status = statusOf(head);
    a.body = answer.mid(headEnd + 4);
    if (head.contains("\ntransfer-encoding: chunked"))
        a.body = dechunked(a.body);
    return a;
}

enum class ServerKind
{
    Radicale,
    Xandikos,
    Davical,
};

inline const char *serverName(ServerKind kind)
{
    switch (kind) {
    case ServerKind::Radicale:
        return "Radicale";
    case ServerKind::Xandikos:
        return "Xandikos";
    case ServerKind::Davical:
        break;
    }
    return "DAViCal";
}

// The one DAViCal of the test program: started at its first use (a database cluster of its own
// takes seconds to start) and stopped by its PIDs when the program ends, by the start script's
// own watch on this process where it ends without (a crash).
class Davical
{
public:
    static Davical &shared()
    {
        Davical &server = instance();
        server.wait();
        return server;
    }
    // Starts it without waiting: a table of cases that needs it calls this, so that it starts
    // while the cases before run.
    static void prestart() { instance(); }

    bool up() const { return m_up; }
    quint16 port() const { return m_port; }
    QString passwordFile() const { return m_dir.filePath(QStringLiteral("password")); }
    QByteArray password() const { return m_password; }
    // A calendar of its own, its path; empty when it could not be made.
    QString makeCalendar()
    {
        const QString path = QStringLiteral("/caldav.php/admin/cal%1/").arg(++m_calendars);
        const int status =
            httpRequest({m_port, {}, "admin", m_password}, "MKCALENDAR", path.toUtf8()).status;
        return status == 201 ? path : QString();
    }

private:
    static Davical &instance()
    {
        static Davical server;
        return server;
    }
    static QString scriptPath()
    {
        return QStringLiteral(VELDA_TEST_DATA "/../sync/davical-server.sh");
    }
    Davical()
    {
        m_script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_script.setStandardOutputFile(QProcess::nullDevice());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DAVICAL_NO_FSYNC"), QStringLiteral("1"));
        m_script.setProcessEnvironment(env);
        m_script.start(QStringLiteral("bash"), {scriptPath(), QStringLiteral("start"), m_dir.path(),
                                                QString::number(::getpid())});
        // Stopped while the application is still there, and once more (nothing left to do)
        // where there is none.
        qAddPostRoutine([] { instance().stop(); });
    }
    ~Davical() { stop(); }
    void wait()
    {
        if (std::exchange(m_waited, true))
            return;
        if (m_script.state() != QProcess::NotRunning) // else it ended while the cases before ran
            m_script.waitForFinished(120000);
        if (m_script.state() != QProcess::NotRunning ||
            m_script.exitStatus() != QProcess::NormalExit || m_script.exitCode() != 0)
            return;
        QFile port(m_dir.filePath(QStringLiteral("port"))), password(passwordFile());
        if (!port.open(QIODevice::ReadOnly) || !password.open(QIODevice::ReadOnly))
            return;
        m_port = port.readAll().trimmed().toUShort();
        m_password = password.readAll().trimmed();
        m_up = m_port != 0 && !m_password.isEmpty();
    }
    void stop()
    {
        if (std::exchange(m_stopped, true))
            return;
        m_script.waitForFinished(120000); // a start under way ends first
        QProcess script;
        script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        script.start(QStringLiteral("bash"), {scriptPath(), QStringLiteral("stop"), m_dir.path()});
        script.waitForFinished(60000);
    }

    QTemporaryDir m_dir;
    QProcess m_script;
    quint16 m_port = 0;
    QByteArray m_password;
    bool m_waited = false, m_stopped = false, m_up = false;
    int m_calendars = 0;
};

class CalendarServer
{
public:
    enum class Tls
    {
        Off,
        SelfSigned, // https, a certificate for 127.0.0.1 signed by itself
    };
    // With a user, the server asks for a login (htpasswd, plain; Radicale only, as is TLS).
    // DAViCal always asks for one: its user admin, with a password of its own.
    explicit CalendarServer(ServerKind kind, const QString &user = {}, const QString &password = {},
                            Tls tls = Tls::Off)
        : m_kind(kind)
        , m_tls(tls)
    {
        if (kind == ServerKind::Davical) {
            Davical &davical = Davical::shared();
            if (user.isEmpty() && tls == Tls::Off && davical.up()) {
                m_path = davical.makeCalendar();
                m_port = davical.port();
                m_user = "admin";
                m_password = davical.password();
                m_passwordFile = davical.passwordFile();
                m_up = !m_path.isEmpty();
            }
            return;
        }
        if (kind == ServerKind::Xandikos) {
            m_path = QStringLiteral("/user/calendars/calendar/");
            if (user.isEmpty() && tls == Tls::Off)
                startXandikos();
            return;
        }
        m_path = QStringLiteral("/u/cal/");
        const QString root = m_dir.path() + QStringLiteral("/collections/collection-root/");
        QDir().mkpath(root + QStringLiteral("u/cal"));
        write(root + QStringLiteral("u/cal/.Radicale.props"), R"({"tag": "VCALENDAR"})");
        QByteArray auth = "type = none\n";
        if (!user.isEmpty()) {
            write(m_dir.path() + QStringLiteral("/users"), (user + ':' + password + '\n').toUtf8());
            auth = "type = htpasswd\nhtpasswd_filename = " + QFile::encodeName(m_dir.path()) +
                   "/users\nhtpasswd_encryption = plain\ndelay = 0\n";
            m_user = user.toUtf8();
            m_password = password.toUtf8();
            m_passwordFile = m_dir.filePath(QStringLiteral("password"));
            write(m_passwordFile, m_password + '\n');
        }
        QByteArray server;
        if (tls == Tls::SelfSigned) {
            m_certificate = m_dir.filePath(QStringLiteral("cert.pem"));
            const QString key = m_dir.filePath(QStringLiteral("key.pem"));
            QProcess openssl;
            openssl.setStandardOutputFile(QProcess::nullDevice());
            openssl.setStandardErrorFile(QProcess::nullDevice());
            openssl.start(QStringLiteral("openssl"),
                          {QStringLiteral("req"), QStringLiteral("-x509"),
                           QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                           QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"),
                           QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                           QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                           QStringLiteral("-keyout"), key, QStringLiteral("-out"), m_certificate});
            if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
                return;
            server = "ssl = True\ncertificate = " + QFile::encodeName(m_certificate) +
                     "\nkey = " + QFile::encodeName(key) + '\n';
        }
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        start([&](quint16 port) {
            write(m_dir.path() + QStringLiteral("/config"),
                  "[server]\nhosts = 127.0.0.1:" + QByteArray::number(port) + '\n' + server +
                      "[auth]\n" + auth +
                      "[rights]\ntype = authenticated\n[storage]\nfilesystem_folder = " +
                      QFile::encodeName(m_dir.path()) +
                      "/collections\n[logging]\nlevel = warning\n");
            return std::pair{
                QStringLiteral("radicale"),
                QStringList{QStringLiteral("-C"), m_dir.path() + QStringLiteral("/config")}};
        });
    }
    ~CalendarServer() { stop(); }

    ServerKind kind() const { return m_kind; }
    bool up() const { return m_up; }
    quint16 port() const { return m_port; }
    // The calendar's path on the server.
    QString path() const { return m_path; }
    QString url() const
    {
        return QStringLiteral("%1://127.0.0.1:%2%3")
            .arg(m_tls == Tls::Off ? QStringLiteral("http") : QStringLiteral("https"))
            .arg(m_port)
            .arg(m_path);
    }
    // The login, where the server asks for one.
    QString user() const { return QString::fromUtf8(m_user); }
    QString password() const { return QString::fromUtf8(m_password); }
    QString passwordFile() const { return m_passwordFile; }
    // What velda-tool sync needs besides the address: the login where there is one.
    QStringList clientArguments() const
    {
        if (m_user.isEmpty())
            return {};
        return {QStringLiteral("--user"), user(), QStringLiteral("--password-command"),
                QStringLiteral("cat '%1'").arg(m_passwordFile)};
    }

    // The names of the calendar's events (the last part of each one's href), in order.
    QStringList eventNames() const
    {
        const HttpAnswer a = request("PROPFIND", m_path.toUtf8(),
                                     "<?xml version=\"1.0\"?><D:propfind xmlns:D=\"DAV:\"><D:prop>"
                                     "<D:resourcetype/></D:prop></D:propfind>",
                                     {{"Depth", "1"}, {"Content-Type", "application/xml"}});
        QStringList names;
        QXmlStreamReader xml(a.body);
        QString href;
        bool collection = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.namespaceUri() == u"DAV:") {
                if (xml.name() == u"response") {
                    href.clear();
                    collection = false;
                } else if (xml.name() == u"href") {
                    href = xml.readElementText().trimmed();
                } else if (xml.name() == u"collection") {
                    collection = true;
                }
            } else if (xml.isEndElement() && xml.namespaceUri() == u"DAV:" &&
                       xml.name() == u"response" && !collection && !href.endsWith(u'/')) {
                names.append(href.section(u'/', -1));
            }
        }
        names.sort();
        return names;
    }
    // An event as the server gives it; empty when there is none.
    QByteArray eventData(const QString &name) const
    {
        const HttpAnswer a = request("GET", (m_path + name).toUtf8());
        return a.status == 200 ? a.body : QByteArray();
    }
    // Another device writes or deletes an event; the answer's status.
    int putEvent(const QString &name, const QByteArray &ics, const QByteArray &ifMatch = {}) const
    {
        return request("PUT", (m_path + name).toUtf8(), ics,
                       {{"Content-Type", "text/calendar; charset=utf-8"}, {"If-Match", ifMatch}})
            .status;
    }
    int deleteEvent(const QString &name) const
    {
        return request("DELETE", (m_path + name).toUtf8()).status;
    }

private:
    HttpAnswer request(const QByteArray &verb, const QByteArray &path, const QByteArray &body = {},
                       std::initializer_list<std::pair<QByteArray, QByteArray>> headers = {}) const
    {
        return httpRequest({m_port, m_certificate, m_user, m_password}, verb, path, body, headers);
    }
    static void write(const QString &path, const QByteArray &data)
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
    }
    void startXandikos()
    {
        // Its log (a line per request) goes to a file of its own; it makes the calendar
        // "calendar" of the user "user" at its first start.
        m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("server.log")),
                                        QIODevice::Append);
        m_process.setStandardErrorFile(m_dir.filePath(QStringLiteral("server.log")),
                                       QIODevice::Append);
        start([&](quint16 port) {
            return std::pair{QStringLiteral("xandikos"),
                             QStringList{QStringLiteral("-d"),
                                         m_dir.filePath(QStringLiteral("store")),
                                         QStringLiteral("--defaults"), QStringLiteral("-l"),
                                         QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                                         QString::number(port)}};
        });
    }
    // Starts the server on a free port that command(port) names, and waits until it listens.
    template<typename Command> void start(Command command)
    {
        for (int attempt = 0; attempt < 5 && !m_up; ++attempt) {
            m_port = freePort();
            const auto [program, args] = command(m_port);
            m_process.start(program, args);
            if (!m_process.waitForStarted(10000))
                return;
            for (int i = 0; i < 200 && m_process.state() == QProcess::Running; ++i) {
                QTcpSocket s;
                s.connectToHost(QHostAddress::LocalHost, m_port);
                // Up once its own socket listens there; one of another program that took
                // the port makes it fail to bind and end, and the next attempt takes another.
                if (s.waitForConnected(100) && listensOn(m_process.processId(), m_port)) {
                    m_up = true;
                    break;
                }
                QThread::msleep(50);
            }
            if (!m_up)
                stop();
        }
    }
    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate(); // by its own PID
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    ServerKind m_kind;
    Tls m_tls;
    QString m_path;
    quint16 m_port = 0;
    QByteArray m_user, m_password;
    QString m_passwordFile, m_certificate;
    bool m_up = false;
};

class Radicale : public CalendarServer
{
public:
    explicit Radicale(const QString &user = {}, const QString &password = {}, Tls tls = Tls::Off)
        : CalendarServer(ServerKind::Radicale, user, password, tls)
    {}
};

// Forwards HTTP/1.1 requests one by one to the server; `fault` may turn any of them into a
// fault. Runs in the test's own event loop, so the client under test must be waited for with
// an event loop (runTool below), not a blocking wait.
class FaultProxy : public QObject
{
public:
    enum class Fault
    {
        Pass,
        Answer500, // answered 500 without reaching the server
        Hang,      // never answered: the client's timeout ends it
        CutBefore, // connection closed before the server saw the request
        CutAfter,  // the server did it, the answer is lost
        Redirect,  // answered 307 with the same path under redirectTo
    };
    QByteArray redirectTo; // "http://127.0.0.1:PORT"
    // Called with each request's verb and path, and how many requests came before.
    std::function<Fault(const QByteArray &verb, const QByteArray &path, int index)> fault;
    // Runs before a request is forwarded (another device writing in between, say).
    std::function<void(const QByteArray &verb, const QByteArray &path, int index)> before;
    // Gives the body of an answer as it goes back, from the request (head and body) and the body
    // the server sent: a server that leaves something out, say. While it is set, no request
    // asks for a compressed answer.
    std::function<QByteArray(const QByteArray &request, const QByteArray &body)> rewrite;

    // path: the calendar's on the server.
    explicit FaultProxy(quint16 upstream, const QString &path = QStringLiteral("/u/cal/"))
        : m_upstream(upstream)
        , m_path(path)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *c = m_server.nextPendingConnection()) {
                c->setParent(this);
                connect(c, &QTcpSocket::readyRead, this, [this, c] { serve(c); });
                connect(c, &QTcpSocket::disconnected, c, &QObject::deleteLater);
            }
        });
    }
    QString url() const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(m_path);
    }
    int requests() const { return m_count; }
    QList<QByteArray> log; // "VERB path" of each request

private:
    void serve(QTcpSocket *c)
    {
        QByteArray &buf = m_buffers[c];
        buf += c->readAll();
        for (;;) {
            const qsizetype headEnd = buf.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            const QByteArray head = buf.left(headEnd);
            qsizetype length = 0;
            for (const QByteArray &line : head.split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            if (buf.size() < headEnd + 4 + length)
                return;
            const QByteArray request = buf.left(headEnd + 4 + length);
            buf.remove(0, headEnd + 4 + length);
            const QList<QByteArray> first = head.left(head.indexOf('\r')).split(' ');
            const QByteArray verb = first.value(0), path = first.value(1);
            const int index = m_count++;
            log.append(verb + ' ' + path);
            const Fault f = fault ? fault(verb, path, index) : Fault::Pass;
            if (f == Fault::Hang)
                return;
            if (f == Fault::CutBefore) {
                c->abort();
                return;
            }
            if (f == Fault::Redirect) {
                c->write("HTTP/1.1 307 Temporary Redirect\r\nLocation: " + redirectTo + path +
                         "\r\nContent-Length: 0\r\n\r\n");
                continue;
            }
            if (f == Fault::Answer500) {
                c->write("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n");
                continue;
            }
            if (before)
                before(verb, path, index);
            QByteArray answer = forward(request);
            if (rewrite && !answer.isEmpty())
                answer = rewritten(request, answer);
            if (f == Fault::CutAfter || answer.isEmpty()) {
                c->abort();
                return;
            }
            c->write(answer);
            if (endsAtClose(answer)) { // as the server ended it (DAViCal's answer to a PUT)
                c->disconnectFromHost();
                return;
            }
        }
    }
    // An answer whose end the closing of the connection marks: no length, not in chunks.
    static bool endsAtClose(const QByteArray &answer)
    {
        const QByteArray head = answer.left(answer.indexOf("\r\n\r\n")).toLower();
        const int status = statusOf(head);
        return status >= 200 && status != 204 && status != 304 &&
               !head.contains("\ncontent-length:") && !head.contains("\ntransfer-encoding:");
    }
    // One request on a connection of its own; the answer as the server sent it, made to close.
    QByteArray forward(QByteArray request)
    {
        const qsizetype headEnd = request.indexOf("\r\n\r\n");
        QByteArray head = request.left(headEnd);
        QList<QByteArray> lines = head.split('\n');
        lines.removeIf([this](const QByteArray &l) {
            const QByteArray name = l.toLower();
            return name.startsWith("connection:") ||
                   (rewrite && name.startsWith("accept-encoding:"));
        });
        for (QByteArray &l : lines)
            l = l.trimmed();
        head = lines.join("\r\n") + "\r\nConnection: close";
        request = head + request.mid(headEnd);
        QTcpSocket up;
        up.connectToHost(QHostAddress::LocalHost, m_upstream);
        if (!up.waitForConnected(5000))
            return {};
        up.write(request);
        QByteArray answer;
        while (up.waitForReadyRead(10000) || up.bytesAvailable())
            answer += up.readAll();
        answer += up.readAll();
        return answer;
    }

    // The answer with its body as rewrite gives it, sent whole with its length.
    QByteArray rewritten(const QByteArray &request, const QByteArray &answer) const
    {
        const qsizetype headEnd = answer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return answer;
        QList<QByteArray> lines = answer.left(headEnd).split('\n');
        QByteArray body = answer.mid(headEnd + 4);
        bool chunked = false;
        lines.removeIf([&](const QByteArray &l) {
            const QByteArray name = l.toLower();
            chunked =
                chunked || (name.startsWith("transfer-encoding:") && name.contains("chunked"));
            return name.startsWith("content-length:") || name.startsWith("transfer-encoding:");
        });
        if (chunked)
            body = dechunked(body);
        body = rewrite(request, body);
        for (QByteArray &l : lines)
            l = l.trimmed();
        return lines.join("\r\n") + "\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\n\r\n" + body;
    }

    QTcpServer m_server;
    quint16 m_upstream;
    QString m_path;
    int m_count = 0;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

struct ToolRun
{
    int status = -1;
    QByteArray out, err;
};

// Runs velda-tool while the test's event loop goes on (for the proxy).
inline ToolRun runTool(const QString &tool, const QStringList &args,
                       const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    p.start(tool, args);
    loop.exec();
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

} // namespace davtest
