'use strict';
// The buyer's currency wallets with their history, and voucher wallets
// earned from businesses. Business wallets (type "business") are left to the
// routes registered after these.

module.exports = function walletRoutes(api, ctx) {
  const { store, requireUser } = ctx;
  const list = (name) => {
    store.data[name] = store.data[name] || [];
    return store.data[name];
  };
  const forBusiness = (req) => req.query.type === 'business' || (typeof req.query.business_id === 'string' && req.query.business_id !== '');

  api.get('/payments/wallet/list', (req, res, next) => {
    if (forBusiness(req)) return next();
    return requireUser(req, res, () => {
      // The account's own wallet (which pays the identity check's fee) is the
      // live balance of that currency.
      const own = req.user.wallet || null;
      const data = list('buyer_wallets').filter((w) => w.user_id === req.user.id).map((w) => ({
        id: w.id,
        currency: w.currency,
        balance_cents: own && own.currency === w.currency ? own.balance_cents : w.balance_cents,
        created_at: w.created_at,
      }));
      res.json({ status: 'success', message: 'Wallets retrieved', data });
    });
  });

  api.get('/payments/wallet/transactions', (req, res, next) => {
    if (forBusiness(req)) return next();
    return requireUser(req, res, () => {
      const currency = typeof req.query.currency === 'string' ? req.query.currency : '';
      const data = list('wallet_transactions')
        .filter((t) => t.user_id === req.user.id && (currency === '' || t.currency === currency))
        .sort((a, b) => String(b.created_at).localeCompare(String(a.created_at)))
        .map(({ user_id: _owner, ...t }) => t);
      res.json({ status: 'success', message: 'Transactions retrieved', data });
    });
  });

  api.get('/vouchers/wallets', requireUser, (req, res) => {
    const wallets = list('voucher_wallets').filter((w) => w.user_id === req.user.id).map((w) => ({
      id: w.id,
      business_id: w.business_id,
      business_name: (store.businessById(w.business_id) || {}).name || null,
      voucher_code: w.voucher_code,
      balance: w.balance,
      currency: w.currency || 'NGN',
      updated_at: w.updated_at,
    }));
    res.json({ success: true, wallets });
  });
};
