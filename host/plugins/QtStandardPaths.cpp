/*
 * Returns the application's own data directory, creating it first when it is missing.
 */
#include "QtStandardPaths.h"

#include <QDir>
#include <QStandardPaths>

QString QtStandardPaths::documentsPath() const
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(path);
    return path;
}
