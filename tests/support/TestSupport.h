#pragma once

#include <QEventLoop>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>

#include <QCoroTask>

#include <exception>
#include <optional>
#include <stdexcept>

// QVERIFY and QCOMPARE return, which a coroutine cannot: use these inside one.
#define CO_VERIFY(x)                                                                      \
    do {                                                                                  \
        if (!QTest::qVerify(static_cast<bool>(x), #x, "", __FILE__, __LINE__))            \
            co_return;                                                                    \
    } while (false)
#define CO_COMPARE(a, b)                                                                  \
    do {                                                                                  \
        if (!QTest::qCompare(a, b, #a, #b, __FILE__, __LINE__))                           \
            co_return;                                                                    \
    } while (false)

namespace detail {
struct Completion
{
    bool done = false;
    std::exception_ptr error;
};
} // namespace detail

// Runs an event loop until the task ends and gives its value, rethrowing its
// exception. (QCoro::waitFor never returns when the task throws.)
template<class T>
T syncAwait(QCoro::Task<T> task, int timeoutMs = 30000)
{
    QEventLoop loop;
    auto completion = std::make_shared<detail::Completion>();
    std::optional<T> value;
    auto runner = [](QCoro::Task<T> t, std::shared_ptr<detail::Completion> c, std::optional<T> *out,
                     QEventLoop *l) -> QCoro::Task<> {
        try {
            out->emplace(co_await std::move(t));
        } catch (...) {
            c->error = std::current_exception();
        }
        c->done = true;
        l->quit();
    };
    auto running = runner(std::move(task), completion, &value, &loop);
    if (!completion->done) {
        QTimer::singleShot(timeoutMs, &loop, [&loop] { loop.exit(1); });
        if (loop.exec() != 0 && !completion->done)
            throw std::runtime_error("syncAwait: the task did not finish in time");
    }
    if (completion->error)
        std::rethrow_exception(completion->error);
    return std::move(*value);
}

void syncAwait(QCoro::Task<> task, int timeoutMs = 30000);

// A private home and runtime folder and QStandardPaths test mode for the test
// process. TRADVALE_TEST_MAIN calls it before anything else.
void prepareTestEnvironment();

// QTest::qExec with the warning policy of every test program: a warning or
// critical message that the test does not expect (QTest::ignoreMessage) fails
// the test function it arrives in.
int runTestObject(QObject *testObject, int argc, char **argv);

// QTEST_MAIN with the private environment, a QGuiApplication and failure on
// any unexpected warning.
#define TRADVALE_TEST_MAIN(TestObject)                                                    \
    int main(int argc, char **argv)                                                      \
    {                                                                                    \
        prepareTestEnvironment();                                                        \
        QGuiApplication app(argc, argv);                                                 \
        TestObject tc;                                                                   \
        QTEST_SET_MAIN_SOURCE_PATH                                                       \
        return runTestObject(&tc, argc, argv);                                           \
    }
