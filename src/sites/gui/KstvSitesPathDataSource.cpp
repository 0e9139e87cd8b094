/*
 * Describes the path bar's segments one by one. Each call works out the window state afresh from
 * the list, the pane in view and the finish action, so nothing here needs updating when they
 * change. The count and the items use the same list of segment numbers.
 */
#include "sites/gui/KstvSitesPathDataSource.h"

#include "platform/Defaults.h"
#include "sites/KstvConfigManager.h"
#include "sites/KstvSitesListModel.h"
#include "views/NamedImages.h"

#include <QFileInfo>
#include <QHash>
#include <QIcon>

KstvSitesPathDataSource::KstvSitesPathDataSource(KstvSitesListModel& list)
    : m_list(list)
{
}

KstvPathSegments::State KstvSitesPathDataSource::state() const
{
    // Until the callbacks are set, the state is that of the sites pane and a plain scan.
    return KstvPathSegments::windowState(m_list, m_tabInView ? m_tabInView() : MainPane::Sites,
        m_finishAction ? m_finishAction() : FinishAction::PlainScan);
}

int KstvSitesPathDataSource::numberOfSegments() { return int(KstvPathSegments::numbers(state()).size()); }

QImage KstvSitesPathDataSource::imageNamed(const QString& name) const
{
    // The application's own drawings, so the path bar looks the same on every desktop.
    const QPixmap image = NamedImages::pixmap(name, QSize(32, 32));
    return image.isNull() ? QImage() : image.toImage();
}

QBPathManagerItem KstvSitesPathDataSource::itemForSegmentAtIndex(int index)
{
    const KstvPathSegments::State current = state();
    const QList<int> numbers = KstvPathSegments::numbers(current);
    QBPathManagerItem item;
    // The state may have changed since the bar asked for the count, so an index past the end gets
    // an empty item.
    if (index < 0 || index >= numbers.size())
        return item;
    // The index is a position, not a segment number: if the numbers were 1 and 3, index 1 would
    // mean segment 3.
    const KstvPathSegments::Segment segment = KstvPathSegments::segment(numbers.at(index), current);
    item.setTitle(segment.title);
    if (!segment.action.isEmpty()) {
        item.setTarget(m_tabView);
        item.setSelector(segment.action);
    }
    // Segment 2 takes the site's thumbnail; without the file it has no image, even if the segment
    // names an icon.
    if (segment.number == 2) {
        const auto site = m_list.manager().currentSelectedWebsite();
        const KstvConfigManager::Thumbnail thumbnail = m_list.manager().getThumbForFile(*site);
        if (QFileInfo::exists(thumbnail.file))
            item.setImage(QImage(thumbnail.file));
    } else if (!segment.iconName.isEmpty()) {
        item.setImage(imageNamed(segment.iconName));
        item.setTemplateImage(segment.templateIcon);
    }
    return item;
}
