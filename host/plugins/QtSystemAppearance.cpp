/*
 * Reads the desktop's colour scheme once over the session bus, then follows the portal's change
 * signal. Both paths unwrap the value and compare it with 1, keeping the result in m_dark. Without
 * a bus or a valid portal interface the constructor returns early, leaving the default and no
 * subscription.
 */
#include "QtSystemAppearance.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// The portal wraps the value in one or two variants depending on its version.
uint unwrap(QVariant value)
{
    // Peels wrappers until a plain value is left, so a variant holding a variant holding 1 takes
    // two passes.
    while (value.canConvert<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.toUInt();
}

} // namespace

QtSystemAppearance::QtSystemAppearance()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusInterface settings(portalService, portalPath, settingsInterface, bus);
    if (!settings.isValid())
        return;
    // A short wait at start-up only: a portal that does not answer leaves light.
    settings.setTimeout(500);
    const QDBusReply<QDBusVariant> reply = settings.call(QStringLiteral("Read"), appearanceGroup, colorSchemeKey);
    if (reply.isValid())
        m_dark = unwrap(reply.value().variant()) == 1;
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

void QtSystemAppearance::onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    // The signal covers other settings too, so both group and key must match.
    if (group != appearanceGroup || key != colorSchemeKey)
        return;
    const bool dark = unwrap(value.variant()) == 1;
    // Repeated values are dropped, so changed() means the preference really flipped.
    if (dark != m_dark) {
        m_dark = dark;
        Q_EMIT changed();
    }
}
