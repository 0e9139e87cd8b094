#pragma once

#include "sites/KstvSiteRowLayout.h"
#include "sites/KstvSiteRowView.h"

#include <QImage>
#include <QPointF>
#include <QWidget>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

/// One site of the sites list: thumbnail, name, starting URL, last-checked and schedule lines and,
/// when the row is expanded, the row buttons and the options menu. The site manager fills it; the
/// row itself only draws its background, turns a click in its trigger area into a click of its main
/// button and starts a drag of its site.
class TarvelinSitesTableRow final : public QWidget, public KstvSiteRowView {
    Q_OBJECT
public:
    explicit TarvelinSitesTableRow(KstvSiteRowLayout::SizeClass sizeClass, QWidget* parent = nullptr);
    ~TarvelinSitesTableRow() override;

    KstvSiteRowLayout::SizeClass sizeClass() const { return m_sizeClass; }
    qint64 rowIndex() const { return m_rowIndex; }
    void setRowIndex(qint64 row) { m_rowIndex = row; }
    /// The id of the site shown; a drag carries it.
    QString siteId() const { return m_siteId; }
    void setSiteId(const QString& siteId) { m_siteId = siteId; }
    bool isUnfocussed() const { return m_isUnfocussed; }
    void setIsUnfocussed(bool unfocussed);

    QLabel* imageView() const { return m_imageView; }
    QLabel* stopwatchView() const { return m_stopwatchView; }
    QToolButton* mainButton() const { return m_mainButton; }
    QLineEdit* name() const { return m_name; }
    QLineEdit* startingUrl() const { return m_startingUrl; }
    QLabel* lastModInfo() const { return m_lastModInfo; }
    QLabel* scheduleInfo() const { return m_scheduleInfo; }
    QFrame* hr() const { return m_hr; }
    QPushButton* goButton() const { return m_goButton; }
    QPushButton* settingsButton() const { return m_settingsButton; }
    QPushButton* showDataButton() const { return m_showDataButton; }
    QToolButton* optionsButton() const { return m_optionsButton; }
    QAction* singlePage() const { return m_singlePage; }
    QAction* checkImages() const { return m_checkImages; }
    QAction* checkJS() const { return m_checkJS; }
    QAction* checkSpelling() const { return m_checkSpelling; }
    QAction* clearData() const { return m_clearData; }
    QAction* duplicateConfig() const { return m_duplicateConfig; }
    QAction* searchSite() const { return m_searchSite; }
    QAction* scanWithActions() const { return m_scanWithActions; }
    QAction* orphanCheck() const { return m_orphanCheck; }
    QAction* plainify() const { return m_plainify; }
    QAction* pageWeight() const { return m_pageWeight; }
    /// Opens or closes the editing of the name and starting URL.
    QAction* editSite() const { return m_editSite; }
    QWidget* triggerArea() const { return m_triggerArea; }

    /// The name and URL fields as editable fields (on) or as plain labels (off).
    void editMode(bool on);
    /// The row as drawn, for the drag image.
    QImage imageFromView();
    /// Whether a mouse move of that size starts a drag: the two movements summed reach 0.00001.
    static bool movementStartsDrag(const QPointF& movement);
    /// A click at a point of the row: the main button is clicked when it lies in the trigger area.
    void clickAt(const QPoint& point);

    void setActionTags(int row) override;
    void setDataButton(DataButtonRole role, const QString& title, const QString& imageName) override;
    DataButtonRole dataButtonRole() const override { return m_dataButtonRole; }
    void setClearDataShown(bool shown) override;
    void setLastChecked(const QString& text, const QString& toolTip) override;
    void setMirrorChecked(Mirror item, bool on) override;
    bool isMirrorChecked(Mirror item) const override;
    void setEditMode(bool on) override { editMode(on); }
    QString nameText() const override;
    QString startingUrlText() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void layOut();
    void startDrag(const QPointF& at);
    QAction* addMenuItem(const char* title, bool checkable);
    QAction* mirrorItem(Mirror item) const;

    KstvSiteRowLayout::SizeClass m_sizeClass;
    bool m_isUnfocussed = false;
    qint64 m_rowIndex = -1;
    QString m_siteId;
    QPointF m_lastMousePosition;
    bool m_dragging = false;

    QLabel* m_imageView = nullptr;
    QLabel* m_stopwatchView = nullptr;
    QToolButton* m_mainButton = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_startingUrl = nullptr;
    QLabel* m_lastModInfo = nullptr;
    QLabel* m_scheduleInfo = nullptr;
    QFrame* m_hr = nullptr;
    QPushButton* m_goButton = nullptr;
    QPushButton* m_settingsButton = nullptr;
    QPushButton* m_showDataButton = nullptr;
    QToolButton* m_optionsButton = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_singlePage = nullptr;
    QAction* m_checkImages = nullptr;
    QAction* m_checkJS = nullptr;
    QAction* m_checkSpelling = nullptr;
    QAction* m_clearData = nullptr;
    QAction* m_duplicateConfig = nullptr;
    QAction* m_searchSite = nullptr;
    QAction* m_scanWithActions = nullptr;
    QAction* m_orphanCheck = nullptr;
    QAction* m_plainify = nullptr;
    QAction* m_pageWeight = nullptr;
    QAction* m_editSite = nullptr;
    DataButtonRole m_dataButtonRole = DataButtonRole::ShowData;
    QWidget* m_triggerArea = nullptr;
};
