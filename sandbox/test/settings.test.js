'use strict';
// The business settings screen's rules: invitations, resends by address,
// unique branch names and the one main branch.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { ACCOUNTS, startSandbox } = require('./helpers');

let s;
let token;
before(async () => {
  s = await startSandbox();
  const session = await s.login(ACCOUNTS.owner);
  const switched = await s.call('POST', '/api/business/switch', { token: session.access_token, body: { business_id: 'biz-harbor-0002' } });
  token = switched.json.access_token;
});
after(() => s.stop());

test('an invitation: a new address is created, a member is refused by name, an unknown role with 422', async () => {
  const invite = (body) => s.call('POST', '/api/staff', { token, body });
  const created = await invite({ user_email: 'newhire@tradvale.test', role: 'CASHIER', permissions: ['pos', 'quotes'] });
  assert.equal(created.status, 201);
  assert.deepEqual(created.json.data.permissions, ['pos', 'quotes']);
  const member = await invite({ user_email: 'Ngozi@tradvale.test', role: 'CASHIER', permissions: [] });
  assert.equal(member.status, 409);
  assert.equal(member.json.message, 'User is already a staff member');
  assert.equal((await invite({ user_email: 'x@tradvale.test', role: 'OWNER', permissions: [] })).status, 422);
});

test('a resend needs an open invitation for the address', async () => {
  const resend = (email) => s.call('POST', '/api/staff/resend', { token, body: { user_email: email } });
  assert.equal((await resend('tunde@tradvale.test')).status, 200);
  const none = await resend('nobody@tradvale.test');
  assert.equal(none.status, 404);
  assert.match(none.json.message, /No pending invitation/);
});

test('branches: one name per business, and a new main branch takes the flag from the others', async () => {
  const add = (body) => s.call('POST', '/api/locations', { token, body });
  assert.equal((await add({ business_id: 'biz-harbor-0002', name: 'ikeja depot', address: '', phone: '', is_primary: false, is_default: false })).status, 409);
  const made = await add({ business_id: 'biz-harbor-0002', name: 'Lekki Yard', address: '', phone: '', is_primary: true, is_default: true, city_id: 76820 });
  assert.equal(made.status, 201);
  const list = (await s.call('GET', '/api/locations', { token })).json.data;
  const main = list.filter((l) => l.is_primary || l.is_default).map((l) => l.name);
  assert.deepEqual(main, ['Lekki Yard']);

  const moved = await s.call('PUT', '/api/locations/br-harbor-ikeja', { token, body: { name: 'Ikeja Depot', address: '', phone: '', is_primary: true, is_default: true } });
  assert.equal(moved.status, 200);
  const after = (await s.call('GET', '/api/locations', { token })).json.data;
  assert.deepEqual(after.filter((l) => l.is_primary || l.is_default).map((l) => l.name), ['Ikeja Depot']);
  assert.equal((await s.call('PUT', '/api/locations/gone', { token, body: { name: 'x' } })).status, 404);
  assert.equal((await s.call('DELETE', '/api/locations/br-harbor-surulere', { token })).status, 200);
  assert.equal((await s.call('DELETE', '/api/locations/br-harbor-surulere', { token })).status, 404);
});

test('settings, staff, branches and business verification are for an administrator or the owner', async () => {
  // The buyer is a sales representative of Harbor Hardware.
  const rep = await s.tokenFor(ACCOUNTS.buyer, 'biz-harbor-0002');
  const asRep = (method, url, body) => s.call(method, `/api${url}`, { token: rep, body });
  const refused = [
    ['PUT', '/business/settings', { vat_percentage: 5 }],
    ['POST', '/staff', { user_email: 'rep-invite@tradvale.test', role: 'CASHIER', permissions: [] }],
    ['PUT', '/staff/stf-harbor-salesrep', { role: 'ADMIN' }],
    ['DELETE', '/staff/stf-harbor-salesrep'],
    ['POST', '/staff/resend', { user_email: 'tunde@tradvale.test' }],
    ['POST', '/locations', { name: 'Rep Depot' }],
    ['PUT', '/locations/br-harbor-ikeja', { name: 'Rep Depot' }],
    ['DELETE', '/locations/br-harbor-ikeja'],
    ['POST', '/kyc/verify?type=business', { type: 'business' }],
  ];
  for (const [method, url, body] of refused) {
    const reply = await asRep(method, url, body);
    assert.equal(reply.status, 403, `${method} ${url}`);
  }
  // The owner's side: the same settings change goes through.
  assert.equal((await s.call('PUT', '/api/business/settings', { token, body: { vat_percentage: 7.5 } })).status, 200);
});

test('nobody removes their own membership or the main branch', async () => {
  const remove = (url) => s.call('DELETE', `/api${url}`, { token });
  const own = await remove('/staff/stf-harbor-owner');
  assert.deepEqual([own.status, own.json.message], [422, 'You cannot remove your own membership']);
  const main = (await s.call('GET', '/api/locations', { token })).json.data.find((l) => l.is_primary || l.is_default);
  const kept = await remove(`/locations/${main.id}`);
  assert.deepEqual([kept.status, kept.json.message], [422, 'The main branch cannot be removed']);
  assert.equal((await remove('/staff/stf-harbor-buyer')).status, 200);
});
