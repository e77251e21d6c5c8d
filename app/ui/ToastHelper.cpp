#include "ui/ToastHelper.h"

#include "core/Async.h"
#include "core/Clock.h"
#include "ui/AppColor.h"
#include "ui/Theme.h"

#include <QQmlEngine>

ToastHelper::Options ToastHelper::preset(Kind kind)
{
    // The notice table. Every fill carries its text at 4.5:1 or better in
    // both schemes (the palette tests check it).
    Options options;
    options.kind = kind;
    if (kind == Kind::Plain)
        return options;
    options.placement = Placement::Bottom;
    options.margins = QMarginsF(16, 16, 16, 16);
    options.textColor = AppColor::onNotice();
    switch (kind) {
    case Kind::Error:
        options.background = AppColor::noticeError();
        break;
    case Kind::Success:
        options.background = AppColor::noticeSuccess();
        break;
    case Kind::Info:
    case Kind::Plain:
        options.background = AppColor::noticeInfo();
        break;
    }
    return options;
}

void ToastHelper::showNotice(Kind kind, const QString &title, const QString &message)
{
    show(title, message, preset(kind));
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
    showNotice(Kind::Error, QStringLiteral("Error"), message);
}

void ToastHelper::showSuccess(const QString &message)
{
    showNotice(Kind::Success, QStringLiteral("Success"), message);
}

void ToastHelper::enqueue(Notice notice)
{
    Q_EMIT posted(notice.title, notice.message);
    const Kind kind = notice.options.kind;
    if (m_current && m_current->options.kind == kind) {
        // The newer notice of the same kind replaces the one showing and
        // gets its full time.
        m_current = std::move(notice);
        Q_EMIT currentChanged();
        startPump();
        return;
    }
    for (Notice &waiting : m_queue) {
        if (waiting.options.kind == kind) {
            waiting = std::move(notice);
            return;
        }
    }
    m_queue.push_back(std::move(notice));
    if (!m_running)
        startPump();
}

void ToastHelper::startPump()
{
    // A pump already sleeping sees the new generation when it wakes and ends.
    ++m_generation;
    m_running = true;
    runDetached(pump(), QStringLiteral("Failed to show notice"));
}

QCoro::Task<> ToastHelper::pump()
{
    auto alive = guard(this);
    const int generation = m_generation;
    for (;;) {
        if (!m_current) {
            if (m_queue.empty())
                break;
            m_current = std::move(m_queue.front());
            m_queue.pop_front();
            Q_EMIT currentChanged();
        }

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
