/*
 * Keeps preferences in an INI file through QSettings, after making the file and its folder private
 * to the user. takePrivate judges both as it finds them, then tightens or creates them, and its
 * verdict is kept in m_private. Key access afterwards goes straight to QSettings, and flush forces
 * the changes to disk.
 */
#include "QtPreferencesStore.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Owned by this user, and nobody else may change what it holds.
bool ownedAndUnshared(const struct stat &info)
{
    // Only write bits count: mode 0644 passes, 0664 fails because the group may write.
    return info.st_uid == geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

QtPreferencesStore::QtPreferencesStore()
    : QtPreferencesStore(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
                         + QStringLiteral("/preferences.ini"))
{
}

// m_private is declared before m_settings, so takePrivate runs before QSettings is given the path.
// Swapping the members would undo that order.
QtPreferencesStore::QtPreferencesStore(const QString &filePath)
    : m_private(takePrivate(filePath))
    , m_settings(filePath, QSettings::IniFormat)
{
}

bool QtPreferencesStore::takePrivate(const QString &filePath)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(filePath).absolutePath());
    const QByteArray file = QFile::encodeName(filePath);
    // A folder or file that does not exist yet leaves this true.
    bool unshared = true;

    struct stat info {};
    // lstat does not follow links, so a symbolic link standing in for the folder fails the
    // directory test.
    if (lstat(folder.constData(), &info) == 0) {
        unshared = S_ISDIR(info.st_mode) && ownedAndUnshared(info);
    } else {
        QDir().mkpath(QFile::decodeName(folder));
    }
    // Looked up again because the folder may only just have been made. A link or another user's
    // folder is left untouched.
    if (lstat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid())
        ::chmod(folder.constData(), S_IRWXU);

    if (lstat(file.constData(), &info) == 0) {
        // Judged before the chmod below, which would hide the mode that was found.
        unshared = unshared && S_ISREG(info.st_mode) && ownedAndUnshared(info);
        if (S_ISREG(info.st_mode) && info.st_uid == geteuid())
            ::chmod(file.constData(), S_IRUSR | S_IWUSR);
    } else {
        // Created here, before any write, with no access for others: later
        // saves replace the file but keep the permissions they find.
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
        // O_EXCL makes the open fail if something has appeared at the path since the check, and
        // that is then left alone.
        if (fd >= 0) {
            ::fchmod(fd, S_IRUSR | S_IWUSR); // the umask may have taken more
            ::close(fd);
        }
    }
    // Tells how things were found, not how they are now: a file met with mode 0664 gives false
    // although it has just been set to 0600.
    return unshared;
}

QVariant QtPreferencesStore::value(const QString &key) const
{
    return m_settings.value(key);
}

void QtPreferencesStore::setValue(const QString &key, const QVariant &value)
{
    m_settings.setValue(key, value);
}

void QtPreferencesStore::remove(const QString &key)
{
    // QSettings also removes the keys below this one: removing "a" takes "a/b" with it.
    m_settings.remove(key);
}

bool QtPreferencesStore::contains(const QString &key) const
{
    return m_settings.contains(key);
}

QCoro::Task<> QtPreferencesStore::flush()
{
    // QSettings otherwise writes in its own time; sync writes now and also takes in changes made
    // to the file by others.
    m_settings.sync();
    co_return;
}
