'use strict';
// The business data behind the offline store: per-entity writes (idempotent
// by the client's id), delta reads since a cursor, the stock ledger, the
// counter sale and its sales window, customers, uploads, and the fault
// controls the app's tests use.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { ACCOUNTS, startSandbox } = require('./helpers');

const GREENLEAF = 'biz-greenleaf-0001';
let s;
let token;
before(async () => {
  s = await startSandbox();
  token = await s.tokenFor(ACCOUNTS.merchant, GREENLEAF);
});
after(() => s.stop());

const call = (method, url, body) => s.call(method, `/api${url}`, { token, body });
const applied = async () => (await s.call('GET', '/__sandbox/applied')).json.data;
const rows = async (name) => (await s.call('GET', `/__sandbox/rows/${name}?business_id=${GREENLEAF}`)).json.data;

test('the sample business pulls in full without a cursor', async () => {
  const counts = {};
  for (const entity of ['categories', 'subcategories', 'listings', 'locations', 'staff', 'suppliers', 'inventory/ledger', 'business/settings/sync']) {
    const reply = (await call('GET', `/${entity}`)).json;
    assert.equal(reply.status, 'success', entity);
    assert.ok(!Number.isNaN(Date.parse(reply.synced_at)) && reply.synced_at.endsWith('Z'), entity);
    assert.ok(reply.data.every((r) => !r.deleted_at && r.business_id === GREENLEAF || entity === 'business/settings/sync'), entity);
    counts[entity] = reply.data.length;
  }
  assert.equal(counts.listings, 39); // 40, one of them deleted
  assert.equal(counts['business/settings/sync'], 1);
  const listings = (await call('GET', '/listings')).json.data;
  assert.deepEqual([...new Set(listings.map((l) => l.approval_status))].sort(), ['APPROVED', 'PENDING', 'REJECTED']);
  assert.ok(listings.some((l) => l.store_stocks && l.store_stocks.length === 2));
  assert.equal((await fetch(listings[0].media_urls[0])).status, 200);
  // Times: mostly UTC "Z", a few without zone, one with an offset.
  const times = [...listings, ...(await call('GET', '/suppliers')).json.data].map((r) => r.updated_at);
  assert.ok(times.some((t) => /\d$/.test(t)) && times.some((t) => /\+01:00$/.test(t)) && times.some((t) => t.endsWith('Z')));
  const staff = (await call('GET', '/staff')).json.data;
  assert.deepEqual(new Set(staff.map((x) => x.role)), new Set(['merchant', 'CASHIER', 'SALES_REP', 'INVENTORY_MANAGER']));
  assert.ok(staff.every((x) => Array.isArray(x.permissions)));
});

test('a delta holds only what changed after the cursor, deletions as tombstones', async () => {
  const first = (await call('GET', '/suppliers')).json;
  const cursor = encodeURIComponent(first.synced_at);
  assert.deepEqual((await call('GET', `/suppliers?last_synced_at=${cursor}`)).json.data, []);

  await call('PUT', '/suppliers/sup-gl-0001', { name: 'Ogun Farms Co-op' });
  await call('DELETE', '/suppliers/sup-gl-0003');
  const next = (await call('GET', `/suppliers?last_synced_at=${cursor}`)).json;
  assert.deepEqual(next.data.map((r) => [r.id, r.name, Boolean(r.deleted_at)]),
    [['sup-gl-0001', 'Ogun Farms Co-op', false], ['sup-gl-0003', 'Kano Grains Ltd', true]]);
  assert.ok(Date.parse(next.synced_at) >= Date.parse(first.synced_at));
  // A cursor without zone designator is read as UTC; nonsense is refused.
  const bare = first.synced_at.replace('Z', '');
  assert.equal((await call('GET', `/suppliers?last_synced_at=${encodeURIComponent(bare)}`)).json.data.length, 2);
  assert.equal((await call('GET', '/suppliers?last_synced_at=yesterday')).status, 400);
});

test('an INSERT of an existing id is answered success and stored once', async () => {
  const body = { id: 'sup-client-0001', name: 'Lagos Dairy', phone: '+2348000000000' };
  const replies = [await call('POST', '/suppliers', body), await call('POST', '/suppliers', { ...body, name: 'Changed' })];
  assert.deepEqual(replies.map((r) => r.json.status), ['success', 'success']);
  const stored = (await rows('suppliers')).filter((r) => r.id === 'sup-client-0001');
  assert.deepEqual(stored.map((r) => r.name), ['Lagos Dairy']);
  assert.equal((await applied())['sup-client-0001'], 1);
});

test('an UPDATE sent again unchanged is applied once; a different one is applied', async () => {
  const update = { name: 'Kano Grains', phone: '+2348000000001' };
  await call('PUT', '/suppliers/sup-gl-0004', update);
  assert.equal((await call('PUT', '/suppliers/sup-gl-0004', update)).json.status, 'success');
  assert.equal((await applied())['sup-gl-0004'], 1);
  await call('PUT', '/suppliers/sup-gl-0004', { ...update, phone: '+2348000000002' });
  assert.equal((await applied())['sup-gl-0004'], 2);
  assert.equal((await rows('suppliers')).find((r) => r.id === 'sup-gl-0004').phone, '+2348000000002');
});

test('refusals: unknown ids 404, invalid rows 422, each with a message', async () => {
  const cases = [
    ['PUT', '/categories/cat-nope', { name: 'X' }, 404],
    ['DELETE', '/listings/lst-nope', undefined, 404],
    ['DELETE', '/suppliers/sup-gl-0005', undefined, 404], // deleted already
    ['PUT', '/business-customers/cus-nope', { name: 'X' }, 404],
    ['POST', '/categories', { id: 'cat-x' }, 422],
    ['POST', '/listings', { id: 'lst-x', name: 'Soap', item_type: 'GADGET', selling_price: 100 }, 422],
    ['POST', '/listings', { id: 'lst-x', name: 'Soap', item_type: 'PRODUCT', selling_price: '100' }, 422],
    ['POST', '/listings', { id: 'lst-x', name: 'Soap', item_type: 'PRODUCT', selling_price: 100, media_urls: '[oops' }, 422],
    ['POST', '/staff', { id: 'stf-x', role: 'OWNER', user_email: 'x@example.test' }, 422],
    ['PUT', '/listings/lst-gl-0001', { selling_price: -1 }, 422],
    ['POST', '/locations', [], 400],
  ];
  for (const [method, url, body, status] of cases) {
    const reply = await call(method, url, body);
    assert.equal(reply.status, status, `${method} ${url}`);
    assert.equal(reply.json.status, 'error');
    assert.ok(reply.json.message, `${method} ${url}`);
  }
  assert.equal((await rows('listings')).some((r) => r.id === 'lst-x'), false);
});

test('list columns arrive as a list or as the text of one', async () => {
  await call('POST', '/staff', { id: 'stf-x1', role: 'CASHIER', user_email: 'newbie@tradvale.test', permissions: '["pos.sell"]' });
  await call('POST', '/listings', {
    id: 'lst-x1', name: 'Bread', item_type: 'SERVICE', pricing_model: 'PACKAGES_TIER', selling_price: 0,
    packages: JSON.stringify([{ name: 'Loaf', description: '', price: 1200 }]), media_urls: ['https://example.test/a.png'],
  });
  const staff = (await rows('staff')).find((r) => r.id === 'stf-x1');
  assert.deepEqual(staff.permissions, ['pos.sell']);
  assert.equal(staff.user_id, 'usr-newbie-0001');
  assert.equal(staff.invite_status, 'PENDING');
  const listing = (await rows('listings')).find((r) => r.id === 'lst-x1');
  assert.deepEqual([listing.packages[0].price, listing.media_urls, listing.approval_status], [1200, ['https://example.test/a.png'], 'PENDING']);
  assert.equal((await call('POST', '/staff/resend', { id: 'stf-x1' })).json.status, 'success');
  assert.equal((await call('POST', '/staff/resend', { id: 'stf-greenleaf-cashier' })).status, 422);
});

test('the ledger moves stock once per idempotency key and reports unknown listings', async () => {
  const before = (await rows('listings')).find((r) => r.id === 'lst-gl-0002');
  const entry = { id: 'led-x1', listing_id: 'lst-gl-0002', type: 'RESTOCK', quantity_delta: 10, unit_cost_price: 500, idempotency_key: 'key-x1' };
  const adjust = { id: 'led-x2', listing_id: 'lst-gl-0002', type: 'ADJUSTMENT', quantity_delta: -3, idempotency_key: 'key-x2' };
  const first = (await call('POST', '/sync/push', { entries: [entry, adjust] })).json;
  assert.deepEqual([first.status, first.failed, first.failed_entries], ['success', 0, []]);
  const again = (await call('POST', '/sync/push', { entries: [{ ...entry, id: 'led-other' }] })).json;
  assert.equal(again.failed, 0);

  const after = (await rows('listings')).find((r) => r.id === 'lst-gl-0002');
  assert.equal(after.total_quantity_bought, before.total_quantity_bought + 7);
  assert.ok(Date.parse(after.updated_at) > Date.parse(before.updated_at));
  assert.equal((await rows('inventory_ledger')).filter((r) => r.idempotency_key === 'key-x1').length, 1);
  assert.equal((await applied())['key-x1'], 1);

  const unknown = (await call('POST', '/sync/push', { entries: [{ listing_id: 'lst-nope', type: 'RESTOCK', quantity_delta: 1, idempotency_key: 'key-x3' }] })).json;
  assert.equal(unknown.failed, 1);
  assert.match(unknown.failed_entries[0].error, /lst-nope/);
  assert.equal((await call('POST', '/sync/push', { entries: 'x' })).status, 400);
});

test('a counter sale is stored once in the sales window', async () => {
  const order = {
    id: 'ord-x1', order_num: 'POS-1', total_amount: 354750, status: 'COMPLETED', payment_method: 'CASH', payment_status: 'PAID',
    checkout_currency: 'NGN', business_customer_id: 'cus-gl-0002', location_id: 'br-greenleaf-ikeja', pricing_mode: 'selling', is_pos: true,
    cart_items: [
      { id: 'itm-x1', sub_order_id: 'sub-x1', listing_id: 'lst-gl-0001', business_id: GREENLEAF, quantity: 2, price: 120000 },
      { id: 'itm-x2', sub_order_id: 'sub-x1', listing_id: 'lst-gl-0003', business_id: GREENLEAF, quantity: 1, price: 90000 },
    ],
  };
  assert.equal((await call('POST', '/marketplace/checkout', order)).status, 201);
  assert.equal((await call('POST', '/marketplace/checkout', order)).json.status, 'success');
  const start = encodeURIComponent(new Date(Date.now() - 30 * 86400000).toISOString().slice(0, 19));
  const window = (await call('GET', `/business-orders/sales?limit=1000&start_date=${start}`)).json.data.items;
  const mine = window.filter((x) => x.order_id === 'ord-x1');
  assert.equal(mine.length, 1);
  // Items 3,300.00 and Greenleaf's 7.5 % VAT: the sub-order is worth what the
  // counter charged, as the app stores it.
  assert.deepEqual([mine[0].subtotal, mine[0].order.total_amount, mine[0].items.length], [354750, 354750, 2]);
  assert.equal(window[0].order_id, 'ord-x1', 'newest first');
  assert.ok(!window.some((x) => x.id === 'sub-gl-old'), 'older than the window');
  assert.equal((await applied())['ord-x1'], 1);
  const bad = await call('POST', '/marketplace/checkout', { ...order, id: 'ord-x2', cart_items: [{ listing_id: 'lst-nope', quantity: 1, price: 1 }] });
  assert.equal(bad.status, 422);
});

test('a counter sale takes stock from its branch where the listing keeps it there', async () => {
  const listing = async () => (await rows('listings')).find((r) => r.id === 'lst-gl-0004');
  const stocks = async () => Object.fromEntries((await listing()).store_stocks.map((x) => [x.location_id, x.quantity]));
  // Two at 400.00 and Greenleaf's 7.5 % VAT.
  const sale = (id, location) => ({
    id, order_num: id, total_amount: 86000, status: 'COMPLETED', payment_method: 'CASH', payment_status: 'PAID', is_pos: true,
    ...(location ? { location_id: location } : {}),
    cart_items: [{ id: `${id}-i`, sub_order_id: `${id}-s`, listing_id: 'lst-gl-0004', business_id: GREENLEAF, quantity: 2, price: 40000 }],
  });
  const before = await stocks();
  const soldBefore = (await listing()).total_sold_so_far;
  assert.equal((await call('POST', '/marketplace/checkout', sale('ord-st1', 'br-greenleaf-ikeja'))).status, 201);
  assert.deepEqual(await stocks(), { ...before, 'br-greenleaf-ikeja': before['br-greenleaf-ikeja'] - 2 });
  // A branch the listing keeps no stock at, and a sale without a branch:
  // the sale is counted, no branch's stock moves.
  assert.equal((await call('POST', '/marketplace/checkout', sale('ord-st2', 'br-greenleaf-ajah'))).status, 201);
  assert.equal((await call('POST', '/marketplace/checkout', sale('ord-st3', null))).status, 201);
  assert.deepEqual(await stocks(), { ...before, 'br-greenleaf-ikeja': before['br-greenleaf-ikeja'] - 2 });
  assert.equal((await listing()).total_sold_so_far, soldBefore + 6);
});

test('stock received at a branch without an entry starts one; taken from it stops at 0', async () => {
  const stocks = async () => Object.fromEntries((await rows('listings')).find((r) => r.id === 'lst-gl-0003').store_stocks
    .map((x) => [x.location_id, x.quantity]));
  const before = await stocks();
  const entries = [
    { id: 'led-b1', listing_id: 'lst-gl-0003', type: 'RESTOCK', quantity_delta: 4, location_id: 'br-greenleaf-ajah', idempotency_key: 'led-b1' },
    { id: 'led-b2', listing_id: 'lst-gl-0003', type: 'ADJUSTMENT', quantity_delta: -1000, location_id: 'br-greenleaf-lekki', idempotency_key: 'led-b2' },
  ];
  assert.equal((await call('POST', '/sync/push', { entries })).json.failed, 0);
  assert.deepEqual(await stocks(), { ...before, 'br-greenleaf-ajah': 4, 'br-greenleaf-lekki': 0 });
  const ledger = (await rows('inventory_ledger')).filter((r) => r.id === 'led-b1');
  assert.deepEqual(ledger.map((r) => [r.id, r.idempotency_key]), [['led-b1', 'led-b1']]);
});

test('customers and the customer service', async () => {
  const list = (await call('GET', '/business-customers')).json.data;
  assert.ok(list.length >= 5 && list.every((c) => 'phone_number' in c));
  const synced = (await call('POST', '/business-customers/sync', { customers: [{ id: 'cus-x1', name: 'Tola', phone_number: '+234800' }] })).json;
  assert.equal(synced.success, true);
  assert.ok(synced.customers.some((c) => c.id === 'cus-x1'));
  const found = (await call('GET', '/business-customers/search?query=stock%40tradvale')).json;
  assert.deepEqual([found.success, found.users.map((u) => u.id)], [true, ['usr-stock-0001']]);
  const linked = await call('POST', '/business-customers/add_registered', { user_id: 'usr-stock-0001' });
  assert.deepEqual([linked.status, linked.json.success, linked.json.customer.user_id], [201, true, 'usr-stock-0001']);
  const twice = await call('POST', '/business-customers/add_registered', { user_id: 'usr-stock-0001' });
  assert.equal(twice.json.success, false);
});

test('uploads are stored and served', async () => {
  const png = Buffer.from('89504e470d0a1a0a0000000d4948445200000001000000010806000000', 'hex');
  const form = new FormData();
  form.append('file', new Blob([png]), 'photo.png');
  const res = await fetch(`${s.base}/api/business/media/upload`, { method: 'POST', body: form, headers: { authorization: `Bearer ${token}` } });
  const reply = await res.json();
  assert.equal(reply.status, 'success');
  const served = await fetch(reply.url);
  assert.deepEqual(Buffer.from(await served.arrayBuffer()), png);
});

test('controls: a dropped reply is applied once; refusals, held replies and offline', async () => {
  await s.call('POST', '/__sandbox/controls/rules', { body: { method: 'POST', path: '/categories', action: 'drop', times: 1 } });
  await assert.rejects(call('POST', '/categories', { id: 'cat-x1', name: 'Bakery' }));
  // The app sends the same id again: success, and still one copy.
  assert.equal((await call('POST', '/categories', { id: 'cat-x1', name: 'Bakery' })).json.status, 'success');
  assert.equal((await rows('categories')).filter((r) => r.id === 'cat-x1').length, 1);
  assert.equal((await applied())['cat-x1'], 1);

  await s.call('POST', '/__sandbox/controls/rules', { body: { path: '/api/suppliers', action: 'refuse', status: 503, message: 'Down' } });
  const refused = await call('POST', '/suppliers', { id: 'sup-x9', name: 'Never' });
  assert.deepEqual([refused.status, refused.json.message], [503, 'Down']);
  assert.equal((await rows('suppliers')).some((r) => r.id === 'sup-x9'), false);
  await s.call('DELETE', '/__sandbox/controls');

  await s.call('POST', '/__sandbox/controls/rules', { body: { path: '/locations', action: 'hold' } });
  const pending = call('POST', '/locations', { id: 'loc-x1', name: 'Yaba' });
  let held = [];
  for (let i = 0; i < 50 && held.length === 0; i++) {
    held = (await s.call('GET', '/__sandbox/controls/held')).json.data;
    if (held.length === 0) await new Promise((r) => setTimeout(r, 20));
  }
  assert.equal(held.length, 1);
  assert.ok((await rows('locations')).some((r) => r.id === 'loc-x1'), 'applied while the reply is held');
  await s.call('POST', '/__sandbox/controls/held/release');
  assert.equal((await pending).status, 201);
  await s.call('DELETE', '/__sandbox/controls');

  await s.call('POST', '/__sandbox/controls/offline', { body: { offline: true } });
  await assert.rejects(call('GET', '/categories'));
  await s.call('POST', '/__sandbox/controls/offline', { body: { offline: false } });
  assert.equal((await call('GET', '/categories')).status, 200);
});

test('a business route needs a business token, and rows stay within their business', async () => {
  const buyer = (await s.login(ACCOUNTS.buyer)).access_token;
  assert.equal((await s.call('GET', '/api/listings', { token: buyer })).status, 403);
  assert.equal((await s.call('GET', '/api/listings')).status, 401);
  const harbor = await s.tokenFor(ACCOUNTS.owner, 'biz-harbor-0002');
  const put = await s.call('PUT', '/api/listings/lst-gl-0001', { token: harbor, body: { name: 'Stolen' } });
  assert.equal(put.status, 404);
  const clash = await s.call('POST', '/api/suppliers', { token: harbor, body: { id: 'sup-gl-0001', name: 'Clash' } });
  assert.equal(clash.status, 409);
});

test('an edited listing goes back to review; a stock movement does not; moderators approve or reject it', async () => {
  const created = await call('POST', '/listings', { id: 'lst-review', name: 'Palm Oil 1L', item_type: 'PRODUCT', selling_price: 250000 });
  assert.equal(created.json.data.approval_status, 'PENDING');
  const review = (body) => s.call('POST', '/__sandbox/listings/lst-review/review', { body });
  assert.equal((await review({ status: 'REJECTED' })).status, 400); // a rejection needs its reason
  assert.equal((await review({ status: 'MAYBE' })).status, 400);
  assert.equal((await s.call('POST', '/__sandbox/listings/lst-nope/review', { body: { status: 'APPROVED' } })).status, 404);
  assert.equal((await review({ status: 'APPROVED' })).json.data.approval_status, 'APPROVED');

  // The branches' quantities change: still approved.
  const stocked = await call('PUT', '/listings/lst-review', { store_stocks: [{ location_id: 'loc-x', quantity: 4 }] });
  assert.equal(stocked.json.data.approval_status, 'APPROVED');
  // The price changes: back to review.
  const edited = await call('PUT', '/listings/lst-review', { selling_price: 260000 });
  assert.equal(edited.json.data.approval_status, 'PENDING');

  const rejected = await review({ status: 'REJECTED', reason: ' Blurry photo ' });
  assert.deepEqual([rejected.json.data.approval_status, rejected.json.data.rejection_reason], ['REJECTED', 'Blurry photo']);
  const row = (await call('GET', '/listings')).json.data.find((l) => l.id === 'lst-review');
  assert.deepEqual([row.approval_status, row.rejection_reason], ['REJECTED', 'Blurry photo']);
  // Edited after the rejection: back to review, the reason gone.
  const again = await call('PUT', '/listings/lst-review', { name: 'Palm Oil 1 Litre' });
  assert.deepEqual([again.json.data.approval_status, again.json.data.rejection_reason], ['PENDING', null]);
});
