/*
 * Declares the URL check and launch overrides, both answering through tasks.
 */
#pragma once

#include "platform/UrlLauncher.h"

class QtUrlLauncher : public UrlLauncher
{
    Q_OBJECT
public:
    QCoro::Task<bool> canLaunch(const QUrl &url) override;
    QCoro::Task<bool> launch(const QUrl &url) override;
};
