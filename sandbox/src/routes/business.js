'use strict';
// The business workspace: memberships and the switch (the token carries the
// business), creating a business, its settings and wholesale portal, media
// uploads, the currency list and the dashboard figures.

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const multer = require('multer');
const { imageExtension } = require('./account');

const MEDIA_LIMIT = 10 * 1024 * 1024;
const isText = (v) => typeof v === 'string';
const isNumber = (v) => typeof v === 'number' && Number.isFinite(v);

// The settings keys the app reads and writes, with the type each must have.
const SETTINGS_KEYS = {
  name: 'text', subdomain: 'text', description: 'text', logo_url: 'text', banner_url: 'text', default_currency: 'text',
  fee_bearer: 'text', vat_percentage: 'number', label_width_mm: 'number', label_height_mm: 'number',
  label_show_price: 'boolean', label_show_name: 'boolean', label_print_type: 'text', enable_vouchers: 'boolean',
  voucher_profit_spend_amount: 'number', voucher_reward_amount: 'number', voucher_max_usage_percentage: 'number',
  operating_hours: 'text', address: 'text', phone: 'text', email: 'text', social_links: 'object',
};
const SUBDOMAIN = /^[a-z0-9-]+$/;

function typeError(key, type, value) {
  if (value === null) return null;
  if (type === 'text' && !isText(value)) return `${key} must be text`;
  if (type === 'number' && !isNumber(value)) return `${key} must be a number`;
  if (type === 'boolean' && typeof value !== 'boolean') return `${key} must be true or false`;
  if (type === 'object' && (typeof value !== 'object' || Array.isArray(value))) return `${key} must be an object`;
  return null;
}

function utcDay(ms) {
  return new Date(ms).toISOString().slice(0, 10);
}

module.exports = function businessRoutes(api, ctx) {
  const { store, tokens, fail, saved, requireUser, requireBusiness, publicRow, absolute } = ctx;
  const list = (name) => {
    store.data[name] = store.data[name] || [];
    return store.data[name];
  };
  const settingsOf = (businessId) => list('business_settings').find((s) => s.id === businessId) || null;
  const currencySymbol = (code) => (list('currencies').find((c) => c.code === code) || {}).symbol || code;
  const subdomainTaken = (subdomain, exceptId) => list('business_settings').some((s) => s.id !== exceptId && s.subdomain === subdomain)
    || list('businesses').some((b) => b.id !== exceptId && b.subdomain === subdomain);

  api.get('/business/memberships', requireUser, (req, res) => {
    const data = store.membershipsOf(req.user).map((m) => ({
      business_id: m.business.id,
      name: m.business.name,
      role: m.role,
      is_active: m.active,
      subdomain: m.business.subdomain,
      business_code: m.business.business_code,
      logo_url: absolute(req, m.business.logo_url),
      staff_id: m.staff.id,
    }));
    // Some backends answer the bare list; a test control picks that form.
    if (store.data.controls_memberships_bare) return res.json(data);
    return res.json({ status: 'success', message: 'Memberships retrieved', data });
  });

  // Exchanges the token for one bound to a business, or ({}) for a personal
  // one. The choice is kept on the user so a renewal stays where the user is.
  api.post('/business/switch', requireUser, saved((req, res) => {
    const body = req.body && typeof req.body === 'object' && !Array.isArray(req.body) ? req.body : null;
    if (!body) return fail(res, 400, 'Send a JSON object');
    const wanted = body.business_id;
    if (wanted === undefined || wanted === null) {
      req.user.active_business_id = '';
      return res.json({ status: 'success', message: 'Switched to personal account', access_token: tokens.issueAccess(req.user), data: { business_id: null } });
    }
    if (!isText(wanted) || wanted === '') return fail(res, 400, 'business_id must be a non-empty text');
    const membership = store.membershipsOf(req.user).find((m) => m.business.id === wanted);
    if (!membership) return fail(res, 403, 'You are not a member of this business');
    if (!membership.active) return fail(res, 403, 'Your membership of this business is inactive');
    req.user.active_business_id = wanted;
    return res.json({
      status: 'success',
      message: `Switched to ${membership.business.name}`,
      access_token: tokens.issueAccess(req.user),
      data: { business_id: wanted, business_name: membership.business.name, role: membership.role },
    });
  }));

  api.post('/business/', requireUser, saved((req, res) => {
    const body = req.body && typeof req.body === 'object' && !Array.isArray(req.body) ? req.body : null;
    if (!body) return fail(res, 400, 'Send a JSON object');
    if (!req.user.is_email_verified) {
      return fail(res, 403, 'Please verify your email address before creating a business', { code: 'EMAIL_NOT_VERIFIED' });
    }
    for (const key of ['business_name', 'subdomain', 'location_name', 'address', 'formatted_address', 'phone']) {
      if (!isText(body[key])) return fail(res, 400, `${key} is required`);
    }
    const name = body.business_name.trim();
    const subdomain = body.subdomain.trim().toLowerCase();
    if (name === '') return fail(res, 400, 'business_name is required');
    if (!SUBDOMAIN.test(subdomain)) return fail(res, 400, 'Subdomain must be alphanumeric and can contain hyphens.');
    for (const [key, type] of [['latitude', 'number'], ['longitude', 'number'], ['default_currency', 'text'], ['country_id', 'text'], ['state', 'text'], ['city', 'text']]) {
      const error = body[key] === undefined ? null : typeError(key, type, body[key]);
      if (error) return fail(res, 400, error);
    }
    if (body.city_id !== undefined && !Number.isInteger(body.city_id)) return fail(res, 400, 'city_id must be a whole number');
    const currency = body.default_currency || 'NGN';
    if (!list('currencies').some((c) => c.code === currency)) return fail(res, 400, `Unsupported currency ${currency}`);
    if (subdomainTaken(subdomain)) return fail(res, 409, 'Subdomain is already taken');

    const now = new Date().toISOString();
    const stamp = store.stamp();
    const id = `biz-${crypto.randomUUID()}`;
    const country = body.country_id ? (store.data.geo?.countries || []).find((c) => c.id === body.country_id) : null;
    list('businesses').push({
      id, name, subdomain, business_code: `${subdomain.slice(0, 3).toUpperCase()}-${crypto.randomInt(1000, 9999)}`,
      description: '', owner_id: req.user.id, default_currency: currency, logo_url: '', banner_url: '', kyc_status: 'UNVERIFIED',
    });
    list('business_settings').push({
      id, name, subdomain, description: '', logo_url: '', banner_url: '', default_currency: currency, fee_bearer: 'BUSINESS',
      vat_percentage: 0, label_width_mm: 50.0, label_height_mm: 30.0, label_show_price: true, label_show_name: true,
      label_print_type: 'qrcode', enable_vouchers: false, voucher_profit_spend_amount: 0, voucher_reward_amount: 0,
      voucher_max_usage_percentage: 100, operating_hours: '', address: body.formatted_address || body.address, phone: body.phone,
      email: req.user.email, social_links: { facebook: '', instagram: '', twitter: '', linkedin: '' }, is_verified: false,
      wholesale_enabled: false, wholesale_terms: '', wholesale_min_order_amount: 0, wholesale_token: crypto.randomBytes(8).toString('hex'),
      created_at: now, updated_at: now, deleted_at: null, _changed: stamp,
    });
    list('locations').push({
      id: `br-${crypto.randomUUID()}`, business_id: id, name: body.location_name.trim() || 'Main branch', address: body.address,
      formatted_address: body.formatted_address, phone: body.phone, city: body.city ?? null, city_id: body.city_id ?? null,
      state: body.state ?? null, country_id: body.country_id ?? null, country: country ? country.name : null,
      latitude: body.latitude ?? null, longitude: body.longitude ?? null, is_primary: true,
      deleted_at: null, created_at: now, updated_at: now, _changed: stamp,
    });
    list('staff').push({
      id: `stf-${crypto.randomUUID()}`, user_id: req.user.id, business_id: id, role: 'ADMIN', permissions: [],
      invite_status: 'ACCEPTED', is_active: true, affiliate_code: null, branch_id: null,
      deleted_at: null, created_at: now, updated_at: now, _changed: stamp,
    });
    req.user.active_business_id = id;
    return res.status(201).json({
      status: 'success',
      message: 'Business created successfully',
      data: { business_id: id, access_token: tokens.issueAccess(req.user) },
    });
  }));

  api.get('/business/currencies', (req, res) => {
    res.json({ status: 'success', message: 'Currencies retrieved', data: list('currencies') });
  });

  function settingsOut(req, settings) {
    const out = publicRow(req, settings);
    delete out.wholesale_token;
    return out;
  }

  api.get('/business/settings', requireBusiness, (req, res) => {
    const settings = settingsOf(req.business.id);
    if (!settings) return fail(res, 404, 'Business settings not found');
    return res.json({ status: 'success', message: 'Settings retrieved', data: settingsOut(req, settings) });
  });

  api.get('/business/settings/sync', requireBusiness, (req, res) => {
    const settings = settingsOf(req.business.id);
    // The wholesale link's token stays out of the pulled copy.
    return ctx.entityDelta(req, res, settings ? [{ ...settings, wholesale_token: undefined }] : []);
  });

  api.put('/business/settings', requireBusiness, ctx.requireManager, saved((req, res) => {
    const body = req.body && typeof req.body === 'object' && !Array.isArray(req.body) ? req.body : null;
    if (!body) return fail(res, 400, 'Send a JSON object');
    const settings = settingsOf(req.business.id);
    if (!settings) return fail(res, 404, 'Business settings not found');
    const changes = {};
    for (const [key, value] of Object.entries(body)) {
      if (!(key in SETTINGS_KEYS)) continue;
      const error = typeError(key, SETTINGS_KEYS[key], value);
      if (error) return fail(res, 422, error);
      changes[key] = value;
    }
    if ('name' in changes && (!isText(changes.name) || changes.name.trim() === '')) return fail(res, 422, 'name cannot be empty');
    if ('subdomain' in changes) {
      changes.subdomain = String(changes.subdomain || '').trim().toLowerCase();
      if (!SUBDOMAIN.test(changes.subdomain)) return fail(res, 422, 'Subdomain must be alphanumeric and can contain hyphens.');
      if (subdomainTaken(changes.subdomain, req.business.id)) return fail(res, 409, 'Subdomain is already taken');
    }
    if ('fee_bearer' in changes && !['BUSINESS', 'CUSTOMER'].includes(changes.fee_bearer)) return fail(res, 422, 'fee_bearer must be BUSINESS or CUSTOMER');
    if ('vat_percentage' in changes && changes.vat_percentage !== null && (changes.vat_percentage < 0 || changes.vat_percentage > 100)) {
      return fail(res, 422, 'vat_percentage must be between 0 and 100');
    }
    Object.assign(settings, changes);
    settings.updated_at = new Date().toISOString();
    settings._changed = store.stamp();
    for (const key of ['name', 'subdomain', 'description', 'logo_url', 'banner_url', 'default_currency']) {
      if (key in changes) req.business[key] = changes[key];
    }
    ctx.applied(req, settings.id);
    return res.json({ status: 'success', message: 'Settings updated', data: settingsOut(req, settings) });
  }));

  function portalOf(req) {
    const s = settingsOf(req.business.id) || {};
    return {
      subdomain: s.subdomain, wholesale_token: s.wholesale_token, wholesale_enabled: Boolean(s.wholesale_enabled),
      wholesale_terms: s.wholesale_terms || '', wholesale_min_order_amount: s.wholesale_min_order_amount || 0,
      business_name: s.name, currency_symbol: currencySymbol(s.default_currency), default_currency: s.default_currency,
    };
  }

  api.get('/business/wholesale-portal', requireBusiness, (req, res) => {
    res.json({ status: 'success', message: 'Wholesale portal retrieved', data: portalOf(req) });
  });

  api.patch('/business/wholesale-portal/settings', requireBusiness, saved((req, res) => {
    const body = req.body || {};
    if ('wholesale_enabled' in body && typeof body.wholesale_enabled !== 'boolean') return fail(res, 422, 'wholesale_enabled must be true or false');
    if ('wholesale_terms' in body && !isText(body.wholesale_terms)) return fail(res, 422, 'wholesale_terms must be text');
    if ('wholesale_min_order_amount' in body && (!Number.isInteger(body.wholesale_min_order_amount) || body.wholesale_min_order_amount < 0)) {
      return fail(res, 422, 'wholesale_min_order_amount must be a whole number of minor units');
    }
    const settings = settingsOf(req.business.id);
    for (const key of ['wholesale_enabled', 'wholesale_terms', 'wholesale_min_order_amount']) if (key in body) settings[key] = body[key];
    return res.json({ status: 'success', message: 'Wholesale settings updated', data: portalOf(req) });
  }));

  api.post('/business/wholesale-portal/regenerate', requireBusiness, saved((req, res) => {
    settingsOf(req.business.id).wholesale_token = crypto.randomBytes(8).toString('hex');
    res.json({ status: 'success', message: 'Wholesale link regenerated', data: portalOf(req) });
  }));

  const upload = multer({ storage: multer.memoryStorage(), limits: { fileSize: MEDIA_LIMIT, files: 1 } });
  // Listing pictures come with a token for the business; dispute evidence
  // (pictures, PDFs, videos) also from a buyer without one.
  const uploader = (req, res, next) => {
    const match = /^Bearer (.+)$/.exec(req.get('authorization') || '');
    const payload = match ? tokens.verify(match[1], 'access') : null;
    return payload && payload.business_id ? requireBusiness(req, res, next) : requireUser(req, res, next);
  };
  const mediaExtension = (buffer) => {
    const image = imageExtension(buffer);
    if (image) return image;
    if (buffer.subarray(0, 5).toString('latin1') === '%PDF-') return 'pdf';
    if (buffer.subarray(4, 8).toString('latin1') === 'ftyp') return buffer.subarray(8, 10).toString('latin1') === 'qt' ? 'mov' : 'mp4';
    return null;
  };
  api.post('/business/media/upload', uploader, upload.single('file'), saved((req, res) => {
    if (!req.file) return fail(res, 400, 'No file uploaded: send one part named "file"');
    const extension = mediaExtension(req.file.buffer);
    if (!extension) return fail(res, 400, 'Only pictures (PNG, JPEG, GIF, WebP), PDFs and MP4 or MOV videos can be uploaded');
    const name = `media-${crypto.randomUUID()}.${extension}`;
    fs.writeFileSync(path.join(store.uploadsDir, name), req.file.buffer);
    const url = absolute(req, `/media/uploads/${name}`);
    list('uploads').push({ business_id: req.business ? req.business.id : null, user_id: req.user.id, name: req.file.originalname, stored: name, bytes: req.file.size, at: new Date().toISOString() });
    return res.json({ status: 'success', message: 'File uploaded', url, data: { url } });
  }));

  api.get('/listings/:id', requireBusiness, (req, res) => {
    const row = list('listings').find((l) => l.id === req.params.id && l.business_id === req.business.id && !l.deleted_at);
    if (!row) return fail(res, 404, 'Listing not found');
    return res.json({ status: 'success', message: 'Listing retrieved', data: publicRow(req, row) });
  });

  // Figures of the day for the caller's role. Money is in major units of
  // the business currency, as the dashboard shows it without dividing.
  api.get('/business-orders/dashboard-stats', requireBusiness, (req, res) => {
    const businessId = req.business.id;
    const { staff, role } = req.membership;
    const settings = settingsOf(businessId) || {};
    const today = utcDay(Date.now());
    const sales = list('sales').filter((s) => s.business_id === businessId);
    const todays = sales.filter((s) => utcDay(Date.parse(s.created_at)) === today);
    const listings = list('listings').filter((l) => l.business_id === businessId && !l.deleted_at);
    const isRep = role === 'SALES_REP';
    const code = staff.affiliate_code || '';
    const repSales = isRep ? sales.filter((s) => code && s.affiliate_code === code) : [];
    const affiliatePrice = (listingId) => (list('listings').find((l) => l.id === listingId) || {}).affiliate_price || 0;
    const earnings = repSales.filter((s) => utcDay(Date.parse(s.created_at)) === today)
      .reduce((sum, s) => sum + s.items.reduce((t, i) => t + affiliatePrice(i.listing_id) * i.quantity, 0), 0);
    const counted = isRep ? todays.filter((s) => code && s.affiliate_code === code) : todays;
    const data = {
      todays_sales: counted.reduce((sum, s) => sum + s.subtotal, 0) / 100,
      inventory_count: listings.length,
      pending_quotes: list('quotes').filter((q) => q.business_id === businessId && q.status === 'PENDING').length,
      active_orders: sales.filter((s) => ['PENDING', 'PROCESSING', 'SHIPPED'].includes(s.status)).length,
      active_staff: list('staff').filter((s) => s.business_id === businessId && !s.deleted_at && s.is_active !== false && s.invite_status !== 'PENDING').length,
      business_currency: settings.default_currency || req.business.default_currency || 'NGN',
      business_subdomain: settings.subdomain || req.business.subdomain || '',
      todays_affiliate_earnings: earnings / 100,
      total_affiliate_sales_count: repSales.length,
      affiliate_listings_count: isRep ? listings.filter((l) => l.is_public && l.approval_status === 'APPROVED' && l.affiliate_price > 0).length : 0,
      affiliate_code: code,
      staff_id: staff.id,
    };
    return res.json({ status: 'success', message: 'Dashboard stats retrieved', data });
  });
};
