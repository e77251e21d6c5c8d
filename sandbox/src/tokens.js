'use strict';
// Access and refresh tokens. Both are signed JWTs; the access token carries
// the claims the app copies into its session (role and business come from the
// user's membership). Refresh tokens rotate: each renewal retires the one it
// was given, so a retired or revoked one is refused.

const crypto = require('crypto');
const jwt = require('jsonwebtoken');

class Tokens {
  constructor(store, { accessTtl = 900, refreshTtl = 30 * 24 * 3600, twoFactorTtl = 300 } = {}) {
    this.store = store;
    this.accessTtl = accessTtl;
    this.refreshTtl = refreshTtl;
    this.twoFactorTtl = twoFactorTtl;
  }

  get secret() {
    return this.store.data.jwt_secret;
  }

  accessClaims(user) {
    const claims = {
      sub: user.id,
      user_name: `${user.first_name || ''} ${user.last_name || ''}`.trim(),
      user_email: user.email,
      first_name: user.first_name || '',
      last_name: user.last_name || '',
      phone: user.phone || '',
      phone_country_code: user.phone_country_code || '',
    };
    const membership = this.store.membershipOf(user);
    if (membership) {
      claims.role = membership.role;
      claims.business_id = membership.business.id;
      claims.business_name = membership.business.name;
    }
    return claims;
  }

  issueAccess(user) {
    return jwt.sign({ ...this.accessClaims(user), typ: 'access' }, this.secret, {
      algorithm: 'HS256',
      expiresIn: this.accessTtl,
    });
  }

  issueRefresh(user) {
    const jti = crypto.randomUUID();
    const exp = Math.floor(Date.now() / 1000) + this.refreshTtl;
    this.store.data.refresh_tokens[jti] = { user_id: user.id, exp, revoked: false };
    return jwt.sign({ sub: user.id, typ: 'refresh', jti, exp }, this.secret, { algorithm: 'HS256' });
  }

  issueSession(user) {
    return { access_token: this.issueAccess(user), refresh_token: this.issueRefresh(user) };
  }

  issueTwoFactor(user) {
    return jwt.sign({ sub: user.id, typ: '2fa' }, this.secret, { algorithm: 'HS256', expiresIn: this.twoFactorTtl });
  }

  // The payload of a valid token of the given type, else null.
  verify(token, typ) {
    if (typeof token !== 'string' || token === '') return null;
    try {
      const payload = jwt.verify(token, this.secret, { algorithms: ['HS256'] });
      return payload.typ === typ ? payload : null;
    } catch {
      return null;
    }
  }

  userFromAccess(token) {
    const payload = this.verify(token, 'access');
    return payload ? this.store.userById(payload.sub) : null;
  }

  // Renews a session: gives the new pair, or null when the refresh token is
  // not one the sandbox issued, has expired, was revoked or was already used.
  rotate(refreshToken) {
    const payload = this.verify(refreshToken, 'refresh');
    if (!payload) return null;
    const record = this.store.data.refresh_tokens[payload.jti];
    if (!record || record.revoked || record.user_id !== payload.sub) return null;
    const user = this.store.userById(payload.sub);
    if (!user) return null;
    record.revoked = true;
    return this.issueSession(user);
  }

  // Only the owner's own token: a signed-in user cannot end someone else's
  // session by sending their refresh token.
  revoke(refreshToken, userId) {
    const payload = this.verify(refreshToken, 'refresh');
    const record = payload && payload.sub === userId && this.store.data.refresh_tokens[payload.jti];
    if (record) record.revoked = true;
    return Boolean(record);
  }

  revokeAllFor(userId) {
    let count = 0;
    for (const record of Object.values(this.store.data.refresh_tokens)) {
      if (record.user_id === userId && !record.revoked) {
        record.revoked = true;
        count += 1;
      }
    }
    return count;
  }

  // Expired records are dropped so the saved state does not grow for ever.
  prune() {
    const now = Math.floor(Date.now() / 1000);
    for (const [jti, record] of Object.entries(this.store.data.refresh_tokens)) {
      if (record.exp < now) delete this.store.data.refresh_tokens[jti];
    }
  }
}

module.exports = { Tokens };
