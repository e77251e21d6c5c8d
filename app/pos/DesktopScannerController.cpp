#include "pos/DesktopScannerController.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWindow>

#include <algorithm>

namespace {
// Off unless asked for ("tradvale.wedge.debug=true"): one line per key.
Q_LOGGING_CATEGORY(lcWedge, "tradvale.wedge", QtInfoMsg)
} // namespace

DesktopScannerController::DesktopScannerController(QObject *parent)
    : QObject(parent)
{
    m_clock = [](const QKeyEvent &event) -> qint64 {
        if (event.timestamp() != 0)
            return qint64(event.timestamp()) * 1000;
        static QElapsedTimer timer = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return timer.nsecsElapsed() / 1000;
    };
}

void DesktopScannerController::listenOn(QWindow *window, QQuickItem *scope)
{
    m_scope = scope;
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

bool DesktopScannerController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && keyIsForTheScope())
        return handleKeyEvent(*static_cast<QKeyEvent *>(event));
    return QObject::eventFilter(watched, event);
}

bool DesktopScannerController::keyIsForTheScope() const
{
    const auto *window = qobject_cast<QQuickWindow *>(m_window.data());
    if (!window || !m_scope)
        return true;
    // A key bound for a modal dialog over the screen (its field, its
    // buttons) is the dialog's; anything else reaches the screen.
    for (QQuickItem *item = window->activeFocusItem(); item; item = item->parentItem()) {
        if (item == m_scope)
            return true;
        if (item->inherits("QQuickPopupItem")) {
            const QObject *popup = item->parent();
            return !(popup && popup->property("modal").toBool());
        }
    }
    return true;
}

bool DesktopScannerController::handleKeyEvent(const QKeyEvent &event)
{
    // A held key's repeats are not the scanner's: they count for nothing.
    if (event.type() != QEvent::KeyPress || event.isAutoRepeat())
        return false;

    // Every key-down (Shift and the other keys without a character too)
    // measures the gap; a pause longer than a scanner makes drops the burst.
    const qint64 now = m_clock(event);
    qCDebug(lcWedge) << "key" << event.key() << "at" << now << "us, gap"
                     << (m_lastKeyTime ? now - *m_lastKeyTime : -1) << "us";
    if (m_lastKeyTime && now - *m_lastKeyTime > burstGapUs)
        m_buffer.clear();
    m_lastKeyTime = now;

    // Return ends a code; the keypad's Enter is a key like any other.
    if (event.key() != Qt::Key_Return) {
        // Keys such as BackSpace, Tab or Escape carry a control character as
        // their text; a scanner never types one, and it would end up inside
        // the code.
        const QString text = event.text();
        if (!text.isEmpty() && std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }))
            m_buffer.append(text);
        return false;
    }
    if (m_buffer.isEmpty())
        return false;
    const QString code = m_buffer.join(QString()).trimmed();
    m_buffer.clear();
    if (code.isEmpty())
        return false;
    qCDebug(lcWedge) << "scanned" << code;
    Q_EMIT scanned(code);
    return true;
}
