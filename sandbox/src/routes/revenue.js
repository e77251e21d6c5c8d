'use strict';
// A business's revenue: its wallets (type "business") with their history,
// payout bank accounts (each registration or change confirmed by an e-mailed
// code), the transfer fee and withdrawals. A sales representative's wallet is
// their unpaid commission.
//
// Fee rule: 10.00 plus 1 % of the amount, in minor units rounded down.
// A withdrawal is refused when the user's identity is not "VERIFIED", when
// the user's e-mail is not verified ("EMAIL_NOT_VERIFIED"), for an account
// that is not verified or not in the wallet's currency, and when amount + fee
// is above the balance.

const crypto = require('crypto');

const COUNTRIES = [
  { code: 'NG', name: 'Nigeria', currency: 'NGN' },
  { code: 'US', name: 'United States', currency: 'USD' },
  { code: 'GB', name: 'United Kingdom', currency: 'GBP' },
  { code: 'EU', name: 'Eurozone', currency: 'EUR' },
];
const BANKS = {
  NG: [{ code: '058', name: 'GTBank' }, { code: '044', name: 'Access Bank' }, { code: '033', name: 'United Bank for Africa' }],
};

function feeOf(amount) {
  return 1000 + Math.floor(amount / 100);
}

module.exports = function revenueRoutes(api, ctx) {
  const { store, fail, saved, requireBusiness } = ctx;

  // Made on first use, so an existing sandbox state gains it too.
  function revenue() {
    if (!store.data.revenue) {
      store.data.revenue = {
        wallets: [
          { id: 'rw-gl-ngn', business_id: 'biz-greenleaf-0001', currency: 'NGN', balance_cents: 12500000 },
          { id: 'rw-gl-usd', business_id: 'biz-greenleaf-0001', currency: 'USD', balance_cents: 4200 },
        ],
        transactions: [
          ['rw-gl-ngn', true, 4500000, 'Sub-order GL-1042 completed', 2],
          ['rw-gl-ngn', true, 8600000, 'Sub-order GL-1039 completed', 5],
          ['rw-gl-ngn', false, 600000, 'Withdrawal to GTBank', 9],
          ['rw-gl-usd', true, 4200, 'Sub-order GL-1011 completed', 12],
        ].map(([wallet, credit, amount, description, daysAgo], i) => ({
          id: `rtx-${i + 1}`, wallet_id: wallet, is_credit: credit, amount, description,
          created_at: new Date(Date.now() - daysAgo * 86400000).toISOString(),
        })),
        commissions: { 'stf-greenleaf-salesrep': 450000 },
        banks: [],
        withdrawals: [],
      };
    }
    return store.data.revenue;
  }
  const text = (v) => (typeof v === 'string' ? v.trim() : '');
  const walletsOf = (req) => {
    if (req.membership.role === 'SALES_REP') {
      const staffId = req.membership.staff.id;
      return [{ id: `rw-${staffId}`, business_id: req.business.id, currency: 'NGN', balance_cents: revenue().commissions[staffId] || 0 }];
    }
    return revenue().wallets.filter((w) => w.business_id === req.business.id);
  };
  const publicBank = (b) => {
    const { otp: _otp, business_id: _b, ...rest } = b;
    return rest;
  };

  api.get('/payments/wallet/list', requireBusiness, (req, res) => {
    res.json({ status: 'success', data: walletsOf(req).map(({ business_id: _b, ...w }) => w) });
  });

  api.get('/payments/wallet/transactions', requireBusiness, (req, res) => {
    const currency = text(req.query.currency);
    const ids = walletsOf(req).filter((w) => !currency || w.currency === currency).map((w) => w.id);
    const data = revenue().transactions.filter((t) => ids.includes(t.wallet_id))
      .sort((a, b) => b.created_at.localeCompare(a.created_at)).map(({ wallet_id: _w, ...t }) => t);
    res.json({ status: 'success', data });
  });

  api.get('/payments/banks/supported-countries', requireBusiness, (req, res) => {
    const currency = text(req.query.currency);
    res.json({ status: 'success', data: COUNTRIES.filter((c) => !currency || c.currency === currency) });
  });

  api.get('/payments/banks/supported-list', requireBusiness, (req, res) => {
    res.json({ status: 'success', data: BANKS[text(req.query.country)] || [] });
  });

  // The app looks the name up from the eighth digit on, while the number is
  // still being typed.
  api.post('/payments/banks/resolve', requireBusiness, (req, res) => {
    const b = req.body || {};
    const bank = (BANKS.NG || []).find((x) => x.code === b.bank_code);
    if (!bank || !/^\d{8,10}$/.test(String(b.account_number || ''))) return fail(res, 422, 'Could not resolve account');
    return res.json({ status: 'success', data: { account_name: 'ADAEZE OKAFOR', account_number: b.account_number } });
  });

  api.get('/payments/banks', requireBusiness, (req, res) => {
    const currency = text(req.query.currency);
    const data = revenue().banks.filter((b) => b.business_id === req.business.id && (!currency || b.currency === currency));
    res.json({ status: 'success', data: data.map(publicBank) });
  });

  function checkBankBody(b) {
    for (const key of ['country', 'currency', 'account_name', 'account_number', 'bank_name']) {
      if (!text(b[key])) return `${key} is required`;
    }
    return null;
  }

  api.post('/payments/banks/add', requireBusiness, saved((req, res) => {
    const b = req.body || {};
    const problem = checkBankBody(b);
    if (problem) return fail(res, 422, problem);
    const otp = String(crypto.randomInt(0, 1e6)).padStart(6, '0');
    const bank = {
      id: `ba-${crypto.randomBytes(4).toString('hex')}`, business_id: req.business.id,
      country: b.country, currency: b.currency, account_name: text(b.account_name), account_number: text(b.account_number),
      bank_name: text(b.bank_name), bank_code: text(b.bank_code), routing_code: text(b.routing_code) || null,
      swift_code: text(b.swift_code) || null, beneficiary_address: text(b.beneficiary_address) || null,
      is_verified: false, status: 'PENDING', has_pending_update: false, pending_update: null, otp,
    };
    revenue().banks.push(bank);
    ctx.sendMail(req.user.email, `Your bank verification code is ${otp}`, '');
    return res.json({ status: 'success', message: 'Bank OTP sent to email', data: { bank_account_id: bank.id } });
  }));

  api.post('/payments/banks/modify', requireBusiness, saved((req, res) => {
    const b = req.body || {};
    const bank = revenue().banks.find((x) => x.id === b.bank_account_id && x.business_id === req.business.id);
    if (!bank) return fail(res, 404, 'Bank account not found');
    const problem = checkBankBody(b);
    if (problem) return fail(res, 422, problem);
    bank.otp = String(crypto.randomInt(0, 1e6)).padStart(6, '0');
    bank.has_pending_update = true;
    bank.pending_update = {
      account_name: text(b.account_name), account_number: text(b.account_number), bank_name: text(b.bank_name),
      bank_code: text(b.bank_code), routing_code: text(b.routing_code) || null,
    };
    ctx.sendMail(req.user.email, `Your bank change code is ${bank.otp}`, '');
    return res.json({ status: 'success', message: 'Bank modification OTP sent to email', data: { bank_account_id: bank.id } });
  }));

  api.post('/payments/banks/verify', requireBusiness, saved((req, res) => {
    const b = req.body || {};
    const bank = revenue().banks.find((x) => x.id === String(b.bank_account_id) && x.business_id === req.business.id);
    if (!bank || !bank.otp) return fail(res, 404, 'Nothing to verify for this account');
    if (String(b.otp || '') !== bank.otp) return fail(res, 400, 'Invalid or expired OTP');
    if (bank.pending_update) Object.assign(bank, bank.pending_update);
    Object.assign(bank, { otp: null, is_verified: true, status: 'VERIFIED', has_pending_update: false, pending_update: null });
    return res.json({ status: 'success', message: 'Bank account verified', data: publicBank(bank) });
  }));

  api.get('/payments/withdrawals/fee', requireBusiness, (req, res) => {
    const amount = Number(req.query.amount_cents);
    if (!Number.isInteger(amount) || amount < 0) return fail(res, 422, 'amount_cents must be whole minor units');
    return res.json({ status: 'success', data: { transfer_fee_cents: feeOf(amount), currency: text(req.query.currency) } });
  });

  // The withdrawals of one wallet: "currency" names it (all of them without).
  api.get('/payments/withdrawals', requireBusiness, (req, res) => {
    const currency = text(req.query.currency);
    res.json({
      status: 'success',
      data: revenue().withdrawals.filter((w) => w.business_id === req.business.id && (!currency || w.currency === currency)),
    });
  });

  api.post('/payments/withdrawals', requireBusiness, saved((req, res) => {
    const b = req.body || {};
    if (req.user.kyc_status !== 'VERIFIED') return fail(res, 403, 'Identity verification required', { code: 'KYC_REQUIRED' });
    if (req.user.is_email_verified === false) return fail(res, 403, 'Verify your e-mail first', { code: 'EMAIL_NOT_VERIFIED' });
    const amount = b.amount_cents;
    if (!Number.isInteger(amount) || amount < 1) return fail(res, 422, 'amount_cents must be whole minor units above 0');
    const bank = revenue().banks.find((x) => x.id === b.bank_account_id && x.business_id === req.business.id);
    if (!bank || !bank.is_verified) return fail(res, 422, 'Choose a verified payout account');
    const wallet = walletsOf(req).find((w) => w.currency === bank.currency);
    if (!wallet || req.membership.role === 'SALES_REP') return fail(res, 422, `No ${bank.currency} wallet to withdraw from`);
    const fee = feeOf(amount);
    if (amount + fee > wallet.balance_cents) return fail(res, 422, 'Total debit (amount + fee) exceeds available balance');
    wallet.balance_cents -= amount + fee;
    const now = new Date().toISOString();
    revenue().transactions.push({ id: `rtx-${crypto.randomBytes(4).toString('hex')}`, wallet_id: wallet.id, is_credit: false,
      amount: amount + fee, description: `Withdrawal to ${bank.bank_name}`, created_at: now });
    const withdrawal = { id: `wd-${crypto.randomBytes(4).toString('hex')}`, business_id: req.business.id, bank_account_id: bank.id,
      currency: bank.currency, amount_cents: amount, fee_cents: fee, status: 'PENDING', created_at: now };
    revenue().withdrawals.push(withdrawal);
    return res.json({ status: 'success', message: 'Withdrawal requested', data: withdrawal });
  }));
};

module.exports.feeOf = feeOf;

// The revenue state for the tests: wallets, banks with their pending codes,
// withdrawals.
module.exports.pages = function revenuePages(app, ctx) {
  app.get('/__sandbox/revenue', (req, res) => res.json({ status: 'success', data: ctx.store.data.revenue || null }));
};
