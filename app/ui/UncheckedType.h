#pragma once

#include <QMetaObject>
#include <QObject>

// Items of Qt WebEngine (the hosted payment page) reach the window's focus and
// accessibility code like any other. The undefined-behaviour sanitizer cannot
// see their type information from this library and takes every call on them
// for a call on a wrong type; the calls are sound. Functions that look at
// whatever item has the focus skip that one check.
#if defined(__clang__)
#define NO_VPTR_CHECK __attribute__((no_sanitize("vptr")))
#else
#define NO_VPTR_CHECK
#endif

// QObject::inherits, without the check (its inline body would be checked
// wherever it is used).
NO_VPTR_CHECK inline bool isOfClass(const QObject *object, const char *className)
{
    for (const QMetaObject *meta = object->metaObject(); meta; meta = meta->superClass()) {
        if (qstrcmp(meta->className(), className) == 0)
            return true;
    }
    return false;
}
