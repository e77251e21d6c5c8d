'use strict';
// The buyer's marketplace: feed filters and paging, sponsored items and
// featured ads, store search, favourites and ad clicks.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { ACCOUNTS, startSandbox } = require('./helpers');

let s;
before(async () => { s = await startSandbox(); });
after(() => s.stop());

const feed = async (query, token) => (await s.call('GET', `/api/marketplace/feed?${query}`, { token })).json;

test('the feed answers every public listing without page and limit, and pages them with', async () => {
  const all = await feed('sort_by=newest');
  assert.equal(all.total, 60);
  assert.equal(all.data.length, 60);
  assert.equal(all.pages, 1);
  assert.ok(all.data.every((l) => l.id && l.business_name && l.image_url.startsWith(s.base)));

  const pages = [];
  for (let page = 1; page <= 6; page++) pages.push(await feed(`sort_by=newest&page=${page}&limit=12`));
  assert.deepEqual(pages.map((p) => p.data.length), [12, 12, 12, 12, 12, 0]);
  assert.ok(pages.every((p) => p.pages === 5 && p.total === 60));
  // Pages do not overlap and together give the unpaged order.
  assert.deepEqual(pages.flatMap((p) => p.data.map((l) => l.id)), all.data.map((l) => l.id));
});

test('feed filters', async () => {
  const cases = [
    ['item_type=SERVICE', (l) => l.item_type === 'SERVICE'],
    ['item_type=PRODUCT', (l) => l.item_type === 'PRODUCT'],
    ['global_category_id=gcat-beauty', (l) => l.global_category_id === 'gcat-beauty'],
    ['global_subcategory_id=gsub-logistics-1', (l) => l.global_subcategory_id === 'gsub-logistics-1'],
    ['search=rice', (l) => /rice/i.test(l.name)],
    ['city=Abuja', (l) => l.nearest_store_location.city === 'Abuja'],
    ['state=Lagos', (l) => l.nearest_store_location.state === 'Lagos'],
  ];
  for (const [query, holds] of cases) {
    const reply = await feed(`sort_by=newest&${query}`);
    assert.ok(reply.data.length > 0 && reply.data.length < 60, query);
    assert.ok(reply.data.every(holds), query);
    assert.equal(reply.total, reply.data.length, query);
  }
  // Empty texts filter nothing.
  assert.equal((await feed('sort_by=newest&item_type=&global_category_id=&search=')).total, 60);
  // Two cities, nine categories, services with packages and one quote.
  const all = (await feed('sort_by=newest')).data;
  assert.deepEqual([...new Set(all.map((l) => l.nearest_store_location.state))].sort(), ['Federal Capital Territory', 'Lagos']);
  assert.equal(new Set(all.map((l) => l.global_category_id)).size, 9);
  assert.ok(all.some((l) => l.pricing_model === 'PACKAGES_TIER' && l.packages.length > 1));
  assert.equal(all.filter((l) => l.pricing_model === 'QUOTE_BASED').length, 1);
});

test('distance from lat/lng, radius and the sorts', async () => {
  const lekki = 'lat=6.44&lng=3.47';
  const near = await feed(`sort_by=distance_asc&${lekki}&max_distance_km=50.0`);
  assert.ok(near.data.length > 0 && near.data.every((l) => l.distance_km <= 50 && l.nearest_store_location.state === 'Lagos'));
  const byDistance = (await feed(`sort_by=distance_asc&${lekki}`)).data.map((l) => l.distance_km);
  assert.deepEqual(byDistance, [...byDistance].sort((a, b) => a - b));
  assert.ok(byDistance.at(-1) > 400, 'Abuja is far from Lekki');
  const prices = (await feed('sort_by=price_asc')).data.map((l) => l.base_price);
  assert.deepEqual(prices, [...prices].sort((a, b) => a - b));
  const sold = (await feed('sort_by=popular')).data.map((l) => l.total_sold_so_far);
  assert.deepEqual(sold, [...sold].sort((a, b) => b - a));
  for (const bad of ['sort_by=cheapest', 'sort_by=newest&page=0', 'sort_by=newest&limit=x', 'sort_by=newest&lat=6']) {
    const reply = await s.call('GET', `/api/marketplace/feed?${bad}`);
    assert.equal(reply.status, 400, bad);
    assert.equal(reply.json.status, 'error');
  }
});

test('sponsored items name their listing by listing_id, featured ads carry a banner', async () => {
  const sponsored = (await s.call('GET', '/api/marketplace/feed/sponsored')).json.data;
  assert.equal(sponsored.length, 5);
  assert.ok(sponsored.every((x) => x.id === undefined && x.listing_id && x.campaign_id));
  const ads = (await s.call('GET', '/api/marketplace/featured-ads')).json.data;
  assert.equal(ads.length, 3);
  assert.ok(ads.every((x) => x.id && x.campaign_id && x.banner_image_url.startsWith(s.base) && x.media_urls.length));
  const banner = await fetch(ads[0].banner_image_url);
  assert.equal(banner.status, 200);
  const picture = await fetch(ads[0].media_urls[0]);
  assert.equal(picture.status, 200);
});

test('categories and store search', async () => {
  const categories = (await s.call('GET', '/api/marketplace/global-categories')).json.data;
  assert.equal(categories.length, 9);
  assert.ok(categories.every((c) => c.material_icon_name && c.subcategories.every((x) => x.id && x.name)));
  const search = async (q) => (await s.call('GET', `/api/marketplace/business/search?query=${encodeURIComponent(q)}`)).json.data;
  assert.deepEqual((await search('kente')).map((b) => b.subdomain), ['kente-corner']);
  assert.deepEqual(await search('no such store'), []);
  const [store] = await search('Harbor Hardware');
  assert.deepEqual(Object.keys(store).sort(), ['business_code', 'description', 'id', 'logo_url', 'name', 'subdomain']);
});

test('favourites toggle per user and show in the feed of that user only', async () => {
  const buyer = (await s.login(ACCOUNTS.buyer)).access_token;
  const owner = (await s.login(ACCOUNTS.owner)).access_token;
  const toggle = (token, id) => s.call('POST', '/api/marketplace/favorites', { token, body: { listing_id: id } });

  assert.equal((await toggle(buyer, 'lst-kente-0002')).json.data.is_favorite, true);
  const flag = async (token) => (await feed('sort_by=newest&search=adire', token)).data[0].is_favorite;
  assert.equal(await flag(buyer), true);
  assert.equal(await flag(owner), false);
  assert.equal(await flag(undefined), false);
  assert.deepEqual((await s.call('GET', '/api/marketplace/favorites', { token: buyer })).json.data.map((l) => l.id), ['lst-kente-0002']);
  assert.equal((await toggle(buyer, 'lst-kente-0002')).json.data.is_favorite, false);
  assert.deepEqual((await s.call('GET', '/api/marketplace/favorites', { token: buyer })).json.data, []);

  for (const [body, status] of [[{}, 400], [{ listing_id: 'lst-nope' }, 404], [{ listing_id: 'lst-gl-0025' }, 404]]) {
    const reply = await s.call('POST', '/api/marketplace/favorites', { token: buyer, body });
    assert.equal(reply.status, status, JSON.stringify(body));
  }
  assert.equal((await s.call('GET', '/api/marketplace/favorites')).status, 401);
});

test('ad clicks are counted', async () => {
  for (let i = 0; i < 2; i++) await s.call('POST', '/api/ad-campaigns/cmp-0101/click');
  const campaigns = (await s.call('GET', '/__sandbox/campaigns')).json.data;
  assert.equal(campaigns.find((c) => c.id === 'cmp-0101').clicks, 2);
  assert.equal((await s.call('POST', '/api/ad-campaigns/cmp-nope/click')).status, 404);
});

test('listing detail and storefront show public listings only', async () => {
  const detail = await s.call('GET', '/api/marketplace/listing/lst-gl-0001');
  assert.deepEqual([detail.json.data.id, detail.json.data.reviews], ['lst-gl-0001', []]);
  for (const id of ['lst-gl-0025', 'lst-gl-0033', 'lst-gl-0038', 'lst-nope']) { // pending, private, deleted, unknown
    assert.equal((await s.call('GET', `/api/marketplace/listing/${id}`)).status, 404, id);
  }
  const store = (await s.call('GET', '/api/marketplace/business/greenleaf?page=1&limit=20')).json;
  assert.equal(store.status, 'success');
  assert.deepEqual([store.business.name, store.listings.length, store.pagination.pages], ['Greenleaf Grocers', 20, 1]);
  assert.ok(store.categories.every((c) => c.id && Array.isArray(c.subcategories)));
  assert.ok(store.business.settings.social_links);
  assert.equal((await s.call('GET', '/api/marketplace/business/no-such-store')).status, 404);
});

test('a listing page carries its reviews and packages; storefronts give their categories listings and no made-up figures', async () => {
  const kaftan = (await s.call('GET', '/api/marketplace/listing/lst-kente-0005')).json.data;
  assert.deepEqual([kaftan.media_urls.length, kaftan.reviews.length, kaftan.reviews[0].user_name], [5, 3, 'Ngozi A.']);
  const pipe = (await s.call('GET', '/api/marketplace/listing/lst-harbor-0005')).json.data;
  assert.deepEqual([pipe.item_type, pipe.pricing_model, pipe.packages.map((p) => p.price)], ['PRODUCT', 'PACKAGES_TIER', [250000, 420000, 1950000]]);
  const missing = await s.call('GET', '/api/marketplace/listing/lst-nope');
  assert.deepEqual([missing.status, missing.json], [404, { status: 'error', message: 'Listing not found' }]);

  const greenleaf = (await s.call('GET', '/api/marketplace/business/greenleaf?page=1&limit=20')).json;
  const produce = greenleaf.categories.find((c) => c.id === 'cat-gl-produce');
  assert.ok(produce.listings.length > 0 && produce.listings.every((l) => l.category_id === 'cat-gl-produce'));
  assert.equal(greenleaf.business.settings.is_verified, true);

  const plain = (await s.call('GET', '/api/marketplace/business/plain-pantry?page=1&limit=20')).json;
  assert.equal(plain.business.name, 'Plain Pantry');
  for (const key of ['average_rating', 'reviews_count']) assert.ok(!(key in plain.business), key);
  for (const key of ['is_verified', 'email', 'rating', 'reviews_count']) assert.ok(!(key in plain.business.settings), key);
  assert.equal(plain.business.settings.social_links.facebook, 'javascript:alert(1)');
  assert.deepEqual(plain.listings, []);
});
