/*
 * Declares the program's identity as read-only strings behind the AppVersion interface.
 */
#pragma once

#include "platform/AppVersion.h"

class QtAppVersion : public AppVersion
{
    Q_OBJECT
public:
    QString appName() const override;
    QString packageName() const override;
    QString version() const override;
    QString buildNumber() const override;
};
