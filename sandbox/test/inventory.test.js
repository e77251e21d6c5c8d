'use strict';
// The catalogue's endpoints: branches, the stock recalculation, and the
// outside pages the sales-rep catalogue links to.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { ACCOUNTS, startSandbox } = require('./helpers');

const GREENLEAF = 'biz-greenleaf-0001';
let s;
before(async () => { s = await startSandbox(); });
after(() => s.stop());

test('branches of the business with their primary flag (the sync\'s list)', async () => {
  const token = await s.tokenFor(ACCOUNTS.merchant, GREENLEAF);
  const reply = await s.call('GET', '/api/locations', { token });
  assert.equal(reply.json.status, 'success');
  const names = reply.json.data.map((l) => [l.name, l.is_primary]);
  assert.deepEqual(names.sort(), [['Ikeja', false], ['Lekki', true]]);
  assert.equal((await s.call('GET', '/api/locations')).status, 401);
});

test('recalculation counts sales as sold, keeps the stock the ledger moved, and is stable', async () => {
  const token = await s.tokenFor(ACCOUNTS.merchant, GREENLEAF);
  const before = s.sandbox.store.data.listings.find((l) => l.id === 'lst-gl-0001');
  const bought = before.total_quantity_bought;
  const first = await s.call('POST', '/api/inventory/recalculate', { token, body: {} });
  assert.equal(first.json.status, 'success');
  const after1 = s.sandbox.store.data.listings.find((l) => l.id === 'lst-gl-0001');
  assert.equal(after1.total_quantity_bought, bought);
  const sold = s.sandbox.store.data.sales.filter((x) => x.business_id === GREENLEAF && x.status !== 'CANCELLED')
    .reduce((t, x) => t + x.items.filter((i) => i.listing_id === 'lst-gl-0001').reduce((a, i) => a + i.quantity, 0), 0);
  assert.equal(after1.total_sold_so_far, sold);
  assert.ok(Date.now() - Date.parse(after1.updated_at) < 60000);
  await s.call('POST', '/api/inventory/recalculate', { token, body: {} });
  assert.equal(s.sandbox.store.data.listings.find((l) => l.id === 'lst-gl-0001').total_quantity_bought, bought);
});

test('the QR picture, the share page and the storefront page', async () => {
  const qr = await s.call('GET', `/v1/create-qr-code/?size=300x300&data=${encodeURIComponent('https://x.test/p/1?ref=A')}`);
  assert.equal(qr.status, 200);
  assert.equal(qr.headers.get('content-type'), 'image/png');
  const shared = await s.call('GET', `/?text=${encodeURIComponent('Deal!\nLink')}`);
  assert.equal(shared.status, 200);
  assert.deepEqual(s.sandbox.store.data.shared.map((x) => x.text), ['Deal!\nLink']);
  const page = await s.call('GET', '/p/lst-gl-0001?ref=REP-GREENLEAF');
  assert.equal(page.status, 200);
  assert.match(page.text, /REP-GREENLEAF/);
});
