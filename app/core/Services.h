#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <typeindex>
#include <typeinfo>

// The dependency container: long-lived services and the controllers of open
// screens, looked up by type (and an optional tag when one type is registered
// several times, such as a storefront per store key).
//
// The container owns nothing: permanent services live for the process, and a
// screen's controller is released by the navigator with its page (removing it
// here only forgets it). An entry whose object has been deleted counts as
// empty: the container never hands out a dead object.
class Services
{
public:
    enum class Lifetime { Permanent, Removable };

    // Registers obj under T (and tag). Registering a type and tag that are
    // already registered keeps the first object and returns it; the new one is
    // deleted so callers never hold two copies of one controller.
    template<class T>
    static T *put(T *obj, const QString &tag = {}, Lifetime lifetime = Lifetime::Permanent)
    {
        return static_cast<T *>(putRaw(key<T>(tag), obj, lifetime, true));
    }

    // Registers obj under T (and tag) when no live object holds that place,
    // and says whether it did. Never deletes: a screen's controller that could
    // not be registered still belongs to its page.
    template<class T>
    static bool add(T *obj, const QString &tag = {}, Lifetime lifetime = Lifetime::Removable)
    {
        return putRaw(key<T>(tag), obj, lifetime, false) == obj;
    }

    template<class T>
    static T *find(const QString &tag = {})
    {
        return static_cast<T *>(findRaw(key<T>(tag)));
    }

    template<class T>
    static bool isRegistered(const QString &tag = {})
    {
        return findRaw(key<T>(tag)) != nullptr;
    }

    template<class T>
    static void remove(const QString &tag = {})
    {
        removeRaw(key<T>(tag), nullptr);
    }

    // Forgets the entry only while it still names obj: a page that goes must
    // not take another page's registration with it.
    template<class T>
    static void remove(const QString &tag, const QObject *obj)
    {
        removeRaw(key<T>(tag), obj);
    }

    // Registration order as "ClassName" or "ClassName#tag", for tests and logs.
    static QStringList order();

    // Forgets every entry. Tests only.
    static void reset();

private:
    struct Key
    {
        std::type_index type;
        QString tag;
        QString name;
        bool operator==(const Key &o) const { return type == o.type && tag == o.tag; }
    };

    template<class T>
    static Key key(const QString &tag)
    {
        return Key{std::type_index(typeid(T)), tag, QString::fromLatin1(T::staticMetaObject.className())};
    }

    static QObject *putRaw(const Key &key, QObject *obj, Lifetime lifetime, bool deleteRefused);
    static QObject *findRaw(const Key &key);
    static void removeRaw(const Key &key, const QObject *only);
};
