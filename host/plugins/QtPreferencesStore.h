#pragma once

#include "platform/PreferencesStore.h"

#include <QSettings>

// Preferences in an INI file in the user's config folder. They hold the
// account's e-mail, name, phone, ids and pull cursors, so the file is the
// user's alone (0600 in a 0700 folder) whatever the umask.
class QtPreferencesStore : public PreferencesStore
{
    Q_OBJECT
public:
    QtPreferencesStore();
    // The store in the given file, for tests.
    explicit QtPreferencesStore(const QString &filePath);

    QVariant value(const QString &key) const override;
    void setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;
    bool contains(const QString &key) const override;
    QCoro::Task<> flush() override;
    bool isPrivate() const override { return m_private; }

private:
    // Whether the file and its folder, as found, could have been written by
    // this user alone; then both are made private.
    static bool takePrivate(const QString &filePath);

    bool m_private;
    QSettings m_settings;
};
