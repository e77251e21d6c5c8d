#pragma once

#include <QObject>

// The desktop's light or dark preference, for the "follow the system" theme.
class SystemAppearance : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool prefersDark() const = 0;

Q_SIGNALS:
    void changed();
};
