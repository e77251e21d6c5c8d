#pragma once

#include <QObject>
#include <QStringList>

#include <QCoroTask>

// Open and save dialogs. An empty path means the user cancelled.
class FileDialogs : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<QStringList> openFiles(QString title, QStringList nameFilters, bool multiple) = 0;
    virtual QCoro::Task<QString> saveFile(QString title, QString suggestedName, QStringList nameFilters) = 0;
};
