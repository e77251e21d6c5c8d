#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <stdexcept>

// The registry the host fills with its native plug-ins. The application reaches
// native facilities only through the interfaces of this folder, looked up here
// by type; tests register fakes of the same interfaces.
class Platform
{
public:
    // Registers a plug-in under its own key. The order of registration is
    // kept; a key registered twice keeps its first plug-in. The registry does
    // not own the plug-ins (the host keeps them for the life of the window).
    static void registerPlugin(const QString &key, QObject *plugin);
    static QStringList keys();
    static void clear();

    // The first registered plug-in implementing Interface, or nullptr.
    template<class Interface>
    static Interface *find()
    {
        for (QObject *plugin : plugins()) {
            if (auto *match = qobject_cast<Interface *>(plugin))
                return match;
        }
        return nullptr;
    }

    // Like find(), but a missing facility is a programming error of the host.
    template<class Interface>
    static Interface &get()
    {
        if (auto *match = find<Interface>())
            return *match;
        throw std::logic_error(std::string("No platform plug-in for ")
                               + Interface::staticMetaObject.className());
    }

private:
    static QList<QObject *> plugins();
};
