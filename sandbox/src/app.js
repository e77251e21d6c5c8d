'use strict';
// The sandbox backend: REST routes under /api, socket.io on the same origin,
// the pictures and pages the app would otherwise fetch from outside services,
// and a few sandbox-only routes under /__sandbox for the tests.

const http = require('http');
const path = require('path');
const express = require('express');

const { Store } = require('./state');
const { Tokens } = require('./tokens');
const { RequestLog } = require('./requestLog');
const { attachSocket } = require('./socket');
const authRoutes = require('./routes/auth');
const accountRoutes = require('./routes/account');
const publicRoutes = require('./routes/public');
const mediaRoutes = require('./routes/media');
const sandboxRoutes = require('./routes/sandbox');
const marketplaceRoutes = require('./routes/marketplace');
const ordersRoutes = require('./routes/orders');
const businessRoutes = require('./routes/business');
const syncRoutes = require('./routes/sync');
const inventoryRoutes = require('./routes/inventory');
const settingsRoutes = require('./routes/settings');
const adsRoutes = require('./routes/ads');
const revenueRoutes = require('./routes/revenue');
const { Controls } = require('./controls');

const WRITES = ['POST', 'PUT', 'PATCH', 'DELETE'];

function fail(res, status, message, extra = {}) {
  return res.status(status).json({ status: 'error', message, ...extra });
}

function originOf(req) {
  return `${req.protocol}://${req.get('host')}`;
}

// Stored picture paths are relative to the sandbox, so a change of port does
// not leave stale addresses in the saved state; replies carry full URLs.
function absolute(req, url) {
  return typeof url === 'string' && url.startsWith('/') ? originOf(req) + url : url;
}

function createSandbox(options = {}) {
  const store = new Store({ dataDir: options.dataDir, reset: options.reset, seedDir: options.seedDir });
  const tokens = new Tokens(store, { accessTtl: options.accessTtl, refreshTtl: options.refreshTtl });
  const log = new RequestLog(path.join(store.dataDir, 'requests.log'), { quiet: options.quiet });
  const controls = new Controls();

  function bearerPayload(req) {
    const match = /^Bearer (.+)$/.exec(req.get('authorization') || '');
    return match ? tokens.verify(match[1], 'access') : null;
  }

  const ctx = {
    store,
    tokens,
    log,
    fail,
    originOf,
    absolute,
    // The "e-mails" the sandbox would send: kept for the tests and written to
    // the sandbox's log with their link.
    sendMail(to, subject, link) {
      const mail = { to, subject, link, sent_at: new Date().toISOString() };
      store.data.mail.push(mail);
      log.note(`e-mail to ${to}: ${subject}\n    ${link}`);
      return mail;
    },
    requireUser(req, res, next) {
      const header = req.get('authorization') || '';
      const match = /^Bearer (.+)$/.exec(header);
      const user = match ? tokens.userFromAccess(match[1]) : null;
      if (!user) return fail(res, 401, 'Unauthorized');
      req.user = user;
      return next();
    },
    // The signed-in user when the request carries a valid token, else a
    // guest: browsing works either way, only "is_favorite" differs.
    optionalUser(req, res, next) {
      const payload = bearerPayload(req);
      req.user = payload ? store.userById(payload.sub) : null;
      return next();
    },
    // The business is the one the access token was issued for (the switch
    // exchanges the token), and only while the membership is still active.
    // A change that names another business is refused: a device may still
    // hold changes of a business it has switched away from.
    requireBusiness(req, res, next) {
      const payload = bearerPayload(req);
      const user = payload ? store.userById(payload.sub) : null;
      if (!user) return fail(res, 401, 'Unauthorized');
      if (!payload.business_id) return fail(res, 403, 'No business selected: switch to a business first');
      const membership = store.membershipIn(user, payload.business_id);
      if (!membership) return fail(res, 403, 'You are not an active member of this business');
      if (WRITES.includes(req.method) && req.body && typeof req.body === 'object' && !Array.isArray(req.body)) {
        const named = req.body.business_id;
        if (typeof named === 'string' && named !== '' && named !== payload.business_id) {
          return fail(res, 403, 'This change belongs to another business than the one you are signed in to');
        }
      }
      req.user = user;
      req.business = membership.business;
      req.membership = membership;
      return next();
    },
    // ADMIN members and the owner manage the business (settings, staff,
    // branches, identity verification).
    isManager(req) {
      const role = req.membership ? req.membership.role : null;
      return (req.business && req.business.owner_id === req.user.id) || role === 'ADMIN' || role === 'merchant';
    },
    requireManager(req, res, next) {
      if (!ctx.isManager(req)) return fail(res, 403, 'Only an administrator or the owner of the business can do this');
      return next();
    },
    // Counts one applied write under the record it changed, for the tests'
    // exactly-once checks (GET /__sandbox/applied).
    applied(req, id) {
      store.data.applied[id] = (store.data.applied[id] || 0) + 1;
      if (req) req.appliedCounted = true;
    },
    // A stored row as the API hands it out: hidden keys dropped, sandbox
    // picture paths made absolute.
    publicRow(req, row) {
      const out = {};
      for (const [key, value] of Object.entries(row)) {
        if (key.startsWith('_')) continue;
        if (key === 'media_urls' && Array.isArray(value)) out[key] = value.map((u) => absolute(req, u));
        else if (/_url$/.test(key)) out[key] = absolute(req, value);
        else out[key] = value;
      }
      return out;
    },
    // Saved after each change a route makes.
    saved(handler) {
      return (req, res, next) => {
        res.on('finish', () => {
          if (res.statusCode < 500) store.save();
        });
        return handler(req, res, next);
      };
    },
  };

  const app = express();
  app.disable('x-powered-by');
  app.set('etag', false);
  app.use(log.middleware());
  app.use(express.json({ limit: '1mb' }));

  ctx.controls = controls;
  const api = express.Router();
  api.use(controls.middleware(ctx));
  // Every write the API applies is counted: under the record it changed when
  // its route names one, else under its method and path. Counted when the
  // reply is written, so a held or dropped reply counts too.
  api.use((req, res, next) => {
    if (!WRITES.includes(req.method)) return next();
    const end = res.end.bind(res);
    res.end = (...args) => {
      if (!req.appliedCounted && res.statusCode >= 200 && res.statusCode < 300) {
        ctx.applied(req, `${req.method} ${req.originalUrl.split('?')[0]}`);
      }
      return end(...args);
    };
    return next();
  });
  authRoutes(api, ctx);
  accountRoutes(api, ctx);
  publicRoutes.api(api, ctx);
  marketplaceRoutes(api, ctx);
  // Before the sync routes: the buyer's checkout shares its path with the counter sale's.
  ordersRoutes(api, ctx);
  businessRoutes(api, ctx);
  settingsRoutes(api, ctx);
  syncRoutes(api, ctx);
  inventoryRoutes(api, ctx);
  // Before the buyer's quotes: the business's side of a shared path first.
  require('./routes/businessOrders')(api, ctx);
  require('./routes/quotes')(api, ctx);
  require('./routes/chat')(api, ctx);
  require('./routes/wallets')(api, ctx);
  adsRoutes(api, ctx);
  revenueRoutes(api, ctx);
  require('./routes/staff')(api, ctx);
  require('./routes/disputes')(api, ctx);
  api.use((req, res) => fail(res, 404, `No route for ${req.method} ${req.baseUrl}${req.path}`));
  app.use('/api', api);

  publicRoutes.pages(app, ctx);
  mediaRoutes(app, ctx);
  sandboxRoutes(app, ctx);
  inventoryRoutes.pages(app, ctx);
  adsRoutes.pages(app, ctx);
  revenueRoutes.pages(app, ctx);
  ordersRoutes.pages(app, ctx);
  require('./routes/photos')(app, ctx);

  app.use((req, res) => fail(res, 404, 'Not found'));
  // A body that is not JSON, or any other error: an envelope, never a page.
  // eslint-disable-next-line no-unused-vars
  app.use((err, req, res, next) => {
    if (err.type === 'entity.parse.failed') return fail(res, 400, 'Malformed JSON body');
    if (err.type === 'entity.too.large') return fail(res, 413, 'Request body too large');
    if (err.code === 'LIMIT_FILE_SIZE') return fail(res, 413, 'File too large');
    if (err.name === 'MulterError') return fail(res, 400, err.message);
    log.note(`error in ${req.method} ${req.path}: ${err.stack || err}`);
    return fail(res, 500, 'Internal error');
  });

  const server = http.createServer(app);
  const io = attachSocket(server, ctx);
  tokens.prune();

  return {
    app,
    server,
    io,
    store,
    tokens,
    log,
    controls,
    listen(port = 8000, host = '127.0.0.1') {
      return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, host, () => resolve(server.address().port));
      });
    },
    close() {
      return new Promise((resolve) => {
        io.close();
        server.closeAllConnections?.();
        server.close(() => {
          store.saveNow();
          resolve();
        });
      });
    },
  };
}

module.exports = { createSandbox };
