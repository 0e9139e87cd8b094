/*
 * Provides a record whose fields are set by hand and kept in three separate maps, so a text, a
 * number and a sort value under one key do not affect each other.
 */
#pragma once

#include "model/KstvDataObject.h"
#include "model/ModelSettings.h"

#include <QHash>
#include <QString>
#include <QVariant>

/// A table row with whatever texts, numbers and sort values a test gives it.
class TestRow : public KstvDataObject {
public:
    TestRow() = default;
    explicit TestRow(std::int32_t id) { setID(id); }

    // Returns the row itself so that calls can be chained; setting a key again replaces its value.
    TestRow& text(const QString& key, const QString& value)
    {
        m_texts.insert(key, value);
        return *this;
    }
    TestRow& number(const QString& key, double value)
    {
        m_numbers.insert(key, value);
        return *this;
    }
    TestRow& sortValue(const QString& key, const QVariant& value)
    {
        m_sortValues.insert(key, value);
        return *this;
    }

    // A key that was never set gives a null string here and 0 from the numeric getter.
    QString getFieldByName(const QString& key, const ModelSettings&) const override { return m_texts.value(key); }
    double getFieldAsNumberByName(const QString& key) const override { return m_numbers.value(key); }
    QVariant getSortValueByName(const QString& key, const ModelSettings& display) const override
    {
        // Searching, not testing the value, lets a stored invalid QVariant count as set, so tests
        // can sort missing values.
        const auto found = m_sortValues.constFind(key);
        return found != m_sortValues.constEnd() ? *found : KstvDataObject::getSortValueByName(key, display);
    }

private:
    QHash<QString, QString> m_texts;
    QHash<QString, double> m_numbers;
    QHash<QString, QVariant> m_sortValues;
};
