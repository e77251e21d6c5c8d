'use strict';
// Disputes on the buyer's sub-orders ("buyer_orders"[].sub_orders[]): opening
// one with evidence, the other party's evidence, the automated decision after
// a delay (SANDBOX_DISPUTE_DECISION_MS, 3 s by default), and escalation by
// the losing party. The state shows on the sub-order as "active_dispute" and
// in its timeline. A dispute that an administrator resolved with the winner
// "NONE" opens again with the next evidence. The sample disputes are rows of
// the seed's "disputes" (tools/make-seed.js); one seeded under review stays
// there, as its decision is only timed when evidence starts a review.
//
// Refused: a caller who is neither the buyer nor a member of the selling
// business, the wrong party's turn, a completed or cancelled sub-order,
// empty evidence, and files the sandbox did not serve.

const crypto = require('crypto');

const DAY_MS = 24 * 3600 * 1000;
const FILE_TYPES = ['image', 'video', 'pdf'];

// What a sub-order shows of its dispute as "active_dispute" (the sample
// data writes its sub-orders' disputes with it too).
function publicDispute(d) {
  return { id: d.id, status: d.current_turn === 'RESOLVED' ? 'RESOLVED' : 'OPEN', current_turn: d.current_turn, deadline: d.deadline,
    escalation_deadline: d.escalation_deadline, initiator: d.initiator, winner: d.winner };
}

module.exports = function disputeRoutes(api, ctx) {
  const { store, fail, saved, requireUser } = ctx;
  const decisionDelay = () => Number(process.env.SANDBOX_DISPUTE_DECISION_MS || 3000);
  const list = (name) => {
    if (!Array.isArray(store.data[name])) store.data[name] = [];
    return store.data[name];
  };
  const nowIso = () => new Date().toISOString();

  function findSubOrder(id) {
    for (const order of list('buyer_orders')) {
      const sub = (order.sub_orders || []).find((s) => s.id === id);
      if (sub) return { order, sub };
    }
    return null;
  }

  function partyOf(user, found) {
    if (found.order.user_id === user.id) return 'BUYER';
    return store.membershipIn(user, found.sub.business_id) ? 'SELLER' : null;
  }

  function addEvent(sub, type, actorType, description, metadata = {}) {
    if (!Array.isArray(sub._timeline)) sub._timeline = [];
    sub._timeline.unshift({ id: crypto.randomUUID(), event_type: type, actor_type: actorType, actor_name: null,
      description, metadata, created_at: nowIso() });
    sub.updated_at = nowIso();
  }

  // Only addresses of files uploaded to this sandbox are evidence.
  function served(url) {
    const match = typeof url === 'string' && /\/media\/uploads\/([^/?#]+)$/.exec(url);
    return Boolean(match) && list('uploads').some((u) => u.stored === match[1]);
  }

  function checkEvidence(evidence) {
    if (!Array.isArray(evidence) || evidence.length === 0) return 'Please provide at least one piece of evidence.';
    for (const item of evidence) {
      if (!item || typeof item !== 'object') return 'Each piece of evidence must be an object';
      if (item.type === 'text') {
        if (typeof item.content !== 'string' || item.content.trim() === '') return 'Text evidence needs its content';
        if ('url' in item) return 'Text evidence has no url';
      } else if (FILE_TYPES.includes(item.type)) {
        if (!served(item.url)) return 'Evidence files must be uploaded first';
        if ('content' in item) return 'File evidence is sent by its url only';
      } else {
        return `Unknown evidence type ${item.type}`;
      }
    }
    return null;
  }

  const other = (party) => (party === 'BUYER' ? 'SELLER' : 'BUYER');

  function show(found, dispute) {
    found.sub.active_dispute = publicDispute(dispute);
  }

  function decide(disputeId) {
    const dispute = list('disputes').find((d) => d.id === disputeId);
    if (!dispute || dispute.current_turn !== 'AI_ANALYSIS') return;
    const found = findSubOrder(dispute.sub_order_id);
    if (!found) return;
    // The side with more evidence wins; on a tie, the side that opened it.
    const count = (party) => dispute.evidence.filter((e) => e.party === party).reduce((n, e) => n + e.items.length, 0);
    const winner = count(dispute.initiator) >= count(other(dispute.initiator)) ? dispute.initiator : other(dispute.initiator);
    dispute.current_turn = winner === 'BUYER' ? 'DISPUTE_BUYER_WON' : 'DISPUTE_SELLER_WON';
    dispute.winner = winner;
    dispute.escalation_deadline = new Date(Date.now() + DAY_MS).toISOString();
    const reasoning = `The ${winner.toLowerCase()}'s evidence was more complete (${count(winner)} pieces against ${count(other(winner))}).`;
    dispute.reasoning = reasoning;
    show(found, dispute);
    addEvent(found.sub, 'DISPUTE_AI_DECISION', 'AI', `Automated review: the ${winner.toLowerCase()} wins. ${reasoning}`,
      { winner, reasoning });
    store.save();
  }

  function startReview(dispute) {
    dispute.current_turn = 'AI_ANALYSIS';
    dispute.deadline = null;
    const timer = setTimeout(() => decide(dispute.id), decisionDelay());
    if (timer.unref) timer.unref();
  }

  api.post('/disputes/initiate', requireUser, saved((req, res) => {
    const { sub_order_id: subOrderId, evidence } = req.body || {};
    const found = typeof subOrderId === 'string' ? findSubOrder(subOrderId) : null;
    const party = found ? partyOf(req.user, found) : null;
    if (!party) return fail(res, 404, 'Sub-order not found');
    if (['COMPLETED', 'CANCELLED'].includes(found.sub.status)) return fail(res, 409, `A ${found.sub.status.toLowerCase()} order cannot be disputed`);
    const current = found.sub.active_dispute;
    if (current && current.current_turn !== 'RESOLVED') return fail(res, 409, 'This order already has an open dispute');
    const problem = checkEvidence(evidence);
    if (problem) return fail(res, 422, problem);
    const dispute = { id: `dsp-${crypto.randomUUID()}`, sub_order_id: found.sub.id, initiator: party, winner: null,
      current_turn: 'WAITING_RESPONDENT', deadline: new Date(Date.now() + 2 * DAY_MS).toISOString(), escalation_deadline: null,
      evidence: [{ party, items: evidence, at: nowIso() }], created_at: nowIso() };
    list('disputes').push(dispute);
    show(found, dispute);
    addEvent(found.sub, 'DISPUTE_OPENED', party, `Dispute opened by the ${party.toLowerCase()}.`, { dispute_id: dispute.id });
    return res.json({ status: 'success', message: 'Dispute opened', data: publicDispute(dispute) });
  }));

  const disputeOf = (req, res, next) => {
    const dispute = list('disputes').find((d) => d.id === req.params.id);
    const found = dispute ? findSubOrder(dispute.sub_order_id) : null;
    const party = found ? partyOf(req.user, found) : null;
    if (!party) return fail(res, 404, 'Dispute not found');
    if (['COMPLETED', 'CANCELLED'].includes(found.sub.status)) return fail(res, 409, 'This order is closed');
    Object.assign(req, { dispute, found, party });
    return next();
  };

  api.post('/disputes/:id/evidence', requireUser, disputeOf, saved((req, res) => {
    const { dispute, found, party } = req;
    const reopening = dispute.current_turn === 'RESOLVED' && dispute.winner === 'NONE';
    const respondent = dispute.current_turn === 'WAITING_RESPONDENT' && party === other(dispute.initiator);
    if (!reopening && !respondent) return fail(res, 409, 'It is not your turn to submit evidence');
    const problem = checkEvidence(req.body && req.body.evidence);
    if (problem) return fail(res, 422, problem);
    dispute.evidence.push({ party, items: req.body.evidence, at: nowIso() });
    if (reopening) {
      // Opened again: the other party answers next.
      Object.assign(dispute, { initiator: party, winner: null, current_turn: 'WAITING_RESPONDENT', escalation_deadline: null,
        deadline: new Date(Date.now() + 2 * DAY_MS).toISOString() });
      addEvent(found.sub, 'DISPUTE_OPENED', party, `Dispute opened again by the ${party.toLowerCase()}.`, { dispute_id: dispute.id });
    } else {
      startReview(dispute);
      addEvent(found.sub, 'DISPUTE_EVIDENCE_SUBMITTED', party, `Evidence submitted by the ${party.toLowerCase()}; the automated review is deciding.`);
    }
    show(found, dispute);
    return res.json({ status: 'success', message: 'Evidence submitted', data: publicDispute(dispute) });
  }));

  api.post('/disputes/:id/escalate', requireUser, disputeOf, saved((req, res) => {
    const { dispute, found, party } = req;
    const decided = dispute.current_turn === 'DISPUTE_BUYER_WON' || dispute.current_turn === 'DISPUTE_SELLER_WON';
    if (!decided || party === dispute.winner) return fail(res, 409, 'Only the losing party may escalate a decided dispute');
    dispute.current_turn = 'HUMAN_ESCALATED';
    show(found, dispute);
    addEvent(found.sub, 'DISPUTE_HUMAN_ESCALATED', party, `Escalated to human review by the ${party.toLowerCase()}.`);
    return res.json({ status: 'success', message: 'Dispute escalated', data: publicDispute(dispute) });
  }));

  // Sandbox only: an administrator's resolution ("winner" BUYER, SELLER or NONE).
  api.post('/__sandbox/disputes/:id/resolve', (req, res) => {
    const dispute = list('disputes').find((d) => d.id === req.params.id);
    const found = dispute ? findSubOrder(dispute.sub_order_id) : null;
    const winner = req.body && req.body.winner;
    if (!found || !['BUYER', 'SELLER', 'NONE'].includes(winner)) return fail(res, 400, 'Unknown dispute or winner');
    Object.assign(dispute, { current_turn: 'RESOLVED', winner });
    show(found, dispute);
    addEvent(found.sub, 'DISPUTE_RESOLVED', 'ADMIN', `Resolved by an administrator: ${winner === 'NONE' ? 'no winner' : winner.toLowerCase()}.`);
    store.save();
    return res.json({ status: 'success', data: publicDispute(dispute) });
  });
};

module.exports.publicDispute = publicDispute;
