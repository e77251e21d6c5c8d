'use strict';

process.env.SANDBOX_DISPUTE_DECISION_MS = '100';

const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { ACCOUNTS, startSandbox } = require('./helpers');

describe('disputes: the turn machine on a buyer sub-order', () => {
  let s;
  let buyer;
  let seller;
  let outsider;
  const sub = (id, status) => ({ id, order_id: `ord-${id}`, business_id: 'biz-greenleaf-0001', status, items: [], _timeline: [] });
  before(async () => {
    s = await startSandbox();
    buyer = await s.tokenFor(ACCOUNTS.buyer);
    seller = await s.tokenFor(ACCOUNTS.merchant, 'biz-greenleaf-0001');
    outsider = await s.tokenFor(ACCOUNTS.newbie);
    s.sandbox.store.data.buyer_orders = [{ id: 'ord-t', user_id: 'usr-buyer-0001',
      sub_orders: [sub('sub-open', 'DELIVERED'), sub('sub-done', 'COMPLETED')] }];
  });
  after(() => s.stop());

  const post = (path, token, body) => s.call('POST', `/api${path}`, { token, body });
  const text = (content) => ({ type: 'text', content });
  const subOrder = () => s.sandbox.store.data.buyer_orders[0].sub_orders[0];

  test('open, respond, decision with reasoning, escalation by the loser; refusals on the way', async () => {
    const form = new FormData();
    form.append('file', new Blob([Buffer.from('%PDF-1.4\n%%EOF\n')]), 'receipt.pdf');
    const upload = await (await fetch(`${s.base}/api/business/media/upload`, { method: 'POST', body: form, headers: { authorization: `Bearer ${buyer}` } })).json();

    assert.equal((await post('/disputes/initiate', outsider, { sub_order_id: 'sub-open', evidence: [text('x')] })).status, 404);
    assert.equal((await post('/disputes/initiate', buyer, { sub_order_id: 'sub-done', evidence: [text('x')] })).status, 409);
    assert.equal((await post('/disputes/initiate', buyer, { sub_order_id: 'sub-open', evidence: [] })).status, 422);
    const foreign = { type: 'pdf', url: 'http://elsewhere.test/media/uploads/x.pdf' };
    assert.equal((await post('/disputes/initiate', buyer, { sub_order_id: 'sub-open', evidence: [foreign] })).status, 422);
    const local = { type: 'pdf', content: '/home/ada/receipt.pdf' };
    assert.equal((await post('/disputes/initiate', buyer, { sub_order_id: 'sub-open', evidence: [local] })).status, 422);

    const opened = await post('/disputes/initiate', buyer, { sub_order_id: 'sub-open', evidence: [text('Broken'), { type: 'pdf', url: upload.url }] });
    assert.equal(opened.json.status, 'success');
    const id = opened.json.data.id;
    assert.equal(subOrder().active_dispute.current_turn, 'WAITING_RESPONDENT');
    assert.equal(subOrder().active_dispute.initiator, 'BUYER');
    assert.equal((await post(`/disputes/${id}/evidence`, buyer, { evidence: [text('more')] })).status, 409, 'not the buyer\'s turn');

    assert.equal((await post(`/disputes/${id}/evidence`, seller, { evidence: [text('It left intact')] })).json.status, 'success');
    assert.equal(subOrder().active_dispute.current_turn, 'AI_ANALYSIS');
    await new Promise((r) => setTimeout(r, 400));
    assert.equal(subOrder().active_dispute.current_turn, 'DISPUTE_BUYER_WON');
    const decided = subOrder()._timeline.find((e) => e.event_type === 'DISPUTE_DECIDED');
    assert.equal(decided.metadata.winner, 'BUYER');
    assert.ok(decided.metadata.reasoning.length > 0);

    assert.equal((await post(`/disputes/${id}/escalate`, buyer, {})).status, 409, 'the winner cannot escalate');
    assert.equal((await post(`/disputes/${id}/escalate`, seller, {})).json.status, 'success');
    assert.equal(subOrder().active_dispute.current_turn, 'HUMAN_ESCALATED');

    // Resolved with no winner: the next evidence opens it again.
    await post(`/__sandbox/disputes/${id}/resolve`, undefined, { winner: 'NONE' });
    assert.equal((await post(`/disputes/${id}/evidence`, seller, { evidence: [text('Again')] })).json.status, 'success');
    assert.equal(subOrder().active_dispute.current_turn, 'WAITING_RESPONDENT');
    assert.equal(subOrder().active_dispute.initiator, 'SELLER');
  });
});
