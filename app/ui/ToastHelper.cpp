/*
 * Shows posted notices one at a time, each until its alarm rings or a newer one of its kind
 * replaces it. A post goes through show() into enqueue(), which replaces a notice or appends it;
 * showNext() then moves the front of the queue into m_current and starts the alarm, whose handler
 * clears the notice and calls showNext() again. m_running stays true until the queue drains or
 * clear() is called, and tells enqueue() whether an appended notice needs the pump started.
 */
#include "ui/ToastHelper.h"

#include "core/Clock.h"
#include "ui/AppColor.h"
#include "ui/Theme.h"

#include <QQmlEngine>

#include <utility>

ToastHelper::Options ToastHelper::preset(Kind kind)
{
    // The notice table. Every fill carries its text at 4.5:1 or better in
    // both schemes (the palette tests check it).
    Options options;
    options.kind = kind;
    // Plain keeps the defaults of Options; its invalid text colour is filled in by show().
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
    case Kind::Warning:
        options.background = AppColor::noticeWarning();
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
    // Without this the QML engine would take ownership of the object and delete it, while C++
    // callers still use it through instance().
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
    // Resolved once, at posting: a theme change while the notice waits does not recolour it.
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
        // The replacement keeps the old notice's place in the queue, so at most one notice of a
        // kind waits.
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
    // The notice showing gets its full time from now: the alarm of its
    // earlier time goes, so a burst of notices leaves one alarm, not one each.
    m_running = true;
    showNext();
}

void ToastHelper::showNext()
{
    stopAlarm();
    // A notice is already set here when enqueue() has just replaced it; then only its alarm starts
    // afresh.
    if (!m_current) {
        if (m_queue.empty()) {
            m_running = false;
            return;
        }
        m_current = std::move(m_queue.front());
        m_queue.pop_front();
        Q_EMIT currentChanged();
    }
    m_alarm = Clock::instance().startAlarm(m_current->options.duration, this);
    connect(m_alarm, &ClockAlarm::rang, this, [this] {
        // Ringing now: it goes once its signal is through.
        std::exchange(m_alarm, nullptr)->deleteLater();
        m_current.reset();
        Q_EMIT currentChanged();
        // m_alarm is already null, so stopAlarm() in this call does not delete the alarm that is
        // still emitting.
        showNext();
    });
}

void ToastHelper::stopAlarm()
{
    delete std::exchange(m_alarm, nullptr);
}

void ToastHelper::clear()
{
    stopAlarm();
    // Left true, this would make the next enqueue() append to a queue that no alarm empties.
    m_running = false;
    m_queue.clear();
    if (m_current) {
        m_current.reset();
        Q_EMIT currentChanged();
    }
}

void ToastHelper::setReservedTop(qreal height)
{
    // qFuzzyCompare() compares relative to the values and does not work against 0, the starting
    // height; adding 1 to both sides avoids that.
    if (qFuzzyCompare(height + 1, m_reservedTop + 1))
        return;
    m_reservedTop = height;
    Q_EMIT reservedChanged();
}

void ToastHelper::setReservedBottom(qreal height)
{
    if (qFuzzyCompare(height + 1, m_reservedBottom + 1))
        return;
    m_reservedBottom = height;
    Q_EMIT reservedChanged();
}
