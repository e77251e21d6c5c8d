#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

// The platform's secure credential store, for the session tokens only.
class SecureStore : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<std::optional<QString>> read(const QString &key) = 0;
    virtual QCoro::Task<> write(const QString &key, const QString &value) = 0;
    virtual QCoro::Task<> remove(const QString &key) = 0;
};
