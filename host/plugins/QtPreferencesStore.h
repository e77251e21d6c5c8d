#pragma once

#include "platform/PreferencesStore.h"

#include <QSettings>

// Preferences in an INI file in the user's config folder.
class QtPreferencesStore : public PreferencesStore
{
    Q_OBJECT
public:
    QtPreferencesStore();

    QVariant value(const QString &key) const override;
    void setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;
    bool contains(const QString &key) const override;
    QCoro::Task<> flush() override;

private:
    QSettings m_settings;
};
