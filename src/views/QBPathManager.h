#pragma once

#include <QList>
#include <QSizeF>
#include <QWidget>

class QAbstractButton;
class QBPathManagerDataSource;

/// A breadcrumb bar: one flat button per segment of its data source, left to right, over a tiled
/// background with arrows between segments and a pointed end after the last one.
class QBPathManager final : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 24;
    static constexpr int firstSegmentX = 8;

    explicit QBPathManager(QWidget* parent = nullptr);
    ~QBPathManager() override;

    QBPathManagerDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(QBPathManagerDataSource* dataSource) { m_dataSource = dataSource; }

    /// Rebuilds the segment buttons from the data source.
    void reloadData();
    QList<QAbstractButton*> segmentButtons() const;

    /// Where the decorations go for the current segments.
    struct Decorations {
        /// The background is drawn from 0 up to here; the top rule too.
        int backgroundEnd = 0;
        /// Left edges of the 10-point arrows, one after every segment but the last.
        QList<int> arrowXs;
        /// Left edge of the 9-point pointed end.
        int pointedEndX = 0;
    };
    Decorations decorations() const;
    /// An icon's drawn size: 15.84 points high, its width in proportion.
    static QSizeF segmentImageSize(const QSizeF& imageSize);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QBPathManagerDataSource* m_dataSource = nullptr;
};
