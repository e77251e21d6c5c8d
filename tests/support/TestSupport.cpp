#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QThread>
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

namespace {

QtMessageHandler testlibHandler = nullptr;

// Qt's own word that a list dropped a delegate it was still making for a row
// the model had just removed (typing fast into a search that narrows a
// list): nothing of ours went wrong, and whether it shows depends on timing.
bool isQtListNoise(const QString &message)
{
    return message.startsWith(QLatin1String("DelegateModel::cancel: index out range"));
}

// Qt Test clears the fail-on-warning patterns after every test function (and
// every data row): arm the pattern again as each warning arrives, then let
// Qt Test judge it. Messages the test expects (ignoreMessage) still pass.
void failOnUnexpectedWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (isQtListNoise(message))
        return;
    const bool warning = type == QtWarningMsg || type == QtCriticalMsg;
    if (warning && QTest::currentTestFunction() && QThread::currentThread() == QCoreApplication::instance()->thread())
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    testlibHandler(type, context, message);
}

} // namespace

int runTestObject(QObject *testObject, int argc, char **argv)
{
    // qInit starts Qt Test's logging and installs its message handler; ours
    // goes in front of it for the run.
    QTest::qInit(testObject, argc, argv);
    testlibHandler = qInstallMessageHandler(failOnUnexpectedWarnings);
    const int failures = QTest::qRun();
    qInstallMessageHandler(testlibHandler);
    QTest::qCleanup();
    return failures;
}
