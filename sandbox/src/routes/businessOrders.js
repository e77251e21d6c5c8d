'use strict';
// The seller's side of the sub-orders buyers place: the list by status, one
// sub-order with the keys the business sees, its timeline, marking a paid
// sub-order shipped, confirming delivery with the buyer's PIN, and answering
// a request for more delivery time. Also the quote requests addressed to the
// business, priced or rejected while pending.
//
// The sub-orders are those of "buyer_orders" (each order's "sub_orders"),
// the same records the buyer's routes serve; their timeline is the hidden
// "_timeline". Amounts are minor units of the business currency.

const crypto = require('crypto');

const DAY_MS = 24 * 3600 * 1000;
const RELEASE_DAYS = 3;
const PAGE_LIMIT_MAX = 100;
const STATUSES = ['PENDING', 'PAID', 'SHIPPED', 'DELIVERED', 'COMPLETED', 'CANCELLED'];
const isText = (v) => typeof v === 'string';

module.exports = function businessOrdersRoutes(api, ctx) {
  const { store, fail, saved, requireBusiness, absolute } = ctx;
  const list = (name) => {
    if (!Array.isArray(store.data[name])) store.data[name] = [];
    return store.data[name];
  };
  const nowIso = () => new Date().toISOString();
  const userName = (id) => {
    const user = store.userById(id);
    if (!user) return null;
    return [user.first_name, user.last_name].filter(Boolean).join(' ') || user.name || user.email || null;
  };

  function subOrdersOf(businessId) {
    const out = [];
    for (const order of list('buyer_orders')) {
      for (const sub of order.sub_orders || []) if (sub.business_id === businessId) out.push({ order, sub });
    }
    return out.sort((a, b) => String(b.sub.created_at).localeCompare(String(a.sub.created_at)));
  }

  function find(req, res) {
    const found = subOrdersOf(req.business.id).find((f) => f.sub.id === req.params.id);
    if (!found) fail(res, 404, 'Sub-order not found');
    return found;
  }

  const disputed = (sub) => sub.active_dispute && sub.active_dispute.current_turn !== 'RESOLVED';

  // The sub-order as the business sees it: the buyer's name and id, the
  // items under the business's names, never the buyer's delivery PIN.
  function businessView(req, { order, sub }) {
    const out = {};
    for (const [key, value] of Object.entries(sub)) if (!key.startsWith('_') && key !== 'delivery_pin') out[key] = value;
    out.user_id = order.user_id || null;
    out.customer_name = userName(order.user_id) || 'Customer';
    out.transaction_fee = sub.transaction_fee || 0;
    out.service_vat = sub.service_vat || 0;
    out.items = (sub.items || []).map((item) => ({
      id: item.id,
      listing_id: item.listing_id,
      package_name: item.package_name || item.listing_name || null,
      quantity: item.quantity,
      unit_price: item.unit_price !== undefined ? item.unit_price : item.unit_price_at_sale,
      total_price: item.total_price !== undefined ? item.total_price : item.line_total,
      media_url: item.media_url ? absolute(req, item.media_url) : null,
      ...(item.quote_details ? { quote_details: item.quote_details } : {}),
    }));
    return out;
  }

  function addEvent(sub, type, actorType, description, actorName) {
    if (!Array.isArray(sub._timeline)) sub._timeline = [];
    sub._timeline.unshift({
      id: crypto.randomUUID(), event_type: type, actor_type: actorType, actor_name: actorName || null,
      description, metadata: {}, created_at: nowIso(),
    });
    sub.updated_at = nowIso();
  }

  api.get('/business-orders', requireBusiness, (req, res) => {
    const page = Number(req.query.page || 1);
    const limit = Number(req.query.limit || 20);
    if (!Number.isInteger(page) || page < 1) return fail(res, 400, 'page must be a whole number of at least 1');
    if (!Number.isInteger(limit) || limit < 1 || limit > PAGE_LIMIT_MAX) return fail(res, 400, `limit must be from 1 to ${PAGE_LIMIT_MAX}`);
    const status = isText(req.query.status) ? req.query.status : '';
    if (status && status !== 'DISPUTED' && !STATUSES.includes(status)) return fail(res, 400, `Unknown status ${status}`);
    const all = subOrdersOf(req.business.id);
    const matching = !status ? all : all.filter((f) => (status === 'DISPUTED' ? disputed(f.sub) : f.sub.status === status));
    const items = matching.slice((page - 1) * limit, page * limit).map((f) => businessView(req, f));
    return res.json({ status: 'success', message: 'Orders retrieved', data: { items, page, limit, total: matching.length } });
  });

  api.get('/business-orders/:id', requireBusiness, (req, res) => {
    const found = find(req, res);
    if (!found) return undefined;
    return res.json({ status: 'success', message: 'Sub-order retrieved', data: businessView(req, found) });
  });

  api.get('/business-orders/:id/timeline', requireBusiness, (req, res) => {
    const found = find(req, res);
    if (!found) return undefined;
    return res.json({ status: 'success', message: 'Timeline retrieved', data: found.sub._timeline || [] });
  });

  // The one move the seller makes by status: a paid sub-order goes out.
  // The buyer's delivery PIN exists from then on.
  api.put('/business-orders/:id/status', requireBusiness, saved((req, res) => {
    const found = find(req, res);
    if (!found) return undefined;
    const { sub } = found;
    const wanted = req.body && req.body.status;
    if (wanted !== 'SHIPPED') return fail(res, 422, 'status must be SHIPPED');
    if (sub.status !== 'PAID') return fail(res, 400, `A ${String(sub.status).toLowerCase()} sub-order cannot be marked in transit`);
    sub.status = 'SHIPPED';
    sub.shipped_at = nowIso();
    if (!isText(sub.delivery_pin) || sub.delivery_pin.length !== 4) sub.delivery_pin = String(crypto.randomInt(0, 10000)).padStart(4, '0');
    addEvent(sub, 'ORDER_SHIPPED', 'SELLER', 'The seller marked the order as in transit.', req.business.name);
    return res.json({ status: 'success', message: 'Order marked as in transit' });
  }));

  // The PIN is compared as text: "0123" is not 123.
  api.put('/business-orders/:id/verify-pin', requireBusiness, saved((req, res) => {
    const found = find(req, res);
    if (!found) return undefined;
    const { sub } = found;
    const pin = req.body && req.body.pin;
    if (!isText(pin)) return fail(res, 422, 'pin must be text');
    if (sub.status !== 'SHIPPED') return fail(res, 400, 'Only an order in transit can be confirmed as delivered');
    if (pin !== sub.delivery_pin) return fail(res, 400, 'Invalid delivery PIN. Ask the buyer for the PIN on their order.');
    sub.status = 'DELIVERED';
    // One clock reading: the release is exactly three days after delivery.
    const now = Date.now();
    sub.delivered_at = new Date(now).toISOString();
    sub.auto_complete_at = new Date(now + RELEASE_DAYS * DAY_MS).toISOString();
    addEvent(sub, 'PIN_VERIFIED', 'SELLER', 'The seller confirmed delivery with the buyer\'s PIN.', req.business.name);
    return res.json({ status: 'success', message: 'Delivery confirmed' });
  }));

  api.post('/business-orders/:id/respond-extension', requireBusiness, saved((req, res) => {
    const found = find(req, res);
    if (!found) return undefined;
    const { sub } = found;
    const accept = req.body && req.body.accept;
    if (typeof accept !== 'boolean') return fail(res, 422, 'accept must be true or false');
    const second = sub.extension_status === 'PENDING_2';
    if (sub.extension_status !== 'PENDING' && !second) return fail(res, 409, 'There is no pending extension request');
    const days = Number.isInteger(sub.requested_extension_days) ? sub.requested_extension_days : 7;
    if (accept) {
      const from = Date.parse(sub.auto_confirm_at);
      sub.auto_confirm_at = new Date((Number.isNaN(from) ? Date.now() : from) + days * DAY_MS).toISOString();
      sub.extension_status = 'ACCEPTED';
      addEvent(sub, second ? 'EXTENSION_2_ACCEPTED' : 'EXTENSION_ACCEPTED', 'SELLER',
        `The seller granted ${days} more day${days === 1 ? '' : 's'} of delivery time.`, req.business.name);
      return res.json({ status: 'success', message: `Extension of ${days} days granted` });
    }
    sub.extension_status = 'REJECTED';
    addEvent(sub, second ? 'EXTENSION_2_REJECTED' : 'EXTENSION_REJECTED', 'SELLER', 'The seller declined the extension request.', req.business.name);
    return res.json({ status: 'success', message: 'Extension request declined' });
  }));

  // --- quotes addressed to the business ------------------------------------

  function quoteView(q) {
    const listing = list('listings').find((l) => l.id === q.listing_id) || {};
    const out = {};
    for (const [key, value] of Object.entries(q)) if (!key.startsWith('_')) out[key] = value;
    out.listing_name = q.listing_name || listing.name || null;
    out.customer_name = q.customer_name || userName(q.user_id) || null;
    return out;
  }

  function findQuote(req, res) {
    const q = list('quotes').find((x) => x.id === req.params.id && x.business_id === req.business.id);
    if (!q) fail(res, 404, 'Quote not found');
    return q;
  }

  api.get('/quotes/business', requireBusiness, (req, res) => {
    const rows = list('quotes').filter((q) => q.business_id === req.business.id)
      .sort((a, b) => String(b.created_at).localeCompare(String(a.created_at)));
    return res.json({ status: 'success', message: 'Quotes retrieved', data: rows.map(quoteView) });
  });

  api.patch('/quotes/:id/reply', requireBusiness, saved((req, res) => {
    const q = findQuote(req, res);
    if (!q) return undefined;
    const b = req.body && typeof req.body === 'object' && !Array.isArray(req.body) ? req.body : {};
    if (!Number.isInteger(b.quoted_price) || b.quoted_price <= 0) return fail(res, 422, 'quoted_price must be a whole number of minor units above 0');
    if (b.seller_reply !== undefined && !isText(b.seller_reply)) return fail(res, 422, 'seller_reply must be text');
    if (q.status !== 'PENDING') return fail(res, 409, 'Only a pending quote can be priced');
    q.status = 'REPLIED';
    q.quoted_price = b.quoted_price;
    q.seller_reply = b.seller_reply || '';
    q.replied_at = nowIso();
    q.updated_at = q.replied_at;
    return res.json({ status: 'success', message: 'Quote sent to the buyer', data: quoteView(q) });
  }));

  // One path rejects for both sides: a quote addressed to the business of the
  // caller's token is the business's to reject; any other goes on to the
  // buyer's route.
  const forTheBusiness = (req) => {
    const match = /^Bearer (.+)$/.exec(req.get('authorization') || '');
    const payload = match ? ctx.tokens.verify(match[1], 'access') : null;
    const q = list('quotes').find((x) => x.id === req.params.id);
    return Boolean(payload && payload.business_id && q && q.business_id === payload.business_id);
  };
  api.post('/quotes/:id/reject', (req, res, next) => (forTheBusiness(req) ? next() : next('route')), requireBusiness, saved((req, res) => {
    const q = findQuote(req, res);
    if (!q) return undefined;
    if (q.status !== 'PENDING') return fail(res, 409, 'Only a pending quote can be rejected');
    q.status = 'REJECTED';
    q.updated_at = nowIso();
    return res.json({ status: 'success', message: 'Quote rejected', data: quoteView(q) });
  }));
};
