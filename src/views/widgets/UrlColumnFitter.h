#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

class QAbstractItemView;
class QHeaderView;

/// Opens the URL columns of a table or outline wide enough for the URLs on screen, so an address
/// is not cut to "http://127.0.0.1:184…" before the person can read it.
///
/// It widens each column to the widest of its cells in the rows on screen whenever the rows change
/// (new results, a filter, a row expanded), up to a limit that keeps the other columns in sight; it
/// never narrows a column. Once the person has resized a column by hand, that column is theirs and
/// is left alone.
class UrlColumnFitter final : public QObject {
    Q_OBJECT
public:
    /// Columns are logical indexes of `header`, the horizontal header of `view`.
    UrlColumnFitter(QAbstractItemView& view, QHeaderView& header, QList<int> columns);

    /// Widens the columns now (the view's rows laid out as they are).
    void fitNow();
    /// The width the view's visible columns take, with its frame, row header and scroll bar.
    int contentWidth() const;

    /// The widest a column is opened to for a view of `viewWidth` pixels.
    static int widthLimit(int viewWidth);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitLater();
    int lastVisibleColumn() const;

    QAbstractItemView& m_view;
    QHeaderView& m_header;
    QList<int> m_columns;
    QSet<int> m_resizedByPerson;
    QTimer m_pending;
    bool m_fitting = false;
};
