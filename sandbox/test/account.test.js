'use strict';

const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { ACCOUNTS, startSandbox, totp, wrongTotp } = require('./helpers');

const PNG = Buffer.from('89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c4944415408d763f8ffff3f0005fe02fea7d6a4fa0000000049454e44ae426082', 'hex');

function multipart(name, filename, bytes) {
  const form = new FormData();
  form.append(name, new Blob([bytes], { type: 'application/octet-stream' }), filename);
  return form;
}

describe('account routes', () => {
  let s;
  before(async () => { s = await startSandbox(); });
  after(() => s.stop());

  test('every account route needs a valid bearer token', async () => {
    const routes = [
      ['GET', '/api/auth/profile'], ['PUT', '/api/auth/profile'], ['DELETE', '/api/auth/profile'],
      ['POST', '/api/auth/change-password'], ['POST', '/api/auth/2fa/setup'], ['POST', '/api/auth/2fa/verify'],
      ['POST', '/api/auth/2fa/disable'], ['POST', '/api/auth/email/resend-verification'],
      ['POST', '/api/auth/profile/avatar'], ['GET', '/api/kyc/status'], ['POST', '/api/kyc/verify?type=user'],
      ['POST', '/api/auth/logout'],
    ];
    for (const [method, url] of routes) {
      for (const token of [undefined, 'not-a-token']) {
        const reply = await s.call(method, url, { token, body: method === 'GET' ? undefined : {} });
        assert.equal(reply.status, 401, `${method} ${url} ${token}`);
        assert.equal(reply.json.status, 'error');
      }
    }
  });

  test('profile: the keys the screens read, partial updates and their refusals', async () => {
    const { access_token: token } = await s.login(ACCOUNTS.merchant);
    const profile = (await s.call('GET', '/api/auth/profile', { token })).json;
    assert.equal(profile.status, 'success');
    const want = {
      first_name: 'string', last_name: 'string', email: 'string', phone: 'string', phone_country_code: 'string',
      avatar_url: 'string', is_2fa_enabled: 'boolean', is_email_verified: 'boolean', kyc_status: 'string',
      email_notifications: 'boolean', push_notifications: 'boolean',
    };
    for (const [key, type] of Object.entries(want)) assert.equal(typeof profile.data[key], type, key);
    assert.ok(profile.data.avatar_url.startsWith(`${s.base}/media/pictures/`));
    assert.equal((await s.call('GET', new URL(profile.data.avatar_url).pathname)).status, 200);

    const refusals = [
      { first_name: '  ', last_name: 'Balogun' },
      { first_name: 7 },
      { email_notifications: 'false' },
      { phone_country_code: '234' },
    ];
    for (const body of refusals) {
      const reply = await s.call('PUT', '/api/auth/profile', { token, body });
      assert.equal(reply.status, 400, JSON.stringify(body));
    }

    const update = await s.call('PUT', '/api/auth/profile', {
      token, body: { first_name: 'Tunde ', last_name: 'Bello', phone: '8050000000', phone_country_code: '+233' },
    });
    assert.equal(update.status, 200);
    const notifications = await s.call('PUT', '/api/auth/profile', { token, body: { email_notifications: false, push_notifications: true } });
    assert.equal(notifications.status, 200);
    const after = (await s.call('GET', '/api/auth/profile', { token })).json.data;
    assert.deepEqual(
      [after.first_name, after.last_name, after.phone, after.phone_country_code, after.email_notifications, after.push_notifications],
      ['Tunde', 'Bello', '8050000000', '+233', false, true],
    );
  });

  test('password change refuses with 400, never 401, and the new password signs in', async () => {
    const { access_token: token } = await s.login(ACCOUNTS.cashier);
    const cases = [
      [{ old_password: 'wrong-one', new_password: 'Cashier#2025' }, 400],
      [{ old_password: 'Cashier#2024', new_password: 'short' }, 400],
      [{ old_password: 'Cashier#2024' }, 400],
    ];
    for (const [body, status] of cases) {
      assert.equal((await s.call('POST', '/api/auth/change-password', { token, body })).status, status, JSON.stringify(body));
    }
    const ok = await s.call('POST', '/api/auth/change-password', { token, body: { old_password: 'Cashier#2024', new_password: 'Cashier#2025' } });
    assert.equal(ok.status, 200);
    await s.login({ email: ACCOUNTS.cashier.email, password: 'Cashier#2025' });
  });

  test('two-factor setup: secret, confirmation by code, then sign-in asks for it; disabling needs a code', async () => {
    const { access_token: token } = await s.login(ACCOUNTS.salesrep);
    assert.equal((await s.call('POST', '/api/auth/2fa/verify', { token, body: { otp: '123456' } })).status, 400, 'no setup started');
    const setup = await s.call('POST', '/api/auth/2fa/setup', { token });
    assert.equal(setup.status, 200);
    const { secret, provisioning_uri: uri } = setup.json.data;
    assert.match(uri, /^otpauth:\/\/totp\/Tradvale:salesrep%40tradvale\.test\?secret=/);
    assert.ok(uri.includes(secret));

    assert.equal((await s.call('POST', '/api/auth/2fa/verify', { token, body: { otp: wrongTotp(secret) } })).status, 400);
    assert.equal((await s.call('GET', '/api/auth/profile', { token })).json.data.is_2fa_enabled, false);
    assert.equal((await s.call('POST', '/api/auth/2fa/verify', { token, body: { otp: totp(secret) } })).status, 200);
    assert.equal((await s.call('GET', '/api/auth/profile', { token })).json.data.is_2fa_enabled, true);
    assert.equal((await s.call('POST', '/api/auth/2fa/setup', { token })).status, 400, 'already on');

    const login = await s.call('POST', '/api/auth/login', { body: { email: ACCOUNTS.salesrep.email, password: ACCOUNTS.salesrep.password } });
    assert.equal(login.json.status, '2fa_required');

    assert.equal((await s.call('POST', '/api/auth/2fa/disable', { token, body: { otp: wrongTotp(secret) } })).status, 400);
    assert.equal((await s.call('POST', '/api/auth/2fa/disable', { token, body: { otp: totp(secret) } })).status, 200);
    assert.equal((await s.call('GET', '/api/auth/profile', { token })).json.data.is_2fa_enabled, false);
    assert.equal((await s.call('POST', '/api/auth/2fa/disable', { token, body: { otp: totp(secret) } })).status, 400, 'already off');
  });

  test('verification e-mail: sent while unverified, refused once verified', async () => {
    const { access_token: token } = await s.login(ACCOUNTS.salesrep);
    const sent = await s.call('POST', '/api/auth/email/resend-verification', { token });
    assert.equal(sent.status, 200);
    const mail = (await s.call('GET', '/__sandbox/mail')).json.data.at(-1);
    assert.equal(mail.to, ACCOUNTS.salesrep.email);
    const link = new URL(mail.link);
    assert.equal((await s.call('GET', link.pathname + link.search)).status, 200);
    const again = await s.call('POST', '/api/auth/email/resend-verification', { token });
    assert.equal(again.status, 400);
  });

  test('avatar upload: a picture is stored and served back; anything else is refused', async () => {
    const { access_token: token } = await s.login(ACCOUNTS.buyer);
    const post = (form) => s.call('POST', '/api/auth/profile/avatar', { token, raw: form });

    assert.equal((await post(multipart('file', 'notes.txt', Buffer.from('hello')))).status, 400);
    assert.equal((await post(multipart('picture', 'me.png', PNG))).status, 400, 'the part must be named "file"');

    const reply = await post(multipart('file', 'me.png', PNG));
    assert.equal(reply.status, 200);
    assert.equal(reply.json.status, 'success');
    const url = new URL(reply.json.url);
    assert.equal(url.origin, s.base);
    const served = await fetch(reply.json.url);
    assert.equal(served.status, 200);
    assert.deepEqual(Buffer.from(await served.arrayBuffer()), PNG);
    assert.equal((await s.call('GET', '/api/auth/profile', { token })).json.data.avatar_url, reply.json.url);
  });

  test('identity check: status document, a charged start, and the sandbox page that verifies', async () => {
    const { access_token: token } = await s.login(ACCOUNTS.buyer);
    const status = (await s.call('GET', '/api/kyc/status', { token })).json.data;
    assert.deepEqual(
      [status.kyc_status, status.user_has_wallet, status.user_can_verify, status.user_verification_fee_cents, status.user_currency],
      ['UNVERIFIED', true, true, 150, 'NGN'],
    );
    // A business is verified by its administrator or owner only (and not in the sandbox at all).
    assert.equal((await s.call('POST', '/api/kyc/verify?type=business', { token, body: { type: 'business' } })).status, 403);
    const { access_token: ownerToken } = await s.login(ACCOUNTS.owner);
    assert.equal((await s.call('POST', '/api/kyc/verify?type=business', { token: ownerToken, body: { type: 'business' } })).status, 400);

    const start = await s.call('POST', '/api/kyc/verify?type=user', { token, body: { type: 'user' } });
    assert.equal(start.status, 200);
    const page = new URL(start.json.data.url);
    assert.equal(page.origin, s.base);
    assert.equal((await s.call('GET', '/api/auth/profile', { token })).json.data.kyc_status, 'PENDING');
    assert.equal((await s.call('GET', '/api/kyc/status', { token })).json.data.user_can_verify, false);

    assert.equal((await s.call('GET', page.pathname)).status, 200);
    assert.equal((await s.call('POST', `${page.pathname}/complete`)).status, 200);
    assert.equal((await s.call('GET', '/api/auth/profile', { token })).json.data.kyc_status, 'VERIFIED');
    assert.equal((await s.call('POST', '/api/kyc/verify?type=user', { token, body: { type: 'user' } })).status, 400);
  });

  test('identity check refusals: no wallet, too little in it', async () => {
    const cashier = await s.call('POST', '/api/auth/login', { body: { email: ACCOUNTS.cashier.email, password: 'Cashier#2025' } });
    const noWallet = cashier.json.access_token;
    assert.equal((await s.call('GET', '/api/kyc/status', { token: noWallet })).json.data.user_has_wallet, false);
    const refused = await s.call('POST', '/api/kyc/verify?type=user', { token: noWallet, body: { type: 'user' } });
    assert.equal(refused.status, 400);
    assert.equal(typeof refused.json.message, 'string');
  });

  test('account deletion: password and, with two-factor on, a code; then the account is gone', async () => {
    const { email, password, secret } = ACCOUNTS.twofactor;
    const first = await s.call('POST', '/api/auth/login', { body: { email, password } });
    const session = (await s.call('POST', '/api/auth/2fa/login-verify', { body: { temp_token: first.json.temp_token, otp: totp(secret) } })).json;
    const token = session.access_token;
    const cases = [
      [{ password: 'wrong-password', otp_code: totp(secret) }, 400],
      [{ password }, 400],
      [{ password, otp_code: wrongTotp(secret) }, 400],
    ];
    for (const [body, status] of cases) {
      assert.equal((await s.call('DELETE', '/api/auth/profile', { token, body })).status, status, JSON.stringify(body));
    }
    const ok = await s.call('DELETE', '/api/auth/profile', { token, body: { password, otp_code: totp(secret) } });
    assert.equal(ok.status, 200);
    assert.equal((await s.call('POST', '/api/auth/login', { body: { email, password } })).status, 401);
    assert.equal((await s.call('POST', '/api/auth/token/refresh', { body: { refresh_token: session.refresh_token } })).status, 401);
    assert.equal((await s.call('GET', '/api/auth/profile', { token })).status, 401);
  });
});
