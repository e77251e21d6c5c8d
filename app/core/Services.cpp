/*
 * Keeps one process-wide list of object pointers, searched by type and tag. Registration goes
 * through findRaw(), which first drops entries whose object was destroyed, so a dead entry never
 * blocks a new one. Entries stay in the order they were added, which order() reports.
 */
#include "core/Services.h"

#include <QPointer>

#include <algorithm>
#include <vector>

namespace {

struct Entry
{
    std::type_index type;
    QString tag;
    QString name;
    // Reads null once the object is destroyed, which is how dropDead() recognises the entry.
    QPointer<QObject> object;
    Services::Lifetime lifetime;
};

std::vector<Entry> &entries()
{
    static std::vector<Entry> list;
    return list;
}

} // namespace

namespace {

// Entries whose object is gone are dropped on the way: their place is free.
void dropDead()
{
    auto &list = entries();
    list.erase(std::remove_if(list.begin(), list.end(), [](const Entry &e) { return e.object.isNull(); }),
               list.end());
}

} // namespace

QObject *Services::putRaw(const Key &key, QObject *obj, Lifetime lifetime, bool deleteRefused)
{
    if (QObject *existing = findRaw(key)) {
        // Registering the same object again must not delete it, hence the comparison. The first
        // entry stays unchanged, its lifetime included.
        if (existing != obj && deleteRefused)
            delete obj;
        return existing;
    }
    entries().push_back(Entry{key.type, key.tag, key.name, obj, lifetime});
    return obj;
}

QObject *Services::findRaw(const Key &key)
{
    dropDead();
    for (const Entry &e : entries()) {
        if (e.type == key.type && e.tag == key.tag)
            return e.object.data();
    }
    return nullptr;
}

void Services::removeRaw(const Key &key, const QObject *only)
{
    auto &list = entries();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->type == key.type && it->tag == key.tag && (!only || it->object == only)) {
            list.erase(it);
            return;
        }
    }
}

QStringList Services::order()
{
    dropDead();
    QStringList names;
    for (const Entry &e : entries())
        names << (e.tag.isEmpty() ? e.name : e.name + u'#' + e.tag);
    return names;
}

void Services::reset()
{
    entries().clear();
}
