'use strict';
// The business data the app keeps offline: one REST resource per entity
// (delta read, create, update, delete), the stock ledger push, the counter
// sale, the customers and their service operations, and the sales window.
// Every write is scoped to the business of the caller's token.
//
// Writes are idempotent by the client's id: the app cannot know whether a
// request whose reply was lost was applied, so it sends the same id again
// (an INSERT's id, a ledger entry's idempotency key, a checkout's order id)
// and must be answered success without a second copy.

const crypto = require('crypto');
const { saleCommission, saleProfit } = require('../salesFigures');

const ROLES = ['ADMIN', 'CASHIER', 'INVENTORY_MANAGER', 'SALES_REP'];
const ITEM_TYPES = ['PRODUCT', 'SERVICE'];
const PRICING = ['FIXED', 'PACKAGES_TIER', 'QUOTE_BASED'];

const isText = (v) => typeof v === 'string';
const isNumber = (v) => typeof v === 'number' && Number.isFinite(v);

// Keys the server owns: a client copy of them is ignored.
const SERVER_OWNED = ['business_id', 'created_at', 'updated_at', 'deleted_at', 'approval_status', 'rejection_reason',
  'total_sold_so_far', 'average_rating', 'reviews_count'];

// "permissions", "packages", "media_urls" and "store_stocks" arrive as a
// list or as the JSON text of one (the app stores them as text); a single
// URL text counts as a list of one picture.
function asList(key, value) {
  if (value === null || value === undefined) return { value: null };
  if (Array.isArray(value)) return { value };
  if (isText(value)) {
    const trimmed = value.trim();
    if (trimmed === '') return { value: [] };
    if (trimmed.startsWith('[')) {
      try {
        const parsed = JSON.parse(trimmed);
        if (Array.isArray(parsed)) return { value: parsed };
      } catch { /* reported below */ }
      return { error: `${key} must be a list or the JSON text of a list` };
    }
    if (key === 'media_urls') return { value: [trimmed] };
  }
  return { error: `${key} must be a list or the JSON text of a list` };
}

const ENTITIES = {
  categories: {
    collection: 'categories', label: 'Category',
    validate: (row) => (!isText(row.name) || row.name.trim() === '' ? 'name is required' : null),
    prepare: (row) => { if (!isText(row.slug) && isText(row.name)) row.slug = row.name.trim().toLowerCase().replace(/\s+/g, '-'); },
  },
  subcategories: {
    collection: 'subcategories', label: 'Subcategory',
    validate: (row) => {
      if (!isText(row.name) || row.name.trim() === '') return 'name is required';
      if (!isText(row.category_id) || row.category_id === '') return 'category_id is required';
      return null;
    },
    prepare: (row) => { if (!isText(row.slug) && isText(row.name)) row.slug = row.name.trim().toLowerCase().replace(/\s+/g, '-'); },
  },
  listings: {
    collection: 'listings', label: 'Listing', lists: ['packages', 'media_urls', 'store_stocks'],
    validate: (row) => {
      if (!isText(row.name) || row.name.trim() === '') return 'name is required';
      if (!ITEM_TYPES.includes(row.item_type)) return `item_type must be one of ${ITEM_TYPES.join(', ')}`;
      if (row.pricing_model !== undefined && !PRICING.includes(row.pricing_model)) return `pricing_model must be one of ${PRICING.join(', ')}`;
      if (!isNumber(row.selling_price) || row.selling_price < 0) return 'selling_price must be a number of at least 0';
      for (const key of ['cost_price', 'wholesale_price', 'affiliate_price']) {
        if (row[key] !== undefined && row[key] !== null && (!isNumber(row[key]) || row[key] < 0)) return `${key} must be a number of at least 0`;
      }
      for (const pkg of Array.isArray(row.packages) ? row.packages : []) {
        if (!pkg || typeof pkg !== 'object') return 'Each package must be an object';
        for (const key of ['price', 'affiliate_price']) {
          if (pkg[key] !== undefined && pkg[key] !== null && (!isNumber(pkg[key]) || pkg[key] < 0)) return `package ${key} must be a number of at least 0`;
        }
      }
      if (row.total_quantity_bought !== undefined && !Number.isInteger(row.total_quantity_bought)) return 'total_quantity_bought must be a whole number';
      return null;
    },
    prepare: (row, isNew, store, before) => {
      // An edit of what buyers see goes back to review; a stock movement
      // (the branches' quantities, what was bought in) does not.
      const stockOnly = ['store_stocks', 'total_quantity_bought', 'updated_at', '_changed', '_last_put'];
      if (!isNew && before && Object.keys({ ...before, ...row })
        .some((key) => !stockOnly.includes(key) && JSON.stringify(before[key]) !== JSON.stringify(row[key]))) {
        row.approval_status = 'PENDING';
        row.rejection_reason = null;
      }
      if (isNew) {
        row.approval_status = 'PENDING';
        row.total_sold_so_far = 0;
        row.average_rating = null;
        row.reviews_count = 0;
      }
      row.pricing_model = row.pricing_model || 'FIXED';
      row.is_public = row.is_public !== false;
      row.total_quantity_bought = row.total_quantity_bought || 0;
      row.media_urls = row.media_urls || [];
    },
  },
  suppliers: {
    collection: 'suppliers', label: 'Supplier',
    validate: (row) => (!isText(row.name) || row.name.trim() === '' ? 'name is required' : null),
  },
  staff: {
    collection: 'staff', label: 'Staff member', lists: ['permissions'],
    validate: (row) => (!ROLES.includes(row.role) ? `role must be one of ${ROLES.join(', ')}` : null),
    prepare: (row, isNew, store) => {
      row.permissions = row.permissions || [];
      if (isNew) {
        const user = isText(row.user_email) ? store.userByEmail(row.user_email) : null;
        row.user_id = user ? user.id : (isText(row.user_id) ? row.user_id : '');
        row.invite_status = 'PENDING';
        row.is_active = row.is_active !== false;
        if (user && !row.user_name) row.user_name = `${user.first_name} ${user.last_name}`.trim();
      }
    },
  },
  locations: {
    collection: 'locations', label: 'Location',
    validate: (row) => (!isText(row.name) || row.name.trim() === '' ? 'name is required' : null),
  },
  'business-customers': {
    collection: 'business_customers', label: 'Customer',
    validate: (row) => (!isText(row.name) || row.name.trim() === '' ? 'name is required' : null),
    prepare: (row) => {
      row.total_spent = isNumber(row.total_spent) ? row.total_spent : 0;
      row.voucher_balance = Number.isInteger(row.voucher_balance) ? row.voucher_balance : 0;
      row.user_id = isText(row.user_id) ? row.user_id : '';
    },
  },
};

// The cursor is the "synced_at" of an earlier reply; a text without zone
// designator is read as UTC, like every time the sandbox writes.
function parseCursor(text) {
  if (!isText(text) || text === '') return { ms: null };
  const withZone = /([zZ]|[+-]\d\d:?\d\d)$/.test(text) ? text : `${text}Z`;
  const ms = Date.parse(withZone);
  return Number.isNaN(ms) ? { error: 'last_synced_at is not a valid time' } : { ms };
}

module.exports = function syncRoutes(api, ctx) {
  const { store, fail, saved, requireBusiness, publicRow } = ctx;
  const rows = (name) => {
    store.data[name] = store.data[name] || [];
    return store.data[name];
  };
  const nowIso = () => new Date().toISOString();

  const applied = (req, id) => ctx.applied(req, id);

  function touch(row) {
    row.updated_at = nowIso();
    row._changed = store.stamp();
  }

  // Changes since the cursor, tombstones included; without a cursor every
  // live row. "synced_at" is this reply's server time: any later write is
  // stamped after it.
  // Staff rows name their person; the pulled copy carries the name, e-mail
  // and phone so the staff screen needs no second request.
  function withPerson(req, row) {
    const out = publicRow(req, row);
    if (row.user_id !== undefined && row.role !== undefined) {
      const user = row.user_id ? store.userById(row.user_id) : null;
      if (user) {
        out.user_name = out.user_name || `${user.first_name} ${user.last_name}`.trim();
        out.user_email = out.user_email || user.email;
        out.user_phone = out.user_phone || (user.phone ? `${user.phone_country_code}${user.phone}` : null);
      }
    }
    return out;
  }

  function delta(req, res, list) {
    const cursor = parseCursor(req.query.last_synced_at);
    if (cursor.error) return fail(res, 400, cursor.error);
    const now = store.stamp();
    const data = list
      .filter((row) => (cursor.ms === null ? !row.deleted_at : row._changed > cursor.ms))
      .sort((a, b) => a._changed - b._changed || String(a.id).localeCompare(String(b.id)))
      .map((row) => withPerson(req, row));
    return res.json({ status: 'success', message: 'Changes retrieved', data, count: data.length, synced_at: new Date(now).toISOString() });
  }

  const ofBusiness = (req, name) => rows(name).filter((row) => row.business_id === req.business.id);
  const findIn = (req, name, id) => rows(name).find((row) => row.id === id && row.business_id === req.business.id) || null;

  // Copies the body's keys the client may write, turning the list keys into
  // lists; gives an error text for a malformed list.
  function takeBody(entity, body, target) {
    for (const [key, value] of Object.entries(body)) {
      if (key === 'id' || SERVER_OWNED.includes(key) || key.startsWith('_')) continue;
      if ((entity.lists || []).includes(key)) {
        const list = asList(key, value);
        if (list.error) return list.error;
        target[key] = list.value;
      } else {
        target[key] = value;
      }
    }
    return null;
  }

  function bodyObject(req, res) {
    if (!req.body || typeof req.body !== 'object' || Array.isArray(req.body)) {
      fail(res, 400, 'Send a JSON object');
      return null;
    }
    return req.body;
  }

  for (const [endpoint, entity] of Object.entries(ENTITIES)) {
    const base = `/${endpoint}`;
    if (endpoint !== 'business-customers') {
      api.get(base, requireBusiness, (req, res) => delta(req, res, ofBusiness(req, entity.collection)));
    }

    api.post(base, requireBusiness, saved((req, res) => {
      const body = bodyObject(req, res);
      if (!body) return undefined;
      if (body.id !== undefined && (!isText(body.id) || body.id.trim() === '')) return fail(res, 422, 'id must be a non-empty text');
      const id = body.id || crypto.randomUUID();
      const existing = rows(entity.collection).find((row) => row.id === id);
      if (existing) {
        if (existing.business_id !== req.business.id) return fail(res, 409, `${entity.label} id ${id} is already used`);
        // Sent again after a lost reply: already applied, answered alike.
        req.appliedCounted = true;
        return res.json({ status: 'success', message: `${entity.label} already exists`, data: publicRow(req, existing) });
      }
      const row = { id };
      const listError = takeBody(entity, body, row);
      if (listError) return fail(res, 422, listError);
      const invalid = entity.validate(row);
      if (invalid) return fail(res, 422, invalid);
      if (endpoint === 'staff' && isText(row.user_email)) {
        const email = row.user_email.trim().toLowerCase();
        const taken = ofBusiness(req, 'staff').some((s) => !s.deleted_at && String(s.user_email || store.userById(s.user_id)?.email || '').toLowerCase() === email);
        if (taken) return fail(res, 409, 'This person is already a member of the business');
      }
      if (entity.prepare) entity.prepare(row, true, store);
      const now = nowIso();
      Object.assign(row, { business_id: req.business.id, deleted_at: null, created_at: now, updated_at: now, _changed: store.stamp() });
      rows(entity.collection).push(row);
      applied(req, id);
      if (endpoint === 'staff' && isText(row.user_email)) {
        ctx.sendMail(row.user_email, `You are invited to join ${req.business.name} on Tradvale`, `${ctx.originOf(req)}/download`);
      }
      return res.status(201).json({ status: 'success', message: `${entity.label} created`, data: publicRow(req, row) });
    }));

    api.put(`${base}/:id`, requireBusiness, saved((req, res) => {
      const body = bodyObject(req, res);
      if (!body) return undefined;
      const row = findIn(req, entity.collection, req.params.id);
      if (!row || row.deleted_at) return fail(res, 404, `${entity.label} not found`);
      // The same update sent again after a lost reply changes nothing and
      // is not counted as a second application.
      const fingerprint = JSON.stringify(body);
      if (row._last_put === fingerprint) {
        req.appliedCounted = true;
        return res.json({ status: 'success', message: `${entity.label} updated`, data: publicRow(req, row) });
      }
      const next = { ...row };
      const listError = takeBody(entity, body, next);
      if (listError) return fail(res, 422, listError);
      const invalid = entity.validate(next);
      if (invalid) return fail(res, 422, invalid);
      if (entity.prepare) entity.prepare(next, false, store, row);
      Object.assign(row, next);
      row._last_put = fingerprint;
      touch(row);
      applied(req, row.id);
      return res.json({ status: 'success', message: `${entity.label} updated`, data: publicRow(req, row) });
    }));

    if (endpoint === 'business-customers') continue;
    api.delete(`${base}/:id`, requireBusiness, saved((req, res) => {
      const row = findIn(req, entity.collection, req.params.id);
      if (!row || row.deleted_at) return fail(res, 404, `${entity.label} not found`);
      row.deleted_at = nowIso();
      touch(row);
      applied(req, row.id);
      return res.json({ status: 'success', message: `${entity.label} deleted` });
    }));
  }

  api.get('/inventory/ledger', requireBusiness, (req, res) => delta(req, res, ofBusiness(req, 'inventory_ledger')));

  api.post('/staff/resend', requireBusiness, saved((req, res) => {
    const body = bodyObject(req, res);
    if (!body) return undefined;
    const id = body.staff_id || body.id;
    const row = isText(id) ? findIn(req, 'staff', id) : null;
    if (!row || row.deleted_at) return fail(res, 404, 'Staff member not found');
    if (row.invite_status !== 'PENDING') return fail(res, 422, 'This invitation was already accepted');
    const email = row.user_email || store.userById(row.user_id)?.email;
    if (email) ctx.sendMail(email, `Reminder: join ${req.business.name} on Tradvale`, `${ctx.originOf(req)}/download`);
    return res.json({ status: 'success', message: 'Invitation resent' });
  }));

  // The stock ledger. Each entry is applied once, known by its
  // idempotency key (else its id); RESTOCK and ADJUSTMENT move the
  // listing's stock and stamp it so the next pull brings it.
  api.post('/sync/push', requireBusiness, saved((req, res) => {
    const body = bodyObject(req, res);
    if (!body) return undefined;
    if (!Array.isArray(body.entries)) return fail(res, 400, 'entries must be a list');
    // Counted per entry below: an entry sent again is not applied again.
    req.appliedCounted = true;
    const ledger = rows('inventory_ledger');
    const results = [];
    const failedEntries = [];
    for (const entry of body.entries) {
      const id = entry && isText(entry.id) && entry.id ? entry.id : crypto.randomUUID();
      const key = entry && isText(entry.idempotency_key) && entry.idempotency_key ? entry.idempotency_key : null;
      const refuse = (error) => {
        failedEntries.push({ id, idempotency_key: key, error });
        results.push({ id, status: 'error', error });
      };
      if (!entry || typeof entry !== 'object' || Array.isArray(entry)) { refuse('Entry must be an object'); continue; }
      const seen = ledger.find((row) => row.business_id === req.business.id && ((key && row.idempotency_key === key) || row.id === id));
      if (seen) { results.push({ id: seen.id, status: 'success', duplicate: true }); continue; }
      const quantity = entry.quantity_delta ?? entry.quantity;
      if (!isText(entry.type) || entry.type === '') { refuse('type is required'); continue; }
      if (!Number.isInteger(quantity)) { refuse('quantity_delta must be a whole number'); continue; }
      const listing = isText(entry.listing_id) ? findIn(req, 'listings', entry.listing_id) : null;
      if (!listing || listing.deleted_at) { refuse(`Listing ${entry.listing_id} not found`); continue; }
      const row = {
        id, business_id: req.business.id, listing_id: listing.id,
        supplier_id: isText(entry.supplier_id) ? entry.supplier_id : null,
        staff_id: isText(entry.staff_id) ? entry.staff_id : req.membership.staff.id,
        quantity_delta: quantity, unit_cost_price: isNumber(entry.unit_cost_price) ? entry.unit_cost_price : null,
        type: entry.type, reason_code: isText(entry.reason_code) ? entry.reason_code : null,
        notes: isText(entry.notes) ? entry.notes : null, idempotency_key: key,
        location_id: isText(entry.location_id) ? entry.location_id : null,
        created_at: isText(entry.created_at) ? entry.created_at : nowIso(), _changed: store.stamp(),
      };
      ledger.push(row);
      if (row.type === 'RESTOCK' || row.type === 'ADJUSTMENT') {
        listing.total_quantity_bought = (listing.total_quantity_bought || 0) + quantity;
        const stock = Array.isArray(listing.store_stocks) && row.location_id
          ? listing.store_stocks.find((s) => s.location_id === row.location_id) : null;
        if (stock) stock.quantity = Math.max(0, (stock.quantity || 0) + quantity);
        // Stock received at a branch the listing has no entry for yet starts one.
        else if (row.location_id && quantity > 0 && Array.isArray(listing.store_stocks) && listing.store_stocks.length > 0) {
          listing.store_stocks.push({ location_id: row.location_id, quantity, is_available: true });
        }
        touch(listing);
      }
      applied(req, key || id);
      results.push({ id, status: 'success' });
    }
    return res.json({
      status: 'success',
      message: failedEntries.length ? `${failedEntries.length} of ${body.entries.length} entries failed` : 'Entries applied',
      processed: body.entries.length - failedEntries.length,
      failed: failedEntries.length,
      failed_entries: failedEntries,
      results,
    });
  }));

  // A counter sale of the business: stored in the sales window, known by
  // its order id.
  api.post('/marketplace/checkout', requireBusiness, saved((req, res) => {
    const body = bodyObject(req, res);
    if (!body) return undefined;
    if (!isText(body.id) || body.id === '') return fail(res, 422, 'id (the order id) is required');
    const sales = rows('sales');
    const known = sales.find((s) => s.order_id === body.id);
    if (known) {
      if (known.business_id !== req.business.id) return fail(res, 409, `Order id ${body.id} is already used`);
      req.appliedCounted = true;
      return res.json({ status: 'success', message: 'Order already recorded', data: { order_id: body.id, order_num: known.order_num } });
    }
    if (!Array.isArray(body.cart_items) || body.cart_items.length === 0) return fail(res, 422, 'cart_items must be a non-empty list');
    if (!Number.isInteger(body.total_amount) || body.total_amount < 0) return fail(res, 422, 'total_amount must be a whole number of minor units');
    const lines = [];
    for (const item of body.cart_items) {
      if (!item || typeof item !== 'object') return fail(res, 422, 'Each cart item must be an object');
      const listing = isText(item.listing_id) ? findIn(req, 'listings', item.listing_id) : null;
      if (!listing) return fail(res, 422, `Listing ${item.listing_id} not found`);
      if (!Number.isInteger(item.quantity) || item.quantity <= 0) return fail(res, 422, 'quantity must be a whole number above 0');
      if (!Number.isInteger(item.price) || item.price < 0) return fail(res, 422, 'price must be a whole number of minor units');
      lines.push({ item, listing });
    }
    // A counter sale is checked against the VAT rate it carries (the rate it
    // was taxed at when it was made, perhaps offline) or else this business's
    // own rate, rounded as the counter rounds (halves away from zero);
    // whatever the total falls short of items + VAT is what the voucher paid,
    // within the customer's balance and the business's voucher rules.
    const counterVoucher = isText((body.applied_vouchers || {})[req.business.id]) ? body.applied_vouchers[req.business.id] : null;
    let voucherPaid = 0;
    if (body.is_pos === true) {
      for (const { item } of lines) {
        if (item.business_id !== undefined && item.business_id !== null && item.business_id !== req.business.id) {
          return fail(res, 403, 'This sale belongs to another business than the one you are signed in to');
        }
      }
      const settings = rows('business_settings').find((row) => row.id === req.business.id) || {};
      let rate = Number(settings.vat_percentage) || 0;
      if (body.vat_percentage !== undefined && body.vat_percentage !== null) {
        if (!isNumber(body.vat_percentage) || body.vat_percentage < 0 || body.vat_percentage > 100) {
          return fail(res, 422, 'vat_percentage must be a number from 0 to 100');
        }
        rate = body.vat_percentage;
      }
      const items = lines.reduce((sum, { item }) => sum + item.price * item.quantity, 0);
      const vat = percentOf(items, rate);
      const shortfall = items + vat - body.total_amount;
      if (shortfall < 0) return fail(res, 422, `total_amount ${body.total_amount} is above the items and VAT (${items + vat})`);
      if (shortfall > 0) {
        const holder = isText(body.business_customer_id) ? findIn(req, 'business_customers', body.business_customer_id) : null;
        if (!counterVoucher || !holder || holder.voucher_code !== counterVoucher) {
          return fail(res, 422, `total_amount ${body.total_amount} is below the items and VAT (${items + vat}) without a voucher`);
        }
        if (settings.enable_vouchers !== true) return fail(res, 422, 'Vouchers are switched off for this business');
        const cap = isNumber(settings.voucher_max_usage_percentage) ? Math.min(100, Math.max(0, settings.voucher_max_usage_percentage)) : 100;
        if (shortfall > percentOf(items + vat, cap)) {
          return fail(res, 422, `The voucher may pay at most ${cap}% of the sale`);
        }
        if (shortfall > (holder.voucher_balance || 0)) return fail(res, 422, 'The voucher does not cover the discount');
        voucherPaid = shortfall;
      }
    }
    const now = nowIso();
    const order = {
      is_pos: body.is_pos === true,
      id: body.id, order_num: isText(body.order_num) ? body.order_num : body.id, user_id: '',
      total_amount: body.total_amount, status: isText(body.status) ? body.status : 'COMPLETED',
      payment_method: isText(body.payment_method) ? body.payment_method : 'CASH',
      payment_status: isText(body.payment_status) ? body.payment_status : 'PAID',
      checkout_currency: isText(body.checkout_currency) ? body.checkout_currency : 'NGN', created_at: now,
    };
    const vouchers = body.applied_vouchers && typeof body.applied_vouchers === 'object' ? body.applied_vouchers : {};
    const bySub = new Map();
    for (const { item } of lines) {
      const subId = isText(item.sub_order_id) && item.sub_order_id ? item.sub_order_id : `${body.id}-sub`;
      if (!bySub.has(subId)) bySub.set(subId, []);
      bySub.get(subId).push(item);
    }
    // A counter sale's one sub-order is worth what the counter charged (items,
    // VAT, less the voucher), as the app stores it; split sales count items.
    const subtotalOf = (items) => (body.is_pos === true && bySub.size === 1
      ? body.total_amount : items.reduce((sum, i) => sum + i.price * i.quantity, 0));
    for (const [subId, items] of bySub) {
      sales.push({
        id: subId, order_id: body.id, business_id: req.business.id, order_num: order.order_num, status: order.status,
        subtotal: subtotalOf(items),
        business_customer_id: isText(body.business_customer_id) ? body.business_customer_id : null,
        applied_voucher: isText(vouchers[req.business.id]) ? vouchers[req.business.id] : null,
        affiliate_code: items.map((i) => i.affiliate_code).find(isText) || null,
        location_id: isText(body.location_id) ? body.location_id : null, created_at: now, _changed: store.stamp(),
        order,
        items: items.map((i) => ({
          id: isText(i.id) && i.id ? i.id : crypto.randomUUID(), sub_order_id: subId, listing_id: i.listing_id,
          package_name: findIn(req, 'listings', i.listing_id).name, unit_price: i.price, quantity: i.quantity,
        })),
      });
    }
    for (const { item, listing } of lines) {
      listing.total_sold_so_far = (listing.total_sold_so_far || 0) + item.quantity;
      const stock = Array.isArray(listing.store_stocks) && isText(body.location_id)
        ? listing.store_stocks.find((s) => s.location_id === body.location_id) : null;
      if (stock) stock.quantity = Math.max(0, (stock.quantity || 0) - item.quantity);
      touch(listing);
    }
    const customer = isText(body.business_customer_id) ? findIn(req, 'business_customers', body.business_customer_id) : null;
    if (customer) {
      if (voucherPaid > 0) customer.voucher_balance = Math.max(0, (customer.voucher_balance || 0) - voucherPaid);
      customer.total_spent = (customer.total_spent || 0) + body.total_amount;
      customer.last_purchase_date = now;
      touch(customer);
    }
    applied(req, body.id);
    return res.status(201).json({ status: 'success', message: 'Checkout completed', data: { order_id: body.id, order_num: order.order_num } });
  }));

  // The sales window: sub-orders of the business from start_date on (and
  // before end_date, exclusive), newest first, each with its order, its lines,
  // its customer's name and its commission; with the figures of the whole
  // range. "page" and "limit" cut the list, not the figures. Amounts are
  // minor units.
  api.get('/business-orders/sales', requireBusiness, (req, res) => {
    const start = parseCursor(req.query.start_date);
    if (start.error) return fail(res, 400, 'start_date is not a valid time');
    const end = parseCursor(req.query.end_date);
    if (end.error) return fail(res, 400, 'end_date is not a valid time');
    const limit = req.query.limit === undefined ? 50 : Number(req.query.limit);
    if (!Number.isInteger(limit) || limit < 1) return fail(res, 400, 'limit must be a whole number above 0');
    const page = req.query.page === undefined ? 1 : Number(req.query.page);
    if (!Number.isInteger(page) || page < 1) return fail(res, 400, 'page must be a whole number above 0');
    const found = ofBusiness(req, 'sales')
      .filter((s) => start.ms === null || Date.parse(s.created_at) >= start.ms)
      .filter((s) => end.ms === null || Date.parse(s.created_at) < end.ms)
      .filter((s) => req.membership.role !== 'SALES_REP' || s.affiliate_code === req.membership.staff.affiliate_code)
      .sort((a, b) => Date.parse(b.created_at) - Date.parse(a.created_at));
    const size = Math.min(limit, 1000);
    const isRep = req.membership.role === 'SALES_REP';
    const customerName = (s) => {
      const customer = s.business_customer_id ? findIn(req, 'business_customers', s.business_customer_id) : null;
      return customer ? customer.name : 'Walk-in Customer';
    };
    const items = found.slice((page - 1) * size, page * size).map((s) => ({
      ...publicRow(req, s),
      total_amount: s.order && typeof s.order.total_amount === 'number' ? s.order.total_amount : s.subtotal,
      customer_name: customerName(s),
      affiliate_commission: saleCommission(store, s),
      items: (s.items || []).map((i) => ({ ...i, total_price: (i.unit_price || 0) * (i.quantity || 0) })),
    }));
    const commission = found.reduce((sum, s) => sum + saleCommission(store, s), 0);
    const metrics = {
      total_sales: found.reduce((sum, s) => sum + (s.subtotal || 0), 0),
      total_profit: isRep ? commission : found.reduce((sum, s) => sum + saleProfit(store, s), 0),
      total_commission: commission,
      order_count: found.length,
    };
    return res.json({ status: 'success', message: 'Sales retrieved', data: { items, total: found.length, metrics } });
  });

  // --- Customers and the customer service -------------------------------

  const customerOut = (req, row) => publicRow(req, row);

  api.get('/business-customers', requireBusiness, (req, res) => {
    const data = ofBusiness(req, 'business_customers').filter((c) => !c.deleted_at).map((c) => customerOut(req, c));
    res.json({ status: 'success', message: 'Customers retrieved', data });
  });

  // The app sends every local customer; new ones are added, known ones
  // updated, and the whole list of the business comes back.
  api.post('/business-customers/sync', requireBusiness, saved((req, res) => {
    const body = req.body;
    if (!body || !Array.isArray(body.customers)) return res.status(400).json({ success: false, message: 'customers must be a list' });
    for (const incoming of body.customers) {
      if (!incoming || !isText(incoming.id) || !isText(incoming.name) || incoming.name.trim() === '') {
        return res.status(422).json({ success: false, message: 'Each customer needs an id and a name' });
      }
    }
    for (const incoming of body.customers) {
      const row = findIn(req, 'business_customers', incoming.id);
      const fields = {};
      for (const key of ['name', 'email', 'phone_number', 'address']) if (key in incoming) fields[key] = incoming[key];
      if (row) {
        Object.assign(row, fields);
        touch(row);
      } else {
        const now = nowIso();
        rows('business_customers').push({
          id: incoming.id, business_id: req.business.id, user_id: '', total_spent: 0, voucher_code: null, voucher_balance: 0,
          last_purchase_date: null, email: null, phone_number: null, address: null, ...fields,
          created_at: now, updated_at: now, _changed: store.stamp(),
        });
      }
      applied(req, incoming.id);
    }
    const customers = ofBusiness(req, 'business_customers').filter((c) => !c.deleted_at).map((c) => customerOut(req, c));
    return res.json({ success: true, message: 'Customers synced', customers });
  }));

  api.post('/business-customers/add_registered', requireBusiness, saved((req, res) => {
    const userId = req.body && req.body.user_id;
    const user = isText(userId) ? store.userById(userId) : null;
    if (!user) return res.status(404).json({ success: false, message: 'User not found' });
    if (ofBusiness(req, 'business_customers').some((c) => !c.deleted_at && c.user_id === user.id)) {
      return res.status(409).json({ success: false, message: 'This user is already a customer' });
    }
    const now = nowIso();
    const row = {
      id: crypto.randomUUID(), business_id: req.business.id, user_id: user.id, name: `${user.first_name} ${user.last_name}`.trim(),
      email: user.email, phone_number: user.phone ? `${user.phone_country_code}${user.phone}` : null, address: null,
      total_spent: 0, voucher_code: null, voucher_balance: 0, last_purchase_date: null,
      created_at: now, updated_at: now, _changed: store.stamp(),
    };
    rows('business_customers').push(row);
    applied(req, row.id);
    return res.status(201).json({ success: true, message: 'Customer added', customer: customerOut(req, row) });
  }));

  api.get('/business-customers/search', requireBusiness, (req, res) => {
    const query = isText(req.query.query) ? req.query.query.trim().toLowerCase() : '';
    if (query === '') return res.status(400).json({ success: false, message: 'query is required' });
    const users = store.data.users
      .filter((u) => !u.deleted)
      .filter((u) => [u.email, `${u.first_name} ${u.last_name}`, u.phone].some((t) => String(t || '').toLowerCase().includes(query)))
      .slice(0, 20)
      // Both key sets: "name"/"phone" and "first_name"/"last_name"/"phone_number".
      .map((u) => {
        const phone = u.phone ? `${u.phone_country_code || ''}${u.phone}` : null;
        return {
          id: u.id, name: `${u.first_name} ${u.last_name}`.trim(), first_name: u.first_name, last_name: u.last_name,
          email: u.email, phone, phone_number: phone, phone_country_code: u.phone_country_code,
        };
      });
    return res.json({ success: true, users });
  });

  ctx.entityDelta = delta;
};

// amount x percent / 100 on the exact decimal of the percentage, halves away
// from zero: the counter's own rounding.
function percentOf(amount, percent) {
  const text = String(percent);
  const [whole, fraction = ''] = text.split('.');
  const scale = 10n ** BigInt(fraction.length);
  const numerator = BigInt(amount) * BigInt(whole + fraction);
  const divisor = 100n * scale;
  const negative = numerator < 0n;
  const magnitude = negative ? -numerator : numerator;
  let quotient = magnitude / divisor;
  if ((magnitude % divisor) * 2n >= divisor) quotient += 1n;
  return Number(negative ? -quotient : quotient);
}

module.exports.parseCursor = parseCursor;
module.exports.percentOf = percentOf;
module.exports.asList = asList;
