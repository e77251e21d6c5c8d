/*
 * Keeps secrets in the desktop keyring and falls back to a JSON file. Reading, writing and
 * removing each build a keyring job and await it in finish, which tells an answer from an absent
 * service. When the service is absent, m_keychainUnavailable is set and later calls go straight to
 * the file. The file's content is held in m_fileEntries, loaded on first use and written back
 * whole by saveFile.
 */
#include "KeychainSecureStore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <QCoroSignal>

#include <qt6keychain/keychain.h>

#include <stdexcept>

KeychainSecureStore::KeychainSecureStore(QString service, QString folder, QObject *parent)
    : SecureStore(parent)
    , m_service(std::move(service))
    , m_folder(folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                : std::move(folder))
{
}

QString KeychainSecureStore::fallbackFilePath() const
{
    return QDir(m_folder).filePath(QStringLiteral("secure-store.json"));
}

// The job is a local in the caller's coroutine frame, so the reference holds only because the
// caller awaits this task to its end.
QCoro::Task<bool> KeychainSecureStore::finish(QKeychain::Job &job, bool notFoundIsAnswer)
{
    // Jobs delete themselves after finishing by default, which must not happen to an object that
    // was not made with new and whose error and text are still to be read.
    job.setAutoDelete(false);
    // Watched from before the start: a job may finish right away.
    bool finished = false;
    connect(&job, &QKeychain::Job::finished, this, [&finished] { finished = true; });
    job.start();
    if (!finished)
        co_await qCoro(&job, &QKeychain::Job::finished);
    switch (job.error()) {
    case QKeychain::NoError:
        co_return true;
    case QKeychain::EntryNotFound:
        // A read of an unknown key passes true and gets true back, then sees from job.error() that
        // there is no text. A write passes false, so the same error ends in the exception below.
        if (notFoundIsAnswer)
            co_return true;
        break;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
        // No Secret Service on this desktop (qtkeychain reports a missing
        // session bus as OtherError).
        m_keychainUnavailable = true;
        co_return false;
    default:
        break;
    }
    // Reached when the service did answer but refused, for example on denied access. Throwing
    // keeps such a secret from slipping into the file.
    throw std::runtime_error("Secure store: " + job.errorString().toStdString());
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(const QString &key)
{
    if (!m_keychainUnavailable) {
        QKeychain::ReadPasswordJob job(m_service);
        job.setKey(key);
        // Both tests are needed: finish also returns true for a missing entry, and that case must
        // go on to the file.
        if (co_await finish(job, true) && job.error() == QKeychain::NoError)
            co_return job.textData();
    }
    // Not in the keyring: it may have been kept in the file while no Secret
    // Service answered.
    const auto &entries = fileEntries();
    if (const auto it = entries.constFind(key); it != entries.cend())
        co_return *it;
    co_return std::nullopt;
}

QCoro::Task<> KeychainSecureStore::write(const QString &key, const QString &value)
{
    // If the service fails during this very call, finish returns false and control falls through
    // to the file, so the value is still kept.
    if (!m_keychainUnavailable) {
        QKeychain::WritePasswordJob job(m_service);
        job.setKey(key);
        job.setTextData(value);
        if (co_await finish(job, false)) {
            // No copy may linger in the file once the keyring holds the value.
            if (fileEntries().remove(key) > 0)
                saveFile();
            co_return;
        }
    }
    fileEntries().insert(key, value);
    saveFile();
}

// Clears both places, since the value may sit in either. A key that is in neither is no error, and
// the file is rewritten only when an entry was really removed.
QCoro::Task<> KeychainSecureStore::remove(const QString &key)
{
    if (!m_keychainUnavailable) {
        QKeychain::DeletePasswordJob job(m_service);
        job.setKey(key);
        co_await finish(job, true);
    }
    if (fileEntries().remove(key) > 0)
        saveFile();
}

QHash<QString, QString> &KeychainSecureStore::fileEntries()
{
    // The map is created before the file is opened, so a missing or unparsable file counts as
    // loaded and empty and is not read again.
    if (!m_fileEntries) {
        m_fileEntries.emplace();
        QFile file(fallbackFilePath());
        if (file.open(QIODevice::ReadOnly)) {
            const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
            for (auto it = stored.begin(); it != stored.end(); ++it)
                m_fileEntries->insert(it.key(), it.value().toString());
        }
    }
    return *m_fileEntries;
}

// Needs m_fileEntries to be loaded, so callers go through fileEntries() first.
void KeychainSecureStore::saveFile()
{
    if (!QDir().mkpath(m_folder))
        throw std::runtime_error("Secure store: cannot create " + m_folder.toStdString());
    QJsonObject stored;
    for (auto it = m_fileEntries->cbegin(); it != m_fileEntries->cend(); ++it)
        stored.insert(it.key(), it.value());

    // QSaveFile writes to a temporary file and puts it in place on commit; a failure before that
    // leaves the previous file as it was.
    QSaveFile file(fallbackFilePath());
    // Restricted before anything is written, so no secret ever sits in a file
    // that others can read.
    if (!file.open(QIODevice::WriteOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(QJsonDocument(stored).toJson(QJsonDocument::Compact)) < 0 || !file.commit()) {
        throw std::runtime_error("Secure store: cannot write " + fallbackFilePath().toStdString() + ": "
                                 + file.errorString().toStdString());
    }
}
