/*
 * Runs connection traces and shows the text of the newest one in a read-only view.
 * traceConnection() creates a trace, gives it a callback that writes to the view, stores it and
 * then sends the request. Finished and superseded traces stay in m_traces, whose last element is
 * the one that the callback and the source button refer to.
 */
#include "views/window/controls/KstvTraceSheet.h"

#include "crawl/TrvnConnectionTrace.h"
#include "platform/Defaults.h"
#include "platform/Localiser.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

KstvTraceSheet::KstvTraceSheet(Defaults& defaults, QWidget* parent)
    : QDialog(parent)
    , m_defaults(defaults)
{
    setObjectName(QStringLiteral("traceWindow"));
    setWindowTitle(localised(QStringLiteral("Connection trace")));
    setWindowModality(Qt::WindowModal);
    resize(720, 520);
    auto* layout = new QVBoxLayout(this);
    m_view = new QPlainTextEdit(this);
    m_view->setObjectName(QStringLiteral("traceView"));
    m_view->setReadOnly(true);
    m_view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(m_view, 1);
    auto* buttons = new QDialogButtonBox(this);
    m_source = buttons->addButton(localised(QStringLiteral("Display source")), QDialogButtonBox::ActionRole);
    m_ok = buttons->addButton(localised(QStringLiteral("OK")), QDialogButtonBox::AcceptRole);
    m_ok->setDefault(true);
    layout->addWidget(buttons);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_source, &QPushButton::clicked, this, &KstvTraceSheet::traceSheetDisplaySource);
}

// Defined here, where TrvnConnectionTrace is a complete type, because destroying the vector of
// unique pointers needs its destructor.
KstvTraceSheet::~KstvTraceSheet() = default;

void KstvTraceSheet::traceConnection(KstvUrl* record, std::optional<std::weak_ptr<const void>> scan)
{
    if (!record)
        return;
    auto trace = std::make_unique<TrvnConnectionTrace>(m_defaults.string(QStringLiteral("userAgentString")));
    // Only the trace started last writes into the view; earlier ones may still be running.
    TrvnConnectionTrace* started = trace.get();
    QPointer<QPlainTextEdit> view = m_view;
    // The text replaces the view's content instead of being appended. The QPointer turns null if
    // the view is destroyed, which is tested before anything else is used.
    trace->setTv([this, view, started](const QString& text) {
        if (view && lastTrace() == started)
            view->setPlainText(text);
    });
    // The trace has to be stored before the request is sent, because the callback ignores any
    // trace that is not the last. The raw pointer stays valid when the vector grows, since only
    // the owning pointers move.
    m_traces.push_back(std::move(trace));
    m_view->clear();
    open();
    started->sendAsyncServerRequest(record, std::move(scan));
}

void KstvTraceSheet::traceSheetDisplaySource()
{
    if (TrvnConnectionTrace* trace = lastTrace())
        trace->displayCode();
}

TrvnConnectionTrace* KstvTraceSheet::lastTrace() const { return m_traces.empty() ? nullptr : m_traces.back().get(); }

#include "moc_KstvTraceSheet.cpp"
