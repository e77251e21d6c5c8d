'use strict';
// Sandbox-only routes for tests and for trying things by hand. The app never
// calls anything under /__sandbox.

module.exports = function sandboxRoutes(app, ctx) {
  const { store, tokens, log, fail } = ctx;
  const admin = require('express').Router();

  admin.get('/health', (req, res) => res.json({ status: 'success', data: { users: store.data.users.length } }));

  admin.get('/requests', (req, res) => {
    res.json({ status: 'success', data: log.entries.filter((e) => !String(e.path || '').startsWith('/__sandbox')) });
  });
  admin.delete('/requests', (req, res) => {
    log.entries.length = 0;
    res.json({ status: 'success' });
  });

  admin.get('/mail', (req, res) => res.json({ status: 'success', data: store.data.mail }));

  // Makes every renewal of the user's sessions refuse, as a backend does
  // after a password change elsewhere or a ban.
  admin.post('/users/:email/revoke-refresh-tokens', ctx.saved((req, res) => {
    const user = store.userByEmail(req.params.email);
    if (!user) return fail(res, 404, 'No such user');
    return res.json({ status: 'success', data: { revoked: tokens.revokeAllFor(user.id) } });
  }));

  // Puts a sample user in the identity state a test needs (the identity
  // check's status and the wallet its fee is paid from).
  admin.put('/users/:email/identity', ctx.saved((req, res) => {
    const user = store.userByEmail(req.params.email);
    if (!user) return fail(res, 404, 'No such user');
    const b = req.body && typeof req.body === 'object' && !Array.isArray(req.body) ? req.body : {};
    if (b.kyc_status !== undefined) user.kyc_status = String(b.kyc_status);
    if (b.wallet !== undefined) user.wallet = b.wallet;
    return res.json({ status: 'success', data: { kyc_status: user.kyc_status, wallet: user.wallet || null } });
  }));

  // Reviews a listing as the marketplace's moderators would: "APPROVED", or
  // "REJECTED" with the reason the business is shown.
  admin.post('/listings/:id/review', ctx.saved((req, res) => {
    const listing = (store.data.listings || []).find((l) => l.id === req.params.id);
    if (!listing) return fail(res, 404, 'No such listing');
    const b = req.body && typeof req.body === 'object' && !Array.isArray(req.body) ? req.body : {};
    if (!['APPROVED', 'REJECTED', 'PENDING'].includes(b.status)) return fail(res, 400, 'status must be APPROVED, REJECTED or PENDING');
    const reason = typeof b.reason === 'string' ? b.reason.trim() : '';
    if (b.status === 'REJECTED' && reason === '') return fail(res, 400, 'a rejection needs a reason');
    listing.approval_status = b.status;
    listing.rejection_reason = b.status === 'REJECTED' ? reason : null;
    listing.updated_at = new Date().toISOString();
    listing._changed = store.stamp();
    return res.json({ status: 'success', data: { id: listing.id, approval_status: listing.approval_status, rejection_reason: listing.rejection_reason } });
  }));

  admin.put('/app-version', ctx.saved((req, res) => {
    if (!req.body || typeof req.body !== 'object' || Array.isArray(req.body)) return fail(res, 400, 'Send a JSON object');
    store.data.settings.app_version = { ...store.data.settings.app_version, ...req.body };
    return res.json({ status: 'success', data: store.data.settings.app_version });
  }));

  // Faults for the tests (see controls.js).
  const { controls } = ctx;
  admin.post('/controls/offline', (req, res) => {
    controls.offline = req.body?.offline !== false;
    res.json({ status: 'success', data: { offline: controls.offline } });
  });
  admin.post('/controls/rules', (req, res) => {
    const rule = req.body || {};
    if (!['hold', 'drop', 'refuse'].includes(rule.action)) return fail(res, 400, 'action must be hold, drop or refuse');
    if (typeof rule.path !== 'string' || rule.path === '') return fail(res, 400, 'path is required');
    if (rule.action === 'refuse' && !(Number.isInteger(rule.status) && rule.status >= 400 && rule.status <= 599)) {
      return fail(res, 400, 'a refusal needs a status from 400 to 599');
    }
    const added = controls.add(rule);
    return res.json({ status: 'success', data: { method: added.method, path: added.path, action: added.action } });
  });
  admin.get('/controls/held', (req, res) => {
    res.json({ status: 'success', data: controls.held.map((h) => ({ method: h.method, path: h.path })) });
  });
  admin.post('/controls/held/release', (req, res) => res.json({ status: 'success', data: { released: controls.releaseAll() } }));
  admin.post('/controls/held/drop', (req, res) => res.json({ status: 'success', data: { dropped: controls.dropHeld() } }));
  admin.delete('/controls', (req, res) => {
    controls.dropHeld();
    controls.reset();
    res.json({ status: 'success' });
  });
  // Memberships as a bare list instead of an envelope.
  admin.post('/controls/memberships-bare', ctx.saved((req, res) => {
    store.data.controls_memberships_bare = req.body?.bare !== false;
    res.json({ status: 'success', data: { bare: store.data.controls_memberships_bare } });
  }));

  // Rows as stored (tombstones included; hidden keys dropped) and how often
  // each id was applied by a write.
  admin.get('/rows/:collection', (req, res) => {
    const rows = store.data[req.params.collection];
    if (!Array.isArray(rows)) return fail(res, 404, 'No such collection');
    const wanted = typeof req.query.business_id === 'string' ? req.query.business_id : null;
    const data = rows.filter((r) => !wanted || r.business_id === wanted)
      .map((r) => Object.fromEntries(Object.entries(r).filter(([k]) => !k.startsWith('_'))));
    return res.json({ status: 'success', data });
  });
  admin.get('/applied', (req, res) => res.json({ status: 'success', data: store.data.applied || {} }));
  admin.get('/logouts', (req, res) => res.json({ status: 'success', data: store.data.logouts || [] }));
  admin.get('/campaigns', (req, res) => res.json({ status: 'success', data: store.data.ad_campaigns || [] }));

  require('../pageEvents').routes(admin);

  app.use('/__sandbox', admin);
};
