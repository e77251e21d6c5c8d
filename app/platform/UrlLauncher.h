#pragma once

#include <QObject>
#include <QUrl>

#include <QCoroTask>

// Opens addresses in the default browser or handler.
class UrlLauncher : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<bool> canLaunch(const QUrl &url) = 0;
    // True when the address was handed to a handler.
    virtual QCoro::Task<bool> launch(const QUrl &url) = 0;
};
