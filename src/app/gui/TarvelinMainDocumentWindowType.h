#pragma once

#include <QMainWindow>

#include <functional>

/// A site window. Closing asks its document first.
class TarvelinMainDocumentWindowType final : public QMainWindow {
    Q_OBJECT
public:
    explicit TarvelinMainDocumentWindowType(QWidget* parent = nullptr);

    /// Answers whether the window may close; without one it always may.
    void setCloseHandler(std::function<bool()> handler) { m_closeHandler = std::move(handler); }

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<bool()> m_closeHandler;
};
