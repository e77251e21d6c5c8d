'use strict';

const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { io } = require('socket.io-client');
const { ACCOUNTS, startSandbox } = require('./helpers');

function connect(base, token) {
  const socket = io(base, { transports: ['websocket'], auth: { token }, reconnection: false, forceNew: true });
  return new Promise((resolve, reject) => {
    socket.once('connect', () => resolve(socket));
    socket.once('connect_error', (err) => { socket.close(); reject(err); });
  });
}

const settle = () => new Promise((r) => setTimeout(r, 200));

describe('buyer trade: quotes, wallets, chat, uploads', () => {
  let s;
  let buyer;
  let merchant;
  const open = [];
  before(async () => {
    s = await startSandbox();
    buyer = await s.tokenFor(ACCOUNTS.buyer);
    merchant = await s.tokenFor(ACCOUNTS.merchant, 'biz-greenleaf-0001');
  });
  after(async () => { open.forEach((socket) => socket.close()); await s.stop(); });

  test('quotes: a service only, listed as mine with names and currency, rejected once', async () => {
    const product = (await s.call('POST', '/api/quotes', { token: buyer, body: { listing_id: 'lst-gl-0001', customer_notes: 'x' } }));
    assert.equal(product.status, 422);
    assert.equal((await s.call('POST', '/api/quotes', { token: buyer, body: { listing_id: 'lst-gl-0020', customer_notes: '  ' } })).status, 422);
    const made = await s.call('POST', '/api/quotes', { token: buyer, body: { listing_id: 'lst-gl-0020', customer_notes: ' Weekly box ' } });
    assert.equal(made.json.status, 'success');
    assert.equal(made.json.data.customer_notes, 'Weekly box');
    const mine = (await s.call('GET', '/api/quotes/my', { token: buyer })).json.data;
    const statuses = new Set(mine.map((q) => q.status));
    for (const status of ['PENDING', 'REPLIED', 'QUOTED', 'PRICE_QUOTED', 'ACCEPTED', 'REJECTED']) assert.ok(statuses.has(status), status);
    const fresh = mine.find((q) => q.id === made.json.data.id);
    assert.equal(fresh.listing_name, 'Weekly Veg Box');
    assert.equal(fresh.business_name, 'Greenleaf Grocers');
    assert.equal(fresh.currency, 'NGN');
    assert.equal((await s.call('POST', '/api/quotes/quo-0003/reject', { token: buyer, body: {} })).json.status, 'success');
    assert.equal((await s.call('POST', '/api/quotes/quo-0003/reject', { token: buyer, body: {} })).status, 409);
    assert.equal((await s.call('POST', '/api/quotes/quo-0004/reject', { token: merchant, body: {} })).status, 404);
  });

  test('wallets: two currencies, history by currency, vouchers with their currency', async () => {
    const wallets = (await s.call('GET', '/api/payments/wallet/list?type=user', { token: buyer })).json.data;
    assert.deepEqual(wallets.map((w) => w.currency), ['NGN', 'USD']);
    const usd = (await s.call('GET', '/api/payments/wallet/transactions?currency=USD&type=user', { token: buyer })).json.data;
    assert.ok(usd.length > 0 && usd.every((t) => t.currency === 'USD' && !('user_id' in t)));
    const all = (await s.call('GET', '/api/payments/wallet/transactions?type=user', { token: buyer })).json.data;
    assert.ok(all.length > usd.length);
    const vouchers = (await s.call('GET', '/api/vouchers/wallets', { token: buyer })).json;
    assert.equal(vouchers.success, true);
    assert.ok(vouchers.wallets.every((w) => w.currency && w.business_name && w.voucher_code));
  });

  test('chat: one conversation per pair, both lists, participants only, REST send relayed with the token sender', async () => {
    const first = (await s.call('POST', '/api/chat/initiate', { token: buyer, body: { business_id: 'biz-greenleaf-0001' } })).json.data;
    const again = (await s.call('POST', '/api/chat/initiate', { token: buyer, body: { business_id: 'biz-greenleaf-0001' } })).json.data;
    assert.equal(first.id, 'conv-ada-greenleaf');
    assert.equal(again.id, first.id);
    assert.equal((await s.call('POST', '/api/chat/initiate', { token: buyer, body: {} })).status, 400);
    const fromShop = (await s.call('POST', '/api/chat/initiate', { token: merchant, body: { user_id: 'usr-buyer-0001' } })).json.data;
    assert.equal(fromShop.id, first.id);

    const userList = (await s.call('GET', '/api/chat/user/conversations', { token: buyer })).json.data;
    assert.ok(userList.some((c) => c.id === first.id && c.business_name === 'Greenleaf Grocers'));
    const shopList = (await s.call('GET', '/api/chat/business/conversations', { token: merchant })).json.data;
    assert.ok(shopList.some((c) => c.id === first.id && c.customer_name === 'Ada Okafor'));

    const outsider = await s.tokenFor(ACCOUNTS.newbie);
    assert.equal((await s.call('GET', `/api/chat/conversations/${first.id}/messages`, { token: outsider })).status, 404);

    const merchantSocket = await connect(s.base, merchant);
    const outsiderSocket = await connect(s.base, outsider);
    open.push(merchantSocket, outsiderSocket);
    let outsiderGot = 0;
    outsiderSocket.on('receive_message', () => { outsiderGot += 1; });
    outsiderSocket.emit('join', { conversation_id: first.id });
    outsiderSocket.emit('send_message', { conversation_id: first.id, content: 'spam', sender_type: 'USER' });
    merchantSocket.emit('join', { conversation_id: first.id });
    await settle();
    const relayed = new Promise((resolve) => merchantSocket.once('receive_message', resolve));
    const sent = (await s.call('POST', `/api/chat/conversations/${first.id}/messages`, { token: buyer, body: { content: 'Over REST' } })).json.data;
    assert.deepEqual(await relayed, sent);
    assert.equal(sent.sender_id, 'usr-buyer-0001');
    assert.equal(sent.sender_type, 'USER');
    const messages = (await s.call('GET', `/api/chat/conversations/${first.id}/messages`, { token: merchant })).json.data;
    assert.equal(messages.at(-1).content, 'Over REST');
    assert.ok(!messages.some((m) => m.content === 'spam'));
    await settle();
    assert.equal(outsiderGot, 0);
  });

  test('media upload: a buyer may upload a PDF; unknown kinds are refused', async () => {
    const upload = async (bytes, name) => {
      const form = new FormData();
      form.append('file', new Blob([bytes]), name);
      const res = await fetch(`${s.base}/api/business/media/upload`, { method: 'POST', body: form, headers: { authorization: `Bearer ${buyer}` } });
      return res.json();
    };
    const pdf = await upload(Buffer.from('%PDF-1.4\n%%EOF\n'), 'receipt.pdf');
    assert.equal(pdf.status, 'success');
    assert.match(pdf.url, /\.pdf$/);
    const mp4 = await upload(Buffer.concat([Buffer.from([0, 0, 0, 0x18]), Buffer.from('ftypisom0000')]), 'clip.mp4');
    assert.match(mp4.url, /\.mp4$/);
    assert.equal((await upload(Buffer.from('plain text'), 'notes.txt')).status, 'error');
  });
});
