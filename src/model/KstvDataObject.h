#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>

struct ModelSettings;

/// The base of every record a table shows as a row. Views, list models and writers read a row only
/// through column keys, so they never need to know the row's class.
///
/// Rows are read and changed on the main thread; other threads may only read them.
class KstvDataObject {
public:
    KstvDataObject() = default;
    KstvDataObject(const KstvDataObject&) = default;
    KstvDataObject& operator=(const KstvDataObject&) = default;
    virtual ~KstvDataObject();

    /// Whether the row matches a search text typed into a view's search field; the base matches
    /// every row.
    virtual bool contains(const QString& text) const;

    /// The display text of a column key for cells, exports and filters; "" for an unknown key.
    /// `display` is what the caller shows: a view's preferences, or the scan's snapshot.
    virtual QString getFieldByName(const QString& key, const ModelSettings& display) const;

    /// The numeric value of a column key; 0 for an unknown key.
    virtual double getFieldAsNumberByName(const QString& key) const;

    /// The value the list model compares when sorting by a column key: a double for keys the
    /// row's class calls numeric, else the display text. Subclasses with typed accessors answer
    /// those accessors' values instead.
    virtual QVariant getSortValueByName(const QString& key, const ModelSettings& display) const;

    /// The row class's answer to isNumber(): lets a list model ask a row's own class, since a
    /// subclass may number other keys than the base.
    virtual bool keyIsNumber(const QString& key) const;

    /// The row class's answer to isDate().
    virtual bool keyIsDate(const QString& key) const;

    std::int32_t getID() const { return m_id; }
    void setID(std::int32_t id) { m_id = id; }

    bool getVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    /// The second filter flag, read by the sitemap view.
    bool getVisible2() const { return m_visible2; }
    void setVisible2(bool visible) { m_visible2 = visible; }

    /// Whether a column key sorts by number. Exact match: letter case counts.
    static bool isNumber(const QString& key);

    /// Whether a column key holds a date ("timeStamp" or "timestamp").
    static bool isDate(const QString& key);

private:
    bool m_visible = true;
    bool m_visible2 = true;
    std::int32_t m_id = 0;
};
