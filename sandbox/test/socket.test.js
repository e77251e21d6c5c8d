'use strict';

const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { io } = require('socket.io-client');
const { ACCOUNTS, startSandbox } = require('./helpers');

function connect(base, token) {
  const socket = io(base, { transports: ['websocket'], auth: token === undefined ? {} : { token }, reconnection: false, forceNew: true });
  return new Promise((resolve, reject) => {
    socket.once('connect', () => resolve(socket));
    socket.once('connect_error', (err) => { socket.close(); reject(err); });
  });
}

function next(socket, event, ms = 3000) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no ${event} within ${ms} ms`)), ms);
    socket.once(event, (payload) => { clearTimeout(timer); resolve(payload); });
  });
}

describe('live chat socket', () => {
  let s;
  const open = [];
  before(async () => { s = await startSandbox(); });
  after(async () => { open.forEach((socket) => socket.close()); await s.stop(); });

  test('a missing, invalid or expired handshake token gets connect_error', async () => {
    const refresh = (await s.login(ACCOUNTS.buyer)).refresh_token;
    for (const token of [undefined, '', 'garbage', refresh]) {
      await assert.rejects(connect(s.base, token), (err) => typeof err.message === 'string', String(token));
    }
    const refused = (await s.call('GET', '/__sandbox/requests')).json.data.filter((e) => e.event === 'connect_error');
    assert.equal(refused.length, 4);
  });

  test('messages reach the room with the sender from the token, not from the payload', async () => {
    const buyer = await s.login(ACCOUNTS.buyer);
    const merchant = await s.login(ACCOUNTS.merchant);
    const buyerId = JSON.parse(Buffer.from(buyer.access_token.split('.')[1], 'base64url')).sub;
    const a = await connect(s.base, buyer.access_token);
    const b = await connect(s.base, merchant.access_token);
    const outsider = await connect(s.base, (await s.login(ACCOUNTS.cashier)).access_token);
    open.push(a, b, outsider);

    let outsiderGot = 0;
    outsider.on('receive_message', () => { outsiderGot += 1; });
    a.emit('join', { conversation_id: 'conv-ada-greenleaf' });
    b.emit('join', { conversation_id: 'conv-ada-greenleaf' });
    await new Promise((r) => setTimeout(r, 200));

    const atB = next(b, 'receive_message');
    const atA = next(a, 'receive_message');
    a.emit('send_message', { conversation_id: 'conv-ada-greenleaf', content: 'Is the rice in stock?', sender_type: 'USER', sender_id: 'usr-merchant-0001' });
    const [got, echoed] = await Promise.all([atB, atA]);
    assert.equal(got.sender_id, buyerId);
    assert.equal(got.content, 'Is the rice in stock?');
    assert.equal(got.conversation_id, 'conv-ada-greenleaf');
    assert.equal(got.sender_type, 'USER');
    assert.match(got.id, /^msg-/);
    assert.ok(!Number.isNaN(Date.parse(got.created_at)));
    assert.deepEqual(echoed, got, 'the sender gets its own message back');

    // After leaving, the room's messages no longer arrive.
    b.emit('leave', { conversation_id: 'conv-ada-greenleaf' });
    await new Promise((r) => setTimeout(r, 200));
    let bGot = 0;
    b.on('receive_message', () => { bGot += 1; });
    const again = next(a, 'receive_message');
    a.emit('send_message', { conversation_id: 'conv-ada-greenleaf', content: 'Hello?', sender_type: 'USER', sender_id: 'x' });
    await again;
    await new Promise((r) => setTimeout(r, 200));
    assert.equal(bGot, 0);
    assert.equal(outsiderGot, 0);
  });
});
