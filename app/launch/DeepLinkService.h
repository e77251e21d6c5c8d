#pragma once

#include <QObject>

// Registered at start-up for the links that open the application; it holds no
// state and offers no operations.
class DeepLinkService : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
};
