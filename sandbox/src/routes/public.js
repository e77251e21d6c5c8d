'use strict';
// What needs no sign-in: the app-version document, geography, the IP
// location, and the web pages the app opens (legal pages, download page, the
// links of the sandbox's e-mails and the identity-check page).

const { escapeXml } = require('../pictures');
const { hashPassword } = require('../state');

const MIN_PASSWORD = 8;

function page(title, body) {
  return `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>${escapeXml(title)}</title>`
    + '<meta name="viewport" content="width=device-width, initial-scale=1">'
    + '<style>body{font-family:sans-serif;max-width:40em;margin:3em auto;padding:0 1em;color:#1d2b36}'
    + 'h1{color:#35A79C}button{background:#35A79C;color:#fff;border:0;border-radius:8px;padding:.7em 1.4em;font-size:1em}'
    + 'input{padding:.5em;font-size:1em}.note{color:#6b7785;font-size:.9em}</style></head>'
    + `<body><h1>${escapeXml(title)}</h1>${body}<p class="note">Tradvale sandbox: a stand-in backend for trying the app, not a live service.</p></body></html>`;
}

function api(router, ctx) {
  const { store, absolute } = ctx;

  router.get('/health/app-version', (req, res) => {
    const doc = { ...(store.data.settings?.app_version || {}) };
    for (const key of ['android_store_url', 'ios_store_url', 'desktop_download_url']) doc[key] = absolute(req, doc[key]);
    res.json(doc);
  });

  const geo = () => store.data.geo || { countries: [], states: [], cities: [] };
  const text = (v) => (typeof v === 'string' ? v : '');

  router.get('/geo/countries', (req, res) => {
    res.json({ status: 'success', data: geo().countries });
  });
  router.get('/geo/states', (req, res) => {
    const id = text(req.query.country_id);
    res.json({ status: 'success', data: geo().states.filter((s) => !id || s.country_id === id) });
  });
  router.get('/geo/cities', (req, res) => {
    const id = text(req.query.state_id);
    res.json({ status: 'success', data: geo().cities.filter((c) => !id || c.state_id === id) });
  });
  router.get('/geo/detect-ip', (req, res) => {
    res.json({ status: 'success', data: store.data.settings?.ip_location || null });
  });
}

function pages(app, ctx) {
  const { store, tokens } = ctx;
  const form = require('express').urlencoded({ extended: false, limit: '16kb' });

  app.get('/privacy-policy', (req, res) => res.send(page('Privacy Policy',
    '<p>The sandbox keeps the sample accounts and everything you do with them in a file on this computer. Nothing leaves the machine.</p>')));
  app.get('/terms', (req, res) => res.send(page('Terms of Service',
    '<p>The sandbox is for trying Tradvale and for its tests. No order placed here is real and no money moves.</p>')));
  app.get('/download', (req, res) => res.send(page('Download Tradvale',
    '<p>This is where the download page of the desktop app would be.</p>')));

  app.get('/verify-email', ctx.saved((req, res) => {
    const records = store.data.email_verifications || {};
    const record = records[String(req.query.token || '')];
    const user = record && record.exp >= Date.now() ? store.userById(record.user_id) : null;
    if (!user) return res.status(400).send(page('Link expired', '<p>This verification link is invalid or has expired.</p>'));
    user.is_email_verified = true;
    delete records[String(req.query.token)];
    return res.send(page('E-mail verified', `<p>${escapeXml(user.email)} is verified. You can go back to the app.</p>`));
  }));

  app.get('/reset-password', (req, res) => {
    const token = escapeXml(String(req.query.token || ''));
    res.send(page('Choose a new password',
      `<form method="post" action="/reset-password"><input type="hidden" name="token" value="${token}">`
      + `<p><input type="password" name="new_password" placeholder="New password" minlength="${MIN_PASSWORD}" required></p>`
      + '<p><button type="submit">Set password</button></p></form>'));
  });
  app.post('/reset-password', form, ctx.saved((req, res) => {
    const resets = store.data.password_resets || {};
    const token = String(req.body.token || '');
    const reset = resets[token];
    const user = reset && reset.exp >= Date.now() ? store.userById(reset.user_id) : null;
    if (!user) return res.status(400).send(page('Link expired', '<p>This reset link is invalid or has expired.</p>'));
    const password = String(req.body.new_password || '');
    if (password.length < MIN_PASSWORD) {
      return res.status(400).send(page('Password too short', `<p>Use at least ${MIN_PASSWORD} characters.</p>`));
    }
    delete resets[token];
    user.password_hash = hashPassword(password);
    tokens.revokeAllFor(user.id);
    return res.send(page('Password changed', '<p>You can now log in with your new password.</p>'));
  }));

  // The identity-check page the backend's start request points to: one
  // button finishes the check as the outside service would.
  app.get('/kyc/session/:id', (req, res) => {
    const session = store.data.kyc_sessions[req.params.id];
    if (!session) return res.status(404).send(page('Not found', '<p>No such verification session.</p>'));
    if (session.completed) return res.send(page('Identity verified', '<p>This check is complete.</p>'));
    return res.send(page('Identity check',
      `<form method="post" action="/kyc/session/${encodeURIComponent(req.params.id)}/complete">`
      + '<p>In the sandbox no document is needed: press the button to pass the check.</p>'
      + '<p><button type="submit">Complete verification</button></p></form>'));
  });
  app.post('/kyc/session/:id/complete', ctx.saved((req, res) => {
    const session = store.data.kyc_sessions[req.params.id];
    const user = session && store.userById(session.user_id);
    if (!user) return res.status(404).send(page('Not found', '<p>No such verification session.</p>'));
    session.completed = true;
    user.kyc_status = 'VERIFIED';
    return res.send(page('Identity verified', '<p>Your identity is verified. You can go back to the app.</p>'));
  }));
}

module.exports = { api, pages };
