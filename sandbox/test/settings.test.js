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
