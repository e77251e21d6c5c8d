'use strict';
// Sign-in, the two-factor step, registration, password recovery, token
// renewal and sign-out.

const crypto = require('crypto');
const { authenticator } = require('otplib');
const { checkPassword, hashPassword } = require('../state');

const MIN_PASSWORD = 8;

function isText(value) {
  return typeof value === 'string';
}

// Authenticator codes are accepted one step either side of now, for clocks
// that drift.
authenticator.options = { window: 1 };

function totpMatches(secret, code) {
  if (!secret || !isText(code) || !/^\d{6}$/.test(code)) return false;
  try {
    return authenticator.check(code, secret);
  } catch {
    return false;
  }
}

function sessionReply(ctx, user) {
  const session = ctx.tokens.issueSession(user);
  return {
    status: 'success',
    message: 'Login successful',
    ...session,
    default_currency: user.default_currency || null,
  };
}

module.exports = function authRoutes(api, ctx) {
  const { store, tokens, fail, saved } = ctx;

  api.post('/auth/login', saved((req, res) => {
    const { email, password } = req.body || {};
    if (!isText(email) || !isText(password) || email.trim() === '' || password === '') {
      return fail(res, 400, 'Email and password are required');
    }
    const user = store.userByEmail(email);
    if (!user || !checkPassword(user.password_hash, password)) {
      return fail(res, 401, 'Invalid email or password');
    }
    if (user.is_2fa_enabled) {
      return res.json({
        status: '2fa_required',
        message: 'Two-factor authentication is required',
        temp_token: tokens.issueTwoFactor(user),
      });
    }
    return res.json(sessionReply(ctx, user));
  }));

  api.post('/auth/2fa/login-verify', saved((req, res) => {
    const { temp_token: tempToken, otp } = req.body || {};
    const payload = tokens.verify(tempToken, '2fa');
    const user = payload && store.userById(payload.sub);
    if (!user || !user.is_2fa_enabled) {
      return fail(res, 401, 'Your sign-in session has expired. Please log in again.');
    }
    if (!totpMatches(user.totp_secret, otp)) {
      return fail(res, 400, 'Invalid 2FA verification code');
    }
    return res.json(sessionReply(ctx, user));
  }));

  api.post('/auth/register', saved((req, res) => {
    const body = req.body || {};
    const fields = ['first_name', 'last_name', 'email', 'phone', 'phone_country_code', 'password'];
    for (const key of fields) {
      if (body[key] !== undefined && body[key] !== null && !isText(body[key])) {
        return fail(res, 400, `${key} must be text`);
      }
    }
    const firstName = (body.first_name || '').trim();
    const lastName = (body.last_name || '').trim();
    const email = (body.email || '').trim().toLowerCase();
    const password = body.password || '';
    if (!firstName || !lastName || !email || !password) {
      return fail(res, 400, 'First name, last name, email and password are required');
    }
    if (!/^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(email)) {
      return fail(res, 400, 'Please enter a valid email address');
    }
    if (password.length < MIN_PASSWORD) {
      return fail(res, 400, `Password must be at least ${MIN_PASSWORD} characters`);
    }
    if (store.userByEmail(email)) {
      return fail(res, 409, 'An account with this email already exists');
    }
    const user = {
      id: `usr-${crypto.randomUUID()}`,
      email,
      first_name: firstName,
      last_name: lastName,
      phone: (body.phone || '').trim(),
      phone_country_code: body.phone_country_code || '',
      default_currency: 'NGN',
      avatar_url: '',
      is_email_verified: false,
      kyc_status: 'UNVERIFIED',
      email_notifications: true,
      push_notifications: true,
      password_hash: hashPassword(password),
      is_2fa_enabled: false,
      totp_secret: null,
      pending_totp_secret: null,
      deleted: false,
      created_at: new Date().toISOString(),
    };
    store.data.users.push(user);
    ctx.sendVerification(req, user);
    return res.status(201).json({
      status: 'success',
      message: 'Registration successful. Please check your email to verify your account.',
      data: { id: user.id, email: user.email },
    });
  }));

  api.post('/auth/password-reset/request', saved((req, res) => {
    const { email } = req.body || {};
    if (!isText(email) || email.trim() === '') return fail(res, 400, 'Email is required');
    const user = store.userByEmail(email);
    if (user) {
      const token = crypto.randomBytes(24).toString('hex');
      store.data.password_resets = store.data.password_resets || {};
      store.data.password_resets[token] = { user_id: user.id, exp: Date.now() + 3600 * 1000 };
      ctx.sendMail(user.email, 'Reset your Tradvale password', `${ctx.originOf(req)}/reset-password?token=${token}`);
    }
    // The same answer either way, so the form cannot be used to find accounts.
    return res.json({ status: 'success', message: 'If an account exists for this email, a reset link has been sent.' });
  }));

  api.post('/auth/password-reset/confirm', saved((req, res) => {
    const { token, new_password: newPassword } = req.body || {};
    const resets = store.data.password_resets || {};
    const reset = isText(token) ? resets[token] : null;
    if (!reset || reset.exp < Date.now()) return fail(res, 400, 'This reset link is invalid or has expired');
    if (!isText(newPassword) || newPassword.length < MIN_PASSWORD) {
      return fail(res, 400, `Password must be at least ${MIN_PASSWORD} characters`);
    }
    const user = store.userById(reset.user_id);
    delete resets[token];
    if (!user) return fail(res, 400, 'This reset link is invalid or has expired');
    user.password_hash = hashPassword(newPassword);
    // A reset ends every session: whoever knew the old password is signed out.
    tokens.revokeAllFor(user.id);
    return res.json({ status: 'success', message: 'Password reset successfully. Please log in.' });
  }));

  api.post('/auth/token/refresh', saved((req, res) => {
    const { refresh_token: refreshToken } = req.body || {};
    const session = tokens.rotate(refreshToken);
    if (!session) return fail(res, 401, 'Invalid or expired refresh token');
    return res.json({ status: 'success', message: 'Token refreshed', ...session });
  }));

  api.post('/auth/logout', ctx.requireUser, saved((req, res) => {
    const { refresh_token: refreshToken } = req.body || {};
    if (isText(refreshToken) && refreshToken !== '') tokens.revoke(refreshToken, req.user.id);
    store.data.logouts = store.data.logouts || [];
    store.data.logouts.push({ user_id: req.user.id, email: req.user.email, at: new Date().toISOString() });
    return res.json({ status: 'success', message: 'Logged out successfully' });
  }));

  ctx.totpMatches = totpMatches;
  ctx.sendVerification = (req, user) => {
    const token = crypto.randomBytes(24).toString('hex');
    store.data.email_verifications = store.data.email_verifications || {};
    store.data.email_verifications[token] = { user_id: user.id, exp: Date.now() + 24 * 3600 * 1000 };
    return ctx.sendMail(user.email, 'Verify your Tradvale e-mail address', `${ctx.originOf(req)}/verify-email?token=${token}`);
  };
};
