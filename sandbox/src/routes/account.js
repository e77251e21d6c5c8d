'use strict';
// The signed-in user's own account: profile, avatar, e-mail verification,
// two-factor setup, password, notification choices, deletion and the
// identity check.

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const multer = require('multer');
const { authenticator } = require('otplib');
const { checkPassword, hashPassword } = require('../state');

const MIN_PASSWORD = 8;
const AVATAR_LIMIT = 5 * 1024 * 1024;

// The app uploads with "application/octet-stream", so the picture's kind is
// read from its first bytes rather than trusted from the request.
function imageExtension(bytes) {
  const head = bytes.subarray(0, 12);
  if (head.length >= 8 && head.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]))) return 'png';
  if (head.length >= 3 && head[0] === 0xff && head[1] === 0xd8 && head[2] === 0xff) return 'jpg';
  if (head.length >= 6 && /^GIF8[79]a$/.test(head.subarray(0, 6).toString('latin1'))) return 'gif';
  if (head.length >= 12 && head.subarray(0, 4).toString('latin1') === 'RIFF' && head.subarray(8, 12).toString('latin1') === 'WEBP') return 'webp';
  return null;
}

module.exports = function accountRoutes(api, ctx) {
  const { store, tokens, fail, saved, requireUser, absolute } = ctx;

  function profileOf(req, user) {
    const membership = store.membershipOf(user);
    return {
      id: user.id,
      first_name: user.first_name,
      last_name: user.last_name,
      email: user.email,
      phone: user.phone,
      phone_country_code: user.phone_country_code,
      avatar_url: absolute(req, user.avatar_url || ''),
      is_2fa_enabled: Boolean(user.is_2fa_enabled),
      is_email_verified: Boolean(user.is_email_verified),
      kyc_status: user.kyc_status,
      email_notifications: user.email_notifications !== false,
      push_notifications: user.push_notifications !== false,
      default_currency: user.default_currency,
      role: membership ? membership.role : null,
      business_id: membership ? membership.business.id : null,
    };
  }

  api.get('/auth/profile', requireUser, (req, res) => {
    res.json({ status: 'success', message: 'Profile retrieved', data: profileOf(req, req.user) });
  });

  api.put('/auth/profile', requireUser, saved((req, res) => {
    const body = req.body || {};
    const textKeys = ['first_name', 'last_name', 'phone', 'phone_country_code'];
    const flagKeys = ['email_notifications', 'push_notifications'];
    for (const key of textKeys) {
      if (key in body && typeof body[key] !== 'string') return fail(res, 400, `${key} must be text`);
    }
    for (const key of flagKeys) {
      if (key in body && typeof body[key] !== 'boolean') return fail(res, 400, `${key} must be true or false`);
    }
    const changes = {};
    for (const key of textKeys) if (key in body) changes[key] = body[key].trim();
    if (('first_name' in changes && !changes.first_name) || ('last_name' in changes && !changes.last_name)) {
      return fail(res, 400, 'First name and last name cannot be empty');
    }
    if ('phone_country_code' in changes && changes.phone_country_code && !/^\+\d{1,4}$/.test(changes.phone_country_code)) {
      return fail(res, 400, 'Invalid phone country code');
    }
    for (const key of flagKeys) if (key in body) changes[key] = body[key];
    Object.assign(req.user, changes);
    return res.json({ status: 'success', message: 'Profile updated successfully', data: profileOf(req, req.user) });
  }));

  api.delete('/auth/profile', requireUser, saved((req, res) => {
    const { password, otp_code: otpCode } = req.body || {};
    if (typeof password !== 'string' || password === '') return fail(res, 400, 'Password is required');
    // Wrong credentials are 400, not 401: the app signs out on any 401.
    if (!checkPassword(req.user.password_hash, password)) return fail(res, 400, 'Incorrect password');
    if (req.user.is_2fa_enabled) {
      if (typeof otpCode !== 'string' || otpCode === '') return fail(res, 400, '2FA verification code is required');
      if (!ctx.totpMatches(req.user.totp_secret, otpCode)) return fail(res, 400, 'Invalid 2FA verification code');
    }
    req.user.deleted = true;
    req.user.deleted_at = new Date().toISOString();
    tokens.revokeAllFor(req.user.id);
    return res.json({ status: 'success', message: 'Account deleted successfully' });
  }));

  api.post('/auth/change-password', requireUser, saved((req, res) => {
    const { old_password: oldPassword, new_password: newPassword } = req.body || {};
    if (typeof oldPassword !== 'string' || typeof newPassword !== 'string' || !oldPassword || !newPassword) {
      return fail(res, 400, 'Current and new password are required');
    }
    if (!checkPassword(req.user.password_hash, oldPassword)) return fail(res, 400, 'Current password is incorrect');
    if (newPassword.length < MIN_PASSWORD) return fail(res, 400, `Password must be at least ${MIN_PASSWORD} characters`);
    if (newPassword === oldPassword) return fail(res, 400, 'New password must differ from the current one');
    req.user.password_hash = hashPassword(newPassword);
    return res.json({ status: 'success', message: 'Password changed successfully' });
  }));

  api.post('/auth/2fa/setup', requireUser, saved((req, res) => {
    if (req.user.is_2fa_enabled) return fail(res, 400, 'Two-factor authentication is already enabled');
    const secret = authenticator.generateSecret(20);
    req.user.pending_totp_secret = secret;
    return res.json({
      status: 'success',
      message: 'Scan the QR code with your authenticator app',
      data: { secret, provisioning_uri: authenticator.keyuri(req.user.email, 'Tradvale', secret) },
    });
  }));

  api.post('/auth/2fa/verify', requireUser, saved((req, res) => {
    const { otp } = req.body || {};
    if (req.user.is_2fa_enabled) return fail(res, 400, 'Two-factor authentication is already enabled');
    if (!req.user.pending_totp_secret) return fail(res, 400, 'Start two-factor setup first');
    if (!ctx.totpMatches(req.user.pending_totp_secret, otp)) return fail(res, 400, 'Invalid verification code');
    req.user.totp_secret = req.user.pending_totp_secret;
    req.user.pending_totp_secret = null;
    req.user.is_2fa_enabled = true;
    return res.json({ status: 'success', message: 'Two-factor authentication enabled' });
  }));

  api.post('/auth/2fa/disable', requireUser, saved((req, res) => {
    const { otp } = req.body || {};
    if (!req.user.is_2fa_enabled) return fail(res, 400, 'Two-factor authentication is not enabled');
    if (!ctx.totpMatches(req.user.totp_secret, otp)) return fail(res, 400, 'Invalid verification code');
    req.user.is_2fa_enabled = false;
    req.user.totp_secret = null;
    return res.json({ status: 'success', message: 'Two-factor authentication disabled' });
  }));

  api.post('/auth/email/resend-verification', requireUser, saved((req, res) => {
    if (req.user.is_email_verified) return fail(res, 400, 'Your email address is already verified');
    ctx.sendVerification(req, req.user);
    return res.json({ status: 'success', message: `A verification link has been sent to ${req.user.email}.` });
  }));

  const upload = multer({ storage: multer.memoryStorage(), limits: { fileSize: AVATAR_LIMIT, files: 1 } });
  api.post('/auth/profile/avatar', requireUser, upload.single('file'), saved((req, res) => {
    if (!req.file) return fail(res, 400, 'No file uploaded: send one part named "file"');
    const ext = imageExtension(req.file.buffer);
    if (!ext) return fail(res, 400, 'Only PNG, JPEG, GIF or WebP pictures are allowed');
    const name = `avatar-${req.user.id}-${crypto.randomUUID()}.${ext}`;
    fs.writeFileSync(path.join(store.uploadsDir, name), req.file.buffer);
    const previous = req.user.avatar_url || '';
    if (previous.startsWith('/media/uploads/')) {
      fs.rm(path.join(store.uploadsDir, path.basename(previous)), { force: true }, () => {});
    }
    req.user.avatar_url = `/media/uploads/${name}`;
    return res.json({ status: 'success', message: 'Profile picture updated', url: absolute(req, req.user.avatar_url) });
  }));

  // --- identity check -----------------------------------------------------

  const fee = () => store.data.settings?.kyc_fee_cents ?? 150;

  api.get('/kyc/status', requireUser, (req, res) => {
    const user = req.user;
    const membership = store.membershipOf(user);
    const wallet = user.wallet || null;
    const settled = user.kyc_status === 'VERIFIED' || user.kyc_status === 'PENDING';
    res.json({
      status: 'success',
      data: {
        kyc_status: user.kyc_status,
        user_kyc_status: user.kyc_status,
        business_kyc_status: membership ? membership.business.kyc_status || 'UNVERIFIED' : 'UNVERIFIED',
        user_has_wallet: Boolean(wallet),
        user_can_verify: Boolean(wallet) && !settled && wallet.balance_cents >= fee(),
        user_verification_fee_cents: fee(),
        user_currency: wallet ? wallet.currency : null,
      },
    });
  });

  api.post('/kyc/verify', requireUser, saved((req, res) => {
    const type = req.query.type || (req.body || {}).type;
    if (type === 'business') {
      // A business is verified by its administrator or owner only.
      const membership = store.membershipOf(req.user);
      const manager = membership && (membership.business.owner_id === req.user.id || ['ADMIN', 'merchant'].includes(membership.role));
      if (!manager) return fail(res, 403, 'Only an administrator or the owner of the business can do this');
    }
    if (type !== 'user') return fail(res, 400, 'Only "user" verification is available in the sandbox');
    const user = req.user;
    if (user.kyc_status === 'VERIFIED') return fail(res, 400, 'Your identity is already verified');
    if (!user.wallet) return fail(res, 400, 'You need a wallet to pay the verification fee');
    if (user.wallet.balance_cents < fee()) return fail(res, 400, 'Insufficient wallet balance for the verification fee');
    user.wallet.balance_cents -= fee();
    user.kyc_status = 'PENDING';
    const id = crypto.randomUUID();
    store.data.kyc_sessions[id] = { user_id: user.id, created_at: new Date().toISOString(), completed: false };
    return res.json({
      status: 'success',
      message: 'Verification session created',
      data: { url: `${ctx.originOf(req)}/kyc/session/${id}`, session_id: id },
    });
  }));

};

module.exports.imageExtension = imageExtension;
module.exports.imageExtension = imageExtension;
