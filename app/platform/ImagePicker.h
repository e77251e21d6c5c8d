#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

// Picks one image from the gallery (here: the file system). Empty when cancelled.
class ImagePicker : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<QString> pickImage() = 0;
};
