#pragma once

#include "platform/SecureStore.h"

#include <QHash>
#include <QString>

namespace QKeychain {
class Job;
}

// The session tokens in the desktop's Secret Service (qtkeychain).
//
// Where no Secret Service answers (no session bus, no keyring daemon) the
// tokens go to a file readable by the user alone (mode 0600) in the app data
// folder, replaced atomically on every change. They never go to the
// preferences or a log. Once the Secret Service has failed to answer, the
// file serves for the rest of the process.
class KeychainSecureStore : public SecureStore
{
    Q_OBJECT
public:
    // folder: where the fallback file lives (default: the app data folder).
    explicit KeychainSecureStore(QString service = QStringLiteral("tradvale"), QString folder = {},
                                 QObject *parent = nullptr);

    QCoro::Task<std::optional<QString>> read(const QString &key) override;
    QCoro::Task<> write(const QString &key, const QString &value) override;
    QCoro::Task<> remove(const QString &key) override;

    QString fallbackFilePath() const;
    bool usesFallbackFile() const { return m_keychainUnavailable; }

private:
    // Runs a started job to its end; false when the Secret Service did not
    // answer (the caller then uses the file), an exception on any other error.
    QCoro::Task<bool> finish(QKeychain::Job &job, bool notFoundIsAnswer);

    QHash<QString, QString> &fileEntries();
    void saveFile();

    QString m_service;
    QString m_folder;
    bool m_keychainUnavailable = false;
    std::optional<QHash<QString, QString>> m_fileEntries;
};
