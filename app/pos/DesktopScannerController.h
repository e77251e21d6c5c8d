#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QKeyEvent;
class QQuickItem;
class QWindow;

// Tells a keyboard-wedge scanner from a person at the keyboard. The scanner
// types a code as a burst of key presses, each within 50 ms of the last,
// ended by Return; a person is slower. Installed as an event filter on the
// window while the counter screen is shown, it sees every key before the
// focused field does: characters always travel on, and only the Return that
// completes a code is consumed.
class DesktopScannerController : public QObject
{
    Q_OBJECT
public:
    // When a key went down, in microseconds of a monotonic clock. By default
    // the windowing system's time stamp of the event (when the key was
    // typed, not when a busy UI thread got to it), else the time now.
    using MicroClock = std::function<qint64(const QKeyEvent &)>;

    explicit DesktopScannerController(QObject *parent = nullptr);

    // The clock the gaps are measured on (tests drive their own).
    void setClock(MicroClock clock) { m_clock = std::move(clock); }

    // Listens on this window (and stops listening on the previous one). With
    // a scope (the counter screen), keys bound for a modal dialog over it do
    // not count: the dialog keeps its keys, its Return included.
    void listenOn(QWindow *window, QQuickItem *scope = nullptr);

    // The rules, per key event; true when the event is consumed.
    bool handleKeyEvent(const QKeyEvent &event);

    const QStringList &keyBuffer() const { return m_buffer; }

    // The longest gap between two keys of one burst.
    static constexpr qint64 burstGapUs = 50'000;

Q_SIGNALS:
    void scanned(const QString &code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStringList m_buffer;
    std::optional<qint64> m_lastKeyTime;
    MicroClock m_clock;
    QPointer<QWindow> m_window;
    QPointer<QQuickItem> m_scope;

    bool keyIsForTheScope() const;
};
