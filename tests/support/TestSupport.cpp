#include "TestSupport.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

void syncAwait(QCoro::Task<> task, int timeoutMs)
{
    // The template waits for a value: give the task one to hand over.
    const auto withValue = [](QCoro::Task<> t) -> QCoro::Task<bool> {
        co_await std::move(t);
        co_return true;
    };
    syncAwait(withValue(std::move(task)), timeoutMs);
}

void prepareTestEnvironment()
{
    // A home of its own: every standard folder (test mode puts them under
    // ~/.qttest) starts empty and no two test processes share one.
    static QTemporaryDir home;
    static QTemporaryDir runtime;
    qputenv("HOME", home.path().toLocal8Bit());
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
}
