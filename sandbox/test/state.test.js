'use strict';
// The seed's relative times and the state file of an older sandbox.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { resolveTime } = require('../src/state');
const { startSandbox, tempDir } = require('./helpers');

test('seed time tokens', () => {
  const now = Date.UTC(2026, 11, 17, 7, 30, 0);
  const cases = [
    ['@-3d 10:15', '2026-12-14T10:15:00.000Z'],
    ['@-3d 10:15 local', '2026-12-14T10:15:00.000'],
    ['@-3d 10:15 +01:00', '2026-12-14T10:15:00+01:00'],
    ['@-20d 09:00', '2026-11-27T09:00:00.000Z'],
    ['@now', '2026-12-17T07:30:00.000Z'],
    ['@now-25m', '2026-12-17T07:05:00.000Z'],
    ['@now-2h', '2026-12-17T05:30:00.000Z'],
    ['@mention', '@mention'],
  ];
  for (const [token, expected] of cases) assert.equal(resolveTime(token, now), expected, token);
});

test('a state of an older sandbox is kept aside, not overwritten', async () => {
  const dataDir = tempDir();
  fs.writeFileSync(path.join(dataDir, 'state.json'), JSON.stringify({ version: 1, users: [] }));
  const s = await startSandbox({ dataDir });
  try {
    const aside = fs.readdirSync(dataDir).filter((f) => f.startsWith('state.json.v1-'));
    assert.equal(aside.length, 1);
    assert.deepEqual(JSON.parse(fs.readFileSync(path.join(dataDir, aside[0]), 'utf8')), { version: 1, users: [] });
    assert.equal((await s.call('GET', '/api/marketplace/global-categories')).json.data.length, 9);
  } finally {
    await s.stop();
  }
});
