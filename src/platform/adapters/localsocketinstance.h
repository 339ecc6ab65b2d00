#pragma once
#include "platform/services/singleinstance.h"

#include <QObject>
#include <QString>

class QLocalServer;

// The running copy listens on a local socket in the user's runtime folder (without one, a
// folder of its own in the user's cache folder; never a shared folder), named from the user
// and the program's folder, reachable by that user only; a peer of another user is not
// believed and not obeyed, and one that sends nothing is dropped after two seconds. A socket
// left by a copy that died is removed only when nobody answers on it; a copy that takes the
// request and gives no answer within two seconds hangs, and its socket is taken over too.
// A start given files sends each as a line "open " and its UTF-8 path in base64 before the
// request to come to the front; a few of them only, each of bounded length.
class LocalSocketInstance
    : public QObject
    , public SingleInstance
{
    Q_OBJECT
public:
    explicit LocalSocketInstance(const QString &programFolder, QObject *parent = nullptr);
    ~LocalSocketInstance() override;

    Claim claim() override;
    void setRaiseHandler(std::function<void()> handler) override { m_raise = std::move(handler); }
    void setFilesToHandOver(const QStringList &files) override { m_handOver = files; }
    void setOpenHandler(std::function<void(const QStringList &)> handler) override
    {
        m_open = std::move(handler);
    }

    // "velda-" and 16 hex digits of a hash of the user id and the folder's canonical path.
    static QString socketName(const QString &programFolder);
    // The full path of the socket; empty when the user has no private folder for it.
    QString serverPath() const { return m_path; }

private:
    enum class Answer
    {
        Nobody,
        Answered,
        Silent,
    };
    Answer askRunningCopy();
    void serveRequest();

    QString m_path;
    QLocalServer *m_server = nullptr;
    std::function<void()> m_raise;
    QStringList m_handOver;
    std::function<void(const QStringList &)> m_open;
};
