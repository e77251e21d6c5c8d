/*
 * Interface giving the application's own name, package name, version and build number as text.
 */
#pragma once

#include <QObject>
#include <QString>

class AppVersion : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QString appName() const = 0;
    virtual QString packageName() const = 0;
    virtual QString version() const = 0;
    virtual QString buildNumber() const = 0;
};
