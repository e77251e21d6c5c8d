/*
 * Keeps one process-wide list of plug-ins in registration order, behind Platform's static
 * functions.
 */
#include "platform/Platform.h"

namespace {

struct Registered
{
    QString key;
    // Turns null when the plug-in is destroyed; plugins() then skips the entry, but its key stays
    // taken until clear().
    QPointer<QObject> plugin;
};

QList<Registered> &registry()
{
    // Built on first use, so registration does not depend on the order of static initialisation.
    static QList<Registered> list;
    return list;
}

} // namespace

void Platform::registerPlugin(const QString &key, QObject *plugin)
{
    for (const Registered &r : registry()) {
        if (r.key == key)
            return;
    }
    registry().append({key, plugin});
}

QStringList Platform::keys()
{
    QStringList result;
    for (const Registered &r : registry())
        result << r.key;
    return result;
}

void Platform::clear()
{
    registry().clear();
}

QList<QObject *> Platform::plugins()
{
    QList<QObject *> result;
    for (const Registered &r : registry()) {
        if (r.plugin)
            result << r.plugin.data();
    }
    return result;
}
