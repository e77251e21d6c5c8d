#pragma once

#include "sync/Payload.h"
#include "sync/SendOutcome.h"

#include <QString>

#include <QCoroTask>

#include <optional>
#include <stdexcept>

class AppDatabase;
struct LocalSyncQueueItem;

// The session changed between picking a row and one of its requests: the row
// stays queued for its own session.
struct SessionChanged : std::runtime_error
{
    SessionChanged()
        : std::runtime_error("The session changed while the change was being sent")
    {}
};

// A row that can never go out as it is, found on this side before any
// request: set aside with this text, like a refusal of the backend.
struct CannotBeSent : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// What one queued row sends, by its target and action: the requests built
// from its cleaned values (and, for a sale or a listing, from the store), and
// the reply judged. Every request goes out only under the session the row was
// picked under, checked right before it; otherwise SessionChanged is raised.
class PushRequest
{
public:
    explicit PushRequest(AppDatabase *database)
        : m_database(database)
    {}

    // The row about to be sent goes out under the session signed in now.
    void pickSession();
    // Picture uploads may rewrite the cleaned values' "media_urls".
    QCoro::Task<SendOutcome> send(const LocalSyncQueueItem &row, Payload &cleaned);
    // A counter sale as the checkout sends it, rebuilt from its stored rows;
    // nothing when its order is gone.
    QCoro::Task<std::optional<OrderedJson>> checkoutBody(QString orderId, Payload details = {});

private:
    QCoro::Task<> uploadListingMedia(QString listingId, Payload &cleaned);
    void checkSession() const;

    AppDatabase *m_database;
    // The session the row being sent was picked under.
    QString m_rowBusinessId;
    QString m_rowUserId;
};
