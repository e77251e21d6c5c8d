/*
 * Declares awaitable open and save dialogs; cancelling gives an empty list or an empty string.
 */
#pragma once

#include "platform/FileDialogs.h"

class QtFileDialogs : public FileDialogs
{
    Q_OBJECT
public:
    QCoro::Task<QStringList> openFiles(QString title, QStringList nameFilters, bool multiple) override;
    QCoro::Task<QString> saveFile(QString title, QString suggestedName, QStringList nameFilters) override;
};
