#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The light and dark themes of the application shell. The mode is chosen once
// from the saved choice and switched at run time by the theme switches.
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ isDark NOTIFY changed)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY changed)
    Q_PROPERTY(QColor secondary READ secondary CONSTANT)
    Q_PROPERTY(QColor onSecondary READ onSecondary CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor onError READ onError NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor onBackground READ onBackground NOTIFY changed)
    Q_PROPERTY(QColor screenBackground READ screenBackground NOTIFY changed)
    Q_PROPERTY(QColor appBar READ appBar CONSTANT)

public:
    enum class Mode { System, Light, Dark };
    Q_ENUM(Mode)

    static Theme &instance();
    static Theme *create(QQmlEngine *, QJSEngine *);

    // "dark" gives dark, "light" gives light, anything else (or nothing)
    // follows the system.
    static Mode modeFromSaved(const QString &saved);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    void setSystemPrefersDark(bool dark);
    bool isDark() const;

    static QString fontFamily() { return QStringLiteral("Mulish"); }
    static QColor primary() { return QColor::fromRgba(0xFF35A79C); }
    QColor onPrimary() const { return isDark() ? Qt::black : Qt::white; }
    static QColor secondary() { return QColor::fromRgba(0xFF2F65F6); }
    static QColor onSecondary() { return Qt::black; }
    static QColor error() { return QColor::fromRgba(0xFFEF777B); }
    QColor onError() const { return isDark() ? Qt::black : Qt::white; }
    QColor surface() const { return isDark() ? QColor::fromRgba(0xFF060812) : QColor(Qt::white); }
    QColor onSurface() const { return QColor::fromRgba(isDark() ? 0xFFF5F5F5 : 0xFF384050); }
    QColor background() const { return isDark() ? QColor::fromRgba(0xFF121212) : QColor(Qt::white); }
    QColor onBackground() const { return isDark() ? Qt::white : Qt::black; }
    QColor screenBackground() const { return QColor::fromRgba(isDark() ? 0xFF060812 : 0xFFF5F6FC); }
    static QColor appBar() { return QColor::fromRgba(0xFF35A79C); }

Q_SIGNALS:
    void changed();

private:
    explicit Theme(QObject *parent = nullptr) : QObject(parent) {}
    Mode m_mode = Mode::System;
    bool m_systemDark = false;
};
