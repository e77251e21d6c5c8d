#pragma once

#include <QObject>
#include <QVariant>

#include <QCoroTask>

// The key-value preferences store. Writes are visible to later reads at once
// and persisted in the background; flush() waits until they are on disk.
class PreferencesStore : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QVariant value(const QString &key) const = 0;
    virtual void setValue(const QString &key, const QVariant &value) = 0;
    virtual void remove(const QString &key) = 0;
    virtual bool contains(const QString &key) const = 0;
    virtual QCoro::Task<> flush() = 0;
};
