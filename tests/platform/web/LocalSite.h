#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

/// A tiny HTTP server on 127.0.0.1 for the renderer's tests, served from the main thread's event
/// loop (the tests spin it while they wait).
class LocalSite final : public QObject {
    Q_OBJECT
public:
    struct Page {
        QByteArray body;
        QByteArray contentType = "text/html; charset=utf-8";
        int status = 200;
        /// Extra header lines, each "Name: value".
        QList<QByteArray> headers;
        /// Never answered: the connection stays open until the server stops.
        bool hang = false;
    };
    struct Request {
        QByteArray path;
        QHash<QByteArray, QByteArray> headers;
    };

    static Page page(const QByteArray& body, const QByteArray& contentType = "text/html; charset=utf-8",
        int status = 200, const QList<QByteArray>& headers = {}, bool hang = false)
    {
        Page page;
        page.body = body;
        page.contentType = contentType;
        page.status = status;
        page.headers = headers;
        page.hang = hang;
        return page;
    }

    LocalSite();
    ~LocalSite() override;

    void add(const QByteArray& path, const Page& page) { m_pages.insert(path, page); }
    void addHtml(const QByteArray& path, const QByteArray& html) { add(path, page(html)); }
    QString url(const QString& path) const;

    QList<Request> requests() const { return m_requests; }
    /// Requests of `path` (query ignored).
    int countOf(const QByteArray& path) const;

private:
    void readRequest(QTcpSocket* socket);

    QTcpServer m_server;
    QHash<QByteArray, Page> m_pages;
    QList<Request> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
