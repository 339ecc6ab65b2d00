#pragma once
// The HTTP side of the sync: WebDAV and CalDAV requests to one calendar collection over
// QNetworkAccessManager, several at once on parallel HTTP/1.1 connections, and the multistatus
// answers read with QXmlStreamReader. Blocking calls that run an event loop of their own, so the
// sync reads as a sequence; the program runs it on a thread of its own.
//
// A certificate that does not verify fails the request: no TLS error is ever ignored.

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QString>
#include <QUrl>
#include <memory>

class QNetworkAccessManager;

namespace caldav {

struct DavRequest
{
    QByteArray verb; // GET, PUT, DELETE, PROPFIND, REPORT
    QUrl url;
    QByteArray body;
    QByteArray contentType;
    QList<std::pair<QByteArray, QByteArray>> headers;
    int timeoutMs = 0; // a request that moves no byte for so long is given up; 0: the client's
};

// Why a request gave no HTTP answer, or gave one that ends the sync.
enum class Fault
{
    None,
    Network,     // not reachable, timed out, connection cut: try again later
    Login,       // the server refused the user name or password (401)
    Certificate, // TLS: the server's certificate does not verify
    Server,      // an HTTP answer the sync cannot go on with
};

struct DavResponse
{
    int status = 0; // 0: no HTTP answer (fault says why)
    Fault fault = Fault::None;
    QString errorText;
    QByteArray body;
    QByteArray etag; // the ETag header, as sent
};

class DavClient
{
public:
    // user empty: no login. timeoutMs: a request that moves no byte for so long is given up.
    DavClient(const QUrl &collection, const QString &user, const QString &password,
              int timeoutMs = 30000);
    ~DavClient();

    const QUrl &collection() const { return m_collection; }
    int timeoutMs() const { return m_timeoutMs; }
    QUrl resolve(const QByteArray &href) const;

    // Runs the requests, at most `parallel` at a time, and returns their answers in order.
    QList<DavResponse> run(const QList<DavRequest> &requests, int parallel = 8);
    DavResponse run(const DavRequest &request) { return run(QList<DavRequest>{request}).first(); }

    int requestsMade() const { return m_requests; }

private:
    QUrl m_collection;
    QByteArray m_authorization;
    int m_timeoutMs;
    int m_requests = 0;
    std::unique_ptr<QNetworkAccessManager> m_nam;
};

// One <response> of a multistatus answer.
struct DavItem
{
    QByteArray href;
    int status = 0; // of the response, or of the propstat the properties came from
    QByteArray etag;
    QByteArray calendarData;
    bool collection = false;
    bool calendarResource = true; // false when getcontenttype names something else
};

struct Multistatus
{
    bool valid = false;
    QList<DavItem> items;
    QByteArray syncToken;       // of a sync-collection answer
    QByteArray ctag;            // getctag of the collection, when asked for
    QByteArray collectionToken; // DAV:sync-token property of the collection
};

Multistatus parseMultistatus(const QByteArray &xml);

// The status number of "HTTP/1.1 404 Not Found".
int statusLineCode(QByteArrayView line);

} // namespace caldav
