'use strict';
// The business's sales representatives and their payouts: the list with the
// commission still owed (from their stored sales), a payout from the business
// wallet authorised by a code mailed to the administrator, and a cash payout
// confirmed by a permit code the representative generated. Amounts are minor
// units.

const crypto = require('crypto');
const { saleCommission } = require('../salesFigures');

const CODE_TTL_MS = 15 * 60 * 1000;

module.exports = function staffRoutes(api, ctx) {
  const { store, fail, saved, requireBusiness } = ctx;
  const bag = (name) => {
    store.data[name] = store.data[name] || {};
    return store.data[name];
  };
  const sixDigits = () => String(crypto.randomInt(0, 1000000)).padStart(6, '0');

  const repsOf = (req) => (store.data.staff || []).filter((s) => s.business_id === req.business.id && s.role === 'SALES_REP'
    && !s.deleted_at && s.invite_status !== 'PENDING');

  function unpaidOf(req, rep) {
    if (!rep.affiliate_code) return 0;
    const earned = (store.data.sales || [])
      .filter((s) => s.business_id === req.business.id && s.affiliate_code === rep.affiliate_code)
      .reduce((sum, s) => sum + saleCommission(store, s), 0);
    return Math.max(0, earned - (rep.commission_paid || 0));
  }

  function currencyOf(req) {
    const settings = (store.data.business_settings || []).find((b) => b.id === req.business.id);
    return (settings && settings.default_currency) || 'NGN';
  }

  function repOut(req, rep) {
    const user = rep.user_id ? store.userById(rep.user_id) : null;
    return {
      id: rep.id,
      user_name: rep.user_name || (user ? `${user.first_name} ${user.last_name}`.trim() : 'Unknown'),
      user_email: rep.user_email || (user ? user.email : ''),
      affiliate_code: rep.affiliate_code || null,
      unpaid_commission: unpaidOf(req, rep),
      is_active: rep.is_active !== false,
      currency: currencyOf(req),
    };
  }

  function adminOnly(req, res, next) {
    if (!ctx.isManager(req)) return fail(res, 403, 'Only the business administrator can pay sales representatives');
    return next();
  }

  function repFrom(req, res) {
    const rep = repsOf(req).find((s) => s.id === req.params.id);
    if (!rep) fail(res, 404, 'Sales representative not found');
    return rep;
  }

  api.get('/staff/sales-reps', requireBusiness, adminOnly, (req, res) => {
    res.json({ status: 'success', message: 'Sales reps retrieved', data: repsOf(req).map((r) => repOut(req, r)), currency: currencyOf(req) });
  });

  // The code goes to the administrator's e-mail (the sandbox's mail box).
  api.post('/staff/:id/payout/request-otp', requireBusiness, adminOnly, saved((req, res) => {
    const rep = repFrom(req, res);
    if (!rep) return undefined;
    const code = sixDigits();
    bag('payout_otps')[rep.id] = { code, expires: Date.now() + CODE_TTL_MS };
    ctx.sendMail(req.user.email, 'Payout authorisation code', `Your payout code is ${code}`);
    return res.json({ status: 'success', message: 'OTP sent to your email' });
  }));

  api.post('/staff/:id/payout/confirm', requireBusiness, adminOnly, saved((req, res) => {
    const rep = repFrom(req, res);
    if (!rep) return undefined;
    const { otp, method } = req.body || {};
    if (method !== 'wallet' && method !== 'manual') return fail(res, 400, 'method must be "wallet" or "manual"');
    if (typeof otp !== 'string' || otp === '') return fail(res, 400, 'otp is required');
    const codes = bag(method === 'wallet' ? 'payout_otps' : 'permit_codes');
    const issued = codes[rep.id];
    if (!issued || issued.code !== otp || issued.expires < Date.now()) {
      return fail(res, 400, method === 'wallet' ? 'Invalid or expired OTP' : 'Invalid or expired permit code');
    }
    const amount = unpaidOf(req, rep);
    if (amount <= 0) return fail(res, 400, 'Nothing is owed to this sales representative');
    const business = req.business;
    if (method === 'wallet') {
      const balance = business.wallet_balance || 0;
      if (balance < amount) return fail(res, 400, 'Insufficient business wallet balance');
      business.wallet_balance = balance - amount;
    }
    delete codes[rep.id];
    rep.commission_paid = (rep.commission_paid || 0) + amount;
    store.data.staff_payouts = store.data.staff_payouts || [];
    store.data.staff_payouts.push({ id: crypto.randomUUID(), business_id: business.id, staff_id: rep.id, amount, method,
      created_at: new Date().toISOString() });
    return res.json({ status: 'success', message: 'Payout successful' });
  }));

  // A representative's own code for a cash payout, valid 15 minutes.
  api.post('/staff/:id/permit-code', requireBusiness, saved((req, res) => {
    if (req.membership.staff.id !== req.params.id || req.membership.role !== 'SALES_REP') {
      return fail(res, 403, 'Only the sales representative can generate their permit code');
    }
    const code = sixDigits();
    const expires = Date.now() + CODE_TTL_MS;
    bag('permit_codes')[req.params.id] = { code, expires };
    return res.json({ status: 'success', message: 'Permit code generated', code,
      data: { code, expires_at: new Date(expires).toISOString() } });
  }));
};
