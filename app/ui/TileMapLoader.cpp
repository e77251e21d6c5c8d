#include "ui/TileMapLoader.h"

#include "core/Async.h"
#include "net/AppConfig.h"
#include "net/Http.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStandardPaths>

#include <optional>

namespace {

QString keyText(TileMapLoader::TileKey key)
{
    return QStringLiteral("%1/%2/%3").arg(key.z).arg(key.x).arg(key.y);
}

} // namespace

TileMapLoader::TileMapLoader(QObject *parent) : QObject(parent), m_template(AppConfig::tileUrlTemplate()) {}

QString TileMapLoader::tileUrl(const QString &urlTemplate, TileKey key)
{
    QString url = urlTemplate;
    url.replace(QLatin1String("{z}"), QString::number(key.z));
    url.replace(QLatin1String("{x}"), QString::number(key.x));
    url.replace(QLatin1String("{y}"), QString::number(key.y));
    return url;
}

QString TileMapLoader::cacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QLatin1String("/tiles");
}

// Tiles of different servers never share a file: the folder is named after
// the template.
QString TileMapLoader::cacheFile(TileKey key) const
{
    const QByteArray server = QCryptographicHash::hash(m_template.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return cacheFolder() + u'/' + QString::fromLatin1(server) + u'/' + keyText(key) + QLatin1String(".png");
}

QImage TileMapLoader::tile(TileKey key)
{
    const QString id = keyText(key);
    if (const auto found = m_tiles.constFind(id); found != m_tiles.constEnd())
        return *found;
    if (m_pending.contains(id))
        return {};
    QImage cached(cacheFile(key));
    if (!cached.isNull()) {
        m_tiles.insert(id, cached);
        return cached;
    }
    m_pending.insert(id);
    // The map paints on the scene graph's render thread: the request, and the
    // network objects it makes, must start on this object's own thread.
    QMetaObject::invokeMethod(
            this, [this, key] { runDetached(fetch(key), QStringLiteral("Failed to load map tile")); },
            Qt::QueuedConnection);
    return {};
}

QCoro::Task<> TileMapLoader::fetch(TileKey key)
{
    auto alive = guard(this);
    QNetworkRequest request(QUrl(tileUrl(m_template, key)));
    request.setHeader(QNetworkRequest::UserAgentHeader, AppConfig::tileUserAgent());
    HttpOptions options;
    options.maxBodyBytes = Http::fileBodyLimit;
    std::optional<HttpReply> reply;
    try {
        reply = co_await Http::send(request, QByteArrayLiteral("GET"), std::nullopt, options);
    } catch (const NetworkError &) {
        // Offline, stalled or cut short: asked again on the next paint.
    }
    if (!alive)
        co_return;
    const QString id = keyText(key);
    m_pending.remove(id);
    QImage image;
    if (!reply || reply->statusCode != 200 || !image.loadFromData(reply->body)) {
        Q_EMIT tileFailed();
        co_return; // asked again on the next paint
    }
    m_tiles.insert(id, image);
    const QString file = cacheFile(key);
    QDir().mkpath(file.section(u'/', 0, -2));
    QSaveFile save(file);
    if (save.open(QIODevice::WriteOnly)) {
        save.write(reply->body);
        save.commit();
    }
    Q_EMIT tileLoaded();
}
