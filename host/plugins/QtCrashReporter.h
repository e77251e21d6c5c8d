#pragma once

#include "platform/CrashReporter.h"

#include <QStringList>

// The reporting client of this build keeps its options and the navigation
// breadcrumbs in memory and sends nothing to any outside service.
class QtCrashReporter : public CrashReporter
{
    Q_OBJECT
public:
    QCoro::Task<> start(CrashReportOptions options, std::function<QCoro::Task<>()> runner) override;
    void recordNavigation(const QString &from, const QString &to) override;

private:
    CrashReportOptions m_options;
    QStringList m_breadcrumbs;
};
