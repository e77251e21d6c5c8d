#pragma once

class QQmlApplicationEngine;

// The root view: the application shell with its themes, the saved theme mode,
// the route table and the first route "/splash".
class MyApp
{
public:
    // Loads the bundled fonts; call before any QML is created.
    static void loadFonts();
    // Builds the shell once. The engine lives for the process.
    static QQmlApplicationEngine *build();
    // A session the backend ended takes the user to the marketplace home.
    // Connected once, however often it is called.
    static void followSessionExpiry();
};
