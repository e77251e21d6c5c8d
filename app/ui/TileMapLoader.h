#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoroTask>

// Fetches raster tiles from the configured tile server: plain GETs that carry
// the configured User-Agent (tile servers refuse anonymous clients), kept in
// memory and in a disk cache so a tile is fetched once per installation.
class TileMapLoader : public QObject
{
    Q_OBJECT
public:
    struct TileKey
    {
        int z = 0;
        int x = 0;
        int y = 0;
        bool operator==(const TileKey &) const = default;
    };

    explicit TileMapLoader(QObject *parent = nullptr);

    // The tile when it is at hand; otherwise starts fetching it (once) and
    // returns a null image. tileLoaded() tells when it arrives.
    QImage tile(TileKey key);

    // The tile's address from a template with {z}, {x} and {y}.
    static QString tileUrl(const QString &urlTemplate, TileKey key);
    // The folder of the disk cache.
    static QString cacheFolder();

Q_SIGNALS:
    void tileLoaded();
    // A tile could not be fetched or decoded (it is asked again later).
    void tileFailed();

private:
    QCoro::Task<> fetch(TileKey key);
    QString cacheFile(TileKey key) const;

    QString m_template;
    QHash<QString, QImage> m_tiles;
    QSet<QString> m_pending;
};
