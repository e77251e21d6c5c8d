'use strict';
// Faults the tests can order, so the app's handling of a lost or refused
// reply can be checked against a real server: apply a request and hold or
// drop its reply, refuse a path with a status, or go offline (every /api
// connection is cut). Set and cleared under /__sandbox/controls.

function pathOf(url) {
  const bare = String(url || '').split('?')[0];
  return bare.startsWith('/api/') || bare === '/api' ? bare : `/api${bare.startsWith('/') ? '' : '/'}${bare}`;
}

class Controls {
  constructor() {
    this.reset();
  }

  reset() {
    this.offline = false;
    this.rules = [];
    // Replies held back: each is released (sent) or dropped later.
    this.held = [];
  }

  // rule: { method?, path, action: 'hold' | 'drop' | 'refuse', status?, message?, times? }
  add(rule) {
    const entry = {
      method: rule.method ? String(rule.method).toUpperCase() : null,
      path: pathOf(rule.path),
      action: rule.action,
      status: rule.status,
      message: rule.message,
      times: Number.isInteger(rule.times) && rule.times > 0 ? rule.times : null,
      hits: 0,
    };
    this.rules.push(entry);
    return entry;
  }

  match(req) {
    const path = req.originalUrl.split('?')[0];
    const rule = this.rules.find((r) => r.path === path && (!r.method || r.method === req.method));
    if (!rule) return null;
    rule.hits += 1;
    if (rule.times !== null && rule.hits >= rule.times) this.rules.splice(this.rules.indexOf(rule), 1);
    return rule;
  }

  releaseAll() {
    const held = this.held.splice(0);
    held.forEach((h) => h.release());
    return held.length;
  }

  dropHeld() {
    const held = this.held.splice(0);
    held.forEach((h) => h.drop());
    return held.length;
  }

  // Runs before the /api routes. A refused request is never applied; a held
  // or dropped one is applied and saved, and only its reply is kept back.
  middleware(ctx) {
    return (req, res, next) => {
      if (this.offline) {
        req.socket.destroy();
        return undefined;
      }
      const rule = this.match(req);
      if (!rule) return next();
      if (rule.action === 'refuse') {
        return ctx.fail(res, rule.status || 503, rule.message || 'Refused by the sandbox');
      }
      const end = res.end.bind(res);
      res.end = (...args) => {
        ctx.store.save();
        if (rule.action === 'drop') {
          req.socket.destroy();
          return res;
        }
        this.held.push({
          method: req.method,
          path: req.originalUrl.split('?')[0],
          release: () => end(...args),
          drop: () => req.socket.destroy(),
        });
        return res;
      };
      return next();
    };
  }
}

module.exports = { Controls, pathOf };
