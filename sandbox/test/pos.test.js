'use strict';
// The counter sale's side of the sandbox: checked totals, the voucher that
// pays part of a sale, the user search's two key sets, and the sample data a
// cashier scans.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { ACCOUNTS, startSandbox } = require('./helpers');
const { percentOf } = require('../src/routes/sync');

const GREENLEAF = 'biz-greenleaf-0001';
let s;
let token;
before(async () => {
  s = await startSandbox();
  token = await s.tokenFor(ACCOUNTS.cashier, GREENLEAF);
});
after(() => s.stop());

const call = (method, url, body) => s.call(method, `/api${url}`, { token, body });
const rows = async (name) => (await s.call('GET', `/__sandbox/rows/${name}?business_id=${GREENLEAF}`)).json.data;

const sale = (id, total, extra = {}) => ({
  id, order_num: `TV-20260301-${id.slice(-6).toUpperCase()}`, total_amount: total, status: 'COMPLETED',
  payment_method: 'CASH', payment_status: 'PAID', checkout_currency: 'NGN', business_customer_id: null,
  location_id: 'br-greenleaf-lekki', pricing_mode: 'selling', is_pos: true,
  cart_items: [{ id: `${id}-i1`, sub_order_id: `${id}-s1`, listing_id: 'lst-gl-0001', business_id: GREENLEAF, quantity: 2, price: 10000 }],
  ...extra,
});

test('VAT is rounded like the counter: exact decimal, halves away from zero', () => {
  assert.deepEqual([percentOf(50, 15), percentOf(10000, 7.5), percentOf(20013, 7.5), percentOf(1, 0.4)], [8, 750, 1501, 0]);
});

test('a counter sale with a voucher lowers its balance once, and the pull brings it back', async () => {
  // 200.00 + 7.5 % VAT = 215.00; the voucher pays 50.00.
  const body = sale('ord-pos-000001', 16500, {
    business_customer_id: 'cus-gl-0003', applied_vouchers: { [GREENLEAF]: 'GLV-HALIMA' },
  });
  assert.equal((await call('POST', '/marketplace/checkout', body)).status, 201);
  assert.equal((await call('POST', '/marketplace/checkout', body)).json.message, 'Order already recorded');
  const halima = (await rows('business_customers')).find((c) => c.id === 'cus-gl-0003');
  assert.deepEqual([halima.voucher_balance, halima.total_spent], [50000 - 5000, 16500]);
  const pulled = (await call('GET', '/business-customers')).json.data.find((c) => c.id === 'cus-gl-0003');
  assert.equal(pulled.voucher_balance, 45000);
  const recorded = (await rows('sales')).filter((x) => x.order_id === 'ord-pos-000001');
  assert.equal(recorded.length, 1);
  assert.deepEqual([recorded[0].order.is_pos, recorded[0].applied_voucher], [true, 'GLV-HALIMA']);
});

test('a counter total that does not add up is refused', async () => {
  assert.equal((await call('POST', '/marketplace/checkout', sale('ord-pos-000002', 21501))).status, 422);
  assert.equal((await call('POST', '/marketplace/checkout', sale('ord-pos-000003', 20000))).status, 422);
  const wrongCode = sale('ord-pos-000004', 20000, { business_customer_id: 'cus-gl-0003', applied_vouchers: { [GREENLEAF]: 'NOPE' } });
  assert.equal((await call('POST', '/marketplace/checkout', wrongCode)).status, 422);
  assert.equal((await call('POST', '/marketplace/checkout', sale('ord-pos-000005', 21500))).status, 201);
});

test('a counter sale is checked against the VAT rate it carries, else the business rate', async () => {
  // Items 200.00: at its own 10 % the sale is 220.00, whatever the business's
  // rate is now; without a rate, Greenleaf's 7.5 % decides.
  const cases = [
    [{ vat_percentage: 10 }, 22000, 201],
    [{ vat_percentage: 10 }, 21500, 422],
    [{ vat_percentage: 0 }, 20000, 201],
    [{}, 21500, 201],
    [{ vat_percentage: 150 }, 50000, 422],
    [{ vat_percentage: -1 }, 19800, 422],
    [{ vat_percentage: '7.5' }, 21500, 422],
  ];
  for (const [i, [extra, total, status]] of cases.entries()) {
    const reply = await call('POST', '/marketplace/checkout', sale(`ord-vat-00000${i}`, total, extra));
    assert.equal(reply.status, status, `${JSON.stringify(extra)} ${total}: ${reply.json.message}`);
  }
});

test('a voucher pays within its balance, the business cap, and only while vouchers are on', async () => {
  const manager = await s.tokenFor(ACCOUNTS.merchant, GREENLEAF);
  const settings = (body) => s.call('PUT', '/api/business/settings', { token: manager, body });
  const emeka = (id, total) => sale(id, total, { business_customer_id: 'cus-gl-0002', applied_vouchers: { [GREENLEAF]: 'GLV-EMEKA' } });
  // 215.00 with VAT; Greenleaf lets a voucher pay half: 107.50 at most.
  assert.equal((await call('POST', '/marketplace/checkout', emeka('ord-cap-000001', 21500 - 10751))).status, 422);
  assert.equal((await call('POST', '/marketplace/checkout', emeka('ord-cap-000002', 21500 - 10750))).status, 201);
  // Emeka's 200.00 less 107.50 leaves 92.50: the next sale gets at most that.
  assert.equal((await call('POST', '/marketplace/checkout', emeka('ord-cap-000003', 21500 - 9251))).status, 422);
  assert.equal((await call('POST', '/marketplace/checkout', emeka('ord-cap-000004', 21500 - 9250))).status, 201);
  assert.equal((await rows('business_customers')).find((c) => c.id === 'cus-gl-0002').voucher_balance, 0);
  // Switched off, no voucher pays anything; a sale without one still goes.
  assert.equal((await settings({ enable_vouchers: false })).status, 200);
  const halima = sale('ord-cap-000005', 21000, { business_customer_id: 'cus-gl-0003', applied_vouchers: { [GREENLEAF]: 'GLV-HALIMA' } });
  const off = await call('POST', '/marketplace/checkout', halima);
  assert.deepEqual([off.status, off.json.message], [422, 'Vouchers are switched off for this business']);
  assert.equal((await call('POST', '/marketplace/checkout', sale('ord-cap-000006', 21500))).status, 201);
  assert.equal((await settings({ enable_vouchers: true })).status, 200);
  assert.equal((await call('POST', '/marketplace/checkout', halima)).status, 201);
});

test('a counter sale of another business is refused', async () => {
  const foreign = sale('ord-biz-000001', 21500);
  foreign.cart_items[0].business_id = 'biz-harbor-0002';
  assert.equal((await call('POST', '/marketplace/checkout', foreign)).status, 403);
  assert.equal((await call('POST', '/suppliers', { id: 'sup-biz-1', name: 'Elsewhere', business_id: 'biz-harbor-0002' })).status, 403);
  assert.ok(!(await rows('sales')).some((x) => x.order_id === 'ord-biz-000001'));
});

test('the user search answers both key sets', async () => {
  const found = (await call('GET', '/business-customers/search?query=stock%40tradvale')).json.users[0];
  assert.equal(found.name, `${found.first_name} ${found.last_name}`);
  assert.equal(found.phone, found.phone_number);
});

test('the sample catalogue carries EAN-13 codes, a below-cost product and a reused code', async () => {
  const listings = await rows('listings');
  const valid = (code) => /^\d{13}$/.test(code)
    && [...code].reduce((sum, d, i) => sum + Number(d) * (i % 2 ? 3 : 1), 0) % 10 === 0;
  assert.ok(listings.every((l) => valid(l.barcode)));
  assert.ok(listings.some((l) => l.item_type === 'PRODUCT' && !l.deleted_at && l.cost_price > l.selling_price));
  const deleted = listings.find((l) => l.deleted_at);
  assert.ok(listings.some((l) => !l.deleted_at && l.barcode === deleted.barcode));
  const settings = (await call('GET', '/business/settings/sync')).json.data;
  const mine = Array.isArray(settings) ? settings[0] : settings;
  assert.deepEqual([mine.vat_percentage, mine.default_currency, mine.voucher_max_usage_percentage], [7.5, 'NGN', 50]);
});
