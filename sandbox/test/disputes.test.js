'use strict';

process.env.SANDBOX_DISPUTE_DECISION_MS = '100';

const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { ACCOUNTS, startSandbox } = require('./helpers');
const { publicDispute } = require('../src/routes/disputes');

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

    // The reply tells the turn it left: the decision may come before this
    // test runs again on a loaded machine.
    const answered = await post(`/disputes/${id}/evidence`, seller, { evidence: [text('It left intact')] });
    assert.equal(answered.json.status, 'success');
    assert.equal(answered.json.data.current_turn, 'AI_ANALYSIS');
    await new Promise((r) => setTimeout(r, 400));
    assert.equal(subOrder().active_dispute.current_turn, 'DISPUTE_BUYER_WON');
    const decided = subOrder()._timeline.find((e) => e.event_type === 'DISPUTE_AI_DECISION');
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

describe('disputes: the sample disputes', () => {
  let s;
  const tokens = {};
  const decisionDelay = process.env.SANDBOX_DISPUTE_DECISION_MS;
  before(async () => {
    // No decision while the samples are looked at.
    process.env.SANDBOX_DISPUTE_DECISION_MS = '600000';
    s = await startSandbox();
    tokens.BUYER = await s.tokenFor(ACCOUNTS.buyer);
    tokens.SELLER = await s.tokenFor(ACCOUNTS.owner);
    tokens.outsider = await s.tokenFor(ACCOUNTS.newbie);
  });
  after(() => {
    process.env.SANDBOX_DISPUTE_DECISION_MS = decisionDelay;
    return s.stop();
  });

  const disputed = () => s.sandbox.store.data.buyer_orders.flatMap((o) => o.sub_orders).filter((sub) => sub.active_dispute);
  const rowOf = (sub) => s.sandbox.store.data.disputes.find((d) => d.id === sub.active_dispute.id);
  const other = (party) => (party === 'BUYER' ? 'SELLER' : 'BUYER');
  const answer = (sub, party) => s.call('POST', `/api/disputes/${encodeURIComponent(sub.active_dispute.id)}/evidence`,
    { token: tokens[party], body: { evidence: [{ type: 'text', content: `From the ${party}` }] } });

  test('every sub-order that shows a dispute has its row, and both sides have a sample at every turn', () => {
    const subs = disputed();
    for (const sub of subs) {
      const row = rowOf(sub);
      assert.ok(row, `${sub.order_num}: no row for ${sub.active_dispute.id}`);
      assert.equal(row.sub_order_id, sub.id);
      assert.deepEqual(sub.active_dispute, publicDispute(row), sub.order_num);
      assert.equal(row.evidence[0].party, row.initiator, `${sub.order_num}: the first evidence is the opener's`);
      const parties = row.evidence.map((e) => e.party);
      assert.equal(new Set(parties).size, parties.length > 1 ? 2 : 1, `${sub.order_num}: evidence from ${parties}`);
      assert.ok(row.evidence.every((e) => e.items.length > 0 && e.items.every((i) => i.type === 'text' && i.content)));
    }
    const stage = (sub) => {
      const d = sub.active_dispute;
      if (d.current_turn === 'WAITING_RESPONDENT') return `WAITING_RESPONDENT by ${d.initiator}`;
      return d.current_turn === 'RESOLVED' ? `RESOLVED for ${d.winner}` : d.current_turn;
    };
    const turns = ['WAITING_RESPONDENT by BUYER', 'WAITING_RESPONDENT by SELLER', 'AI_ANALYSIS', 'DISPUTE_BUYER_WON',
      'DISPUTE_SELLER_WON', 'HUMAN_ESCALATED', 'RESOLVED for NONE', 'RESOLVED for SELLER'];
    const ada = subs.filter((sub) => s.sandbox.store.data.buyer_orders.some((o) => o.user_id === 'usr-buyer-0001' && o.sub_orders.includes(sub)));
    assert.deepEqual([...new Set(ada.map(stage))].sort(), [...turns].sort(), 'the buyer\'s samples');
    const harbor = subs.filter((sub) => sub.business_id === 'biz-harbor-0002');
    assert.deepEqual([...new Set(harbor.map(stage))].sort(), [...turns].sort(), 'Harbor\'s samples');
  });

  test('each sample dispute takes evidence only from the party whose turn it is', async () => {
    for (const sub of disputed()) {
      const { current_turn: turn, initiator, winner } = sub.active_dispute;
      const where = `${sub.order_num} (${turn})`;
      assert.equal((await answer(sub, 'outsider')).status, 404, where);
      const closed = ['COMPLETED', 'CANCELLED'].includes(sub.status);
      if (turn === 'WAITING_RESPONDENT') {
        assert.equal((await answer(sub, initiator)).status, 409, `${where}: the opener again`);
        const reply = await answer(sub, other(initiator));
        assert.equal(reply.json.status, 'success', `${where}: ${reply.text}`);
        assert.equal(sub.active_dispute.current_turn, 'AI_ANALYSIS', where);
        assert.deepEqual(rowOf(sub).evidence.at(-1).items, [{ type: 'text', content: `From the ${other(initiator)}` }]);
      } else if (turn === 'RESOLVED' && winner === 'NONE' && !closed) {
        const reply = await answer(sub, 'SELLER');
        assert.equal(reply.json.status, 'success', `${where}: ${reply.text}`);
        assert.equal(sub.active_dispute.current_turn, 'WAITING_RESPONDENT', where);
        assert.equal(sub.active_dispute.initiator, 'SELLER', where);
      } else {
        for (const party of ['BUYER', 'SELLER']) assert.equal((await answer(sub, party)).status, 409, `${where}: the ${party}`);
      }
    }
  });
});

describe('disputes: the fund release of a delivered sub-order', () => {
  let s;
  let buyer;
  before(async () => {
    s = await startSandbox();
    buyer = await s.tokenFor(ACCOUNTS.buyer);
  });
  after(() => s.stop());

  const subs = () => s.sandbox.store.data.buyer_orders.flatMap((o) => o.sub_orders || []);
  // The screens' release rule: "auto_complete_at", else three days after the
  // first of "delivered_at", "updated_at", "created_at".
  const releaseOf = (sub) => {
    if (sub.auto_complete_at) return Date.parse(sub.auto_complete_at);
    const from = sub.delivered_at || sub.updated_at || sub.created_at;
    return Date.parse(from) + 3 * 24 * 3600 * 1000;
  };

  test('every delivered or completed sample records when it was delivered', () => {
    const delivered = subs().filter((sub) => ['DELIVERED', 'COMPLETED'].includes(sub.status));
    assert.ok(delivered.length > 0);
    for (const sub of delivered) assert.ok(!Number.isNaN(Date.parse(sub.delivered_at)), `${sub.id}: delivered_at ${sub.delivered_at}`);
  });

  test('opening a dispute shows it on the sub-order and leaves the release time where delivery put it', async () => {
    const open = subs().filter((sub) => sub.status === 'DELIVERED' && !sub.active_dispute
      && s.sandbox.store.data.buyer_orders.some((o) => o.user_id === 'usr-buyer-0001' && o.sub_orders.includes(sub)));
    assert.ok(open.length >= 2, 'the buyer has delivered samples without a dispute');
    for (const sub of open) {
      const before = releaseOf(sub);
      const reply = await s.call('POST', '/api/disputes/initiate',
        { token: buyer, body: { sub_order_id: sub.id, evidence: [{ type: 'text', content: 'Not as described' }] } });
      assert.equal(reply.json.status, 'success', `${sub.id}: ${reply.text}`);
      const seen = await s.call('GET', `/api/marketplace/my-orders/${encodeURIComponent(sub.order_id)}`, { token: buyer });
      const shown = seen.json.data.sub_orders.find((x) => x.id === sub.id);
      assert.equal(shown.status, 'DELIVERED', sub.id);
      assert.equal(shown.active_dispute.current_turn, 'WAITING_RESPONDENT', sub.id);
      assert.equal(shown.active_dispute.initiator, 'BUYER', sub.id);
      assert.equal(releaseOf(shown), before, `${sub.id}: the release moved`);
    }
  });
});
