'use strict';
// Chat over REST: starting the one conversation between a buyer and a
// business, both sides' lists, a conversation's messages, and sending when
// the socket is down (relayed to the room as the socket would).

const crypto = require('crypto');
const { collection, conversationById, sideOf, storeMessage, roomOf } = require('../chat');

module.exports = function chatRoutes(api, ctx) {
  const { store, tokens, fail, saved, requireUser, requireBusiness } = ctx;
  const tokenBusiness = (req) => {
    const match = /^Bearer (.+)$/.exec(req.get('authorization') || '');
    const payload = match ? tokens.verify(match[1], 'access') : null;
    return (payload && payload.business_id) || null;
  };
  const nameOf = (user) => (user ? `${user.first_name || ''} ${user.last_name || ''}`.trim() : '');
  const row = (c) => ({
    ...c,
    business_name: (store.businessById(c.business_id) || {}).name || '',
    customer_name: nameOf(store.userById(c.user_id)),
  });
  const byRecent = (a, b) => String(b.updated_at).localeCompare(String(a.updated_at));

  // The buyer names a business; a member of a business (with a token for it)
  // names a user. One conversation per buyer and business.
  api.post('/chat/initiate', requireUser, saved((req, res) => {
    const body = req.body || {};
    let userId;
    let businessId;
    if (typeof body.business_id === 'string' && body.business_id !== '') {
      if (!store.businessById(body.business_id)) return fail(res, 404, 'Business not found');
      userId = req.user.id;
      businessId = body.business_id;
    } else if (typeof body.user_id === 'string' && body.user_id !== '') {
      businessId = tokenBusiness(req);
      if (!businessId || !store.membershipIn(req.user, businessId)) return fail(res, 403, 'Switch to your business to message a customer');
      if (!store.userById(body.user_id)) return fail(res, 404, 'User not found');
      userId = body.user_id;
    } else {
      return fail(res, 400, 'business_id or user_id is required');
    }
    const conversations = collection(store, 'conversations');
    let conversation = conversations.find((c) => c.user_id === userId && c.business_id === businessId);
    if (!conversation) {
      const now = new Date().toISOString();
      conversation = { id: `conv-${crypto.randomUUID()}`, user_id: userId, business_id: businessId, last_message: '', created_at: now, updated_at: now };
      conversations.push(conversation);
    }
    return res.json({ status: 'success', message: 'Conversation ready', data: row(conversation) });
  }));

  api.get('/chat/user/conversations', requireUser, (req, res) => {
    const data = collection(store, 'conversations').filter((c) => c.user_id === req.user.id).sort(byRecent).map(row);
    res.json({ status: 'success', message: 'Conversations retrieved', data });
  });

  api.get('/chat/business/conversations', requireBusiness, (req, res) => {
    const data = collection(store, 'conversations').filter((c) => c.business_id === req.business.id).sort(byRecent).map(row);
    res.json({ status: 'success', message: 'Conversations retrieved', data });
  });

  const participant = (req, res, next) => {
    const conversation = conversationById(store, req.params.id);
    const side = sideOf(store, req.user, conversation, tokenBusiness(req));
    if (!side) return fail(res, 404, 'Conversation not found');
    req.conversation = conversation;
    req.side = side;
    return next();
  };

  api.get('/chat/conversations/:id/messages', requireUser, participant, (req, res) => {
    const data = collection(store, 'chat_messages').filter((m) => m.conversation_id === req.conversation.id);
    res.json({ status: 'success', message: 'Messages retrieved', data });
  });

  api.post('/chat/conversations/:id/messages', requireUser, participant, saved((req, res) => {
    const content = req.body && req.body.content;
    if (typeof content !== 'string' || content.trim() === '') return fail(res, 422, 'content is required');
    const message = storeMessage(store, req.conversation, req.user, req.side, content);
    if (ctx.io) ctx.io.to(roomOf(req.conversation.id)).emit('receive_message', message);
    return res.json({ status: 'success', message: 'Message sent', data: message });
  }));
};
