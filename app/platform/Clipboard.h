/*
 * Interface for reading and replacing the text on the clipboard.
 */
#pragma once

#include <QObject>
#include <QString>

class Clipboard : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QString text() const = 0;
    virtual void setText(const QString &text) = 0;
};
