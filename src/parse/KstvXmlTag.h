#pragma once

#include <QString>

/// One tag read by a tag reader: the text between "<" and ">" (name and attributes, without a
/// leading or trailing "/") and whether a "/" made it a closing tag. A value, owned by the caller.
class KstvXmlTag {
public:
    KstvXmlTag() = default;

    const QString& getData() const { return m_data; }
    void setData(const QString& data) { m_data = data; }
    bool isClosing() const { return m_closing; }
    void setClosing(bool closing) { m_closing = closing; }

    /// Whether the tag text holds `text`, ignoring case.
    bool contains(const QString& text) const { return m_data.contains(text, Qt::CaseInsensitive); }

    /// Kept for callers that announce they drop a tag; the value needs no clean-up.
    void curlUpAndDie() { }

private:
    QString m_data;
    bool m_closing = false;
};
