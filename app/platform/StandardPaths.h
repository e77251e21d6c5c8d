#pragma once

#include <QObject>
#include <QString>

class StandardPaths : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The application documents folder: the database file and copied media
    // live here.
    virtual QString documentsPath() const = 0;
};
