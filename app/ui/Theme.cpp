/*
 * Holds the one theme that C++ and QML share and signals when its effective darkness changes.
 */
#include "ui/Theme.h"

#include <QQmlEngine>

Theme &Theme::instance()
{
    static Theme *theme = new Theme;
    return *theme;
}

Theme *Theme::create(QQmlEngine *, QJSEngine *)
{
    // Keeps the QML engine from deleting the instance C++ also uses.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

Theme::Mode Theme::modeFromSaved(const QString &saved)
{
    if (saved == QLatin1String("dark"))
        return Mode::Dark;
    if (saved == QLatin1String("light"))
        return Mode::Light;
    return Mode::System;
}

bool Theme::isDark() const
{
    return m_mode == Mode::Dark || (m_mode == Mode::System && m_systemDark);
}

void Theme::setMode(Mode mode)
{
    // Going from System to Dark on a dark system changes the mode but not the look, so no signal
    // is sent.
    const bool wasDark = isDark();
    m_mode = mode;
    if (isDark() != wasDark)
        Q_EMIT changed();
}

void Theme::setSystemPrefersDark(bool dark)
{
    const bool wasDark = isDark();
    m_systemDark = dark;
    if (isDark() != wasDark)
        Q_EMIT changed();
}
