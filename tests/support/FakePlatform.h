/*
 * Replaces the platform services with in-memory objects whose public fields serve as both script
 * and record. Queries answer from the fields, while actions update them or append to a log. Apart
 * from the crash reporter's start(), which awaits the runner it is given, the coroutines finish
 * without waiting. FakePlatform owns one of each by value and registers them, so application code
 * that looks up a service reaches the very object the test inspects.
 */
#pragma once

#include "platform/AppVersion.h"
#include "platform/BackendPlatformClient.h"
#include "platform/CameraScanner.h"
#include "platform/Clipboard.h"
#include "platform/Connectivity.h"
#include "platform/CrashReporter.h"
#include "platform/FileDialogs.h"
#include "platform/Geolocation.h"
#include "platform/ImagePicker.h"
#include "platform/PreferencesStore.h"
#include "platform/Printing.h"
#include "platform/SecureStore.h"
#include "platform/StandardPaths.h"
#include "platform/SystemAppearance.h"
#include "platform/UrlLauncher.h"
#include "platform/WindowManager.h"

#include <QHash>
#include <QStringList>
#include <QUrl>
#include <QVariantHash>

#include <memory>

// Recording fakes of every platform interface. Each keeps what it was asked in
// plain fields that tests set up and read back.

class FakePreferences : public PreferencesStore
{
    Q_OBJECT
public:
    // Changes are visible to value() at once; flush() moves no data and only counts its calls.
    QVariantHash values;
    int flushes = 0;
    // What isPrivate() reports.
    bool unshared = true;

    QVariant value(const QString &key) const override { return values.value(key); }
    void setValue(const QString &key, const QVariant &value) override { values.insert(key, value); }
    void remove(const QString &key) override { values.remove(key); }
    bool contains(const QString &key) const override { return values.contains(key); }
    bool isPrivate() const override { return unshared; }
    QCoro::Task<> flush() override
    {
        ++flushes;
        co_return;
    }
};

class FakeSecureStore : public SecureStore
{
    Q_OBJECT
public:
    QHash<QString, QString> values;

    // A missing key gives nullopt, which stays distinct from a key stored with an empty string.
    QCoro::Task<std::optional<QString>> read(const QString &key) override
    {
        if (values.contains(key))
            co_return values.value(key);
        co_return std::nullopt;
    }
    QCoro::Task<> write(const QString &key, const QString &value) override
    {
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(const QString &key) override
    {
        values.remove(key);
        co_return;
    }
};

class FakeConnectivity : public Connectivity
{
    Q_OBJECT
public:
    QList<ConnectionKind> kinds{ConnectionKind::Wifi};

    QList<ConnectionKind> current() const override { return kinds; }
    // The field is updated before the signal, so a slot that calls current() sees the same list it
    // was handed. Assigning kinds directly changes the answer silently.
    void report(const QList<ConnectionKind> &newKinds)
    {
        kinds = newKinds;
        Q_EMIT changed(kinds);
    }
};

class FakeWindowManager : public WindowManager
{
    Q_OBJECT
public:
    // Actions as text, in the order they were called. Queries such as size() or isMaximized()
    // leave no entry.
    QStringList calls;
    bool fullScreen = false;
    bool maximized = false;
    bool minimized = false;
    QSizeF currentSize{800, 600};
    // The second size is 30 shorter than the first and its offset is 30 down: 30 + 1050 = 1080.
    QList<DisplayInfo> screens{{QStringLiteral("primary"), {1920, 1080}, QSizeF(1920, 1050), QPointF(0, 30)}};
    // A copy taken at construction, which relies on screens being declared first. Changing screens
    // later leaves it as it was, so a test must set both.
    DisplayInfo primary = screens.first();
    QPointF cursor{100, 100};

    QCoro::Task<> ensureInitialized() override { return record(QStringLiteral("ensureInitialized")); }
    QCoro::Task<> waitUntilReadyToShow() override { return record(QStringLiteral("waitUntilReadyToShow")); }
    // A call with Normal and true is logged as "setTitleBarStyle(normal,buttons)"; any style other
    // than Normal is logged as hidden.
    QCoro::Task<> setTitleBarStyle(TitleBarStyle style, bool buttons) override
    {
        return record(QStringLiteral("setTitleBarStyle(%1,%2)")
                          .arg(style == TitleBarStyle::Normal ? "normal" : "hidden", buttons ? "buttons" : "no buttons"));
    }
    QCoro::Task<bool> isFullScreen() override { co_return fullScreen; }
    // The new state is what isFullScreen() reports next. Booleans are logged as digits, so
    // switching on reads "setFullScreen(1)".
    QCoro::Task<> setFullScreen(bool on) override
    {
        fullScreen = on;
        return record(QStringLiteral("setFullScreen(%1)").arg(on));
    }
    QCoro::Task<bool> isMaximized() override { co_return maximized; }
    // No method here sets maximized to true: a test sets it first to see whether the code under
    // test undoes it. restore() treats minimized the same way.
    QCoro::Task<> unmaximize() override
    {
        maximized = false;
        return record(QStringLiteral("unmaximize"));
    }
    QCoro::Task<bool> isMinimized() override { co_return minimized; }
    QCoro::Task<> restore() override
    {
        minimized = false;
        return record(QStringLiteral("restore"));
    }
    QCoro::Task<QSizeF> size() override { co_return currentSize; }
    // size() returns the new value afterwards, and 800 by 600 is logged as "setSize(800x600)".
    QCoro::Task<> setSize(QSizeF s) override
    {
        currentSize = s;
        return record(QStringLiteral("setSize(%1x%2)").arg(s.width()).arg(s.height()));
    }
    // The position is kept only in the log; no field follows it.
    QCoro::Task<> setPosition(QPointF p) override
    {
        return record(QStringLiteral("setPosition(%1,%2)").arg(p.x()).arg(p.y()));
    }
    // Only logged, like the maximum: neither limit clamps currentSize.
    QCoro::Task<> setMinimumSize(QSizeF s) override
    {
        return record(QStringLiteral("setMinimumSize(%1x%2)").arg(s.width()).arg(s.height()));
    }
    QCoro::Task<> setMaximumSize(QSizeF s) override
    {
        return record(QStringLiteral("setMaximumSize(%1x%2)").arg(s.width()).arg(s.height()));
    }
    // Alpha comes first in the logged name, so opaque white reads "#ffffffff".
    QCoro::Task<> setBackgroundColor(QColor c) override
    {
        return record(QStringLiteral("setBackgroundColor(%1)").arg(c.name(QColor::HexArgb)));
    }
    QCoro::Task<> setSkipTaskbar(bool skip) override { return record(QStringLiteral("setSkipTaskbar(%1)").arg(skip)); }
    QCoro::Task<> setTitle(QString title) override { return record(QStringLiteral("setTitle(%1)").arg(title)); }
    QCoro::Task<> setResizable(bool on) override { return record(QStringLiteral("setResizable(%1)").arg(on)); }
    QCoro::Task<> setMaximizable(bool on) override { return record(QStringLiteral("setMaximizable(%1)").arg(on)); }
    QCoro::Task<> show() override { return record(QStringLiteral("show")); }
    QCoro::Task<> focus() override { return record(QStringLiteral("focus")); }
    QCoro::Task<QList<DisplayInfo>> displays() override { co_return screens; }
    QCoro::Task<DisplayInfo> primaryDisplay() override { co_return primary; }
    QCoro::Task<QPointF> cursorPosition() override { co_return cursor; }

private:
    // The text is taken by value so that it lives in the coroutine's own frame. A QCoro task
    // starts running when called, so the entry is made even if the caller never awaits it.
    QCoro::Task<> record(QString call)
    {
        calls << call;
        co_return;
    }
};

class FakeGeolocation : public Geolocation
{
    Q_OBJECT
public:
    bool serviceEnabled = true;
    LocationPermission permission = LocationPermission::WhileInUse;
    // Becomes the current permission once requestPermission() is called. Set it apart from
    // permission to play a user who changes the answer when asked.
    LocationPermission permissionAfterRequest = LocationPermission::WhileInUse;
    // Empty by default, which makes currentPosition() fail. lastKnown is independent of it, so a
    // test can offer an old position while the current one is unavailable.
    std::optional<GeoPosition> position;
    std::optional<GeoPosition> lastKnown;
    int requests = 0;

    QCoro::Task<bool> isLocationServiceEnabled() override { co_return serviceEnabled; }
    QCoro::Task<LocationPermission> checkPermission() override { co_return permission; }
    // The count shows whether the code asked at all, and checkPermission() returns the new value
    // from here on.
    QCoro::Task<LocationPermission> requestPermission() override
    {
        ++requests;
        permission = permissionAfterRequest;
        co_return permission;
    }
    // The time limit is ignored: a missing position fails at once. The exception is held in the
    // task and reaches the caller when it is awaited.
    QCoro::Task<GeoPosition> currentPosition(std::chrono::milliseconds) override
    {
        if (!position)
            throw std::runtime_error("Position unavailable");
        co_return *position;
    }
    QCoro::Task<std::optional<GeoPosition>> lastKnownPosition() override { co_return lastKnown; }
};

class FakeClipboard : public Clipboard
{
    Q_OBJECT
public:
    // Kept in this object, so tests neither read nor overwrite the desktop's clipboard.
    QString contents;
    QString text() const override { return contents; }
    void setText(const QString &text) override { contents = text; }
};

class FakeUrlLauncher : public UrlLauncher
{
    Q_OBJECT
public:
    // Holds attempts, including those made while succeeds is false. canLaunch() adds nothing to
    // it.
    QList<QUrl> launched;
    bool succeeds = true;
    QCoro::Task<bool> canLaunch(const QUrl &) override { co_return succeeds; }
    QCoro::Task<bool> launch(const QUrl &url) override
    {
        launched << url;
        co_return succeeds;
    }
};

class FakeFileDialogs : public FileDialogs
{
    Q_OBJECT
public:
    QStringList openAnswer;
    QString saveAnswer;
    // Titles of open and save dialogs together, in the order they were shown.
    QStringList asked;
    QString suggestedName;       // of the last save dialog
    QStringList saveNameFilters; // of the last save dialog
    // The name filters and the flag are not kept; the prepared answer is returned whatever they
    // say.
    QCoro::Task<QStringList> openFiles(QString title, QStringList, bool) override
    {
        asked << title;
        co_return openAnswer;
    }
    QCoro::Task<QString> saveFile(QString title, QString suggested, QStringList filters) override
    {
        asked << title;
        suggestedName = suggested;
        saveNameFilters = filters;
        co_return saveAnswer;
    }
};

class FakeImagePicker : public ImagePicker
{
    Q_OBJECT
public:
    QString answer;
    QCoro::Task<QString> pickImage() override { co_return answer; }
};

class FakePrinting : public Printing
{
    Q_OBJECT
public:
    QList<PrinterInfo> available;
    QList<QPair<QString, QByteArray>> printed; // printer, document
    QList<QPair<QString, QByteArray>> shared;  // file name, document
    // Sets only the returned result: a refused document is still added to printed or shared.
    bool accepts = true;

    QList<PrinterInfo> printers() override { return available; }
    // The printer name is recorded as given, without a check against available.
    QCoro::Task<bool> printPdf(QString printer, QByteArray pdf, QString) override
    {
        printed.append({printer, pdf});
        co_return accepts;
    }
    QCoro::Task<bool> sharePdf(QByteArray pdf, QString fileName) override
    {
        shared.append({fileName, pdf});
        co_return accepts;
    }
};

class FakeCameraScanner : public CameraScanner
{
    Q_OBJECT
public:
    // Off by default, and start() does not consult it, so running tells only whether the code
    // asked for the camera.
    bool available = false;
    bool running = false;
    bool isAvailable() const override { return available; }
    void start() override { running = true; }
    void stop() override { running = false; }
    // Emits the code directly, whether or not the camera is running.
    void scan(const QString &code, const QString &format = QStringLiteral("EAN_13")) { Q_EMIT detected(code, format); }
    // One picture of the running camera.
    void feed(const QImage &frame) { Q_EMIT frameReady(frame); }
};

class FakeAppVersion : public AppVersion
{
    Q_OBJECT
public:
    // The one value here a test can change, for example to compare an older version with a newer
    // one.
    QString installed = QStringLiteral("1.0.0");
    QString appName() const override { return QStringLiteral("Tradvale"); }
    QString packageName() const override { return QStringLiteral("com.tradvale.desktop"); }
    QString version() const override { return installed; }
    QString buildNumber() const override { return QStringLiteral("1"); }
};

class FakeStandardPaths : public StandardPaths
{
    Q_OBJECT
public:
    // While this is empty, documentsPath() falls back to the application data location given by
    // QStandardPaths.
    QString documents;
    QString documentsPath() const override;
};

class FakeCrashReporter : public CrashReporter
{
    Q_OBJECT
public:
    // Stays empty until start() is called, so it also shows whether reporting was started.
    std::optional<CrashReportOptions> options;
    QStringList breadcrumbs;
    // The options are stored before the runner starts, so code inside it can already be checked
    // against them. The task ends when the runner does, and an exception from the runner passes on
    // to the caller.
    QCoro::Task<> start(CrashReportOptions o, std::function<QCoro::Task<>()> runner) override
    {
        options = o;
        co_await runner();
    }
    // Stored as one string: going from "a" to "b" gives "a>b".
    void recordNavigation(const QString &from, const QString &to) override { breadcrumbs << from + u'>' + to; }
};

class FakeBackendPlatformClient : public BackendPlatformClient
{
    Q_OBJECT
public:
    std::optional<BackendPlatformOptions> options;
    bool fails = false;
    // The options are recorded before the failure is thrown, so a test of the error path can still
    // read what was passed.
    QCoro::Task<> initialize(BackendPlatformOptions o) override
    {
        options = o;
        if (fails)
            throw std::runtime_error("Back-end platform unreachable");
        co_return;
    }
};

class FakeSystemAppearance : public SystemAppearance
{
    Q_OBJECT
public:
    bool dark = false;
    bool prefersDark() const override { return dark; }
    // The value changes before the signal, so slots read the new one. The signal is sent even if
    // the value is the same, while assigning dark directly sends none.
    void set(bool isDark)
    {
        dark = isDark;
        Q_EMIT changed();
    }
};

// Every fake, registered in the platform registry for this object's life.
class FakePlatform
{
public:
    FakePlatform();
    ~FakePlatform();

    // The registry is given the addresses of these members, so they must stay in place while
    // registered. Tests use the fields directly, for example platform.clipboard.contents.
    FakePreferences preferences;
    FakeSecureStore secureStore;
    FakeConnectivity connectivity;
    FakeWindowManager windowManager;
    FakeGeolocation geolocation;
    FakeClipboard clipboard;
    FakeUrlLauncher urlLauncher;
    FakeFileDialogs fileDialogs;
    FakeImagePicker imagePicker;
    FakePrinting printing;
    FakeCameraScanner cameraScanner;
    FakeAppVersion appVersion;
    FakeStandardPaths standardPaths;
    FakeCrashReporter crashReporter;
    FakeBackendPlatformClient backendPlatformClient;
    FakeSystemAppearance systemAppearance;
};
