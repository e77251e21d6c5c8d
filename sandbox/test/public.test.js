'use strict';

const fs = require('fs');
const path = require('path');
const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { ACCOUNTS, startSandbox, tempDir } = require('./helpers');

describe('public routes', () => {
  let s;
  before(async () => { s = await startSandbox(); });
  after(() => s.stop());

  test('the app-version document: every key at the top level, addresses on this origin', async () => {
    const reply = await s.call('GET', '/api/health/app-version');
    assert.equal(reply.status, 200);
    const keys = ['min_required_version', 'latest_version', 'force_update_enabled', 'soft_update_enabled',
      'android_store_url', 'ios_store_url', 'desktop_download_url', 'update_title', 'update_message'];
    assert.deepEqual(Object.keys(reply.json).sort(), [...keys].sort());
    assert.equal(new URL(reply.json.desktop_download_url).origin, s.base);

    await s.call('PUT', '/__sandbox/app-version', { body: { min_required_version: '9.0.0', force_update_enabled: true } });
    const forced = (await s.call('GET', '/api/health/app-version')).json;
    assert.equal(forced.min_required_version, '9.0.0');
    assert.equal(forced.force_update_enabled, true);
  });

  test('geography: lists filtered by their parent, or whole without a query', async () => {
    const countries = (await s.call('GET', '/api/geo/countries')).json;
    assert.equal(countries.status, 'success');
    const nigeria = countries.data.find((c) => c.iso2 === 'NG');
    for (const key of ['id', 'name', 'emoji', 'iso2']) assert.equal(typeof nigeria[key], 'string', key);

    const states = (await s.call('GET', `/api/geo/states?country_id=${nigeria.id}`)).json.data;
    assert.ok(states.length >= 2);
    assert.ok(states.every((st) => st.country_id === nigeria.id && typeof st.state_code === 'string'));
    const allStates = (await s.call('GET', '/api/geo/states')).json.data;
    assert.ok(allStates.length > states.length);

    const lagos = states.find((st) => st.name === 'Lagos');
    const cities = (await s.call('GET', `/api/geo/cities?state_id=${lagos.id}`)).json.data;
    assert.deepEqual(cities.map((c) => c.name).sort(), ['Ikeja', 'Lekki', 'Surulere']);
    assert.deepEqual((await s.call('GET', '/api/geo/cities?state_id=nope')).json.data, []);

    const ip = (await s.call('GET', '/api/geo/detect-ip')).json;
    assert.equal(ip.status, 'success');
    assert.equal(typeof ip.data.latitude, 'number');
    assert.equal(typeof ip.data.longitude, 'number');
    for (const key of ['city', 'state', 'country']) assert.equal(typeof ip.data[key], 'string', key);
  });

  test('stand-ins for outside picture services, and unknown routes answer with an envelope', async () => {
    const tile = await fetch(`${s.base}/tiles/2/1/3.png`);
    assert.equal(tile.status, 200);
    assert.equal(tile.headers.get('content-type'), 'image/png');
    const bytes = Buffer.from(await tile.arrayBuffer());
    assert.deepEqual(bytes.subarray(1, 4).toString('latin1'), 'PNG');
    assert.equal(bytes.readUInt32BE(16), 256, 'tile width');
    for (const bad of ['/tiles/2/4/0.png', '/tiles/20/0/0.png', '/tiles/a/0/0.png']) {
      assert.equal((await s.call('GET', bad)).status, 404, bad);
    }

    const avatar = await s.call('GET', '/avatars/api/?name=Ada%20Okafor&size=64&background=35A79C');
    assert.match(avatar.headers.get('content-type'), /image\/svg\+xml/);
    assert.match(avatar.text, />AO</);
    assert.match(avatar.text, /#35A79C/);
    const hostile = await s.call('GET', '/avatars/api/?name=%3Cscript%3E');
    assert.ok(!hostile.text.includes('<script>'), 'names are escaped inside the picture');

    const placeholder = await s.call('GET', '/placeholder/id/7/300/120');
    assert.match(placeholder.text, /width="300" height="120"/);

    for (const page of ['/privacy-policy', '/terms', '/download', '/media/pictures/logo-greenleaf.svg']) {
      assert.equal((await s.call('GET', page)).status, 200, page);
    }
    assert.equal((await s.call('GET', '/media/pictures/../../package.json')).status, 404);

    const unknown = await s.call('GET', '/api/no/such/route');
    assert.equal(unknown.status, 404);
    assert.equal(unknown.json.status, 'error');
    const malformed = await s.call('POST', '/api/auth/login', { raw: '{"email":', headers: { 'content-type': 'application/json' } });
    assert.equal(malformed.status, 400);
    assert.equal(malformed.json.status, 'error');
  });
});

describe('state and request log', () => {
  test('a restart keeps what was done; a reset starts from the seed again', async () => {
    const dataDir = tempDir();
    let s = await startSandbox({ dataDir });
    const { access_token: token } = await s.login(ACCOUNTS.buyer);
    assert.equal((await s.call('PUT', '/api/auth/profile', { token, body: { first_name: 'Adaeze' } })).status, 200);
    await s.stop();

    s = await startSandbox({ dataDir });
    const kept = await s.login(ACCOUNTS.buyer);
    const profile = (await s.call('GET', '/api/auth/profile', { token: kept.access_token })).json.data;
    assert.equal(profile.first_name, 'Adaeze');
    // Tokens signed before the restart stay valid.
    assert.equal((await s.call('GET', '/api/auth/profile', { token })).status, 200);
    await s.stop();

    s = await startSandbox({ dataDir, reset: true });
    const fresh = await s.login(ACCOUNTS.buyer);
    assert.equal((await s.call('GET', '/api/auth/profile', { token: fresh.access_token })).json.data.first_name, 'Ada');
    assert.equal((await s.call('GET', '/api/auth/profile', { token })).status, 401, 'a reset forgets old sessions');
    await s.stop();
  });

  test('a damaged state file is set aside, not overwritten', async () => {
    const dataDir = tempDir();
    fs.writeFileSync(path.join(dataDir, 'state.json'), '{ not json');
    const s = await startSandbox({ dataDir });
    await s.login(ACCOUNTS.buyer);
    await s.stop();
    assert.ok(fs.readdirSync(dataDir).some((f) => f.startsWith('state.json.damaged-')));
  });

  test('the request log records each request without bodies or tokens', async () => {
    const s = await startSandbox();
    const { access_token: token } = await s.login(ACCOUNTS.merchant);
    await s.call('GET', '/api/auth/profile', { token });
    const entries = (await s.call('GET', '/__sandbox/requests')).json.data;
    assert.deepEqual(entries.map((e) => [e.method, e.path, e.status, e.auth]), [
      ['POST', '/api/auth/login', 200, 'none'],
      ['GET', '/api/auth/profile', 200, 'bearer'],
    ]);
    await s.stop();
    const file = fs.readFileSync(path.join(s.dataDir, 'requests.log'), 'utf8');
    assert.equal(file.trim().split('\n').length, 3);
    assert.ok(!file.includes(ACCOUNTS.merchant.password));
    assert.ok(!file.includes(token));
  });
});
