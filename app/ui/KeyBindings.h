#pragma once

#include <QKeySequence>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The desktop's own key bindings for the standard actions, for QML
// shortcuts: `Shortcut { sequences: KeyBindings.copy }`. They follow the
// platform (Alt+Left for Back on Linux, Ctrl+F for Find).
class KeyBindings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList back READ back CONSTANT)
    Q_PROPERTY(QVariantList copy READ copy CONSTANT)
    Q_PROPERTY(QVariantList find READ find CONSTANT)

public:
    using QObject::QObject;

    static QVariantList of(QKeySequence::StandardKey key)
    {
        QVariantList out;
        for (const QKeySequence &sequence : QKeySequence::keyBindings(key))
            out << sequence.toString(QKeySequence::PortableText);
        return out;
    }
    static QVariantList back() { return of(QKeySequence::Back); }
    static QVariantList copy() { return of(QKeySequence::Copy); }
    static QVariantList find() { return of(QKeySequence::Find); }
};
