#pragma once

#include "ui/Controller.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class KeyedListModel;

// "/customer-quotes": the buyer's quote requests for services with the
// business's answers. A priced quote is accepted into the cart (nothing is
// sent: the checkout carries its "quote_id") or rejected at once.
class CustomerQuotesController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY isSubmittingChanged)
    // Rows: the cards of quoteCards(), keyed by their place in the list.
    Q_PROPERTY(KeyedListModel *quotes READ quoteRows CONSTANT)

public:
    explicit CustomerQuotesController(QObject *parent = nullptr);
    void init() override;

    bool isLoading() const { return m_isLoading; }
    bool isSubmitting() const { return m_isSubmitting; }
    const QVariantList &quotes() const { return m_quotes; }
    // Cards: "id", "index", "name", "badge", "badgeTone" ("info", "success",
    // "danger", "warning"), "provider", "notes", "hasPrice", "priceText",
    // "reply", "canAnswer".
    QVariantList quoteCards() const;
    KeyedListModel *quoteRows() const { return m_rows; }

    // The cart line a quote becomes.
    static QVariantMap cartListingOf(const QVariantMap &quote);
    // "PRICE QUOTED", "ACCEPTED", "REJECTED" or "PENDING".
    static QString badgeOf(const QString &status);
    // Priced quotes offer Accept and Reject.
    static bool canAnswer(const QString &status);

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void acceptQuoteAt(int index);
    Q_INVOKABLE void rejectQuote(const QString &quoteId);

    QCoro::Task<> fetchMyQuotes();
    void acceptQuote(const QVariantMap &quote);
    QCoro::Task<> sendRejection(QString quoteId);

Q_SIGNALS:
    void isLoadingChanged();
    void isSubmittingChanged();
    void quotesChanged();

private:
    void setIsLoading(bool loading);
    void setIsSubmitting(bool submitting);

    bool m_isLoading = false;
    bool m_isSubmitting = false;
    QVariantList m_quotes;
    KeyedListModel *m_rows;
};
