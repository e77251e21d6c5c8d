'use strict';
// Sales representatives and their payouts, and the sales window's figures.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { ACCOUNTS, startSandbox } = require('./helpers');

const GREENLEAF = 'biz-greenleaf-0001';
const REP = 'stf-greenleaf-salesrep';
let s;
let owner;
before(async () => {
  s = await startSandbox();
  owner = await s.tokenFor(ACCOUNTS.merchant, GREENLEAF);
});
after(() => s.stop());

const call = (method, url, body, token = owner) => s.call(method, `/api${url}`, { token, body });
const reps = async () => (await call('GET', '/staff/sales-reps')).json.data;
const repOf = async (id) => (await reps()).find((r) => r.id === id);
const lastCode = async () => {
  const mail = (await s.call('GET', '/__sandbox/mail')).json.data;
  return /(\d{6})/.exec(mail[mail.length - 1].link)[1];
};

test('the list: owed, settled and inactive representatives in minor units with the currency', async () => {
  const reply = (await call('GET', '/staff/sales-reps')).json;
  assert.equal(reply.currency, 'NGN');
  const byId = Object.fromEntries(reply.data.map((r) => [r.id, r]));
  assert.ok(Number.isInteger(byId[REP].unpaid_commission) && byId[REP].unpaid_commission > 0);
  assert.equal(byId[REP].affiliate_code, 'REP-GREENLEAF');
  assert.ok(byId['stf-greenleaf-rep-bisi'].unpaid_commission > 0);
  assert.equal(byId['stf-greenleaf-rep-ife'].unpaid_commission, 0);
  assert.equal(byId['stf-greenleaf-rep-sade'].is_active, false);
  const rep = await s.tokenFor(ACCOUNTS.salesrep, GREENLEAF);
  assert.equal((await call('GET', '/staff/sales-reps', undefined, rep)).status, 403);
});

test('a wallet payout needs the mailed code and clears what is owed', async () => {
  assert.equal((await call('POST', `/staff/${REP}/payout/confirm`, { otp: '000000', method: 'wallet' })).status, 400);
  const requested = await call('POST', `/staff/${REP}/payout/request-otp`);
  assert.deepEqual([requested.status, requested.json.status], [200, 'success']);
  const code = await lastCode();
  const wrong = await call('POST', `/staff/${REP}/payout/confirm`, { otp: code === '111111' ? '222222' : '111111', method: 'wallet' });
  assert.deepEqual([wrong.status, wrong.json.message], [400, 'Invalid or expired OTP']);
  // The mailed code is no permit code.
  assert.equal((await call('POST', `/staff/${REP}/payout/confirm`, { otp: code, method: 'manual' })).status, 400);
  const paid = await call('POST', `/staff/${REP}/payout/confirm`, { otp: code, method: 'wallet' });
  assert.deepEqual(paid.json, { status: 'success', message: 'Payout successful' });
  assert.equal((await repOf(REP)).unpaid_commission, 0);
  assert.equal((await call('POST', `/staff/${REP}/payout/confirm`, { otp: code, method: 'wallet' })).status, 400);
});

test('a cash payout takes the representative\'s own permit code once', async () => {
  const rep = await s.tokenFor(ACCOUNTS.salesrep, GREENLEAF);
  const other = await call('POST', '/staff/stf-greenleaf-rep-bisi/permit-code', undefined, rep);
  assert.equal(other.status, 403);
  // The representative paid through the wallet is owed nothing now.
  const first = (await call('POST', `/staff/${REP}/permit-code`, undefined, rep)).json.data.code;
  const nothingOwed = await call('POST', `/staff/${REP}/payout/confirm`, { otp: first, method: 'manual' });
  assert.deepEqual([nothingOwed.status, nothingOwed.json.message], [400, 'Nothing is owed to this sales representative']);
  // Bisi's own code, issued by the sandbox as Bisi's portal would.
  s.sandbox.store.data.permit_codes['stf-greenleaf-rep-bisi'] = { code: '424242', expires: Date.now() + 60000 };
  const paid = await call('POST', '/staff/stf-greenleaf-rep-bisi/payout/confirm', { otp: '424242', method: 'manual' });
  assert.equal(paid.json.status, 'success');
  assert.equal((await repOf('stf-greenleaf-rep-bisi')).unpaid_commission, 0);
  assert.equal((await call('POST', '/staff/stf-greenleaf-rep-bisi/payout/confirm', { otp: '424242', method: 'manual' })).status, 400);
});

test('the sales window: a range with an exclusive end, its page and its figures in minor units', async () => {
  const all = (await call('GET', '/business-orders/sales?limit=1000')).json.data;
  const times = all.items.map((x) => Date.parse(x.created_at)).sort((a, b) => a - b);
  const [start, end] = [new Date(times[2]).toISOString(), new Date(times[5]).toISOString()];
  const query = `start_date=${encodeURIComponent(start)}&end_date=${encodeURIComponent(end)}`;
  const range = (await call('GET', `/business-orders/sales?page=1&limit=2&${query}`)).json.data;
  assert.equal(range.metrics.order_count, 3);
  assert.equal(range.items.length, 2);
  const page2 = (await call('GET', `/business-orders/sales?page=2&limit=2&${query}`)).json.data;
  assert.equal(page2.items.length, 1);
  const inRange = all.items.filter((x) => Date.parse(x.created_at) >= times[2] && Date.parse(x.created_at) < times[5]);
  assert.equal(range.metrics.total_sales, inRange.reduce((sum, x) => sum + x.subtotal, 0));
  for (const sale of [...range.items, ...page2.items]) {
    assert.ok(typeof sale.customer_name === 'string' && sale.customer_name.length > 0);
    assert.ok(Number.isInteger(sale.affiliate_commission));
    if (!sale.affiliate_code) assert.equal(sale.affiliate_commission, 0);
    for (const item of sale.items) assert.equal(item.total_price, item.unit_price * item.quantity);
  }
  assert.equal((await call('GET', '/business-orders/sales?end_date=soon')).status, 400);
});
