#pragma once

#include <QVariantList>

// Places the sponsored items fetched for one page among that page's organic
// listings: at indexes 2, 7, 13, 17, 22, 28, ... (steps 5, 6, 4 repeating),
// then appended up to a length of 30. Sponsored items already on the page,
// or without an id, are left out; placed items are marked copies
// ("is_sponsored" true), so the caller's records never change.
class AdMixer
{
public:
    static QVariantList mixSponsoredIntoFeed(const QVariantList &organic, const QVariantList &sponsored);
};
