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

  admin.put('/app-version', ctx.saved((req, res) => {
    if (!req.body || typeof req.body !== 'object' || Array.isArray(req.body)) return fail(res, 400, 'Send a JSON object');
    store.data.settings.app_version = { ...store.data.settings.app_version, ...req.body };
    return res.json({ status: 'success', data: store.data.settings.app_version });
  }));

  app.use('/__sandbox', admin);
};
