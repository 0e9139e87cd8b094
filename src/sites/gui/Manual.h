#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QFrame;
class QLabel;
class QWidget;

/// The context help beside the settings controls: a help button calls `showTopic` with its topic
/// action and the text appears in a popover on the button's right; a more-help button in it opens
/// the support page for the topic.
class Manual final : public QObject {
    Q_OBJECT
public:
    explicit Manual(QObject* parent = nullptr);
    ~Manual() override;

    /// The help action of a button ("threads", "robots"...). Unknown and empty actions do nothing.
    void showTopic(const QString& action, QWidget* sender);
    /// Shows a text in a popover next to the sender.
    void display(const QString& text, QWidget* sender);
    void closePopover();
    void moreHelp();

    QString context() const { return m_context; }
    QFrame* popover() const { return m_popover; }
    QString shownText() const;
    /// Opens addresses and answers whether it could; the desktop's browser unless replaced
    /// (tests).
    void setUrlOpener(std::function<bool(const QUrl&)> opener) { m_openUrl = std::move(opener); }
    /// What the last "More help" said when no browser could be started; "" otherwise.
    QString moreHelpFailure() const { return m_moreHelpFailure; }

private:
    QString m_context;
    QPointer<QFrame> m_popover;
    QPointer<QLabel> m_textField;
    std::function<bool(const QUrl&)> m_openUrl;
    QString m_moreHelpFailure;
};
