#pragma once

#include <QPointer>
#include <QString>

#include <QCoroTask>

// Starts a task without waiting for it. Any exception it raises is caught and
// logged as "<what>: <error>": an exception escaping a detached coroutine would
// end the process.
void runDetached(QCoro::Task<> task, QString what);

// The lifetime guard of a member coroutine. A screen can close while one of its
// coroutines is suspended; take the guard before the first co_await and return
// as soon as it is null after any co_await:
//
//     auto alive = guard(this);
//     const auto reply = co_await SomeApi::load();
//     if (!alive) co_return;
template<class T>
QPointer<T> guard(T *object)
{
    return QPointer<T>(object);
}
