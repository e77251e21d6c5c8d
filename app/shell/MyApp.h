#pragma once

class QQmlApplicationEngine;

// The root view: the application shell with its themes, the saved theme mode,
// the route table and the first route "/splash".
class MyApp
{
public:
    // Starts loading the bundled text faces on a worker thread, so that the
    // font system's set-up overlaps the rest of the start. Call once the
    // application object exists; loadFirstFrameFonts() finishes the load.
    static void startLoadingFirstFrameFonts();
    // The bundled text faces and the application font: waits for the load
    // started above, or loads them here if none was started. Call before any
    // text is created; loads once, however often called.
    static void loadFirstFrameFonts();
    // Loads the icon font, which the splash does not draw; build() calls it
    // once the window has shown its first frame. Loads once, however often
    // called.
    static void loadRemainingFonts();
    // The text faces and the icon font at once, for programs that show no
    // splash.
    static void loadFonts();
    // Builds the shell once: compiles it, finishes loading the text faces
    // (loadFirstFrameFonts), creates it and opens "/splash". The engine lives
    // for the process.
    static QQmlApplicationEngine *build();
    // A session the backend ended takes the user to the marketplace home.
    // Connected once, however often it is called.
    static void followSessionExpiry();
};
