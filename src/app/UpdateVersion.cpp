/*
 * Parses dotted versions into three digit strings and compares them from major to patch; the first
 * part that differs decides.
 */
#include "app/UpdateVersion.h"

#include <QStringList>

namespace {

// "007b" gives "7"; "0" and "beta" both give an empty string, which is how zero is held.
QString leadingNumber(QStringView part)
{
    qsizetype end = 0;
    while (end < part.size() && part.at(end) >= u'0' && part.at(end) <= u'9')
        ++end;
    qsizetype start = 0;
    while (start < end && part.at(start) == u'0')
        ++start;
    return part.mid(start, end - start).toString();
}

// With leading zeros gone, the longer number is the larger: "10" beats "9". Equal lengths compare
// correctly as text.
int compareNumbers(const QString& left, const QString& right)
{
    if (left.size() != right.size())
        return left.size() < right.size() ? -1 : 1;
    return left.compare(right);
}

}

std::optional<UpdateVersion> UpdateVersion::parse(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QStringList parts = text.split(u'.');
    if (parts.size() > 3)
        return std::nullopt;
    UpdateVersion version;
    for (qsizetype i = 0; i < parts.size(); ++i)
        version.m_parts[i] = leadingNumber(parts.at(i));
    return version;
}

bool UpdateVersion::isGreaterThan(const UpdateVersion& other) const
{
    for (int i = 0; i < 3; ++i) {
        const int order = compareNumbers(m_parts[i], other.m_parts[i]);
        if (order != 0)
            return order > 0;
    }
    return false;
}
