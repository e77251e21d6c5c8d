#pragma once

#include <QList>
#include <QString>

#include <QCoroTask>

#include <functional>

// One step of start-up. A failing step ends the run unless its failure is
// ignored (the back-end platform client's).
struct StartupStep
{
    QString name;
    std::function<QCoro::Task<>()> run;
    bool failureIgnored = false;
};

// The runner: opens the session store, registers the long-lived services in
// their fixed order, starts the live socket and the referral check, prepares
// the window and runs the root view.
class StartupRunner
{
public:
    static QList<StartupStep> standardSteps();

    // Runs the steps in order; false when one failed (the rest did not run).
    static QCoro::Task<bool> run(QList<StartupStep> steps);
};

// The application's entry: starts the crash-reporting client and has it run the
// standard start-up.
QCoro::Task<> tradvaleMain();
