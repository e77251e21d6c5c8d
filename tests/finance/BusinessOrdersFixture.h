#pragma once

#include "AppFixtures.h"
#include "FakeBackend.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "net/SessionManager.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(FakeReply)

// The screens' world of a business-orders test: the application's routes, the fake
// backend and a signed-in session.
inline std::unique_ptr<ScreenEnvironment> signedInScreens()
{
    auto env = std::make_unique<ScreenEnvironment>();
    signInTestUser();
    return env;
}

// A success envelope, with "data" and "message" when given.
inline QJsonObject ok(const QJsonValue &data = {}, const QString &message = {})
{
    QJsonObject reply{{"status", "success"}};
    if (!data.isUndefined())
        reply["data"] = data;
    if (!message.isEmpty())
        reply["message"] = message;
    return reply;
}

inline QDateTime utc(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// The outcomes every confirming action of the business order screens meets,
// as rows (action, reply, notice): success with and without the reply's
// message, a refusal with and without one, a message that is not text, an
// undecodable body and a request that could not be sent.
struct ActionTexts
{
    const char *name, *success, *failure, *raised;
};

inline void addActionOutcomeColumns()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("notice");
}

inline void addActionOutcomeRows(const ActionTexts &a)
{
    const QJsonObject success{{"status", "success"}};
    QJsonObject withMessage = success;
    withMessage["message"] = "Done it";
    QTest::addRow("%s success with message", a.name) << a.name << FakeReply::json(withMessage) << QString("Success / Done it");
    QTest::addRow("%s success", a.name) << a.name << FakeReply::json(success) << QString("Success / ") + a.success;
    QTest::addRow("%s refused with message", a.name)
        << a.name << FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Wrong PIN"}}, 400) << QString("Error / Wrong PIN");
    QTest::addRow("%s refused", a.name) << a.name << FakeReply::json(QJsonObject{{"status", "error"}}, 409)
                                        << QString("Error / ") + a.failure;
    QTest::addRow("%s message not text", a.name)
        << a.name << FakeReply::json(QJsonObject{{"status", "error"}, {"message", QJsonArray{1}}}, 400)
        << QString("Error / ") + a.raised;
    QTest::addRow("%s undecodable", a.name) << a.name << FakeReply::raw("<html>502</html>", 502)
                                            << QString("Error / Invalid response format");
    QTest::addRow("%s unsent", a.name) << a.name << FakeReply::dropped() << QString("Error / ") + a.raised;
}
