/*
 * Stores the reporting options, then runs the application's runner to its end within start, and
 * keeps a rolling trail of page changes.
 */
#include "QtCrashReporter.h"

QCoro::Task<> QtCrashReporter::start(CrashReportOptions options, std::function<QCoro::Task<>()> runner)
{
    options.attachScreenshot = false; // screens can show secrets
    m_options = std::move(options);
    co_await runner();
}

void QtCrashReporter::recordNavigation(const QString &from, const QString &to)
{
    constexpr int keep = 100;
    // Appended first and trimmed after: the 101st entry pushes out the oldest, leaving 100.
    m_breadcrumbs << from + QStringLiteral(" -> ") + to;
    if (m_breadcrumbs.size() > keep)
        m_breadcrumbs.removeFirst();
}
