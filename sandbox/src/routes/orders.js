'use strict';
// The buyer's side of marketplace trade: fee calculation, checkout into an
// order with one sub-order per store, a stand-in hosted payment page, payment
// verification, paying an order later, the buyer's sub-orders with their
// counts, order detail, timelines, receipt, delivery extensions and reviews.
//
// State: "buyer_orders" holds the orders, each with its "sub_orders"; every
// sub-order keeps its timeline under the hidden "_timeline". "payments" holds
// the hosted-page payments by reference. "store_vouchers" are the voucher
// codes the sample stores accept at checkout.

const crypto = require('crypto');
const { acceptQuote } = require('./quotes');

const isText = (v) => typeof v === 'string';
const DAY_MS = 24 * 3600 * 1000;
const PAGE_LIMIT_MAX = 100;
const STATUSES = ['PENDING', 'PAID', 'SHIPPED', 'DELIVERED', 'COMPLETED', 'CANCELLED'];
const COUNT_KEYS = ['ALL', ...STATUSES, 'DISPUTED'];
// Minor units of NGN per minor unit of each currency: fixed sample rates.
const RATES = { NGN: 1, USD: 1500, GBP: 1900, EUR: 1650, GHS: 100, KES: 11 };
const SERVICE_FEE_PERCENT = 2;
const SERVICE_VAT_PERCENT = 7.5;
const GATEWAY_FEE_PERCENT = 1.5;
const DELIVERY_PROTECTION_DAYS = 5;
const RELEASE_DAYS = 3;
// A quote line can be bought once the store has priced it (or the buyer has
// accepted that price).
const PRICED_QUOTES = ['REPLIED', 'QUOTED', 'PRICE_QUOTED', 'ACCEPTED'];

// Halves away from zero, as the client rounds.
const round = (x) => Math.sign(x) * Math.round(Math.abs(x));
const percentOf = (amount, percent) => round((amount * percent) / 100);

module.exports = function ordersRoutes(api, ctx) {
  const { store, fail, saved, requireUser, originOf, absolute } = ctx;
  const list = (name) => {
    if (!Array.isArray(store.data[name])) store.data[name] = [];
    return store.data[name];
  };
  const businessOf = (id) => list('businesses').find((b) => b.id === id) || null;
  const settingsOf = (id) => list('business_settings').find((s) => s.id === id) || {};
  const currencyOf = (business) => settingsOf(business.id).default_currency || business.default_currency || 'NGN';
  const nowIso = () => new Date().toISOString();
  const later = (ms) => new Date(Date.now() + ms).toISOString();

  function convert(amount, from, to) {
    if (from === to) return amount;
    return round((amount * (RATES[from] || 1)) / (RATES[to] || 1));
  }

  function publicSubOrder(req, sub) {
    const out = {};
    for (const [key, value] of Object.entries(sub)) if (!key.startsWith('_')) out[key] = value;
    out.items = (sub.items || []).map((item) => ({ ...item, media_url: absolute(req, item.media_url) }));
    return out;
  }

  function publicOrder(req, order) {
    const out = {};
    for (const [key, value] of Object.entries(order)) if (!key.startsWith('_')) out[key] = value;
    out.sub_orders = order.sub_orders.map((s) => publicSubOrder(req, s));
    return out;
  }

  function ordersOf(user) {
    return list('buyer_orders').filter((o) => o.user_id === user.id);
  }

  function findSubOrder(user, id) {
    for (const order of ordersOf(user)) {
      const sub = order.sub_orders.find((s) => s.id === id);
      if (sub) return { order, sub };
    }
    return null;
  }

  function addEvent(sub, type, actorType, description, extra = {}) {
    if (!Array.isArray(sub._timeline)) sub._timeline = [];
    sub._timeline.unshift({
      id: crypto.randomUUID(), event_type: type, actor_type: actorType, actor_name: extra.actor_name || null,
      description, metadata: extra.metadata || {}, created_at: nowIso(),
    });
    sub.updated_at = nowIso();
  }

  const pin = () => String(crypto.randomInt(0, 10000)).padStart(4, '0');

  function markPaid(order, how) {
    order.status = 'PAID';
    order.payment_status = 'PAID';
    order.paid_at = nowIso();
    for (const sub of order.sub_orders) {
      if (sub.status !== 'PENDING') continue;
      sub.status = 'PAID';
      sub.auto_confirm_at = later(DELIVERY_PROTECTION_DAYS * DAY_MS);
      sub.delivery_pin = sub.delivery_pin || pin();
      addEvent(sub, 'ORDER_PAID', 'SYSTEM', `Payment received ${how}.`);
      // A paid quote line accepts its quote.
      for (const item of sub.items) if (item.quote_details) acceptQuote(store, item.quote_details.quote_id, order.user_id);
    }
  }

  // The buyer's wallet in the currency: the account's own wallet when it is
  // kept in that currency, else the buyer's wallet of that currency.
  function walletOf(user, currency) {
    if (user.wallet && user.wallet.currency === currency) return user.wallet;
    return list('buyer_wallets').find((w) => w.user_id === user.id && w.currency === currency) || null;
  }

  // Takes the order's total from the wallet of its currency and writes the
  // debit into the wallet's history.
  function debitWallet(user, order) {
    const wallet = walletOf(user, order.checkout_currency);
    wallet.balance_cents = (wallet.balance_cents || 0) - order.total_amount;
    list('wallet_transactions').push({
      id: `wtx-${crypto.randomUUID()}`, user_id: user.id, currency: order.checkout_currency, amount: order.total_amount,
      is_credit: false, description: `Order ${order.order_num}`, reference: order.order_num, created_at: nowIso(),
    });
  }

  // Prices the body: the server's own prices for listings, the quote's for
  // quote lines, each store's voucher, VAT and fees, in the checkout currency.
  // Gives { error } or { totals, groups }.
  // user: the buyer placing the order; the fee calculation goes without a
  // token, so only the checkout can tell whose quote a line names.
  function price(body, user = null) {
    if (!body || typeof body !== 'object' || Array.isArray(body)) return { error: 'Send a JSON object' };
    const currency = body.checkout_currency;
    if (!isText(currency) || !RATES[currency]) return { error: `Unsupported checkout currency ${currency}` };
    const gateway = body.payment_gateway;
    if (gateway !== 'flutterwave' && gateway !== 'wallet') return { error: 'payment_gateway must be flutterwave or wallet' };
    if (!Array.isArray(body.cart_items) || body.cart_items.length === 0) return { error: 'Your cart is empty' };
    const vouchers = body.applied_vouchers === undefined ? {} : body.applied_vouchers;
    if (!vouchers || typeof vouchers !== 'object' || Array.isArray(vouchers)) return { error: 'applied_vouchers must be an object' };

    const groups = new Map();
    for (const item of body.cart_items) {
      if (!item || typeof item !== 'object') return { error: 'Each cart item must be an object' };
      const listing = isText(item.listing_id) ? list('listings').find((l) => l.id === item.listing_id && !l.deleted_at) : null;
      if (!listing) return { error: `Listing ${item.listing_id} is not available` };
      if (!Number.isInteger(item.quantity) || item.quantity <= 0) return { error: 'quantity must be a whole number above 0' };
      const business = businessOf(listing.business_id);
      if (!business) return { error: `Listing ${item.listing_id} is not available` };
      let unit = listing.selling_price || 0;
      let quote = null;
      if (item.quote_id !== undefined) {
        quote = list('quotes').find((q) => q.id === item.quote_id);
        if (!quote || quote.listing_id !== listing.id || (user && quote.user_id !== user.id)) {
          return { error: `Quote ${item.quote_id} is not valid for ${listing.name}` };
        }
        // Only a price the store quoted is bought: never the client's, never
        // a request still waiting for its price.
        const priced = PRICED_QUOTES.includes(String(quote.status).toUpperCase());
        if (!priced || !Number.isInteger(quote.quoted_price) || quote.quoted_price <= 0) {
          return { error: `Quote ${item.quote_id} has no price to accept yet` };
        }
        unit = quote.quoted_price;
      } else if (Array.isArray(listing.packages) && isText(item.selected_package_name)) {
        const pkg = listing.packages.find((p) => p && p.name === item.selected_package_name);
        if (!pkg) return { error: `Package ${item.selected_package_name} is not offered for ${listing.name}` };
        if (Number.isFinite(pkg.price)) unit = round(pkg.price);
      }
      if (!groups.has(business.id)) groups.set(business.id, { business, lines: [] });
      groups.get(business.id).lines.push({ item, listing, quote, unit });
    }

    for (const [businessId, code] of Object.entries(vouchers)) {
      if (!groups.has(businessId)) return { error: 'A voucher was applied to a store that is not in the cart' };
      const known = list('store_vouchers').find((v) => v.business_id === businessId && v.code === code);
      if (!known) return { error: `Voucher ${code} is not valid for ${groups.get(businessId).business.name}` };
    }

    const totals = { subtotal: 0, business_vat: 0, service_fee: 0, payment_gateway_fee: 0, service_vat: 0, total_amount: 0, discount: 0 };
    const breakdowns = [];
    for (const [businessId, group] of groups) {
      const from = currencyOf(group.business);
      const subtotal = group.lines.reduce((sum, l) => sum + convert(l.unit, from, currency) * l.item.quantity, 0);
      const voucher = list('store_vouchers').find((v) => v.business_id === businessId && v.code === vouchers[businessId]);
      const discount = voucher ? Math.min(subtotal, voucher.percent ? percentOf(subtotal, voucher.percent) : convert(voucher.amount, from, currency)) : 0;
      const taxable = subtotal - discount;
      const businessVat = percentOf(taxable, Number(settingsOf(businessId).vat_percentage) || 0);
      const serviceFee = percentOf(taxable, SERVICE_FEE_PERCENT);
      const serviceVat = percentOf(serviceFee, SERVICE_VAT_PERCENT);
      const gatewayFee = gateway === 'wallet' ? 0 : percentOf(taxable + businessVat + serviceFee + serviceVat, GATEWAY_FEE_PERCENT);
      const row = {
        business_id: businessId, business_name: group.business.name, subtotal, discount, voucher_code: voucher ? voucher.code : null,
        business_vat: businessVat, service_fee: serviceFee, payment_gateway_fee: gatewayFee, service_vat: serviceVat,
        total_amount: taxable + businessVat + serviceFee + serviceVat + gatewayFee,
      };
      breakdowns.push(row);
      for (const key of Object.keys(totals)) totals[key] += row[key];
    }
    return { totals: { ...totals, checkout_currency: currency, business_breakdowns: breakdowns }, groups, currency, gateway };
  }

  api.post('/marketplace/checkout/calculate', (req, res) => {
    const priced = price(req.body);
    if (priced.error) return fail(res, 400, priced.error);
    return res.json({ status: 'success', message: 'Totals calculated', data: priced.totals });
  });

  // The buyer's checkout. The counter sale of a business shares the path; its
  // body carries the order id it made offline and no payment gateway.
  api.post('/marketplace/checkout', (req, res, next) => {
    const body = req.body;
    if (!body || typeof body !== 'object' || body.payment_gateway === undefined || body.id !== undefined) return next();
    return requireUser(req, res, () => saved(checkout)(req, res, next));
  });

  function checkout(req, res) {
    const user = req.user;
    if (!user.is_email_verified) {
      return fail(res, 403, 'Please verify your email address before placing an order.', { code: 'EMAIL_NOT_VERIFIED' });
    }
    const priced = price(req.body, user);
    if (priced.error) return fail(res, 400, priced.error);
    const { totals, groups, currency, gateway } = priced;
    if (gateway === 'wallet') {
      const wallet = walletOf(user, currency);
      if (!wallet || (wallet.balance_cents || 0) < totals.total_amount) {
        return fail(res, 400, `Insufficient ${currency} wallet balance`);
      }
    }
    const now = nowIso();
    const orderId = crypto.randomUUID();
    const number = list('buyer_orders').length + 1001;
    const order = {
      id: orderId, order_num: `ORD-${number}`, user_id: user.id, status: 'PENDING', payment_status: 'PENDING',
      payment_gateway: gateway, checkout_currency: currency, subtotal: totals.subtotal, discount: totals.discount, business_vat: totals.business_vat,
      service_fee: totals.service_fee, payment_gateway_fee: totals.payment_gateway_fee, service_vat: totals.service_vat,
      total_amount: totals.total_amount, created_at: now, updated_at: now, sub_orders: [],
    };
    let index = 0;
    for (const [businessId, group] of groups) {
      index += 1;
      const row = totals.business_breakdowns.find((b) => b.business_id === businessId);
      const from = currencyOf(group.business);
      const sub = {
        id: crypto.randomUUID(), order_id: orderId, order_num: `${order.order_num}-${index}`, business_id: businessId,
        business_name: group.business.name, business_currency: currency, status: 'PENDING',
        subtotal: row.subtotal, discount: row.discount, applied_voucher: row.voucher_code, business_vat: row.business_vat,
        service_fee: row.service_fee, payment_gateway_fee: row.payment_gateway_fee, service_vat: row.service_vat,
        total_amount: row.total_amount, extension_status: 'NONE', extension_count: 0, created_at: now, updated_at: now,
        items: group.lines.map(({ item, listing, quote, unit }) => {
          const unitPrice = convert(unit, from, currency);
          const line = {
            id: crypto.randomUUID(), listing_id: listing.id, listing_name: listing.name, quantity: item.quantity,
            unit_price_at_sale: unitPrice, line_total: unitPrice * item.quantity, media_url: (listing.media_urls || [])[0] || null,
            reviewed: false,
          };
          if (isText(item.selected_package_name)) line.package_name = item.selected_package_name;
          if (isText(item.affiliate_code)) line.affiliate_code = item.affiliate_code;
          if (quote) line.quote_details = { quote_id: quote.id, customer_notes: quote.customer_notes || '', seller_reply: quote.seller_reply || '' };
          return line;
        }),
        _timeline: [],
      };
      addEvent(sub, 'ORDER_PLACED', 'BUYER', 'Order placed by the buyer.', { actor_name: `${user.first_name} ${user.last_name}`.trim() });
      order.sub_orders.push(sub);
    }
    list('buyer_orders').push(order);

    const data = publicOrder(req, order);
    data.order_id = orderId;
    if (gateway === 'wallet') {
      debitWallet(user, order);
      markPaid(order, 'from the wallet');
      return res.json({ status: 'success', message: 'Order placed and paid from your wallet', data: { ...publicOrder(req, order), order_id: orderId } });
    }
    data.payment_link = openPayment(req, order);
    return res.json({ status: 'success', message: 'Order placed: complete the payment', data });
  }

  // A payment on the hosted page for the whole order.
  function openPayment(req, order) {
    const reference = crypto.randomBytes(9).toString('hex');
    list('payments').push({
      reference, order_id: order.id, user_id: order.user_id, amount: order.total_amount, currency: order.checkout_currency,
      status: 'OPEN', transaction_id: null, created_at: nowIso(),
    });
    return `${originOf(req)}/pay/hosted/${reference}`;
  }

  api.post('/payments/checkout/verify', requireUser, saved((req, res) => {
    const id = req.body && req.body.transaction_id;
    if (!isText(id) || id === '') return fail(res, 422, 'transaction_id is required');
    const orderId = req.body.order_id;
    if (orderId !== undefined && (!isText(orderId) || orderId === '')) return fail(res, 422, 'order_id must be text');
    const payment = list('payments').find((p) => p.transaction_id === id && p.user_id === req.user.id);
    if (!payment) return fail(res, 404, 'Transaction not found');
    // A transaction pays the order it was opened for, never the one named.
    if (orderId !== undefined && payment.order_id !== orderId) return fail(res, 400, 'This transaction paid another order');
    if (payment.status !== 'SUCCESSFUL' && payment.status !== 'VERIFIED') return fail(res, 400, 'This payment was not completed');
    const order = list('buyer_orders').find((o) => o.id === payment.order_id);
    if (!order) return fail(res, 404, 'Order not found');
    if (payment.status === 'SUCCESSFUL') {
      payment.status = 'VERIFIED';
      if (order.status === 'PENDING') markPaid(order, 'by card');
    }
    return res.json({ status: 'success', message: 'Payment verified', data: { order_id: order.id, status: order.status } });
  }));

  api.post('/payments/orders/:id/pay', requireUser, saved((req, res) => {
    const order = ordersOf(req.user).find((o) => o.id === req.params.id);
    if (!order) return fail(res, 404, 'Order not found');
    if (order.status !== 'PENDING') return fail(res, 400, 'This order is already paid');
    const gateway = (req.body && req.body.payment_gateway) || 'flutterwave';
    if (gateway === 'wallet') {
      const wallet = walletOf(req.user, order.checkout_currency);
      if (!wallet || (wallet.balance_cents || 0) < order.total_amount) {
        return fail(res, 400, `Insufficient ${order.checkout_currency} wallet balance`);
      }
      debitWallet(req.user, order);
      markPaid(order, 'from the wallet');
      return res.json({ status: 'success', message: 'Order paid from your wallet', data: { completed: true, order_id: order.id } });
    }
    if (gateway !== 'flutterwave') return fail(res, 400, 'payment_gateway must be flutterwave or wallet');
    return res.json({ status: 'success', message: 'Complete the payment', data: { payment_link: openPayment(req, order), order_id: order.id } });
  }));

  api.get('/marketplace/my-sub-orders', requireUser, (req, res) => {
    const page = Number(req.query.page || 1);
    const limit = Number(req.query.limit || 20);
    if (!Number.isInteger(page) || page < 1) return fail(res, 400, 'page must be a whole number of at least 1');
    if (!Number.isInteger(limit) || limit < 1 || limit > PAGE_LIMIT_MAX) return fail(res, 400, `limit must be from 1 to ${PAGE_LIMIT_MAX}`);
    const status = isText(req.query.status) ? req.query.status.toUpperCase() : '';
    if (status && !COUNT_KEYS.includes(status)) return fail(res, 400, `Unknown status ${req.query.status}`);
    const all = ordersOf(req.user).flatMap((o) => o.sub_orders)
      .sort((a, b) => String(b.created_at).localeCompare(String(a.created_at)));
    const disputed = (s) => s.active_dispute && s.active_dispute.current_turn !== 'RESOLVED';
    const counts = Object.fromEntries(COUNT_KEYS.map((k) => [k, 0]));
    for (const sub of all) {
      counts.ALL += 1;
      if (counts[sub.status] !== undefined) counts[sub.status] += 1;
      if (disputed(sub)) counts.DISPUTED += 1;
    }
    const matching = status === '' || status === 'ALL' ? all : all.filter((s) => (status === 'DISPUTED' ? disputed(s) : s.status === status));
    const items = matching.slice((page - 1) * limit, page * limit).map((s) => publicSubOrder(req, s));
    return res.json({ status: 'success', message: 'Sub-orders retrieved', data: { items, status_counts: counts, page, total: matching.length } });
  });

  api.get('/marketplace/my-orders/:id', requireUser, (req, res) => {
    const order = ordersOf(req.user).find((o) => o.id === req.params.id);
    if (!order) return fail(res, 404, 'Order not found');
    return res.json({ status: 'success', message: 'Order retrieved', data: publicOrder(req, order) });
  });

  api.get('/marketplace/my-sub-orders/:id/timeline', requireUser, (req, res) => {
    const found = findSubOrder(req.user, req.params.id);
    if (!found) return fail(res, 404, 'Sub-order not found');
    return res.json({ status: 'success', message: 'Timeline retrieved', data: found.sub._timeline || [] });
  });

  api.post('/marketplace/my-sub-orders/:id/confirm-receipt', requireUser, saved((req, res) => {
    const found = findSubOrder(req.user, req.params.id);
    if (!found) return fail(res, 404, 'Sub-order not found');
    const { sub } = found;
    if (sub.status !== 'PAID' && sub.status !== 'SHIPPED') return fail(res, 400, `A ${sub.status.toLowerCase()} sub-order cannot be confirmed as received`);
    sub.status = 'DELIVERED';
    sub.delivered_at = nowIso();
    sub.auto_complete_at = later(RELEASE_DAYS * DAY_MS);
    addEvent(sub, 'RECEIPT_CONFIRMED', 'BUYER', 'The buyer confirmed receipt of the order.');
    return res.json({ status: 'success', message: 'Receipt confirmed. Funds will be released after the review window.', data: publicSubOrder(req, sub) });
  }));

  api.post('/marketplace/my-sub-orders/:id/request-extension', requireUser, saved((req, res) => {
    const found = findSubOrder(req.user, req.params.id);
    if (!found) return fail(res, 404, 'Sub-order not found');
    const { sub } = found;
    const days = req.body && req.body.days;
    if (!Number.isInteger(days) || days < 1 || days > 60) return fail(res, 422, 'days must be a whole number from 1 to 60');
    if (sub.status !== 'PAID' && sub.status !== 'SHIPPED') return fail(res, 400, 'Only a paid or shipped sub-order can be extended');
    if (sub.extension_status === 'PENDING' || sub.extension_status === 'PENDING_2') return fail(res, 409, 'An extension request is already pending');
    if ((sub.extension_count || 0) >= 2) return fail(res, 409, 'No more extensions can be requested for this sub-order');
    const second = (sub.extension_count || 0) === 1;
    sub.extension_status = second ? 'PENDING_2' : 'PENDING';
    sub.extension_count = (sub.extension_count || 0) + 1;
    sub.requested_extension_days = days;
    addEvent(sub, second ? 'EXTENSION_2_REQUESTED' : 'EXTENSION_REQUESTED', 'BUYER', `The buyer asked for ${days} more day${days === 1 ? '' : 's'} of delivery time.`);
    return res.json({ status: 'success', message: `Extension of ${days} day${days === 1 ? '' : 's'} requested.`, data: publicSubOrder(req, sub) });
  }));

  api.post('/marketplace/my-sub-orders/:id/reviews', requireUser, saved((req, res) => {
    const found = findSubOrder(req.user, req.params.id);
    if (!found) return fail(res, 404, 'Sub-order not found');
    const { sub } = found;
    const b = req.body || {};
    if (!isText(b.listing_id)) return fail(res, 422, 'listing_id is required');
    if (!Number.isInteger(b.rating) || b.rating < 1 || b.rating > 5) return fail(res, 422, 'rating must be a whole number from 1 to 5');
    if (b.comment !== undefined && !isText(b.comment)) return fail(res, 422, 'comment must be text');
    if (sub.status !== 'DELIVERED' && sub.status !== 'COMPLETED') return fail(res, 400, 'Only delivered items can be reviewed');
    const items = sub.items.filter((i) => i.listing_id === b.listing_id);
    if (items.length === 0) return fail(res, 404, 'This item is not part of the sub-order');
    const reviews = list('reviews');
    if (reviews.some((r) => r.user_id === req.user.id && r.listing_id === b.listing_id)) return fail(res, 409, 'You have already reviewed this item');
    reviews.push({ id: crypto.randomUUID(), user_id: req.user.id, sub_order_id: sub.id, listing_id: b.listing_id, rating: b.rating, comment: b.comment || '', created_at: nowIso() });
    for (const item of items) item.reviewed = true;
    const listing = list('listings').find((l) => l.id === b.listing_id);
    if (listing) {
      const count = listing.reviews_count || 0;
      listing.average_rating = Math.round((((listing.average_rating || 0) * count + b.rating) / (count + 1)) * 10) / 10;
      listing.reviews_count = count + 1;
    }
    return res.json({ status: 'success', message: 'Review submitted', data: { listing_id: b.listing_id, rating: b.rating } });
  }));
};

// The stand-in for the payment provider's hosted page: the order's amount
// with "Pay" and "Cancel", each returning to the client's callback address.
module.exports.pages = function orderPages(app, ctx) {
  const { store, saved, originOf } = ctx;
  const express = require('express');
  const pageEvents = require('../pageEvents');
  const payments = () => store.data.payments || [];
  const escape = (s) => String(s).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }[c]));

  // An order paid through another link (or the wallet) takes no second payment.
  const orderPaid = (payment) => {
    const order = (store.data.buyer_orders || []).find((o) => o.id === payment.order_id);
    return Boolean(order && order.status !== 'PENDING');
  };

  app.get('/pay/hosted/:reference', (req, res) => {
    const payment = payments().find((p) => p.reference === req.params.reference);
    if (!payment) return res.status(404).type('html').send('<!doctype html><title>Payment</title><p>This payment link is not valid.</p>');
    if (payment.status === 'OPEN' && orderPaid(payment)) {
      return res.status(409).type('html').send('<!doctype html><title>Payment</title><p>This order is already paid.</p>');
    }
    const amount = (payment.amount / 100).toFixed(2).replace(/\B(?=(\d{3})+(?!\d))/g, ',');
    const ref = escape(payment.reference);
    const open = payment.status === 'OPEN';
    return res.type('html').send(`<!doctype html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1"><title>Sandbox Pay</title>${pageEvents.script}
<style>body{font-family:sans-serif;background:#f4f6f8;margin:0;display:flex;justify-content:center}
main{background:#fff;margin:32px 16px;padding:24px;border-radius:12px;max-width:420px;width:100%;box-shadow:0 2px 8px #0002}
h1{font-size:20px;margin:0 0 8px}p{color:#333}.amount{font-size:28px;font-weight:bold;margin:16px 0}
button{display:block;width:100%;padding:14px;margin-top:12px;font-size:16px;border-radius:8px;border:0;cursor:pointer}
.pay{background:#0d7a6f;color:#fff}.cancel{background:#eee;color:#222}</style></head>
<body><main><h1>Sandbox Pay</h1><p>Order payment ${ref}</p>
<div class="amount">${escape(payment.currency)} ${amount}</div>
${open ? `<form method="post" action="/pay/hosted/${ref}/pay"><button class="pay" type="submit">Pay</button></form>
<form method="post" action="/pay/hosted/${ref}/cancel"><button class="cancel" type="submit">Cancel</button></form>
<form method="post" action="/pay/hosted/${ref}/unverified"><button class="cancel" type="submit">Pay (verification fails)</button></form>`
    : `<p>This payment is ${escape(payment.status.toLowerCase())}.</p>`}
</main></body></html>`);
  });

  function finish(outcome) {
    return saved((req, res) => {
      const payment = payments().find((p) => p.reference === req.params.reference);
      if (!payment) return res.status(404).type('html').send('<!doctype html><p>This payment link is not valid.</p>');
      if (payment.status !== 'OPEN') return res.redirect(303, `/pay/hosted/${payment.reference}`);
      if (orderPaid(payment)) return res.status(409).type('html').send('<!doctype html><title>Payment</title><p>This order is already paid.</p>');
      const params = new URLSearchParams({ tx_ref: payment.reference });
      if (outcome === 'pay' || outcome === 'unverified') {
        // "unverified": the page reports success, but the provider never
        // confirms it, so verifying the transaction is refused.
        payment.status = outcome === 'pay' ? 'SUCCESSFUL' : 'UNCONFIRMED';
        payment.transaction_id = `TX-${crypto.randomBytes(6).toString('hex').toUpperCase()}`;
        params.set('status', 'successful');
        params.set('transaction_id', payment.transaction_id);
      } else {
        payment.status = 'CANCELLED';
        params.set('status', 'cancelled');
      }
      return res.redirect(303, `${originOf(req)}/checkout/verify?${params}`);
    });
  }
  const router = express.Router();
  router.post('/pay/hosted/:reference/pay', finish('pay'));
  router.post('/pay/hosted/:reference/unverified', finish('unverified'));
  router.post('/pay/hosted/:reference/cancel', finish('cancel'));
  // Reached only by a browser outside the app: the app stops before loading it.
  router.get('/checkout/verify', (req, res) => res.type('html').send('<!doctype html><title>Payment</title><p>You can return to the app.</p>'));
  app.use(router);
};
