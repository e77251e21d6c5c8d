#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <optional>

enum class UpdateStatus { noUpdate, softUpdate, forceUpdate };

// The update gate. The backend's app-version document says which installed
// versions must update and which are invited to; it is fetched once per
// process, with a plain request (no token: it is read before anyone signs in),
// and a document that cannot be had never holds the launch up.
class ForceUpdateService : public QObject
{
    Q_OBJECT
public:
    static ForceUpdateService &instance();

    // Never fails: no document, a time-out or an unreadable version give noUpdate.
    QCoro::Task<UpdateStatus> checkUpdateStatus();

    QString getUpdateTitle() const;
    QString getUpdateMessage() const;
    // The address every update button opens. This is the desktop edition: its
    // download page, and the Apple store page only when no download page is
    // given.
    QString getStoreUrl() const;

    // A document flag is on only for "true" or "1" (any case).
    static bool isFlagOn(const QString &text);
    // Addresses that come from the backend are opened only when they are
    // plain web addresses: anything else could start an arbitrary handler.
    static std::optional<QUrl> webAddress(const QString &text);

    // Tests: forgets the document so that the next check fetches it again.
    void reset();

Q_SIGNALS:
    void fetchFinished();

private:
    explicit ForceUpdateService(QObject *parent = nullptr) : QObject(parent) {}
    QCoro::Task<> _initializeAndFetch();
    QCoro::Task<> fetchDocument();
    QString value(const QString &key) const;

    QHash<QString, QString> m_configuration;
    bool m_initialised = false;
    bool m_fetching = false;
    bool m_fetched = false;
};
