'use strict';
// The catalogue's own endpoint beside the sync (the branches the listing
// editor reads are the sync's GET /locations): the stock recalculation, and the outside
// services the sales-rep catalogue links to (QR pictures, the messaging
// app's share page, the storefront's product page).

const QRCode = require('qrcode');

module.exports = function inventoryRoutes(api, ctx) {
  const { store, saved, requireBusiness } = ctx;
  const list = (name) => {
    if (!Array.isArray(store.data[name])) store.data[name] = [];
    return store.data[name];
  };

  // Sold from the recorded sales, bought from the opening stock plus every
  // ledger movement; each listing is stamped so that the next pull brings it.
  api.post('/inventory/recalculate', requireBusiness, saved((req, res) => {
    const businessId = req.business.id;
    const ledger = list('inventory_ledger').filter((e) => e.business_id === businessId);
    const sales = list('sales').filter((s) => s.business_id === businessId && s.status !== 'CANCELLED');
    const now = new Date().toISOString();
    let count = 0;
    for (const listing of list('listings')) {
      if (listing.business_id !== businessId || listing.deleted_at) continue;
      const moved = ledger.filter((e) => e.listing_id === listing.id)
        .reduce((sum, e) => sum + (Number.isInteger(e.quantity_delta) ? e.quantity_delta : 0), 0);
      if (!Number.isInteger(listing._opening_quantity)) listing._opening_quantity = (listing.total_quantity_bought || 0) - moved;
      listing.total_quantity_bought = listing._opening_quantity + moved;
      listing.total_sold_so_far = sales.reduce((sum, s) => sum + (s.items || [])
        .filter((i) => i.listing_id === listing.id)
        .reduce((t, i) => t + (i.quantity || 0), 0), 0);
      listing.updated_at = now;
      count += 1;
    }
    res.json({ status: 'success', message: `Stock recalculated for ${count} listings`, data: { listings: count } });
  }));
};

// The outside services, served at the sandbox's origin (the run script points
// the app's qr_url, share_url and storefront_url here).
module.exports.pages = function inventoryPages(app, ctx) {
  const { store } = ctx;
  app.get('/v1/create-qr-code/', async (req, res) => {
    const data = typeof req.query.data === 'string' ? req.query.data : '';
    if (!data) return res.status(400).type('text/plain').send('data is required');
    const png = await QRCode.toBuffer(data, { type: 'png', width: 300, margin: 1 });
    return res.type('image/png').send(png);
  });
  // The messaging app's click-to-chat page: records what would be shared.
  app.get('/', (req, res, next) => {
    if (typeof req.query.text !== 'string') return next();
    if (!Array.isArray(store.data.shared)) store.data.shared = [];
    store.data.shared.push({ text: req.query.text, at: new Date().toISOString() });
    store.save();
    return res.type('text/html').send('<!doctype html><title>Share</title><p>Shared.</p>');
  });
  app.get('/p/:id', (req, res) => {
    const listing = (store.data.listings || []).find((l) => l.id === req.params.id && !l.deleted_at);
    if (!listing) return res.status(404).type('text/html').send('<!doctype html><title>Not found</title>');
    const ref = typeof req.query.ref === 'string' ? req.query.ref : '';
    const escape = (t) => String(t).replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' }[c]));
    return res.type('text/html').send(`<!doctype html><title>${escape(listing.name)}</title><h1>${escape(listing.name)}</h1><p>Referral: ${escape(ref)}</p>`);
  });
};
