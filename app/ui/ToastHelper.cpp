#include "ui/ToastHelper.h"

#include "core/Async.h"
#include "core/Clock.h"
#include "ui/Theme.h"

#include <QQmlEngine>

void ToastHelper::showBottom(const QString &title, const QString &message, QColor background)
{
    Options options;
    options.placement = Placement::Bottom;
    options.background = background;
    options.textColor = Qt::white;
    options.margins = QMarginsF(16, 16, 16, 16);
    show(title, message, options);
}

ToastHelper &ToastHelper::instance()
{
    static ToastHelper *bus = new ToastHelper;
    return *bus;
}

ToastHelper *ToastHelper::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

void ToastHelper::show(const QString &title, const QString &message)
{
    show(title, message, Options());
}

void ToastHelper::show(const QString &title, const QString &message, const Options &options)
{
    Notice notice{title, message, options};
    if (!notice.options.textColor.isValid())
        notice.options.textColor = Theme::instance().isDark() ? Qt::white : Qt::black;
    instance().enqueue(std::move(notice));
}

void ToastHelper::showError(const QString &message)
{
    showBottom(QStringLiteral("Error"), message, QColor::fromRgba(0xFFF44336));
}

void ToastHelper::showSuccess(const QString &message)
{
    showBottom(QStringLiteral("Success"), message, QColor::fromRgba(0xFF4CAF50));
}

void ToastHelper::enqueue(Notice notice)
{
    Q_EMIT posted(notice.title, notice.message);
    m_queue.push_back(std::move(notice));
    if (!m_running) {
        m_running = true;
        runDetached(showQueued(), QStringLiteral("Failed to show notice"));
    }
}

QCoro::Task<> ToastHelper::showQueued()
{
    auto alive = guard(this);
    const int generation = m_generation;
    while (!m_queue.empty()) {
        m_current = std::move(m_queue.front());
        m_queue.pop_front();
        Q_EMIT currentChanged();

        co_await Clock::instance().sleep(m_current->options.duration);
        if (!alive || generation != m_generation)
            co_return;

        m_current.reset();
        Q_EMIT currentChanged();
    }
    m_running = false;
}

void ToastHelper::clear()
{
    ++m_generation;
    m_running = false;
    m_queue.clear();
    if (m_current) {
        m_current.reset();
        Q_EMIT currentChanged();
    }
}
