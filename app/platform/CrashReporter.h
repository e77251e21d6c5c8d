#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>

struct CrashReportOptions
{
    QString dsn;
    double tracesSampleRate = 0;
    double profilesSampleRate = 0;
    // Screens can show tokens, codes and balances: reports never carry
    // screenshots, whatever a caller asks.
    bool attachScreenshot = false;
};

// The crash and performance reporting client. It starts first and then runs
// the rest of start-up inside itself.
class CrashReporter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<> start(CrashReportOptions options, std::function<QCoro::Task<>()> runner) = 0;
    // The navigation observer: page changes become breadcrumbs.
    virtual void recordNavigation(const QString &from, const QString &to) = 0;
};
