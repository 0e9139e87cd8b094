/*
 * Shows help texts in one popover at a time and leads on from there to a support page. showTopic
 * turns an action into a topic, remembers its key and passes the localised text to display, which
 * replaces whatever popover is open. The more-help button later builds its address from that
 * remembered key. The popover and its label are held in QPointers, which turn null by themselves
 * once the popup has been deleted after a click elsewhere.
 */
#include "sites/gui/Manual.h"

#include "platform/Localiser.h"
#include "platform/Log.h"
#include "sites/KstvContextHelp.h"
#include "sites/gui/ScreenFit.h"
#include "views/window/core/KstvWebPages.h"

#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

Manual::Manual(QObject* parent)
    : QObject(parent)
    , m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
}

Manual::~Manual() { closePopover(); }

void Manual::showTopic(const QString& action, QWidget* sender)
{
    // An article action goes straight to the browser: an open popover and the remembered context
    // stay as they are.
    if (KstvContextHelp::opensArticle(action)) {
        (void)m_openUrl(KstvWebPages::url(KstvWebPages::Page::AuthenticationArticle));
        return;
    }
    const KstvContextHelp::Topic* topic = KstvContextHelp::topicForAction(action);
    if (!topic)
        return;
    m_context = topic->key;
    display(localised(topic->text), sender);
}

QString Manual::shownText() const { return m_textField ? m_textField->text() : QString(); }

void Manual::display(const QString& text, QWidget* sender)
{
    closePopover();
    const QRect frame = KstvContextHelp::resizeFrameForString(QRect(), text);

    // A popup window closes by itself when the user clicks elsewhere.
    auto* popover = new QFrame(sender ? sender->window() : nullptr, Qt::Popup);
    // Qt puts this deletion off until control is back in the event loop, so the Close button can
    // end the popover from its own clicked signal.
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(popover);
    auto* label = new QLabel(text, popover);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    layout->addWidget(label, 1);
    auto* buttons = new QHBoxLayout;
    auto* more = new QPushButton(localised(QStringLiteral("More help")), popover);
    auto* close = new QPushButton(localised(QStringLiteral("Close")), popover);
    buttons->addWidget(more);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(more, &QPushButton::clicked, this, &Manual::moreHelp);
    connect(close, &QPushButton::clicked, this, &Manual::closePopover);
    popover->resize(frame.size());

    if (sender) {
        const QPoint rightEdge = sender->mapToGlobal(QPoint(sender->width(), sender->height() / 2));
        // With the sender's right middle at (300, 200), a popover 100 high gets its top left
        // corner at (300, 150).
        popover->move(rightEdge.x(), rightEdge.y() - frame.height() / 2);
    }
    m_popover = popover;
    m_textField = label;
    popover->show();
    // Beside a button near the screen's edge the popover would reach past it.
    ScreenFit::keepOnScreen(popover);
}

void Manual::closePopover()
{
    if (m_popover)
        m_popover->close();
    // The closed widgets live on until the event loop deletes them, so the pointers are cleared by
    // hand.
    m_popover = nullptr;
    m_textField = nullptr;
}

void Manual::moreHelp()
{
    const QString page = KstvWebPages::url(KstvWebPages::Page::Support).toString();
    Log::line(0, QStringLiteral("support form url is %1").arg(page));
    const QUrl url = KstvContextHelp::moreHelpUrl(page, m_context);
    if (m_openUrl(url))
        return;
    // No browser could be started: the person learns where the page is instead of nothing.
    const QString message
        = localised(QStringLiteral("No web browser could be started. The help page is at %1")).arg(url.toString());
    Log::line(0, message);
    // Without a popover the message is only logged and kept for moreHelpFailure.
    if (m_textField)
        m_textField->setText(m_textField->text() + QStringLiteral("\n\n") + message);
    m_moreHelpFailure = message;
}

#include "moc_Manual.cpp"
