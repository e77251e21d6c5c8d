'use strict';
// Memberships, the business switch, creating a business, currencies,
// settings and the dashboard figures.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { ACCOUNTS, startSandbox, claimsOf } = require('./helpers');

let s;
before(async () => { s = await startSandbox(); });
after(() => s.stop());

test('memberships list every business of the user, inactive ones included, and a control answers a bare list', async () => {
  const token = (await s.login(ACCOUNTS.salesrep)).access_token;
  const reply = await s.call('GET', '/api/business/memberships', { token });
  assert.equal(reply.json.status, 'success');
  assert.deepEqual(reply.json.data.map((m) => [m.business_id, m.role, m.is_active]),
    [['biz-greenleaf-0001', 'SALES_REP', true], ['biz-harbor-0002', 'CASHIER', false]]);
  assert.ok(reply.json.data.every((m) => m.name));

  await s.call('POST', '/__sandbox/controls/memberships-bare', { body: { bare: true } });
  const bare = await s.call('GET', '/api/business/memberships', { token });
  assert.ok(Array.isArray(bare.json) && bare.json.length === 2);
  await s.call('POST', '/__sandbox/controls/memberships-bare', { body: { bare: false } });
  assert.equal((await s.call('GET', '/api/business/memberships')).status, 401);
});

test('the switch: a member gets the business in the claims, {} a personal token, others 403', async () => {
  const session = await s.login(ACCOUNTS.owner);
  assert.equal(claimsOf(session.access_token).role, 'ADMIN');
  const sw = (body) => s.call('POST', '/api/business/switch', { token: session.access_token, body });

  const cashier = await sw({ business_id: 'biz-greenleaf-0001' });
  assert.equal(cashier.status, 200);
  assert.deepEqual(
    ((c) => [c.business_id, c.business_name, c.role])(claimsOf(cashier.json.access_token)),
    ['biz-greenleaf-0001', 'Greenleaf Grocers', 'CASHIER'],
  );
  // A renewal keeps the business the user switched to.
  const renewed = await s.call('POST', '/api/auth/token/refresh', { body: { refresh_token: session.refresh_token } });
  assert.equal(claimsOf(renewed.json.access_token).business_id, 'biz-greenleaf-0001');

  const personal = await sw({});
  const claims = claimsOf(personal.json.access_token);
  assert.equal(personal.json.status, 'success');
  assert.equal(claims.business_id, undefined);
  assert.equal(claims.role, undefined);
  assert.equal(claims.sub, 'usr-owner-0001');

  const salesrep = (await s.login(ACCOUNTS.salesrep)).access_token;
  for (const [token, body, status] of [
    [session.access_token, { business_id: 'biz-nope' }, 403],
    [salesrep, { business_id: 'biz-harbor-0002' }, 403], // inactive membership
    [session.access_token, { business_id: 42 }, 400],
  ]) {
    const reply = await s.call('POST', '/api/business/switch', { token, body });
    assert.equal(reply.status, status, JSON.stringify(body));
    assert.equal(reply.json.status, 'error');
    assert.ok(reply.json.message);
    assert.equal(reply.json.access_token, undefined);
  }
  // A personal token reaches no business route.
  assert.equal((await s.call('GET', '/api/business/settings', { token: personal.json.access_token })).status, 403);
});

test('creating a business: settings, primary branch, ADMIN membership and a token for it', async () => {
  const token = (await s.login(ACCOUNTS.buyer)).access_token;
  const body = {
    business_name: 'Ada Bakes', subdomain: 'Ada-Bakes', default_currency: 'GHS', location_name: 'Osu', address: 'Oxford St',
    formatted_address: 'Oxford St, Osu, Accra', latitude: 5.556, longitude: -0.182, city_id: 42410, country_id: '83',
    state: 'Greater Accra', city: 'Accra', phone: '+233201234567',
  };
  const created = await s.call('POST', '/api/business/', { token, body });
  assert.equal(created.status, 201);
  const { business_id: id, access_token: access } = created.json.data;
  assert.deepEqual(((c) => [c.business_id, c.business_name, c.role])(claimsOf(access)), [id, 'Ada Bakes', 'ADMIN']);

  const settings = (await s.call('GET', '/api/business/settings', { token: access })).json.data;
  assert.equal(settings.subdomain, 'ada-bakes');
  assert.equal(settings.default_currency, 'GHS');
  const branches = (await s.call('GET', '/api/locations', { token: access })).json.data;
  assert.equal(branches.length, 1);
  assert.deepEqual([branches[0].name, branches[0].is_primary, branches[0].latitude, branches[0].city], ['Osu', true, 5.556, 'Accra']);
  const memberships = (await s.call('GET', '/api/business/memberships', { token })).json.data;
  assert.ok(memberships.some((m) => m.business_id === id && m.role === 'ADMIN'));

  const taken = await s.call('POST', '/api/business/', { token, body: { ...body, subdomain: 'greenleaf' } });
  assert.deepEqual([taken.status, taken.json.message], [409, 'Subdomain is already taken']);
  const newbie = (await s.login(ACCOUNTS.newbie)).access_token;
  const unverified = await s.call('POST', '/api/business/', { token: newbie, body: { ...body, subdomain: 'newbie-shop' } });
  assert.equal(unverified.json.code, 'EMAIL_NOT_VERIFIED');
  assert.equal(unverified.json.status, 'error');
  const bad = await s.call('POST', '/api/business/', { token, body: { ...body, subdomain: 'has space' } });
  assert.equal(bad.status, 400);
});

test('currencies need no token; settings updates check types and subdomains', async () => {
  const currencies = await s.call('GET', '/api/business/currencies');
  assert.ok(currencies.json.data.some((c) => c.code === 'NGN' && c.symbol === '₦' && c.name));

  const token = await s.tokenFor(ACCOUNTS.owner, 'biz-harbor-0002');
  const put = (body) => s.call('PUT', '/api/business/settings', { token, body });
  assert.equal((await put({ vat_percentage: 7.5, default_currency: 'USD' })).json.data.vat_percentage, 7.5);
  for (const [body, status] of [[{ vat_percentage: '7.5' }, 422], [{ subdomain: 'kente-corner' }, 409], [{ name: ' ' }, 422]]) {
    assert.equal((await put(body)).status, status, JSON.stringify(body));
  }
  const stats = (await s.call('GET', '/api/business-orders/dashboard-stats', { token })).json.data;
  assert.equal(stats.business_currency, 'USD');
  assert.equal(stats.business_subdomain, 'harbor-hardware');
});

test('dashboard figures follow the state and the caller\'s role', async () => {
  const admin = (await s.login(ACCOUNTS.merchant)).access_token;
  const rep = (await s.login(ACCOUNTS.salesrep)).access_token;
  const stats = async (token) => (await s.call('GET', '/api/business-orders/dashboard-stats', { token })).json.data;
  const sales = (await s.call('GET', '/__sandbox/rows/sales?business_id=biz-greenleaf-0001')).json.data;
  const today = new Date().toISOString().slice(0, 10);
  const todays = sales.filter((x) => x.created_at.startsWith(today));
  assert.ok(todays.length > 0);

  const a = await stats(admin);
  assert.equal(a.todays_sales, todays.reduce((sum, x) => sum + x.subtotal, 0) / 100);
  assert.equal(a.inventory_count, 39);
  assert.equal(a.pending_quotes, 1);
  assert.equal(a.affiliate_code, '');
  assert.equal(a.staff_id, 'stf-greenleaf-merchant');

  const r = await stats(rep);
  assert.equal(r.affiliate_code, 'REP-GREENLEAF');
  assert.equal(r.staff_id, 'stf-greenleaf-salesrep');
  assert.equal(r.total_affiliate_sales_count, sales.filter((x) => x.affiliate_code === 'REP-GREENLEAF').length);
  assert.ok(r.affiliate_listings_count > 0);
});

test('sign-out is recorded', async () => {
  const session = await s.login(ACCOUNTS.cashier);
  await s.call('POST', '/api/auth/logout', { token: session.access_token, body: { refresh_token: session.refresh_token } });
  const logouts = (await s.call('GET', '/__sandbox/logouts')).json.data;
  assert.ok(logouts.some((l) => l.email === ACCOUNTS.cashier.email));
});
