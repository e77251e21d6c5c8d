'use strict';
// Ad credit and campaigns: launching for an own published listing, clicks
// that spend the bid, funding by e-mailed code and through the payment page.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { ACCOUNTS, startSandbox } = require('./helpers');

let s;
let token;
before(async () => {
  s = await startSandbox();
  token = await s.tokenFor(ACCOUNTS.merchant, 'biz-greenleaf-0001');
});
after(() => s.stop());

const balance = async () => (await s.call('GET', '/api/ad-campaigns/balance', { token })).json.data.balance_cents;

test('a campaign is launched for an own published listing and its clicks spend the bid', async () => {
  const refused = [
    { listing_id: 'lst-harbor-0001', daily_budget: 1000, bid_amount: 10, is_featured: false },
    { listing_id: 'lst-gl-0001', daily_budget: 0, bid_amount: 10, is_featured: false },
    { listing_id: 'lst-gl-0001', daily_budget: 1000, bid_amount: 0.5, is_featured: false },
  ];
  for (const body of refused) assert.equal((await s.call('POST', '/api/ad-campaigns/', { token, body })).status, 422);
  const launched = await s.call('POST', '/api/ad-campaigns/', {
    token, body: { listing_id: 'lst-gl-0001', daily_budget: 1000, bid_amount: 25, is_featured: true },
  });
  assert.equal(launched.json.status, 'success');
  const id = launched.json.data.id;
  await s.call('POST', `/api/ad-campaigns/${id}/click`);
  await s.call('POST', `/api/ad-campaigns/${id}/click`);
  const campaigns = (await s.call('GET', '/api/ad-campaigns/', { token })).json.data;
  const mine = campaigns.find((c) => c.id === id);
  assert.deepEqual([mine.listing_name, mine.status, mine.clicks, mine.spend_cents, mine.daily_budget, mine.is_featured],
    ['Roma Tomatoes (1 kg)', 'ACTIVE', 2, 50, 1000, true]);
});

test('wallet funding: a wrong code is refused, the mailed code funds the credit', async () => {
  const before = await balance();
  assert.equal((await s.call('POST', '/api/ad-campaigns/fund/request', { token, body: { amount_cents: -1 } })).status, 422);
  const asked = await s.call('POST', '/api/ad-campaigns/fund/request', { token, body: { amount_cents: 250 } });
  assert.equal(asked.json.status, 'success');
  const code = (await s.call('GET', '/__sandbox/ad-funding')).json.data.find((f) => f.state === 'PENDING' && f.kind === 'wallet').code;
  const wrong = code === '000000' ? '111111' : '000000';
  assert.equal((await s.call('POST', '/api/ad-campaigns/fund/verify', { token, body: { otp: wrong } })).json.message, 'Invalid or expired OTP');
  assert.equal((await s.call('POST', '/api/ad-campaigns/fund/verify', { token, body: { otp: code } })).json.status, 'success');
  assert.equal(await balance(), before + 250);
});

test('gateway funding is credited only once the page was paid', async () => {
  const before = await balance();
  const started = await s.call('POST', '/api/ad-campaigns/fund/gateway/initialize', { token, body: { amount_cents: 1029 } });
  const link = new URL(started.json.data.payment_link);
  const id = link.pathname.split('/').pop();
  assert.equal((await s.call('POST', '/api/ad-campaigns/fund/gateway/verify', { token, body: { transaction_id: id } })).status, 400);
  const paid = await fetch(link, {
    method: 'POST', redirect: 'manual', body: 'result=pay', headers: { 'content-type': 'application/x-www-form-urlencoded' },
  });
  assert.equal(paid.status, 302);
  const to = new URL(paid.headers.get('location'));
  assert.equal(to.pathname, '/business/ad-campaigns/verify');
  assert.equal(to.searchParams.get('status'), 'successful');
  assert.equal(to.searchParams.get('transaction_id'), id);
  assert.equal((await s.call('POST', '/api/ad-campaigns/fund/gateway/verify', { token, body: { transaction_id: id } })).json.status, 'success');
  assert.equal(await balance(), before + 1029);
  assert.equal((await s.call('POST', '/api/ad-campaigns/fund/gateway/verify', { token, body: { transaction_id: id } })).status, 400);
});
