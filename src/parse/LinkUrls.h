#pragma once

#include <QString>
#include <QStringList>

#include <utility>

/// The URLs one link entry of a page names, in page order. Nearly every entry names one, which
/// is held inline: a list is made only for the rest (image source sets, media sources).
class LinkUrls {
public:
    bool isEmpty() const { return !m_hasFirst; }
    qsizetype size() const { return m_hasFirst ? 1 + m_more.size() : 0; }
    const QString& operator[](qsizetype index) const { return index == 0 ? m_first : m_more[index - 1]; }
    /// The URL at `index`, moved out: its place keeps a null text.
    QString take(qsizetype index) { return std::exchange(index == 0 ? m_first : m_more[index - 1], QString()); }

    void append(QString url)
    {
        if (m_hasFirst) {
            m_more.append(std::move(url));
            return;
        }
        m_first = std::move(url);
        m_hasFirst = true;
    }
    void append(const QStringList& urls)
    {
        for (const QString& url : urls)
            append(url);
    }
    bool contains(const QString& url) const { return m_hasFirst && (m_first == url || m_more.contains(url)); }
    void clear()
    {
        m_first = QString();
        m_more.clear();
        m_hasFirst = false;
    }

private:
    QString m_first;
    QStringList m_more;
    bool m_hasFirst = false;
};
