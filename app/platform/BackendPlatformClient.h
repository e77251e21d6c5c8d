#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

struct BackendPlatformOptions
{
    QString apiKey;
    QString appId;
    QString messagingSenderId;
    QString projectId;
    QString storageBucket;
    QString bundleId;
};

// The application back-end platform client: initialised once at start-up and
// not used further.
class BackendPlatformClient : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<> initialize(BackendPlatformOptions options) = 0;
};
