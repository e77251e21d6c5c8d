#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

// Owns the native plug-ins of the program for the life of the window.
class HostPlugins
{
public:
    HostPlugins();
    ~HostPlugins();

    // Makes each plug-in once and keeps it under its key, in order.
    QObject *add(const QString &key, std::unique_ptr<QObject> plugin);
    const std::vector<std::pair<QString, std::unique_ptr<QObject>>> &all() const { return m_plugins; }

private:
    std::vector<std::pair<QString, std::unique_ptr<QObject>>> m_plugins;
};

// Makes the native plug-ins in their fixed order and registers each with the
// application's platform registry; nothing else.
void registerGeneratedPlugins(HostPlugins &plugins);
