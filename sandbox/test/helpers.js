'use strict';
// Starts a sandbox on a free loopback port with a temporary data folder, and
// talks to it over real HTTP.

const fs = require('fs');
const os = require('os');
const path = require('path');
const { authenticator } = require('otplib');
const { createSandbox } = require('../src/app');

const ACCOUNTS = {
  buyer: { email: 'buyer@tradvale.test', password: 'Buyer#2024' },
  merchant: { email: 'merchant@tradvale.test', password: 'Merchant#2024' },
  cashier: { email: 'cashier@tradvale.test', password: 'Cashier#2024' },
  salesrep: { email: 'salesrep@tradvale.test', password: 'SalesRep#2024' },
  owner: { email: 'owner@tradvale.test', password: 'Owner#2024' },
  stock: { email: 'stock@tradvale.test', password: 'Stock#2024' },
  newbie: { email: 'newbie@tradvale.test', password: 'Newbie#2024' },
  twofactor: { email: 'twofactor@tradvale.test', password: 'TwoFactor#2024', secret: 'KVKFKRCPNZQUYMLXOVYDSQKJKZDTSRLD' },
};

const made = [];
// Each test file is its own process: its data folders go when it ends.
process.on('exit', () => made.forEach((dir) => fs.rmSync(dir, { recursive: true, force: true })));

function tempDir() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tradvale-sandbox-test-'));
  made.push(dir);
  return dir;
}

async function startSandbox(options = {}) {
  const dataDir = options.dataDir || tempDir();
  const sandbox = createSandbox({ quiet: true, ...options, dataDir });
  const port = await sandbox.listen(0);
  const base = `http://127.0.0.1:${port}`;

  async function call(method, url, { body, token, headers = {}, raw } = {}) {
    const init = { method, headers: { ...headers } };
    if (token) init.headers.authorization = `Bearer ${token}`;
    if (raw !== undefined) {
      init.body = raw;
    } else if (body !== undefined) {
      init.headers['content-type'] = 'application/json';
      init.body = JSON.stringify(body);
    }
    const res = await fetch(base + url, init);
    const text = await res.text();
    let json = null;
    try { json = JSON.parse(text); } catch { /* not JSON */ }
    return { status: res.status, json, text, headers: res.headers };
  }

  async function login(account) {
    const reply = await call('POST', '/api/auth/login', { body: { email: account.email, password: account.password } });
    if (reply.status !== 200 || reply.json.status !== 'success') throw new Error(`login failed: ${reply.text}`);
    return reply.json;
  }

  // Signs in and, when a business id is given, switches to it: the token
  // the business routes need.
  async function tokenFor(account, businessId) {
    const session = await login(account);
    if (!businessId) return session.access_token;
    const reply = await call('POST', '/api/business/switch', { token: session.access_token, body: { business_id: businessId } });
    if (reply.status !== 200) throw new Error(`switch failed: ${reply.text}`);
    return reply.json.access_token;
  }

  return {
    sandbox,
    dataDir,
    tokenFor,
    port,
    base,
    call,
    login,
    stop: () => sandbox.close(),
  };
}

function claimsOf(token) {
  const [, payload] = token.split('.');
  return JSON.parse(Buffer.from(payload, 'base64url').toString('utf8'));
}

function totp(secret) {
  return authenticator.generate(secret);
}

// A wrong code that is surely not within the accepted window.
function wrongTotp(secret) {
  const right = new Set([-1, 0, 1].map((step) => authenticator.clone({ epoch: Date.now() + step * 30000 }).generate(secret)));
  for (let n = 0; ; n++) {
    const code = String(n).padStart(6, '0');
    if (!right.has(code)) return code;
  }
}

module.exports = { ACCOUNTS, startSandbox, claimsOf, totp, wrongTotp, tempDir };
