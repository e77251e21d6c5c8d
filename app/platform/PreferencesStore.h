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
    // False when others than this user could have written the stored values
    // (a file of someone else's, or one others may write): what it holds is
    // then no proof of anything the user did.
    virtual bool isPrivate() const { return true; }
};
