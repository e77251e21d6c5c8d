'use strict';
// The buyer's orders: pricing, checkout, the hosted payment page, verification,
// paying later, the sub-order list and the actions a sub-order allows.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { ACCOUNTS, startSandbox } = require('./helpers');

let s;
let buyer;
let newbie;
before(async () => {
  s = await startSandbox();
  buyer = await s.tokenFor(ACCOUNTS.buyer);
  newbie = await s.tokenFor(ACCOUNTS.newbie);
});
after(() => s.stop());

const cart = (extra = {}) => ({
  checkout_currency: 'NGN',
  payment_gateway: 'flutterwave',
  cart_items: [
    { listing_id: 'lst-gl-0001', business_id: 'biz-greenleaf-0001', quantity: 2, price: 1 },
    { listing_id: 'lst-harbor-0003', business_id: 'biz-harbor-0002', quantity: 1, price: 650000 },
  ],
  ...extra,
});

// Follows the hosted page's button to the callback address it redirects to.
async function pressOnHostedPage(link, button) {
  const page = await fetch(link);
  assert.match(await page.text(), /Pay<\/button>[\s\S]*Cancel<\/button>/);
  const reply = await fetch(`${link}/${button}`, { method: 'POST', redirect: 'manual' });
  assert.equal(reply.status, 303);
  return new URL(reply.headers.get('location'));
}

test('pricing uses the server prices, a store voucher, VAT and the gateway fee; wallet pays no gateway fee', async () => {
  const plain = (await s.call('POST', '/api/marketplace/checkout/calculate', { body: cart() })).json;
  assert.equal(plain.status, 'success');
  assert.equal(plain.data.subtotal, 2 * 120000 + 650000); // the client's price of 1 is not taken
  const green = plain.data.business_breakdowns.find((b) => b.business_id === 'biz-greenleaf-0001');
  assert.equal(green.business_vat, 18000); // 7.5 % of 240000
  assert.ok(green.payment_gateway_fee > 0);

  const voucher = (await s.call('POST', '/api/marketplace/checkout/calculate', { body: cart({ applied_vouchers: { 'biz-greenleaf-0001': 'GREEN10' } }) })).json;
  assert.equal(voucher.data.business_breakdowns[0].discount, 24000);
  assert.ok(voucher.data.total_amount < plain.data.total_amount);

  const wallet = (await s.call('POST', '/api/marketplace/checkout/calculate', { body: cart({ payment_gateway: 'wallet' }) })).json;
  assert.equal(wallet.data.payment_gateway_fee, 0);

  const usd = (await s.call('POST', '/api/marketplace/checkout/calculate', { body: cart({ checkout_currency: 'USD' }) })).json;
  assert.equal(usd.data.subtotal, Math.round(890000 / 1500));

  const refusals = [
    [cart({ applied_vouchers: { 'biz-greenleaf-0001': 'NOPE' } }), /Voucher NOPE is not valid for Greenleaf Grocers/],
    [cart({ checkout_currency: 'XYZ' }), /Unsupported checkout currency/],
    [cart({ cart_items: [] }), /cart is empty/],
    [cart({ cart_items: [{ listing_id: 'lst-missing', quantity: 1 }] }), /not available/],
  ];
  for (const [body, message] of refusals) {
    const reply = await s.call('POST', '/api/marketplace/checkout/calculate', { body });
    assert.equal(reply.status, 400);
    assert.match(reply.json.message, message);
  }
});

test('checkout places a pending order; cancelling leaves it unpaid, paying it later and verifying makes it paid', async () => {
  const placed = (await s.call('POST', '/api/marketplace/checkout', { token: buyer, body: cart() })).json;
  assert.equal(placed.status, 'success');
  assert.equal(placed.data.status, 'PENDING');
  assert.equal(placed.data.sub_orders.length, 2);
  assert.ok(placed.data.payment_link.startsWith(`${s.base}/pay/hosted/`));

  const cancelled = await pressOnHostedPage(placed.data.payment_link, 'cancel');
  assert.equal(cancelled.pathname, '/checkout/verify');
  assert.equal(cancelled.searchParams.get('status'), 'cancelled');
  assert.equal(cancelled.searchParams.get('transaction_id'), null);
  const refused = await s.call('POST', '/api/payments/checkout/verify', { token: buyer, body: { transaction_id: 'TX-UNKNOWN' } });
  assert.equal(refused.status, 404);

  const again = (await s.call('POST', `/api/payments/orders/${placed.data.order_id}/pay`, { token: buyer, body: { payment_gateway: 'flutterwave' } })).json;
  assert.equal(again.status, 'success');
  const paid = await pressOnHostedPage(again.data.payment_link, 'pay');
  assert.equal(paid.searchParams.get('status'), 'successful');
  const tx = paid.searchParams.get('transaction_id');
  const verified = (await s.call('POST', '/api/payments/checkout/verify', { token: buyer, body: { transaction_id: tx } })).json;
  assert.equal(verified.status, 'success');

  const detail = (await s.call('GET', `/api/marketplace/my-orders/${placed.data.order_id}`, { token: buyer })).json.data;
  assert.equal(detail.status, 'PAID');
  assert.ok(detail.sub_orders.every((sub) => sub.status === 'PAID' && sub.auto_confirm_at && /^\d{4}$/.test(sub.delivery_pin)));
  const timeline = (await s.call('GET', `/api/marketplace/my-sub-orders/${detail.sub_orders[0].id}/timeline`, { token: buyer })).json.data;
  assert.deepEqual(timeline.map((e) => e.event_type), ['ORDER_PAID', 'ORDER_PLACED']);
  const twice = await s.call('POST', `/api/payments/orders/${placed.data.order_id}/pay`, { token: buyer, body: {} });
  assert.equal(twice.status, 400);
});

test('an unverified e-mail is refused with its code; the wallet pays at once or refuses', async () => {
  const refused = await s.call('POST', '/api/marketplace/checkout', { token: newbie, body: cart() });
  assert.equal(refused.status, 403);
  assert.equal(refused.json.code, 'EMAIL_NOT_VERIFIED');

  const wallet = (await s.call('POST', '/api/marketplace/checkout', { token: buyer, body: cart({ payment_gateway: 'wallet', cart_items: [{ listing_id: 'lst-gl-0004', quantity: 1 }] }) })).json;
  assert.equal(wallet.status, 'success');
  assert.equal(wallet.data.payment_link, undefined);
  assert.equal(wallet.data.status, 'PAID');
  const tooMuch = await s.call('POST', '/api/marketplace/checkout', { token: buyer, body: cart({ payment_gateway: 'wallet', cart_items: [{ listing_id: 'lst-kente-0003', quantity: 9 }] }) });
  assert.equal(tooMuch.status, 400);
  assert.match(tooMuch.json.message, /Insufficient NGN wallet balance/);
});

test('the sample buyer pages through more than 20 sub-orders with counts for every status', async () => {
  const first = (await s.call('GET', '/api/marketplace/my-sub-orders?page=1&limit=20', { token: buyer })).json.data;
  assert.equal(first.items.length, 20);
  const counts = first.status_counts;
  for (const key of ['ALL', 'PENDING', 'PAID', 'SHIPPED', 'DELIVERED', 'COMPLETED', 'CANCELLED', 'DISPUTED']) assert.ok(counts[key] > 0, key);
  const second = (await s.call('GET', '/api/marketplace/my-sub-orders?page=2&limit=20', { token: buyer })).json.data;
  assert.equal(first.items.length + second.items.length, counts.ALL);
  const pending = (await s.call('GET', '/api/marketplace/my-sub-orders?page=1&limit=20&status=PENDING', { token: buyer })).json.data;
  assert.ok(pending.items.every((x) => x.status === 'PENDING'));
  assert.ok(first.items.some((x) => x.items.some((i) => i.quote_details)));
  assert.equal((await s.call('GET', '/api/marketplace/my-sub-orders?page=1&limit=20&status=LOST', { token: buyer })).status, 400);
  assert.equal((await s.call('GET', '/api/marketplace/my-sub-orders', {})).status, 401);
});

test('receipt, extension and review follow the sub-order state and are refused out of it', async () => {
  const post = (path, body = {}) => s.call('POST', `/api/marketplace/my-sub-orders/${path}`, { token: buyer, body });

  assert.equal((await post('sub-ord-0006-1/confirm-receipt')).json.status, 'success');
  assert.equal((await post('sub-ord-0006-1/confirm-receipt')).status, 400); // delivered now
  assert.equal((await post('sub-ord-0001-1/confirm-receipt')).status, 400); // unpaid

  for (const days of [0, 61, 2.5, '3']) assert.equal((await post('sub-ord-0015-1/request-extension', { days })).status, 422);
  const extended = (await post('sub-ord-0015-1/request-extension', { days: 3 })).json;
  assert.equal(extended.data.extension_status, 'PENDING');
  assert.equal(extended.data.extension_count, 1);
  assert.equal((await post('sub-ord-0015-1/request-extension', { days: 3 })).status, 409); // pending
  assert.equal((await post('sub-ord-0005-1/request-extension', { days: 3 })).status, 409); // two used

  assert.equal((await post('sub-ord-0008-1/reviews', { listing_id: 'lst-kente-0006', rating: 4, comment: 'Nice' })).json.status, 'success');
  assert.equal((await post('sub-ord-0008-1/reviews', { listing_id: 'lst-kente-0006', rating: 5 })).status, 409);
  assert.equal((await post('sub-ord-0008-1/reviews', { listing_id: 'lst-kente-0006', rating: 6 })).status, 422);
  assert.equal((await post('sub-ord-0003-1/reviews', { listing_id: 'lst-gl-0015', rating: 5 })).status, 400); // not delivered
  const detail = (await s.call('GET', '/api/marketplace/my-orders/ord-ord-0008', { token: buyer })).json.data;
  assert.equal(detail.sub_orders[0].items.find((i) => i.listing_id === 'lst-kente-0006').reviewed, true);
  const timeline = (await s.call('GET', '/api/marketplace/my-sub-orders/sub-ord-0006-1/timeline', { token: buyer })).json.data;
  assert.equal(timeline[0].event_type, 'RECEIPT_CONFIRMED');
});

test('the counter sale keeps its own checkout on the shared path', async () => {
  const reply = await s.call('POST', '/api/marketplace/checkout', { token: buyer, body: { id: 'pos-1', cart_items: [] } });
  assert.notEqual(reply.json.code, 'EMAIL_NOT_VERIFIED');
  assert.match(reply.json.message, /business|switch/i);
});

test('the wallet of the checkout currency pays and keeps a debit row', async () => {
  const balance = async (currency) => (await s.call('GET', '/api/payments/wallet/list', { token: buyer })).json.data
    .find((w) => w.currency === currency).balance_cents;
  const before = await balance('USD');
  const body = cart({ checkout_currency: 'USD', payment_gateway: 'wallet', cart_items: [{ listing_id: 'lst-gl-0004', quantity: 1 }] });
  const paid = (await s.call('POST', '/api/marketplace/checkout', { token: buyer, body })).json;
  assert.equal(paid.status, 'success');
  assert.equal(paid.data.status, 'PAID');
  assert.equal(await balance('USD'), before - paid.data.total_amount);
  const history = (await s.call('GET', '/api/payments/wallet/transactions?currency=USD', { token: buyer })).json.data;
  assert.equal(history[0].is_credit, false);
  assert.equal(history[0].amount, paid.data.total_amount);
  assert.equal(history[0].reference, paid.data.order_num);
  const tooMuch = await s.call('POST', '/api/marketplace/checkout', {
    token: buyer, body: cart({ checkout_currency: 'GBP', payment_gateway: 'wallet', cart_items: [{ listing_id: 'lst-gl-0004', quantity: 1 }] }),
  });
  assert.equal(tooMuch.status, 400);
  assert.match(tooMuch.json.message, /Insufficient GBP wallet balance/);
});

test('a quote line must be the buyer\'s own priced quote', async () => {
  const line = (quoteId, listingId) => cart({ cart_items: [{ listing_id: listingId, quote_id: quoteId, quantity: 1, price: 1 }] });
  const priced = (await s.call('POST', '/api/marketplace/checkout/calculate', { body: line('quo-0004', 'lst-swift-0007') })).json;
  assert.equal(priced.data.subtotal, 3500000); // the quoted price, not the client's
  const unpriced = await s.call('POST', '/api/marketplace/checkout', { token: buyer, body: line('quo-0002', 'lst-gl-0019') });
  assert.equal(unpriced.status, 400);
  assert.match(unpriced.json.message, /no price/);
  const shopper = await s.tokenFor({ email: 'shopper@tradvale.test', password: 'Shopper#2024' });
  const notHers = await s.call('POST', '/api/marketplace/checkout', { token: shopper, body: line('quo-0004', 'lst-swift-0007') });
  assert.equal(notHers.status, 400);
  assert.match(notHers.json.message, /not valid/);
});

test('a paid order takes no second payment; a success that the provider never confirms fails verification', async () => {
  const placed = (await s.call('POST', '/api/marketplace/checkout', { token: buyer, body: cart() })).json.data;
  const link = async () => (await s.call('POST', `/api/payments/orders/${placed.order_id}/pay`, { token: buyer, body: { payment_gateway: 'flutterwave' } })).json.data;
  const second = await link();
  const third = await link();

  const unconfirmed = await pressOnHostedPage(placed.payment_link, 'unverified');
  assert.equal(unconfirmed.searchParams.get('status'), 'successful');
  const refused = await s.call('POST', '/api/payments/checkout/verify', { token: buyer, body: { transaction_id: unconfirmed.searchParams.get('transaction_id') } });
  assert.equal(refused.status, 400);
  assert.equal((await s.call('GET', `/api/marketplace/my-orders/${placed.order_id}`, { token: buyer })).json.data.status, 'PENDING');

  const paid = await pressOnHostedPage(second.payment_link, 'pay');
  assert.equal((await s.call('POST', '/api/payments/checkout/verify', { token: buyer, body: { transaction_id: paid.searchParams.get('transaction_id') } })).status, 200);

  // The third link, opened before the payment, now refuses to take another.
  assert.equal((await fetch(third.payment_link)).status, 409);
  assert.equal((await fetch(`${third.payment_link}/pay`, { method: 'POST', redirect: 'manual' })).status, 409);
  assert.equal((await s.call('POST', `/api/payments/orders/${placed.order_id}/pay`, { token: buyer, body: {} })).status, 400);
  const wallet = await s.call('POST', `/api/payments/orders/${placed.order_id}/pay`, { token: buyer, body: { payment_gateway: 'wallet' } });
  assert.equal(wallet.status, 400);
});

test('a transaction is verified only for the order it paid', async () => {
  const first = (await s.call('POST', '/api/marketplace/checkout', { token: buyer, body: cart() })).json.data;
  const second = (await s.call('POST', '/api/marketplace/checkout', { token: buyer, body: cart() })).json.data;
  const paid = await pressOnHostedPage(first.payment_link, 'pay');
  const tx = paid.searchParams.get('transaction_id');

  const other = await s.call('POST', '/api/payments/checkout/verify', { token: buyer, body: { transaction_id: tx, order_id: second.order_id } });
  assert.equal(other.status, 400);
  assert.match(other.json.message, /another order/);
  const notText = await s.call('POST', '/api/payments/checkout/verify', { token: buyer, body: { transaction_id: tx, order_id: 7 } });
  assert.equal(notText.status, 422);
  assert.equal((await s.call('GET', `/api/marketplace/my-orders/${second.order_id}`, { token: buyer })).json.data.status, 'PENDING');

  const own = (await s.call('POST', '/api/payments/checkout/verify', { token: buyer, body: { transaction_id: tx, order_id: first.order_id } })).json;
  assert.equal(own.status, 'success');
  assert.equal(own.data.order_id, first.order_id);
  assert.equal((await s.call('GET', `/api/marketplace/my-orders/${first.order_id}`, { token: buyer })).json.data.status, 'PAID');
});
