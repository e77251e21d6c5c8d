#pragma once

#include <QString>

#include <QCoroTask>

#include <functional>
#include <initializer_list>

class Controller;
struct TeamReply;

// How the backend answered a change sent to it.
struct ChangeAnswer
{
    enum class Outcome { Accepted, Refused, KeepLocally };
    Outcome outcome = Outcome::KeepLocally;
    int statusCode = 0;
    // What a refusal shows under "Error".
    QString refusal;

    static ChangeAnswer accepted(int statusCode) { return {Outcome::Accepted, statusCode, {}}; }
    static ChangeAnswer refused(const QString &message) { return {Outcome::Refused, 0, message}; }
    static ChangeAnswer keptLocally() { return {}; }

    // A staff or branch reply: accepted on one of `accepted`. A server error
    // (5xx) may pass later and is kept; anything else the backend answered (a
    // 4xx, a redirect, an unexpected 2xx) would be refused again and, once
    // queued, hold back every change behind it: it is refused, with the
    // backend's message or `fallback`.
    static ChangeAnswer of(const TeamReply &reply, std::initializer_list<int> accepted, const QString &fallback);
};

// A change a person made to the business, in its three steps.
struct ChangeSteps
{
    // What the log calls it ("the invitation").
    QString what;
    // Sends it and judges the answer; raises NetworkError when it cannot be sent.
    std::function<QCoro::Task<ChangeAnswer>()> send;
    // What follows the backend taking it (a refresh, a notice).
    std::function<QCoro::Task<>(const ChangeAnswer &)> accepted;
    // Keeps it on this device and queues it for the push.
    std::function<QCoro::Task<>()> queue;
};

// Sends the change now when the machine is online; keeps it for the push when
// it is not (a request could only fail after its time-out), when the request
// could not be sent, or when the backend answered it may take it later. A
// refusal shows the backend's message and keeps nothing.
//
// True when the change was taken or kept; false when it was refused or a
// step failed (logged). A flow whose page has left passes through.
QCoro::Task<bool> sendOrQueue(ChangeSteps change);

// After a change the backend took: a pull that was already running may have
// read before it, and would leave the new record missing here.
QCoro::Task<> pullAfterChange(Controller &owner);

// A removal the person confirmed in its dialog: once it is done, `removed`
// (the dialog closes) and the success notice with `notice`.
QCoro::Task<> removeConfirmed(QCoro::Task<bool> removal, std::function<void()> removed, QString notice);
