#pragma once

#include "platform/SystemAppearance.h"

// The desktop's colour scheme as Qt's platform theme reports it through the
// application palette; light when the desktop says nothing.
class QtSystemAppearance : public SystemAppearance
{
    Q_OBJECT
public:
    QtSystemAppearance();
    bool prefersDark() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
