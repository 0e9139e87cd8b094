#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QListWidget;
class QPushButton;

/// Stands in for a toolbar customisation palette: the items the toolbar allows on one side, its
/// arrangement on the other; items are added, removed and moved, or the default set restored.
/// Spaces may appear any number of times, every other item once.
class KstvToolbarCustomiseDialog final : public QDialog {
    Q_OBJECT
public:
    /// Whether an identifier may be offered and shown (the window has what its item leads to).
    using Offered = std::function<bool(const QString&)>;

    /// Without `offered` every allowed identifier is offered.
    KstvToolbarCustomiseDialog(
        const QString& toolbarIdentifier, const QStringList& arrangement, Offered offered, QWidget* parent = nullptr);

    QStringList arrangement() const;
    QListWidget* allowedList() const { return m_allowed; }
    QListWidget* arrangementList() const { return m_shown; }

    void addSelected();
    void removeSelected();
    void moveSelected(int by);
    void useDefaultSet();

private:
    void fill(const QStringList& identifiers);

    QString m_toolbar;
    Offered m_offered;
    QListWidget* m_allowed = nullptr;
    QListWidget* m_shown = nullptr;
};
