'use strict';
// Advertising: the business's ad credit, its campaigns (which join the
// marketplace's sponsored and featured items), funding by an e-mailed code
// against the business wallet or through the hosted payment page.

const crypto = require('crypto');

module.exports = function adsRoutes(api, ctx) {
  const { store, fail, saved, requireBusiness } = ctx;
  const list = (name) => store.data[name] || (store.data[name] = []);
  const credits = () => store.data.ad_credit || (store.data.ad_credit = {});
  const fundings = () => store.data.ad_fundings || (store.data.ad_fundings = []);
  const positiveWhole = (v) => Number.isInteger(v) && v > 0 && v <= 1e12;
  const balanceOf = (businessId) => credits()[businessId] || 0;

  api.get('/ad-campaigns/balance', requireBusiness, (req, res) => {
    res.json({ status: 'success', data: { balance_cents: balanceOf(req.business.id) } });
  });

  api.get('/ad-campaigns/', requireBusiness, (req, res) => {
    const listings = list('listings');
    const data = list('ad_campaigns').filter((c) => c.business_id === req.business.id).map((c) => ({
      id: c.id,
      listing_id: c.listing_id,
      listing_name: (listings.find((l) => l.id === c.listing_id) || {}).name || null,
      status: c.status || (c.is_active ? 'ACTIVE' : 'PAUSED'),
      impressions: c.impressions || 0,
      clicks: c.clicks || 0,
      spend_cents: c.spend_cents || 0,
      bid_amount: c.bid_amount,
      daily_budget: c.daily_budget,
      is_featured: c.kind === 'featured',
      created_at: c.created_at,
    })).reverse();
    res.json({ status: 'success', data });
  });

  api.post('/ad-campaigns/', requireBusiness, saved((req, res) => {
    const b = req.body || {};
    const listing = list('listings').find((l) => l.id === b.listing_id && l.business_id === req.business.id);
    if (!listing || listing.deleted_at || !listing.is_public) return fail(res, 422, 'Choose one of your published listings');
    if (!positiveWhole(b.daily_budget) || !positiveWhole(b.bid_amount)) {
      return fail(res, 422, 'daily_budget and bid_amount must be whole minor units above 0');
    }
    if (b.bid_amount > b.daily_budget) return fail(res, 422, 'The bid cannot be above the daily budget');
    const campaign = {
      id: `cmp-${crypto.randomBytes(4).toString('hex')}`,
      business_id: req.business.id,
      listing_id: listing.id,
      kind: b.is_featured === true ? 'featured' : 'sponsored',
      is_active: true,
      status: 'ACTIVE',
      impressions: 0,
      clicks: 0,
      spend_cents: 0,
      bid_amount: b.bid_amount,
      daily_budget: b.daily_budget,
      banner_image_url: null,
      created_at: new Date().toISOString(),
    };
    list('ad_campaigns').push(campaign);
    return res.status(201).json({ status: 'success', message: 'Campaign launched', data: { id: campaign.id } });
  }));

  // Wallet funding: the code goes by e-mail (readable at /__sandbox/mail and
  // /__sandbox/ad-funding) and confirms the last request of the business.
  api.post('/ad-campaigns/fund/request', requireBusiness, saved((req, res) => {
    const amount = (req.body || {}).amount_cents;
    if (!positiveWhole(amount)) return fail(res, 422, 'amount_cents must be whole minor units above 0');
    const code = String(crypto.randomInt(0, 1e6)).padStart(6, '0');
    const pending = fundings().filter((f) => !(f.business_id === req.business.id && f.kind === 'wallet' && f.state === 'PENDING'));
    pending.push({ id: crypto.randomUUID(), business_id: req.business.id, kind: 'wallet', amount_cents: amount, code, state: 'PENDING' });
    store.data.ad_fundings = pending;
    ctx.sendMail(req.user.email, `Your ad credit code is ${code}`, '');
    return res.json({ status: 'success', message: `OTP sent to ${req.user.email}` });
  }));

  api.post('/ad-campaigns/fund/verify', requireBusiness, saved((req, res) => {
    const otp = String((req.body || {}).otp || '');
    const funding = fundings().find((f) => f.business_id === req.business.id && f.kind === 'wallet' && f.state === 'PENDING');
    if (!funding) return fail(res, 400, 'No funding request is waiting for a code');
    if (funding.code !== otp) return fail(res, 400, 'Invalid or expired OTP');
    funding.state = 'DONE';
    credits()[req.business.id] = balanceOf(req.business.id) + funding.amount_cents;
    return res.json({ status: 'success', message: 'Ad credits funded', data: { balance_cents: balanceOf(req.business.id) } });
  }));

  // Gateway funding: the payment page is the sandbox's own, which ends at the
  // callback address with the transaction id.
  api.post('/ad-campaigns/fund/gateway/initialize', requireBusiness, saved((req, res) => {
    const amount = (req.body || {}).amount_cents;
    if (!positiveWhole(amount)) return fail(res, 422, 'amount_cents must be whole minor units above 0');
    const id = `adtx-${crypto.randomBytes(6).toString('hex')}`;
    fundings().push({ id, business_id: req.business.id, kind: 'gateway', amount_cents: amount, state: 'PENDING' });
    const back = `${ctx.originOf(req)}/business/ad-campaigns/verify`;
    return res.json({
      status: 'success',
      data: { payment_link: `${ctx.originOf(req)}/__sandbox/pay/${id}?redirect_url=${encodeURIComponent(back)}` },
    });
  }));

  api.post('/ad-campaigns/fund/gateway/verify', requireBusiness, saved((req, res) => {
    const id = String((req.body || {}).transaction_id || '');
    const funding = fundings().find((f) => f.id === id && f.business_id === req.business.id && f.kind === 'gateway');
    if (!funding || funding.state !== 'PAID') return fail(res, 400, 'Payment not completed');
    funding.state = 'DONE';
    credits()[req.business.id] = balanceOf(req.business.id) + funding.amount_cents;
    return res.json({ status: 'success', message: 'Ad Credits funded successfully!', data: { balance_cents: balanceOf(req.business.id) } });
  }));
};

// The hosted payment page of an ad credit purchase: "Pay" marks it paid and
// goes to the callback with the transaction id, "Cancel" with a failed status.
module.exports.pages = function adsPages(app, ctx) {
  const { store } = ctx;
  const pageEvents = require('../pageEvents');
  const page = (title, body) => `<!doctype html><html><head><meta charset="utf-8"><title>${title}</title>${pageEvents.script}</head>`
    + `<body style="font-family:sans-serif;padding:24px">${body}</body></html>`;
  const escape = (t) => String(t).replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);

  app.get('/__sandbox/pay/:id', (req, res) => {
    const funding = (store.data.ad_fundings || []).find((f) => f.id === req.params.id);
    if (!funding) return res.status(404).send(page('Not found', 'No such payment'));
    const back = String(req.query.redirect_url || '');
    return res.send(page('Sandbox payment', `<h1>Pay ${(funding.amount_cents / 100).toFixed(2)}</h1>`
      + `<form method="post" action="/__sandbox/pay/${escape(funding.id)}?redirect_url=${escape(encodeURIComponent(back))}">`
      + '<button type="submit" name="result" value="pay">Pay</button> '
      + '<button type="submit" name="result" value="cancel">Cancel</button></form>'));
  });

  app.post('/__sandbox/pay/:id', require('express').urlencoded({ extended: false }), ctx.saved((req, res) => {
    const funding = (store.data.ad_fundings || []).find((f) => f.id === req.params.id);
    if (!funding) return res.status(404).send(page('Not found', 'No such payment'));
    const paid = req.body && req.body.result === 'pay';
    if (paid && funding.state === 'PENDING') funding.state = 'PAID';
    const back = String(req.query.redirect_url || '');
    const status = paid ? 'successful' : 'cancelled';
    const query = `status=${status}&tx_ref=${encodeURIComponent(funding.id)}`
      + (paid ? `&transaction_id=${encodeURIComponent(funding.id)}` : '');
    return res.redirect(302, `${back}?${query}`);
  }));

  app.get('/__sandbox/ad-funding', (req, res) => res.json({ status: 'success', data: store.data.ad_fundings || [] }));
};
