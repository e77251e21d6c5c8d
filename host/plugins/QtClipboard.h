/*
 * Declares plain-text clipboard access behind the Clipboard interface.
 */
#pragma once

#include "platform/Clipboard.h"

class QtClipboard : public Clipboard
{
    Q_OBJECT
public:
    QString text() const override;
    void setText(const QString &text) override;
};
