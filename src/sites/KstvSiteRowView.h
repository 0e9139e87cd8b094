#pragma once

#include <QString>

/// What the site actions set on the current site's row. The row widget implements it; tests use a
/// fake, so the wiring of the row is decided here and not in the widget.
class KstvSiteRowView {
public:
    /// What the row's data button does, if it shows at all.
    enum class DataButtonRole { Hidden, ContinueScan, ShowData };
    /// The four menu items that mirror settings-form check boxes.
    enum class Mirror { SinglePage, CheckImages, LinkedFiles, CheckSpelling };

    virtual ~KstvSiteRowView() = default;

    /// Every button and menu item of the row acts for that row.
    virtual void setActionTags(int row) = 0;
    /// `title` and `imageName` are ignored for `Hidden`, which keeps what the button showed.
    virtual void setDataButton(DataButtonRole role, const QString& title, const QString& imageName) = 0;
    virtual DataButtonRole dataButtonRole() const = 0;
    virtual void setClearDataShown(bool shown) = 0;
    /// An empty tooltip leaves the previous one.
    virtual void setLastChecked(const QString& text, const QString& toolTip) = 0;
    virtual void setMirrorChecked(Mirror item, bool on) = 0;
    virtual bool isMirrorChecked(Mirror item) const = 0;
    /// The name and starting-URL fields editable (on) or shown as labels (off).
    virtual void setEditMode(bool on) = 0;
    virtual QString nameText() const = 0;
    virtual QString startingUrlText() const = 0;
};
