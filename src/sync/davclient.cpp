/*
 * Sends a batch of HTTP requests with a limit on how many are in flight, blocking in a local event
 * loop until each is answered or given up. Inside run(), startNext fills the free places and each
 * finished reply calls it again, so the batch drives itself. responseOf() sorts a reply into an
 * HTTP answer or a fault, and the answers keep the order of the requests. parseMultistatus() is a
 * separate step that callers apply to a body, usually after seeing status 207.
 */
#include "sync/davclient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QXmlStreamReader>

namespace caldav {

DavClient::DavClient(const QUrl &collection, const QString &user, const QString &password,
                     int timeoutMs)
    : m_collection(collection)
    , m_timeoutMs(timeoutMs)
    , m_nam(std::make_unique<QNetworkAccessManager>())
{
    // Resolving a relative href replaces whatever follows the last slash: "a.ics" against
    // "/cal/work" gives "/cal/a.ics", against "/cal/work/" it gives "/cal/work/a.ics".
    if (!m_collection.path().endsWith(QLatin1Char('/')))
        m_collection.setPath(m_collection.path() + QLatin1Char('/'));
    // The login goes with every request instead of after a refusal, which halves the requests;
    // it is never written anywhere.
    if (!user.isEmpty())
        m_authorization = "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
    // The finished handler in run() disposes of each reply itself, once its body and headers are
    // copied.
    m_nam->setAutoDeleteReplies(false);
    // A redirect keeps the request's headers, the login with them: followed only within the
    // server that was named (same scheme, host and port).
    m_nam->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

DavClient::~DavClient() = default;

QUrl DavClient::resolve(const QByteArray &href) const
{
    return m_collection.resolved(QUrl::fromEncoded(href));
}

int statusLineCode(QByteArrayView line)
{
    // "HTTP/1.1 200 OK"
    const QList<QByteArray> parts = line.trimmed().toByteArray().split(' ');
    // A line without a second word, or with one that is not a number, gives 0, the value that
    // stands for no status.
    return parts.size() >= 2 ? parts[1].toInt() : 0;
}

namespace {

DavResponse responseOf(QNetworkReply *reply)
{
    DavResponse r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->isOpen()) // not after an abort
        r.body = reply->readAll();
    r.etag = reply->rawHeader("ETag");
    // Qt numbers connection errors below 100 and errors from HTTP answers above. A 200 cut off
    // halfway therefore becomes status 0 with Fault::Network, so a partial body does not pass for
    // an answer, while a 404 keeps its status and no fault, for the caller to judge.
    const QNetworkReply::NetworkError e = reply->error();
    if (r.status == 401) {
        r.fault = Fault::Login;
        r.errorText = QStringLiteral("the server refused the login (HTTP 401)");
    } else if (r.status == 0 || (e != QNetworkReply::NoError && e < 100)) {
        // No HTTP answer; a TLS failure is told apart, since trying again will not help.
        r.status = 0;
        r.fault = e == QNetworkReply::SslHandshakeFailedError ? Fault::Certificate : Fault::Network;
        r.errorText = reply->errorString();
    }
    return r;
}

} // namespace

QList<DavResponse> DavClient::run(const QList<DavRequest> &requests, int parallel)
{
    // Entries start with status 0 and Fault::None, a pair responseOf() does not return; the loop
    // at the end knows requests that were never sent by it.
    QList<DavResponse> answers(requests.size());
    QEventLoop loop;
    qsizetype next = 0, running = 0;
    // QPointer turns null once a reply is deleted, so replies already dealt with are skipped when
    // aborting.
    QList<QPointer<QNetworkReply>> open;
    // A thread asked to end (the program closing) gives up what is under way.
    QTimer interruption;
    QObject::connect(&interruption, &QTimer::timeout, &loop, [&] {
        if (!QThread::currentThread()->isInterruptionRequested())
            return;
        // This must come before the aborts: abort() emits finished, whose handler calls startNext,
        // and a request started there would append to the list being walked.
        next = requests.size();
        for (const QPointer<QNetworkReply> &r : std::as_const(open)) {
            if (r)
                r->abort();
        }
    });
    // An interruption request does not wake an event loop, so it is polled for; giving up can lag
    // by about 200 ms.
    interruption.start(200);
    std::function<void()> startNext;
    startNext = [&] {
        if (QThread::currentThread()->isInterruptionRequested())
            next = requests.size();
        while (next < requests.size() && running < parallel) {
            const qsizetype i = next++;
            const DavRequest &q = requests[i];
            QNetworkRequest req(q.url);
            req.setTransferTimeout(q.timeoutMs > 0 ? q.timeoutMs : m_timeoutMs);
            req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
            req.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysNetwork);
            if (!m_authorization.isEmpty())
                req.setRawHeader("Authorization", m_authorization);
            if (!q.contentType.isEmpty())
                req.setHeader(QNetworkRequest::ContentTypeHeader, q.contentType);
            // Set last, so a header given with the request replaces one of the same name set
            // above.
            for (const auto &[name, value] : q.headers)
                req.setRawHeader(name, value);
            QNetworkReply *reply = m_nam->sendCustomRequest(req, q.verb, q.body);
            open.append(reply);
            ++m_requests;
            ++running;
            // reply and i are copied because they end with this pass of the loop; the rest is
            // captured by reference and lives until run() returns. The index i puts the answer in
            // its place whatever order replies finish in.
            QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply, i] {
                answers[i] = responseOf(reply);
                reply->deleteLater();
                --running;
                startNext();
                if (running == 0 && next >= requests.size())
                    loop.quit();
            });
        }
    };
    startNext();
    // With an empty list, or an interruption before the first request, no reply would ever quit
    // the loop.
    if (running > 0)
        loop.exec();
    for (DavResponse &a : answers) {
        if (a.status == 0 && a.fault == Fault::None) {
            a.fault = Fault::Network;
            a.errorText = QStringLiteral("given up");
        }
    }
    return answers;
}

namespace {

// Elements are matched by namespace URI, so the prefixes a server chooses do not matter.
constexpr QLatin1StringView Dav("DAV:");
constexpr QLatin1StringView CalDav("urn:ietf:params:xml:ns:caldav");
constexpr QLatin1StringView CalServer("http://calendarserver.org/ns/");

} // namespace

Multistatus parseMultistatus(const QByteArray &xml)
{
    Multistatus ms;
    QXmlStreamReader r(xml);
    DavItem item;
    // A propstat may give its status after its properties, so they wait here until its end tag
    // shows whether they count.
    DavItem props; // of the propstat being read
    bool inResponse = false, inPropstat = false;
    int propstatStatus = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QStringView ns = r.namespaceUri();
            const QStringView name = r.name();
            if (ns == Dav && name == u"multistatus") {
                ms.valid = true;
            } else if (ns == Dav && name == u"response") {
                inResponse = true;
                item = DavItem{};
            } else if (!inResponse && ns == Dav && name == u"sync-token") {
                // Outside any response this is the token of the whole answer; the same element
                // inside a propstat is a property of the collection and is kept apart.
                ms.syncToken = r.readElementText().trimmed().toUtf8();
            } else if (inResponse && ns == Dav && name == u"propstat") {
                inPropstat = true;
                props = DavItem{};
                propstatStatus = 0;
            } else if (inResponse && ns == Dav && name == u"href" && !inPropstat) {
                // Only the response's own href names the item; one nested in a property is passed
                // over.
                item.href = r.readElementText().trimmed().toUtf8();
            } else if (inResponse && ns == Dav && name == u"status") {
                const int code = statusLineCode(r.readElementText().toUtf8());
                if (inPropstat)
                    propstatStatus = code;
                else
                    item.status = code;
            } else if (inPropstat && ns == Dav && name == u"getetag") {
                props.etag = r.readElementText().trimmed().toUtf8();
            } else if (inPropstat && ns == CalDav && name == u"calendar-data") {
                props.calendarData = r.readElementText().toUtf8();
            } else if (inPropstat && ns == Dav && name == u"collection") {
                props.collection = true;
            } else if (inPropstat && ns == Dav && name == u"getcontenttype") {
                const QString type = r.readElementText().trimmed();
                // The prefix test also accepts parameters, as in "text/calendar; charset=utf-8".
                props.calendarResource =
                    type.isEmpty() || type.startsWith(QLatin1String("text/calendar"));
            } else if (inPropstat && ns == CalServer && name == u"getctag") {
                ms.ctag = r.readElementText().trimmed().toUtf8();
            } else if (inPropstat && ns == Dav && name == u"sync-token") {
                ms.collectionToken = r.readElementText().trimmed().toUtf8();
            }
        } else if (r.isEndElement()) {
            const QStringView ns = r.namespaceUri();
            const QStringView name = r.name();
            if (ns == Dav && name == u"propstat") {
                inPropstat = false;
                // A propstat of 200 with the ETag and one of 404 for a property the server lacks
                // give status 200 in either order. Only when no propstat succeeded does a failure
                // become the item's status.
                if (propstatStatus >= 200 && propstatStatus < 300) {
                    item.status = propstatStatus;
                    if (!props.etag.isEmpty())
                        item.etag = props.etag;
                    if (!props.calendarData.isEmpty())
                        item.calendarData = props.calendarData;
                    item.collection = item.collection || props.collection;
                    item.calendarResource = props.calendarResource;
                } else if (item.status == 0) {
                    item.status = propstatStatus;
                }
            } else if (ns == Dav && name == u"response") {
                inResponse = false;
                ms.items.append(item);
            }
        }
    }
    // Cut or malformed XML ends the loop too. Items read up to there stay in the list, so only
    // valid tells that it is incomplete.
    if (r.hasError())
        ms.valid = false;
    return ms;
}

} // namespace caldav
