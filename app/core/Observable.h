#pragma once

#include <QObject>

// Sets an observable field and emits its change signal, only when the value
// differs: watchers hear of real changes and nothing else.
template<class Owner, class T, class Signal>
void assignAndNotify(Owner *owner, T &field, const T &value, Signal changed)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT(owner->*changed)();
}
