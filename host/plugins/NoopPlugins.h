#pragma once

#include <QObject>

// Plug-ins that are registered in their place in the order but that the
// application logic never calls: the file picker (the open and save dialogs
// serve instead), the remote configuration client (no key is read), the screen
// information (the window manager asks Qt directly), the SQLite database
// channel and library (the database links SQLite itself) and the web view
// (Qt WebEngine is set up by main before the application object).
class NoopPlugin : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
};
