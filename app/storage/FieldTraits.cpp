#include "storage/FieldTraits.h"

#include <QLocale>

#include <cmath>

namespace storage {

QString realText(double value)
{
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(value, 'f', 1);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString dateTimeText(const QDateTime &value)
{
    if (!value.isValid())
        return QStringLiteral("null");
    QString text = value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (value.timeSpec() == Qt::UTC)
        text += u'Z';
    return text;
}

qint64 wholeSecondsSinceEpoch(const QDateTime &value)
{
    const qint64 ms = value.toMSecsSinceEpoch();
    // Floor, not truncation: an instant before 1970 still drops its fraction
    // towards the past, like every other instant.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

} // namespace storage
