#pragma once

class QQmlApplicationEngine;

// The root view: the application shell with its themes, the saved theme mode,
// the route table and the first route "/splash".
class MyApp
{
public:
    // Loads the bundled text faces; call before any QML is created.
    static void loadFirstFrameFonts();
    // Loads the icon font, which the splash does not draw; build() calls it
    // once the window has shown its first frame. Loads once, however often
    // called.
    static void loadRemainingFonts();
    // Both of the above at once, for programs that show no splash.
    static void loadFonts();
    // Builds the shell once. The engine lives for the process.
    static QQmlApplicationEngine *build();
    // A session the backend ended takes the user to the marketplace home.
    // Connected once, however often it is called.
    static void followSessionExpiry();
};
