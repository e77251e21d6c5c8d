'use strict';

const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { ACCOUNTS, startSandbox, claimsOf, totp, wrongTotp } = require('./helpers');

describe('sign-in', () => {
  let s;
  before(async () => { s = await startSandbox(); });
  after(() => s.stop());

  test('refusals carry an error envelope and the right status', async () => {
    const cases = [
      [{}, 400],
      [{ email: 'buyer@tradvale.test' }, 400],
      [{ email: 'buyer@tradvale.test', password: 123 }, 400],
      [{ email: 'buyer@tradvale.test', password: 'wrong-password' }, 401],
      [{ email: 'nobody@tradvale.test', password: 'Buyer#2024' }, 401],
    ];
    for (const [body, status] of cases) {
      const reply = await s.call('POST', '/api/auth/login', { body });
      assert.equal(reply.status, status, JSON.stringify(body));
      assert.equal(reply.json.status, 'error');
      assert.equal(typeof reply.json.message, 'string');
      assert.equal(reply.json.access_token, undefined);
    }
  });

  test('the e-mail is matched whatever its case and surrounding blanks; the password exactly', async () => {
    const ok = await s.call('POST', '/api/auth/login', { body: { email: '  Buyer@Tradvale.TEST ', password: 'Buyer#2024' } });
    assert.equal(ok.status, 200);
    const padded = await s.call('POST', '/api/auth/login', { body: { email: 'buyer@tradvale.test', password: ' Buyer#2024' } });
    assert.equal(padded.status, 401);
  });

  test('tokens carry the claims the app copies, role and business from the membership', async () => {
    const expected = {
      buyer: { role: undefined, business_id: undefined },
      merchant: { role: 'merchant', business_id: 'biz-greenleaf-0001', business_name: 'Greenleaf Grocers' },
      cashier: { role: 'CASHIER', business_id: 'biz-greenleaf-0001' },
      salesrep: { role: 'SALES_REP', business_id: 'biz-greenleaf-0001' },
    };
    for (const [name, want] of Object.entries(expected)) {
      const reply = await s.login(ACCOUNTS[name]);
      assert.equal(reply.default_currency, 'NGN');
      const claims = claimsOf(reply.access_token);
      assert.equal(claims.user_email, ACCOUNTS[name].email);
      for (const key of ['sub', 'user_name', 'first_name', 'last_name', 'phone', 'phone_country_code']) {
        assert.equal(typeof claims[key], 'string', `${name} ${key}`);
      }
      for (const [key, value] of Object.entries(want)) assert.equal(claims[key], value, `${name} ${key}`);
      assert.ok(claims.exp > Date.now() / 1000);
      assert.ok(claimsOf(reply.refresh_token).exp > claims.exp, 'the refresh token outlives the access token');
    }
  });

  test('two-factor sign-in: a temporary token first, then the authenticator code', async () => {
    const { email, password, secret } = ACCOUNTS.twofactor;
    const first = await s.call('POST', '/api/auth/login', { body: { email, password } });
    assert.equal(first.status, 200);
    assert.equal(first.json.status, '2fa_required');
    assert.equal(first.json.access_token, undefined);
    const tempToken = first.json.temp_token;
    assert.equal(typeof tempToken, 'string');

    const wrong = await s.call('POST', '/api/auth/2fa/login-verify', { body: { temp_token: tempToken, otp: wrongTotp(secret) } });
    assert.equal(wrong.status, 400);
    assert.equal(wrong.json.status, 'error');

    // An access token is not a temporary token.
    const buyer = await s.login(ACCOUNTS.buyer);
    const forged = await s.call('POST', '/api/auth/2fa/login-verify', { body: { temp_token: buyer.access_token, otp: totp(secret) } });
    assert.equal(forged.status, 401);
    const empty = await s.call('POST', '/api/auth/2fa/login-verify', { body: { temp_token: '', otp: totp(secret) } });
    assert.equal(empty.status, 401);

    const ok = await s.call('POST', '/api/auth/2fa/login-verify', { body: { temp_token: tempToken, otp: totp(secret) } });
    assert.equal(ok.status, 200);
    assert.equal(ok.json.status, 'success');
    assert.equal(claimsOf(ok.json.access_token).user_email, email);
    assert.equal(ok.json.default_currency, 'USD');
  });
});

describe('token renewal', () => {
  const ttl = 3;
  let s;
  before(async () => { s = await startSandbox({ accessTtl: ttl }); });
  after(() => s.stop());

  test('an expired access token is refused and renewal rotates the refresh token', async () => {
    const session = await s.login(ACCOUNTS.merchant);
    const claims = claimsOf(session.access_token);
    assert.equal(claims.exp - claims.iat, ttl);
    await new Promise((r) => setTimeout(r, ttl * 1000 + 1100));
    const expired = await s.call('GET', '/api/auth/profile', { token: session.access_token });
    assert.equal(expired.status, 401);

    const renewed = await s.call('POST', '/api/auth/token/refresh', { body: { refresh_token: session.refresh_token } });
    assert.equal(renewed.status, 200);
    assert.equal(renewed.json.status, 'success');
    assert.equal(claimsOf(renewed.json.access_token).role, 'merchant');
    assert.notEqual(renewed.json.refresh_token, session.refresh_token);
    const profile = await s.call('GET', '/api/auth/profile', { token: renewed.json.access_token });
    assert.equal(profile.status, 200);

    // The retired token cannot renew a second time; its successor can.
    const replay = await s.call('POST', '/api/auth/token/refresh', { body: { refresh_token: session.refresh_token } });
    assert.equal(replay.status, 401);
    assert.equal(replay.json.status, 'error');
    const next = await s.call('POST', '/api/auth/token/refresh', { body: { refresh_token: renewed.json.refresh_token } });
    assert.equal(next.status, 200);
  });

  test('renewal refuses what is not a live refresh token', async () => {
    const session = await s.login(ACCOUNTS.buyer);
    for (const body of [{}, { refresh_token: '' }, { refresh_token: 'a.b.c' }, { refresh_token: session.access_token }]) {
      const reply = await s.call('POST', '/api/auth/token/refresh', { body });
      assert.equal(reply.status, 401, JSON.stringify(body));
    }
  });

  test('the sandbox route revokes every refresh token of a user', async () => {
    const a = await s.login(ACCOUNTS.cashier);
    const b = await s.login(ACCOUNTS.cashier);
    const revoke = await s.call('POST', '/__sandbox/users/cashier@tradvale.test/revoke-refresh-tokens');
    assert.equal(revoke.json.data.revoked, 2);
    for (const token of [a.refresh_token, b.refresh_token]) {
      const reply = await s.call('POST', '/api/auth/token/refresh', { body: { refresh_token: token } });
      assert.equal(reply.status, 401);
    }
  });

});

describe('sign-out', () => {
  let s;
  before(async () => { s = await startSandbox(); });
  after(() => s.stop());

  test('sign-out ends its own session only', async () => {
    const mine = await s.login(ACCOUNTS.salesrep);
    const other = await s.login(ACCOUNTS.buyer);
    // Someone else's refresh token is not ended by my sign-out.
    const foreign = await s.call('POST', '/api/auth/logout', { token: mine.access_token, body: { refresh_token: other.refresh_token } });
    assert.equal(foreign.status, 200);
    const otherRenews = await s.call('POST', '/api/auth/token/refresh', { body: { refresh_token: other.refresh_token } });
    assert.equal(otherRenews.status, 200);

    const out = await s.call('POST', '/api/auth/logout', { token: mine.access_token, body: { refresh_token: mine.refresh_token } });
    assert.equal(out.status, 200);
    const after = await s.call('POST', '/api/auth/token/refresh', { body: { refresh_token: mine.refresh_token } });
    assert.equal(after.status, 401);

    const anonymous = await s.call('POST', '/api/auth/logout', { body: { refresh_token: '' } });
    assert.equal(anonymous.status, 401);
  });
});

describe('registration and recovery', () => {
  let s;
  before(async () => { s = await startSandbox(); });
  after(() => s.stop());

  const newcomer = {
    first_name: ' Ngozi ', last_name: ' Adeyemi ', email: ' Ngozi@Example.COM ', phone: ' 8020000000 ',
    phone_country_code: '+234', password: 'Newcomer#1',
  };

  test('registration creates an account that can sign in, and e-mails a verification link', async () => {
    const reply = await s.call('POST', '/api/auth/register', { body: newcomer });
    assert.equal(reply.status, 201);
    assert.equal(reply.json.status, 'success');
    assert.equal(reply.json.data.email, 'ngozi@example.com');

    const session = await s.login({ email: 'ngozi@example.com', password: 'Newcomer#1' });
    const profile = await s.call('GET', '/api/auth/profile', { token: session.access_token });
    assert.equal(profile.json.data.first_name, 'Ngozi');
    assert.equal(profile.json.data.is_email_verified, false);
    assert.equal(claimsOf(session.access_token).role, undefined);

    const mail = (await s.call('GET', '/__sandbox/mail')).json.data.filter((m) => m.to === 'ngozi@example.com');
    assert.equal(mail.length, 1);
    const link = new URL(mail[0].link);
    assert.equal(link.origin, s.base);
    assert.equal((await s.call('GET', link.pathname + link.search)).status, 200);
    const verified = await s.call('GET', '/api/auth/profile', { token: session.access_token });
    assert.equal(verified.json.data.is_email_verified, true);
  });

  test('registration refusals', async () => {
    const cases = [
      [{ ...newcomer, email: 'ngozi@example.com' }, 409],
      [{ ...newcomer, email: 'other@example.com', password: 'short' }, 400],
      [{ ...newcomer, email: 'other@example.com', first_name: '   ' }, 400],
      [{ ...newcomer, email: 'not-an-address' }, 400],
      [{ ...newcomer, email: 'other@example.com', phone: 8020000000 }, 400],
    ];
    for (const [body, status] of cases) {
      const reply = await s.call('POST', '/api/auth/register', { body });
      assert.equal(reply.status, status, JSON.stringify(body));
      assert.equal(reply.json.status, 'error');
    }
  });

  test('password recovery answers alike for unknown e-mails and resets through the e-mailed link', async () => {
    const before = (await s.call('GET', '/__sandbox/mail')).json.data.length;
    const unknown = await s.call('POST', '/api/auth/password-reset/request', { body: { email: 'ghost@example.com' } });
    const known = await s.call('POST', '/api/auth/password-reset/request', { body: { email: 'BUYER@tradvale.test' } });
    assert.equal(unknown.status, 200);
    assert.deepEqual(unknown.json, known.json);
    const mail = (await s.call('GET', '/__sandbox/mail')).json.data;
    assert.equal(mail.length, before + 1);
    assert.equal(mail.at(-1).to, 'buyer@tradvale.test');

    const oldSession = await s.login(ACCOUNTS.buyer);
    const token = new URL(mail.at(-1).link).searchParams.get('token');
    const reset = await s.call('POST', '/api/auth/password-reset/confirm', { body: { token, new_password: 'Buyer#2025' } });
    assert.equal(reset.status, 200);
    const again = await s.call('POST', '/api/auth/password-reset/confirm', { body: { token, new_password: 'Buyer#2026' } });
    assert.equal(again.status, 400, 'a reset link works once');
    await s.login({ email: 'buyer@tradvale.test', password: 'Buyer#2025' });
    const renew = await s.call('POST', '/api/auth/token/refresh', { body: { refresh_token: oldSession.refresh_token } });
    assert.equal(renew.status, 401, 'a reset ends the sessions opened with the old password');
  });
});
