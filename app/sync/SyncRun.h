#pragma once

#include <QFuture>
#include <QPromise>

// A push pass or a pull that callers wait for through its future. (Waiting on
// a signal instead is unsafe in QCoro 0.8 when it fires twice quickly.)
struct SyncRun
{
    SyncRun()
    {
        promise.start();
        future = promise.future();
    }
    void finish(bool result)
    {
        promise.addResult(result);
        promise.finish();
    }
    QPromise<bool> promise;
    QFuture<bool> future;
};
