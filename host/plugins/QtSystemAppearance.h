#pragma once

#include "platform/SystemAppearance.h"

#include <QDBusVariant>

// The desktop's colour-scheme setting, read from the desktop portal
// (org.freedesktop.appearance color-scheme: 1 prefers dark) and followed when
// it changes. Light where no portal answers.
class QtSystemAppearance : public SystemAppearance
{
    Q_OBJECT
public:
    QtSystemAppearance();
    bool prefersDark() const override { return m_dark; }

private Q_SLOTS:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    bool m_dark = false;
};
