/*
 * Asks an optional handler whether the window may close; a refusal ignores the event, and
 * `closed()` is emitted only once it has been accepted.
 */
#include "app/gui/TarvelinMainDocumentWindowType.h"

#include <QCloseEvent>

TarvelinMainDocumentWindowType::TarvelinMainDocumentWindowType(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TrvlnWindow"));
    resize(1100, 720);
}

void TarvelinMainDocumentWindowType::closeEvent(QCloseEvent* event)
{
    if (m_closeHandler && !m_closeHandler()) {
        event->ignore();
        return;
    }
    event->accept();
    Q_EMIT closed();
}

#include "moc_TarvelinMainDocumentWindowType.cpp"
