'use strict';

const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { startSandbox } = require('./helpers');

// Large listing photos: what the wholesale price list has to shrink, and one
// that answers later than the price list waits.
describe('large listing photos', () => {
  let s;
  let photos;
  before(async () => {
    s = await startSandbox();
    const rows = (await s.call('GET', '/__sandbox/rows/listings')).json.data;
    photos = rows.filter((l) => l.business_id === 'biz-greenleaf-0001' && l.wholesale_price > 0 && !l.deleted_at && l.is_public
        && l.approval_status === 'APPROVED')
      .map((l) => l.media_urls[0]).filter((u) => u.startsWith('/media/photos/'));
  });
  after(() => s.stop());

  test('Greenleaf has public wholesale listings with camera-sized photos, one of them slow', async () => {
    assert.equal(photos.length, 5);
    assert.deepEqual(photos.filter((u) => u.startsWith('/media/photos/slow/')), ['/media/photos/slow/lst-gl-0013.png']);
    const res = await fetch(s.base + photos[0]);
    assert.equal(res.status, 200);
    assert.equal(res.headers.get('content-type'), 'image/png');
    const png = Buffer.from(await res.arrayBuffer());
    assert.ok(png.length > 1_000_000, String(png.length));
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [2400, 1800]);
  });

  test('the slow photo comes after 7 seconds', async () => {
    const started = Date.now();
    const res = await fetch(s.base + photos.find((u) => u.includes('/slow/')));
    assert.equal(res.status, 200);
    assert.ok(Date.now() - started >= 6900, String(Date.now() - started));
  });

  test('only plain file names are served', async () => {
    for (const bad of ['/media/photos/..%2Fpackage.json', '/media/photos/A.png', '/media/photos/slow/x.svg']) {
      assert.equal((await s.call('GET', bad)).status, 404, bad);
    }
  });
});
