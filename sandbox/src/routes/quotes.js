'use strict';
// The buyer's side of service quotes: asking for one, the list of one's own
// requests, and turning down a priced one. A paid checkout line that carries
// a quote's id accepts it (acceptQuote, for the checkout).

const crypto = require('crypto');

const PRICED = ['REPLIED', 'QUOTED', 'PRICE_QUOTED'];

function quotesOf(store) {
  store.data.quotes = store.data.quotes || [];
  return store.data.quotes;
}

// Marks the buyer's priced quote as accepted; false when it is not one.
function acceptQuote(store, quoteId, userId) {
  const quote = quotesOf(store).find((q) => q.id === quoteId && q.user_id === userId);
  if (!quote || !PRICED.includes(String(quote.status).toUpperCase())) return false;
  quote.status = 'ACCEPTED';
  quote.updated_at = new Date().toISOString();
  return true;
}

function quoteRoutes(api, ctx) {
  const { store, fail, saved, requireUser } = ctx;
  const listingById = (id) => (store.data.listings || []).find((l) => l.id === id) || null;
  const settingsOf = (id) => (store.data.business_settings || []).find((s) => s.id === id) || {};

  const view = (q) => {
    const listing = listingById(q.listing_id) || {};
    const business = store.businessById(q.business_id) || {};
    const user = store.userById(q.user_id);
    return {
      id: q.id,
      status: q.status,
      listing_id: q.listing_id,
      listing_name: listing.name || null,
      business_id: q.business_id,
      business_name: business.name || null,
      customer_name: user ? `${user.first_name || ''} ${user.last_name || ''}`.trim() : null,
      customer_notes: q.customer_notes || '',
      quoted_price: q.quoted_price ?? null,
      seller_reply: q.seller_reply || '',
      currency: q.currency || settingsOf(q.business_id).default_currency || business.default_currency || 'NGN',
      created_at: q.created_at,
      updated_at: q.updated_at || q.created_at,
    };
  };

  api.post('/quotes', requireUser, saved((req, res) => {
    const { listing_id: listingId, customer_notes: notes } = req.body || {};
    if (typeof listingId !== 'string' || listingId === '') return fail(res, 422, 'listing_id is required');
    if (typeof notes !== 'string' || notes.trim() === '') return fail(res, 422, 'Please describe the service you need');
    const listing = listingById(listingId);
    if (!listing || listing.deleted_at || !listing.is_public) return fail(res, 404, 'Listing not found');
    if (listing.item_type !== 'SERVICE') return fail(res, 422, 'Quotes are only for services');
    const now = new Date().toISOString();
    const quote = { id: `quo-${crypto.randomUUID()}`, business_id: listing.business_id, listing_id: listingId, user_id: req.user.id,
      status: 'PENDING', customer_notes: notes.trim(), created_at: now, updated_at: now };
    quotesOf(store).push(quote);
    return res.json({ status: 'success', message: 'Quote request sent', data: view(quote) });
  }));

  api.get('/quotes/my', requireUser, (req, res) => {
    const data = quotesOf(store).filter((q) => q.user_id === req.user.id)
      .sort((a, b) => String(b.created_at).localeCompare(String(a.created_at))).map(view);
    res.json({ status: 'success', message: 'Quotes retrieved', data });
  });

  api.post('/quotes/:id/reject', requireUser, saved((req, res) => {
    const quote = quotesOf(store).find((q) => q.id === req.params.id && q.user_id === req.user.id);
    if (!quote) return fail(res, 404, 'Quote not found');
    const status = String(quote.status).toUpperCase();
    if (status === 'ACCEPTED' || status === 'REJECTED') return fail(res, 409, `This quote is already ${status.toLowerCase()}`);
    quote.status = 'REJECTED';
    quote.updated_at = new Date().toISOString();
    return res.json({ status: 'success', message: 'Quote rejected', data: view(quote) });
  }));
}

module.exports = quoteRoutes;
module.exports.acceptQuote = acceptQuote;
