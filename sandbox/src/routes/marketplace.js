'use strict';
// The buyer's marketplace: the feed with its filters and paging, sponsored
// items, featured ads, the global categories, store search, listing detail,
// storefronts, favourites and ad clicks. Browsing works for guests; a valid
// token only adds "is_favorite".

const SORTS = ['distance_asc', 'newest', 'price_asc', 'price_desc', 'popular'];
const isText = (v) => typeof v === 'string';

function haversineKm(lat1, lng1, lat2, lng2) {
  const rad = (d) => (d * Math.PI) / 180;
  const a = Math.sin(rad(lat2 - lat1) / 2) ** 2
    + Math.cos(rad(lat1)) * Math.cos(rad(lat2)) * Math.sin(rad(lng2 - lng1) / 2) ** 2;
  return 2 * 6371 * Math.asin(Math.sqrt(a));
}

// A query number: absent gives null, anything unreadable an error.
function queryNumber(query, key, { integer = false, min } = {}) {
  const raw = query[key];
  if (raw === undefined || raw === '') return { value: null };
  const value = Number(raw);
  const bad = !isText(raw) || !Number.isFinite(value) || (integer && !Number.isInteger(value)) || (min !== undefined && value < min);
  return bad ? { error: `${key} must be ${integer ? 'a whole number' : 'a number'}${min !== undefined ? ` of at least ${min}` : ''}` } : { value };
}

module.exports = function marketplaceRoutes(api, ctx) {
  const { store, fail, saved, requireUser, optionalUser, absolute } = ctx;
  const list = (name) => store.data[name] || [];
  const businessOf = (id) => list('businesses').find((b) => b.id === id) || null;
  const settingsOf = (id) => list('business_settings').find((s) => s.id === id) || {};
  const branchesOf = (id) => list('locations').filter((l) => l.business_id === id && !l.deleted_at);
  const symbolOf = (code) => (list('currencies').find((c) => c.code === code) || {}).symbol || code;
  const favoritesOf = (user) => (user ? store.data.favorites[user.id] || [] : []);

  const isPublic = (l) => l.is_public && l.approval_status === 'APPROVED' && !l.deleted_at && businessOf(l.business_id);

  // The listing record the marketplace screens read.
  function record(req, listing, point) {
    const business = businessOf(listing.business_id);
    const currency = settingsOf(business.id).default_currency || business.default_currency || 'NGN';
    const media = (listing.media_urls || []).map((u) => absolute(req, u));
    const out = {
      id: listing.id,
      name: listing.name,
      description: listing.description,
      item_type: listing.item_type,
      pricing_model: listing.pricing_model || 'FIXED',
      packages: listing.packages || null,
      base_price: listing.selling_price,
      selling_price: listing.selling_price,
      business_currency: currency,
      business_currency_symbol: symbolOf(currency),
      business_id: business.id,
      business_name: business.name,
      business_subdomain: business.subdomain,
      image_url: media[0] || '',
      media_urls: media,
      average_rating: listing.average_rating ?? null,
      reviews_count: listing.reviews_count || 0,
      total_sold_so_far: listing.total_sold_so_far || 0,
      is_public: Boolean(listing.is_public),
      brand: listing.brand || null,
      model: listing.model || null,
      category_id: listing.category_id || null,
      subcategory_id: listing.subcategory_id || null,
      global_category_id: listing.global_category_id || null,
      global_subcategory_id: listing.global_subcategory_id || null,
      created_at: listing.created_at,
      is_favorite: favoritesOf(req.user).includes(listing.id),
    };
    const branches = branchesOf(business.id);
    const nearest = point
      ? branches.filter((b) => typeof b.latitude === 'number')
        .map((b) => ({ b, km: haversineKm(point.lat, point.lng, b.latitude, b.longitude) }))
        .sort((x, y) => x.km - y.km)[0]
      : null;
    if (nearest) out.distance_km = Math.round(nearest.km * 10) / 10;
    const shown = nearest ? nearest.b : branches.find((b) => b.is_primary) || branches[0];
    if (shown) out.nearest_store_location = { city: shown.city || '', state: shown.state || '' };
    return out;
  }

  api.get('/marketplace/feed', optionalUser, (req, res) => {
    const q = req.query;
    const numbers = {};
    for (const [key, options] of [['lat', {}], ['lng', {}], ['max_distance_km', { min: 0 }], ['page', { integer: true, min: 1 }], ['limit', { integer: true, min: 1 }]]) {
      const parsed = queryNumber(q, key, options);
      if (parsed.error) return fail(res, 400, parsed.error);
      numbers[key] = parsed.value;
    }
    const sortBy = isText(q.sort_by) && q.sort_by !== '' ? q.sort_by : 'newest';
    if (!SORTS.includes(sortBy)) return fail(res, 400, `sort_by must be one of ${SORTS.join(', ')}`);
    if ((numbers.lat === null) !== (numbers.lng === null)) return fail(res, 400, 'lat and lng go together');
    const point = numbers.lat !== null ? { lat: numbers.lat, lng: numbers.lng } : null;
    const text = (key) => (isText(q[key]) ? q[key].trim().toLowerCase() : '');
    const search = text('search');
    const place = { country: text('country'), state: text('state'), city: text('city') };

    let rows = list('listings').filter(isPublic);
    if (search) {
      rows = rows.filter((l) => [l.name, l.description, businessOf(l.business_id).name].some((t) => String(t || '').toLowerCase().includes(search)));
    }
    for (const key of ['global_category_id', 'global_subcategory_id', 'item_type']) {
      if (isText(q[key]) && q[key] !== '') rows = rows.filter((l) => l[key] === q[key]);
    }
    if (place.country || place.state || place.city) {
      rows = rows.filter((l) => branchesOf(l.business_id).some((b) => (!place.country || String(b.country || '').toLowerCase() === place.country)
        && (!place.state || String(b.state || '').toLowerCase() === place.state)
        && (!place.city || String(b.city || '').toLowerCase() === place.city)));
    }
    let records = rows.map((l) => record(req, l, point));
    if (point && numbers.max_distance_km !== null) records = records.filter((r) => r.distance_km !== undefined && r.distance_km <= numbers.max_distance_km);

    const byNewest = (a, b) => String(b.created_at).localeCompare(String(a.created_at)) || a.id.localeCompare(b.id);
    const sorters = {
      distance_asc: (a, b) => (point ? (a.distance_km ?? Infinity) - (b.distance_km ?? Infinity) : 0) || byNewest(a, b),
      newest: byNewest,
      price_asc: (a, b) => a.base_price - b.base_price || byNewest(a, b),
      price_desc: (a, b) => b.base_price - a.base_price || byNewest(a, b),
      popular: (a, b) => b.total_sold_so_far - a.total_sold_so_far || byNewest(a, b),
    };
    records.sort(sorters[sortBy]);

    const total = records.length;
    // Without page and limit every match comes in one page.
    const paged = numbers.page !== null || numbers.limit !== null;
    const limit = numbers.limit ?? (paged ? 20 : Math.max(total, 1));
    const page = numbers.page ?? 1;
    const data = records.slice((page - 1) * limit, page * limit);
    return res.json({ status: 'success', message: 'Feed retrieved', data, total, page, limit, pages: Math.max(1, Math.ceil(total / limit)) });
  });

  const campaigns = (kind) => list('ad_campaigns').filter((c) => c.kind === kind && c.is_active)
    .map((c) => ({ c, listing: list('listings').find((l) => l.id === c.listing_id) }))
    .filter(({ listing }) => listing && isPublic(listing));

  // Sponsored items name their listing by "listing_id" and carry no "id".
  api.get('/marketplace/feed/sponsored', optionalUser, (req, res) => {
    const data = campaigns('sponsored').map(({ c, listing }) => {
      const { id, ...rest } = record(req, listing);
      return { ...rest, listing_id: id, campaign_id: c.id };
    });
    res.json({ status: 'success', message: 'Sponsored listings retrieved', data });
  });

  api.get('/marketplace/featured-ads', optionalUser, (req, res) => {
    const data = campaigns('featured').map(({ c, listing }) => ({
      ...record(req, listing), campaign_id: c.id, banner_image_url: absolute(req, c.banner_image_url || ''),
    }));
    res.json({ status: 'success', message: 'Featured ads retrieved', data });
  });

  api.get('/marketplace/global-categories', (req, res) => {
    res.json({ status: 'success', message: 'Categories retrieved', data: list('global_categories') });
  });

  const storeRecord = (req, b) => ({
    id: b.id, name: b.name, subdomain: b.subdomain, logo_url: absolute(req, b.logo_url || ''),
    business_code: b.business_code || '', description: b.description || '',
  });

  api.get('/marketplace/business/search', optionalUser, (req, res) => {
    const query = isText(req.query.query) ? req.query.query.trim().toLowerCase() : '';
    const found = list('businesses').filter((b) => query === ''
      || [b.name, b.description, b.subdomain, b.business_code].some((t) => String(t || '').toLowerCase().includes(query)));
    res.json({ status: 'success', message: 'Businesses retrieved', data: found.map((b) => storeRecord(req, b)), total: found.length });
  });

  api.get('/marketplace/business/:slug', optionalUser, (req, res) => {
    const business = list('businesses').find((b) => b.subdomain === req.params.slug);
    if (!business) return fail(res, 404, 'Store not found');
    const page = queryNumber(req.query, 'page', { integer: true, min: 1 });
    const limit = queryNumber(req.query, 'limit', { integer: true, min: 1 });
    if (page.error || limit.error) return fail(res, 400, page.error || limit.error);
    const p = page.value ?? 1;
    const l = limit.value ?? 20;
    const settings = settingsOf(business.id);
    const listings = list('listings').filter((x) => x.business_id === business.id && isPublic(x)).map((x) => record(req, x));
    const rated = listings.filter((x) => typeof x.average_rating === 'number');
    const rating = rated.length ? Math.round((rated.reduce((s, x) => s + x.average_rating, 0) / rated.length) * 10) / 10 : null;
    const reviews = listings.reduce((s, x) => s + x.reviews_count, 0);
    const categories = list('categories').filter((c) => c.business_id === business.id && !c.deleted_at).map((c) => ({
      id: c.id, name: c.name,
      subcategories: list('subcategories').filter((s) => s.category_id === c.id && !s.deleted_at).map((s) => ({ id: s.id, name: s.name })),
      listings: listings.filter((x) => x.category_id === c.id),
    }));
    // A profile keeps out what the store never gave: no rating without a
    // rated listing, no verification flag or e-mail the settings lack.
    const given = (key) => settings[key] !== undefined && settings[key] !== null;
    const figures = rating === null ? {} : { average_rating: rating, reviews_count: reviews };
    return res.json({
      status: 'success',
      business: {
        ...storeRecord(req, business), banner_url: absolute(req, business.banner_url || ''), ...figures,
        settings: {
          ...(given('is_verified') ? { is_verified: Boolean(settings.is_verified) } : {}),
          address: settings.address || '', phone: settings.phone || '',
          ...(given('email') ? { email: settings.email } : {}),
          operating_hours: settings.operating_hours || '', ...(rating === null ? {} : { rating, reviews_count: reviews }),
          social_links: settings.social_links || { facebook: '', instagram: '', twitter: '', linkedin: '' },
        },
      },
      categories,
      listings: listings.slice((p - 1) * l, p * l),
      pagination: { page: p, limit: l, total: listings.length, pages: Math.max(1, Math.ceil(listings.length / l)) },
    });
  });

  api.get('/marketplace/listing/:id', optionalUser, (req, res) => {
    const listing = list('listings').find((l) => l.id === req.params.id);
    if (!listing || !isPublic(listing)) return fail(res, 404, 'Listing not found');
    return res.json({ status: 'success', message: 'Listing retrieved', data: { ...record(req, listing), reviews: listing._reviews || [] } });
  });

  api.get('/marketplace/favorites', requireUser, (req, res) => {
    const data = favoritesOf(req.user).map((id) => list('listings').find((l) => l.id === id)).filter((l) => l && isPublic(l))
      .map((l) => record(req, l));
    res.json({ status: 'success', message: 'Favorites retrieved', data });
  });

  // One request saves or unsaves: the reply says which.
  api.post('/marketplace/favorites', requireUser, saved((req, res) => {
    const id = req.body && req.body.listing_id;
    if (!isText(id) || id === '') return fail(res, 400, 'listing_id is required');
    const listing = list('listings').find((l) => l.id === id);
    if (!listing || !isPublic(listing)) return fail(res, 404, 'Listing not found');
    const current = favoritesOf(req.user);
    const isFavorite = !current.includes(id);
    store.data.favorites[req.user.id] = isFavorite ? [...current, id] : current.filter((x) => x !== id);
    return res.json({ status: 'success', message: isFavorite ? 'Added to favorites' : 'Removed from favorites', data: { is_favorite: isFavorite } });
  }));

  api.post('/ad-campaigns/:id/click', optionalUser, saved((req, res) => {
    const campaign = list('ad_campaigns').find((c) => c.id === req.params.id);
    if (!campaign) return fail(res, 404, 'Campaign not found');
    campaign.clicks = (campaign.clicks || 0) + 1;
    if (Number.isInteger(campaign.bid_amount)) campaign.spend_cents = (campaign.spend_cents || 0) + campaign.bid_amount;
    return res.json({ status: 'success', message: 'Click recorded', data: { clicks: campaign.clicks } });
  }));
};
