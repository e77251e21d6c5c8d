'use strict';
// The figures of a stored sale (a sub-order with its lines), all in minor
// units: the affiliate's commission, owed only on a sale made through an
// affiliate code, and the profit over the listings' cost prices.

function listingOf(store, id) {
  return (store.data.listings || []).find((l) => l.id === id) || null;
}

function lineCommission(listing, quantity) {
  if (!listing || typeof listing.affiliate_price !== 'number' || !(listing.selling_price > listing.affiliate_price)) return 0;
  return (listing.selling_price - listing.affiliate_price) * quantity;
}

function saleCommission(store, sale) {
  if (typeof sale.affiliate_code !== 'string' || sale.affiliate_code === '') return 0;
  return (sale.items || []).reduce((sum, item) => sum + lineCommission(listingOf(store, item.listing_id), item.quantity || 0), 0);
}

function saleProfit(store, sale) {
  return (sale.items || []).reduce((sum, item) => {
    const listing = listingOf(store, item.listing_id);
    const cost = listing && typeof listing.cost_price === 'number' ? listing.cost_price : 0;
    return sum + ((item.unit_price || 0) - cost) * (item.quantity || 0);
  }, 0);
}

module.exports = { saleCommission, saleProfit };
