/*
 * Answers name and version from what main set on the application object, while the package name
 * and build number are fixed here.
 */
#include "QtAppVersion.h"

#include <QCoreApplication>

QString QtAppVersion::appName() const
{
    return QCoreApplication::applicationName();
}

QString QtAppVersion::packageName() const
{
    return QStringLiteral("com.tradvale.desktop");
}

QString QtAppVersion::version() const
{
    return QCoreApplication::applicationVersion();
}

QString QtAppVersion::buildNumber() const
{
    return QStringLiteral("1");
}
