#pragma once

#include <QColor>
#include <QMarginsF>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <deque>
#include <optional>

class ClockAlarm;

class QJSEngine;
class QQmlEngine;

// The one notice bus. Controllers post notices here; the root view shows the
// current one (Toast.qml, above every page, sheet and dialog); tests read it.
// Each notice shows for its duration (3 s unless given). A notice of the kind
// already showing (or waiting) takes its place instead of queueing behind it,
// so a fresh error never waits behind a stale one; other kinds wait their turn.
class ToastHelper : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool showing READ isShowing NOTIFY currentChanged)
    Q_PROPERTY(QString title READ title NOTIFY currentChanged)
    Q_PROPERTY(QString message READ message NOTIFY currentChanged)
    Q_PROPERTY(bool atTop READ isAtTop NOTIFY currentChanged)
    Q_PROPERTY(QColor background READ background NOTIFY currentChanged)
    Q_PROPERTY(QColor textColor READ textColor NOTIFY currentChanged)
    Q_PROPERTY(qreal marginLeft READ marginLeft NOTIFY currentChanged)
    Q_PROPERTY(qreal marginTop READ marginTop NOTIFY currentChanged)
    Q_PROPERTY(qreal marginRight READ marginRight NOTIFY currentChanged)
    Q_PROPERTY(qreal marginBottom READ marginBottom NOTIFY currentChanged)
    // The room the notice layer keeps free at the window's top and bottom
    // while its notice would otherwise lie over a control: pages, dialogs and
    // sheets lay themselves out beside it. Written by the notice layer.
    Q_PROPERTY(qreal reservedTop READ reservedTop WRITE setReservedTop NOTIFY reservedChanged)
    Q_PROPERTY(qreal reservedBottom READ reservedBottom WRITE setReservedBottom NOTIFY reservedChanged)

public:
    enum class Placement { Top, Bottom };
    Q_ENUM(Placement)
    // The presets of the notice table (ToastHelper.cpp); Plain is the
    // translucent top notice, and every notice with own colours.
    enum class Kind { Plain, Error, Success, Info, Warning };
    Q_ENUM(Kind)

    struct Options
    {
        Placement placement = Placement::Top;
        QColor background = QColor::fromRgba(0x339E9E9E); // grey at 20 %
        QColor textColor;                                  // invalid: the theme's icon colour
        QMarginsF margins{10, 0, 10, 0};
        std::chrono::milliseconds duration{3000};
        Kind kind = Kind::Plain;
    };

    struct Notice
    {
        QString title;
        QString message;
        Options options; // text colour resolved when posted
    };

    static ToastHelper &instance();
    static ToastHelper *create(QQmlEngine *, QJSEngine *);

    static void show(const QString &title, const QString &message);
    static void show(const QString &title, const QString &message, const Options &options);
    // A bottom notice of a preset: the kind's fill and text colour from the
    // palette, 16 from every edge.
    static void showNotice(Kind kind, const QString &title, const QString &message);
    static Options preset(Kind kind);
    // "Error" / "Success" bottom notices.
    static void showError(const QString &message);
    static void showSuccess(const QString &message);

    std::optional<Notice> current() const { return m_current; }
    int waiting() const { return int(m_queue.size()); }
    // Tests: drops the current and waiting notices.
    void clear();

    bool isShowing() const { return m_current.has_value(); }
    QString title() const { return m_current ? m_current->title : QString(); }
    QString message() const { return m_current ? m_current->message : QString(); }
    bool isAtTop() const { return !m_current || m_current->options.placement == Placement::Top; }
    QColor background() const { return m_current ? m_current->options.background : QColor(); }
    QColor textColor() const { return m_current ? m_current->options.textColor : QColor(); }
    qreal marginLeft() const { return margins().left(); }
    qreal marginTop() const { return margins().top(); }
    qreal marginRight() const { return margins().right(); }
    qreal marginBottom() const { return margins().bottom(); }
    qreal reservedTop() const { return m_reservedTop; }
    qreal reservedBottom() const { return m_reservedBottom; }
    void setReservedTop(qreal height);
    void setReservedBottom(qreal height);

Q_SIGNALS:
    void currentChanged();
    void reservedChanged();
    // Every notice as it is posted, also one that still has to wait its turn.
    void posted(const QString &title, const QString &message);

private:
    explicit ToastHelper(QObject *parent = nullptr) : QObject(parent) {}
    void enqueue(Notice notice);
    void startPump();
    void showNext();
    void stopAlarm();
    QMarginsF margins() const { return m_current ? m_current->options.margins : QMarginsF(); }

    std::deque<Notice> m_queue;
    std::optional<Notice> m_current;
    bool m_running = false;
    // Rings when the notice showing has had its time.
    ClockAlarm *m_alarm = nullptr;
    qreal m_reservedTop = 0;
    qreal m_reservedBottom = 0;
};
