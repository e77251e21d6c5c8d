#include "TestSupport.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

void syncAwait(QCoro::Task<> task, int timeoutMs)
{
    QEventLoop loop;
    auto completion = std::make_shared<detail::Completion>();
    auto runner = [](QCoro::Task<> t, std::shared_ptr<detail::Completion> c, QEventLoop *l) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (...) {
            c->error = std::current_exception();
        }
        c->done = true;
        l->quit();
    };
    auto running = runner(std::move(task), completion, &loop);
    if (!completion->done) {
        QTimer::singleShot(timeoutMs, &loop, [&loop] { loop.exit(1); });
        if (loop.exec() != 0 && !completion->done)
            throw std::runtime_error("syncAwait: the task did not finish in time");
    }
    if (completion->error)
        std::rethrow_exception(completion->error);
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
