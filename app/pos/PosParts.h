#pragma once

#include "core/Services.h"
#include "storage/AppDatabase.h"
#include "ui/Controller.h"
#include "ui/ToastHelper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <concepts>
#include <functional>
#include <stdexcept>

// What the counter's parts share: the database, their notices, busy flags
// that stop following a flow once the counter's page has closed, and a
// listing's picture.
namespace PosParts {

// The local database; raises when there is none.
inline AppDatabase *database()
{
    auto *found = Services::find<AppDatabase>();
    if (!found)
        throw std::runtime_error("No local database");
    return found;
}

// The first picture of a listing: the first entry of its media list when that
// is a non-empty text; anything else means no picture.
inline QString firstPicture(const QString &mediaUrls)
{
    const QJsonDocument document = QJsonDocument::fromJson(mediaUrls.toUtf8());
    if (!document.isArray() || document.array().isEmpty())
        return {};
    const QJsonValue first = document.array().first();
    return first.isString() ? first.toString() : QString();
}

// A notice of the counter, shown for `seconds`.
inline void notify(ToastHelper::Kind kind, const QString &title, const QString &message, int seconds = 2)
{
    ToastHelper::Options options = ToastHelper::preset(kind);
    options.duration = std::chrono::seconds(seconds);
    ToastHelper::show(title, message, options);
}

// A busy flag's setter of `part`, a part of the page `page`: does nothing
// once the page has closed (nothing shows the flag any more) or either is
// gone.
template<class Part>
    requires std::derived_from<Part, QObject> std::function<void(bool)> busy(Controller *page, Part *part,
                                                                             void (Part::*setter)(bool))
    {
        return [self = QPointer<Part>(part), page = QPointer<Controller>(page), setter](bool on) {
            if (self && page && !page->isClosed())
                (self.data()->*setter)(on);
        };
    }

} // namespace PosParts
