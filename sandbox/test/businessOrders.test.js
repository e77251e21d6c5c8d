'use strict';
// The seller's side of sub-orders and quotes: the list by status, the
// business keys of one sub-order, the moves PAID → SHIPPED → DELIVERED with
// the PIN compared as text, extension answers, and quote replies.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { ACCOUNTS, startSandbox } = require('./helpers');

const HARBOR = 'biz-harbor-0002';
let s;
let token;
before(async () => {
  s = await startSandbox();
  token = await s.tokenFor(ACCOUNTS.owner, HARBOR);
});
after(() => s.stop());

const subOrders = async () => (await s.call('GET', '/__sandbox/rows/buyer_orders')).json.data.flatMap((o) => o.sub_orders);
const byNum = async (num) => (await subOrders()).find((x) => x.order_num === num);
const get = (url) => s.call('GET', url, { token });

test('the list holds only this business, by status, the first 20', async () => {
  const all = await get('/api/business-orders?page=1&limit=20');
  assert.equal(all.json.status, 'success');
  assert.ok(all.json.data.items.length > 0);
  assert.ok(all.json.data.items.every((x) => x.business_id === HARBOR));
  for (const status of ['PAID', 'SHIPPED', 'DELIVERED', 'COMPLETED', 'CANCELLED']) {
    const items = (await get(`/api/business-orders?page=1&limit=20&status=${status}`)).json.data.items;
    assert.ok(items.length > 0, `no ${status} sample`);
    assert.ok(items.every((x) => x.status === status));
  }
  const disputed = (await get('/api/business-orders?page=1&limit=20&status=DISPUTED')).json.data.items;
  assert.ok(disputed.length > 0 && disputed.every((x) => x.active_dispute && x.active_dispute.current_turn !== 'RESOLVED'));
  assert.equal((await get('/api/business-orders?status=LOST')).status, 400);
});

test('one sub-order with the business keys and no PIN; another business is not found', async () => {
  const sample = await byNum('ORD-0102-1');
  const reply = await get(`/api/business-orders/${sample.id}`);
  const d = reply.json.data;
  assert.equal(d.customer_name, 'Ada Okafor');
  assert.equal(d.user_id, 'usr-buyer-0001');
  assert.equal(d.delivery_pin, undefined);
  assert.ok(Number.isInteger(d.transaction_fee) && Number.isInteger(d.service_vat));
  assert.ok(d.items.every((i) => i.package_name && Number.isInteger(i.unit_price) && i.total_price === i.unit_price * i.quantity));
  const other = (await subOrders()).find((x) => x.business_id !== HARBOR);
  assert.equal((await get(`/api/business-orders/${other.id}`)).status, 404);
  assert.ok(Array.isArray((await get(`/api/business-orders/${sample.id}/timeline`)).json.data));
});

test('paid → shipped with a PIN, then delivered only with that PIN as text', async () => {
  const paid = await byNum('ORD-0101-1');
  const put = (tail, body) => s.call('PUT', `/api/business-orders/${paid.id}${tail}`, { token, body });
  assert.equal((await put('/status', { status: 'DELIVERED' })).status, 422);
  assert.equal((await put('/verify-pin', { pin: '0000' })).status, 400);
  assert.equal((await put('/status', { status: 'SHIPPED' })).json.status, 'success');
  assert.equal((await put('/status', { status: 'SHIPPED' })).status, 400);
  const shipped = await byNum('ORD-0101-1');
  assert.match(shipped.delivery_pin, /^\d{4}$/);
  const wrong = shipped.delivery_pin === '0000' ? '1111' : '0000';
  const refused = await put('/verify-pin', { pin: wrong });
  assert.equal(refused.status, 400);
  assert.match(refused.json.message, /Invalid delivery PIN/);
  assert.equal((await put('/verify-pin', { pin: Number(shipped.delivery_pin) })).status, 422);
  assert.equal((await put('/verify-pin', { pin: shipped.delivery_pin })).json.status, 'success');
  const delivered = await byNum('ORD-0101-1');
  assert.equal(delivered.status, 'DELIVERED');
  assert.ok(Date.parse(delivered.auto_complete_at) - Date.parse(delivered.delivered_at) === 3 * 24 * 3600 * 1000);
  const events = (await get(`/api/business-orders/${paid.id}/timeline`)).json.data.map((e) => e.event_type);
  assert.deepEqual(events.slice(0, 2), ['PIN_VERIFIED', 'ORDER_SHIPPED']);
});

test('the PIN that starts with 0 is kept as text', async () => {
  const sample = await byNum('ORD-0102-1');
  assert.equal(sample.delivery_pin, '0427');
  const reply = await s.call('PUT', `/api/business-orders/${sample.id}/verify-pin`, { token, body: { pin: '0427' } });
  assert.equal(reply.json.status, 'success');
});

test('an extension is answered once, while pending; accepting moves the deadline', async () => {
  const sample = await byNum('ORD-0103-1');
  const answer = (accept) => s.call('POST', `/api/business-orders/${sample.id}/respond-extension`, { token, body: { accept } });
  assert.equal((await answer('yes')).status, 422);
  assert.equal((await answer(true)).json.status, 'success');
  const after = await byNum('ORD-0103-1');
  assert.equal(after.extension_status, 'ACCEPTED');
  assert.equal(Date.parse(after.auto_confirm_at) - Date.parse(sample.auto_confirm_at), sample.requested_extension_days * 24 * 3600 * 1000);
  assert.equal((await answer(false)).status, 409);
});

test('quotes: the business list, a reply only on PENDING with whole minor units, a rejection only on PENDING', async () => {
  const list = (await get('/api/quotes/business')).json.data;
  assert.deepEqual(list.filter((q) => q.status === 'PENDING').map((q) => q.currency).sort(), ['NGN', 'USD']);
  assert.ok(list.every((q) => q.business_id === HARBOR && q.listing_name));
  const reply = (id, body) => s.call('PATCH', `/api/quotes/${id}/reply`, { token, body });
  assert.equal((await reply('quo-0101', { quoted_price: 19.99, seller_reply: '' })).status, 422);
  assert.equal((await reply('quo-0101', { quoted_price: 0 })).status, 422);
  assert.equal((await reply('quo-0101', { quoted_price: 1999, seller_reply: '' })).json.status, 'success');
  assert.equal((await reply('quo-0101', { quoted_price: 1999 })).status, 409);
  const row = (await s.call('GET', '/__sandbox/rows/quotes')).json.data.find((q) => q.id === 'quo-0101');
  assert.deepEqual([row.status, row.quoted_price, row.seller_reply], ['REPLIED', 1999, '']);
  assert.equal((await s.call('POST', '/api/quotes/quo-0103/reject', { token })).status, 409);
  assert.equal((await s.call('POST', '/api/quotes/quo-0102/reject', { token })).json.status, 'success');
  assert.equal((await s.call('POST', '/api/quotes/quo-0002/reject', { token })).status, 404);
});
