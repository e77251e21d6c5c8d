#include "QtPreferencesStore.h"

#include <QStandardPaths>

QtPreferencesStore::QtPreferencesStore()
    : m_settings(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
                     + QStringLiteral("/preferences.ini"),
                 QSettings::IniFormat)
{
}

QVariant QtPreferencesStore::value(const QString &key) const
{
    return m_settings.value(key);
}

void QtPreferencesStore::setValue(const QString &key, const QVariant &value)
{
    m_settings.setValue(key, value);
}

void QtPreferencesStore::remove(const QString &key)
{
    m_settings.remove(key);
}

bool QtPreferencesStore::contains(const QString &key) const
{
    return m_settings.contains(key);
}

QCoro::Task<> QtPreferencesStore::flush()
{
    m_settings.sync();
    co_return;
}
