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
const STATE_VERSION = 1;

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
function stateFromSeed(seed) {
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
        if (loaded.version !== STATE_VERSION) loaded = null;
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

  // The membership that decides the token's role and business: the one the
  // user last switched to, else the first business that lists the user.
  membershipOf(user) {
    const memberships = [];
    for (const business of this.data.businesses || []) {
      for (const member of business.members || []) {
        if (member.user_id === user.id) memberships.push({ business, role: member.role });
      }
    }
    return memberships.find((m) => m.business.id === user.active_business_id) || memberships[0] || null;
  }
}

module.exports = { Store, defaultDataDir, hashPassword, checkPassword, readSeed, stateFromSeed };
