#pragma once

#include "api/ApiResult.h"
#include "core/KeyedListModel.h"
#include "ui/Controller.h"

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

// The quote requests addressed to the business: a pending one is priced (a
// total and an optional message) or rejected; the others show their state.
class QuotesController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Obtained through FinanceTabs.quotes()")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY isSubmittingChanged)
    // One row per quote with the card's texts ("title", "badge",
    // "badge_color", "from", "requirement", "pending", "price", "reply",
    // "currency").
    Q_PROPERTY(KeyedListModel *quotes READ quotes CONSTANT)

public:
    explicit QuotesController(QObject *parent = nullptr);
    ~QuotesController() override;

    static QuotesController *obtain();

    void init() override;

    bool isLoading() const { return m_isLoading; }
    bool isSubmitting() const { return m_isSubmitting; }
    KeyedListModel *quotes() { return &m_quotes; }

    static QVariantMap cardOf(const QVariantMap &quote);
    // The price as typed, in minor units: nothing unless it is a plain
    // positive decimal.
    static std::optional<qint64> parsePrice(const QString &text);

    QCoro::Task<> fetchQuotes();
    QCoro::Task<bool> replyToQuote(QString quoteId, qint64 priceMinor, QString message);
    QCoro::Task<bool> rejectQuote(QString quoteId);

    Q_INVOKABLE void refresh();
    // The price sheet's "Send Quote": false (with a notice) when the price is
    // refused, and the sheet stays open; otherwise the reply is sent and the
    // sheet may close.
    Q_INVOKABLE bool submitPrice(const QString &quoteId, const QString &priceText, const QString &message);
    Q_INVOKABLE void confirmReject(const QString &quoteId);

Q_SIGNALS:
    void isLoadingChanged();
    void isSubmittingChanged();

private:
    void setIsLoading(bool loading);
    void setIsSubmitting(bool submitting);
    QCoro::Task<bool> runAction(QCoro::Task<ApiResult<QVariant>> call, QString success, QString failure);

    bool m_isLoading = false;
    bool m_isSubmitting = false;
    KeyedListModel m_quotes;
};
