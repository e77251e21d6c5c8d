#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The light or dark mode of the application and its font. The mode is chosen
// once from the saved choice and switched at run time by the theme switches;
// every colour of either mode is AppColor's.
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ isDark NOTIFY changed)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)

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

Q_SIGNALS:
    void changed();

private:
    explicit Theme(QObject *parent = nullptr) : QObject(parent) {}
    Mode m_mode = Mode::System;
    bool m_systemDark = false;
};
