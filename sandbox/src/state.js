'use strict';
// The sandbox's whole state: seeded from seed/*.json, kept in memory and saved
// to one JSON file in the data folder after every change, so a restart keeps
// what the user did. Each seed file is one top-level key of the state, which
// keeps the seed easy to extend: a new file becomes a new collection.

const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');

const SEED_DIR = path.join(__dirname, '..', 'seed');
const STATE_VERSION = 2;

// The business collections the sync endpoints serve. Every row carries a
// hidden "_changed" stamp (server milliseconds of its last write), which the
// delta requests compare with the cursor; keys starting with "_" never leave
// the sandbox.
const SYNCED = ['categories', 'subcategories', 'listings', 'locations', 'staff', 'suppliers',
  'inventory_ledger', 'business_settings', 'business_customers', 'sales'];

const DAY_MS = 24 * 3600 * 1000;

// Seed times are written relative to the day the state is built (see
// tools/make-seed.js): "@-3d 10:15" with an optional " local" (no zone
// designator) or " +01:00" (the same wall time with an offset), "@now-2h".
function resolveTime(token, now) {
  let m = /^@now(?:([+-]\d+)([dhm]))?$/.exec(token);
  if (m) {
    const unit = { d: DAY_MS, h: 3600 * 1000, m: 60 * 1000 }[m[2]] || 0;
    return new Date(now + Number(m[1] || 0) * unit).toISOString();
  }
  m = /^@([+-]\d+)d (\d\d):(\d\d)(?: (local|[+-]\d\d:\d\d))?$/.exec(token);
  if (!m) return token;
  const today = new Date(now);
  const at = Date.UTC(today.getUTCFullYear(), today.getUTCMonth(), today.getUTCDate() + Number(m[1]), Number(m[2]), Number(m[3]));
  const iso = new Date(at).toISOString();
  if (m[4] === 'local') return iso.slice(0, -1);
  if (m[4]) return iso.slice(0, -5) + m[4];
  return iso;
}

function resolveTimes(value, now) {
  if (typeof value === 'string') return value.startsWith('@') ? resolveTime(value, now) : value;
  if (Array.isArray(value)) return value.map((v) => resolveTimes(v, now));
  if (value && typeof value === 'object') {
    return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, resolveTimes(v, now)]));
  }
  return value;
}

function defaultDataDir() {
  const base = process.env.XDG_DATA_HOME || path.join(os.homedir(), '.local', 'share');
  return path.join(base, 'tradvale-sandbox');
}

function hashPassword(password) {
  const salt = crypto.randomBytes(16);
  // A low cost: sample passwords only, and every start hashes the seed again.
  const hash = crypto.scryptSync(String(password), salt, 32, { N: 1024 });
  return `scrypt$${salt.toString('hex')}$${hash.toString('hex')}`;
}

function checkPassword(stored, password) {
  if (typeof stored !== 'string' || typeof password !== 'string') return false;
  const [kind, saltHex, hashHex] = stored.split('$');
  if (kind !== 'scrypt' || !saltHex || !hashHex) return false;
  const expected = Buffer.from(hashHex, 'hex');
  const actual = crypto.scryptSync(password, Buffer.from(saltHex, 'hex'), expected.length, { N: 1024 });
  return crypto.timingSafeEqual(expected, actual);
}

function readSeed(seedDir = SEED_DIR) {
  const seed = {};
  for (const file of fs.readdirSync(seedDir).filter((f) => f.endsWith('.json')).sort()) {
    seed[path.basename(file, '.json')] = JSON.parse(fs.readFileSync(path.join(seedDir, file), 'utf8'));
  }
  return seed;
}

// Turns the seed into a state: passwords become hashes (the seed holds the
// sample passwords in clear so that README can list them), every user gets
// the account fields the profile reads.
function stateFromSeed(rawSeed, now = Date.now()) {
  const seed = resolveTimes(rawSeed, now);
  for (const name of SYNCED) {
    seed[name] = (seed[name] || []).map((row) => ({ ...row, _changed: now }));
  }
  const users = (seed.users || []).map((u) => {
    const { password, totp_secret: totpSecret, ...rest } = u;
    return {
      phone: '',
      phone_country_code: '+234',
      avatar_url: '',
      default_currency: 'NGN',
      is_email_verified: false,
      kyc_status: 'UNVERIFIED',
      email_notifications: true,
      push_notifications: true,
      ...rest,
      email: String(u.email).trim().toLowerCase(),
      password_hash: hashPassword(password),
      is_2fa_enabled: Boolean(totpSecret),
      totp_secret: totpSecret || null,
      pending_totp_secret: null,
      deleted: false,
      created_at: new Date().toISOString(),
    };
  });
  const { users: _users, ...collections } = seed;
  return {
    version: STATE_VERSION,
    jwt_secret: crypto.randomBytes(32).toString('hex'),
    ...collections,
    users,
    refresh_tokens: {},
    mail: [],
    kyc_sessions: {},
    messages: [],
    favorites: {},
    logouts: [],
    applied: {},
    uploads: [],
    clock: now,
  };
}

class Store {
  constructor({ dataDir = defaultDataDir(), reset = false, seedDir } = {}) {
    this.dataDir = dataDir;
    this.file = path.join(dataDir, 'state.json');
    this.uploadsDir = path.join(dataDir, 'uploads');
    fs.mkdirSync(this.uploadsDir, { recursive: true, mode: 0o700 });
    let loaded = null;
    if (!reset && fs.existsSync(this.file)) {
      try {
        loaded = JSON.parse(fs.readFileSync(this.file, 'utf8'));
        if (loaded.version !== STATE_VERSION) {
          // A state of an older sandbox lacks collections this one serves:
          // it starts again from the seed, keeping the old file beside it.
          const aside = `${this.file}.v${loaded.version}-${Date.now()}`;
          fs.renameSync(this.file, aside);
          process.stderr.write(`sandbox: ${this.file} was written by an older sandbox; moved to ${aside}, starting from the seed\n`);
          loaded = null;
        }
      } catch (err) {
        // A damaged file is set aside rather than overwritten, so nothing the
        // user did is silently lost.
        const aside = `${this.file}.damaged-${Date.now()}`;
        fs.renameSync(this.file, aside);
        process.stderr.write(`sandbox: ${this.file} could not be read (${err.message}); moved to ${aside}\n`);
        loaded = null;
      }
    }
    this.data = loaded || stateFromSeed(readSeed(seedDir));
    if (!loaded) this.saveNow();
  }

  // Written to a temporary file and renamed, so a crash mid-write leaves the
  // previous state intact.
  saveNow() {
    const tmp = `${this.file}.tmp`;
    fs.writeFileSync(tmp, JSON.stringify(this.data, null, 1), { mode: 0o600 });
    fs.renameSync(tmp, this.file);
  }

  save() {
    this.saveNow();
  }

  userByEmail(email) {
    const wanted = String(email || '').trim().toLowerCase();
    return this.data.users.find((u) => !u.deleted && u.email === wanted) || null;
  }

  userById(id) {
    return this.data.users.find((u) => !u.deleted && u.id === id) || null;
  }

  // A server time for a write: never earlier than a cursor already handed
  // out, so a row changed in the same millisecond as a delta reply is still
  // newer than that reply's "synced_at".
  stamp() {
    this.data.clock = Math.max(Date.now(), (this.data.clock || 0) + 1);
    return this.data.clock;
  }

  businessById(id) {
    return (this.data.businesses || []).find((b) => b.id === id) || null;
  }

  // Every membership of the user (staff rows of accepted invitations that
  // were not removed), inactive ones included.
  membershipsOf(user) {
    const rows = (this.data.staff || []).filter((s) => s.user_id === user.id && !s.deleted_at && s.invite_status !== 'PENDING');
    return rows.map((staff) => ({ staff, business: this.businessById(staff.business_id), role: staff.role, active: staff.is_active !== false }))
      .filter((m) => m.business);
  }

  membershipIn(user, businessId) {
    return this.membershipsOf(user).find((m) => m.active && m.business.id === businessId) || null;
  }

  // The membership that decides the token's role and business: the one the
  // user last switched to, none after a switch to personal mode (""), else
  // the first active one.
  membershipOf(user) {
    if (user.active_business_id === '') return null;
    const active = this.membershipsOf(user).filter((m) => m.active);
    return active.find((m) => m.business.id === user.active_business_id) || active[0] || null;
  }
}

module.exports = { Store, defaultDataDir, hashPassword, checkPassword, readSeed, stateFromSeed, resolveTime, SYNCED };
