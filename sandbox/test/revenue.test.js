'use strict';
// The business revenue wallet: banks confirmed by code, the fee rule, and the
// refusals of a withdrawal.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { ACCOUNTS, startSandbox } = require('./helpers');
const { feeOf } = require('../src/routes/revenue');

let s;
let token;
before(async () => {
  s = await startSandbox();
  token = await s.tokenFor(ACCOUNTS.merchant, 'biz-greenleaf-0001');
});
after(() => s.stop());

const ngnBalance = async () => (await s.call('GET', '/api/payments/wallet/list?business_id=biz-greenleaf-0001&type=business', { token }))
  .json.data.find((w) => w.currency === 'NGN').balance_cents;

test('an NG account is resolved, added pending and verified with the mailed code', async () => {
  const countries = (await s.call('GET', '/api/payments/banks/supported-countries?currency=NGN', { token })).json.data;
  assert.deepEqual(countries.map((c) => c.code), ['NG']);
  const banks = (await s.call('GET', '/api/payments/banks/supported-list?country=NG', { token })).json.data;
  assert.ok(banks.some((b) => b.code === '058'));
  const resolved = await s.call('POST', '/api/payments/banks/resolve', { token, body: { account_number: '0123456789', bank_code: '058' } });
  assert.equal(resolved.json.data.account_name, 'ADAEZE OKAFOR');
  const added = await s.call('POST', '/api/payments/banks/add', {
    token,
    body: { business_id: 'biz-greenleaf-0001', country: 'NG', currency: 'NGN', account_name: 'ADAEZE OKAFOR', account_number: '0123456789', bank_name: 'GTBank', bank_code: '058' },
  });
  const id = added.json.data.bank_account_id;
  const listed = (await s.call('GET', '/api/payments/banks?currency=NGN&business_id=biz-greenleaf-0001', { token })).json.data;
  assert.equal(listed.find((b) => b.id === id).is_verified, false);
  assert.equal(listed.find((b) => b.id === id).otp, undefined);
  assert.equal((await s.call('POST', '/api/payments/withdrawals', { token, body: { bank_account_id: id, amount_cents: 100 } })).status, 422);
  const otp = (await s.call('GET', '/__sandbox/revenue')).json.data.banks.find((b) => b.id === id).otp;
  assert.equal((await s.call('POST', '/api/payments/banks/verify', { token, body: { bank_account_id: id, otp: '99999x' } })).status, 400);
  assert.equal((await s.call('POST', '/api/payments/banks/verify', { token, body: { bank_account_id: id, otp } })).json.status, 'success');

  // The withdrawal debits amount + fee; amount + fee above the balance is refused.
  const before = await ngnBalance();
  assert.equal((await s.call('GET', '/api/payments/withdrawals/fee?amount_cents=500000&currency=NGN', { token })).json.data.transfer_fee_cents, feeOf(500000));
  const done = await s.call('POST', '/api/payments/withdrawals', { token, body: { bank_account_id: id, amount_cents: 500000 } });
  assert.equal(done.json.status, 'success');
  assert.equal(await ngnBalance(), before - 500000 - feeOf(500000));
  // The list of one wallet's withdrawals holds only its currency.
  const listOf = async (currency) =>
    (await s.call('GET', `/api/payments/withdrawals?currency=${currency}&business_id=biz-greenleaf-0001`, { token })).json.data;
  assert.ok((await listOf('NGN')).some((w) => w.id === done.json.data.id));
  assert.ok((await listOf('USD')).every((w) => w.currency === 'USD'));
  assert.ok(!(await listOf('USD')).some((w) => w.id === done.json.data.id));
  const all = await ngnBalance();
  const tooMuch = await s.call('POST', '/api/payments/withdrawals', { token, body: { bank_account_id: id, amount_cents: all } });
  assert.equal(tooMuch.status, 422);
});

test('a sales representative sees the commission; an unverified e-mail is refused', async () => {
  const rep = await s.tokenFor(ACCOUNTS.salesrep, 'biz-greenleaf-0001');
  const wallets = (await s.call('GET', '/api/payments/wallet/list?type=business', { token: rep })).json.data;
  assert.deepEqual(wallets.map((w) => [w.currency, w.balance_cents]), [['NGN', 450000]]);
  await s.call('PUT', '/__sandbox/users/salesrep@tradvale.test/identity', { body: { kyc_status: 'VERIFIED' } });
  const refused = await s.call('POST', '/api/payments/withdrawals', { token: rep, body: { bank_account_id: 'x', amount_cents: 100 } });
  assert.equal(refused.json.code, 'EMAIL_NOT_VERIFIED');
});
