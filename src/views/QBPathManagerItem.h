#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QString>

class QObject;

/// One segment of the path bar: a title, an optional icon and the slot its button calls.
class QBPathManagerItem {
public:
    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    QImage image() const { return m_image; }
    void setImage(const QImage& image) { m_image = image; }
    /// Icons drawn in the text colour of the bar's palette.
    bool isTemplateImage() const { return m_templateImage; }
    void setTemplateImage(bool on) { m_templateImage = on; }
    QObject* target() const { return m_target; }
    void setTarget(QObject* target) { m_target = target; }
    /// A slot of the target, by name; it may take the clicked button as its one QObject* argument.
    QByteArray selector() const { return m_selector; }
    void setSelector(const QByteArray& selector) { m_selector = selector; }

private:
    QString m_title;
    QImage m_image;
    bool m_templateImage = false;
    QPointer<QObject> m_target;
    QByteArray m_selector;
};
