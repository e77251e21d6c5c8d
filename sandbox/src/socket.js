'use strict';
// Live chat on the same HTTP server and origin as the REST routes. The
// handshake must carry a valid access token; rooms are conversations, which
// only their buyer and the members of their business may join, and a message
// is stored and relayed to its room (the sender included) with the sender
// taken from the token, never from the payload.

const { Server } = require('socket.io');
const { conversationById, sideOf, storeMessage, roomOf } = require('./chat');

function conversationIdOf(payload) {
  const id = payload && payload.conversation_id;
  return typeof id === 'string' && id !== '' && id.length <= 128 ? id : null;
}

function attachSocket(server, ctx) {
  const { tokens, store, log } = ctx;
  const io = new Server(server, { transports: ['websocket'], serveClient: false });
  // The REST send relays through the same rooms.
  ctx.io = io;

  io.use((socket, next) => {
    const token = socket.handshake.auth && socket.handshake.auth.token;
    const payload = tokens.verify(token, 'access');
    const user = payload ? store.userById(payload.sub) : null;
    if (!user) {
      log.add({ kind: 'socket', event: 'connect_error', auth: token ? 'invalid' : 'none' });
      return next(new Error(token ? 'Invalid or expired token' : 'Authentication required'));
    }
    socket.data.user = { id: user.id, role: store.membershipOf(user)?.role || null, business_id: payload.business_id || null };
    return next();
  });

  io.on('connection', (socket) => {
    const userId = socket.data.user.id;
    log.add({ kind: 'socket', event: 'connect', user_id: userId });
    const sideIn = (conversationId) => {
      const conversation = conversationById(store, conversationId);
      const side = sideOf(store, store.userById(userId), conversation, socket.data.user.business_id);
      return side ? { conversation, side } : null;
    };

    socket.on('join', (payload) => {
      const id = conversationIdOf(payload);
      if (!id) return;
      if (!sideIn(id)) {
        log.add({ kind: 'socket', event: 'join_refused', user_id: userId, conversation_id: id });
        return;
      }
      socket.join(roomOf(id));
      log.add({ kind: 'socket', event: 'join', user_id: userId, conversation_id: id });
    });

    socket.on('leave', (payload) => {
      const id = conversationIdOf(payload);
      if (!id) return;
      socket.leave(roomOf(id));
      log.add({ kind: 'socket', event: 'leave', user_id: userId, conversation_id: id });
    });

    socket.on('send_message', (payload) => {
      const id = conversationIdOf(payload);
      if (!id || typeof payload.content !== 'string' || payload.content.trim() === '') return;
      const part = sideIn(id);
      if (!part) {
        log.add({ kind: 'socket', event: 'send_refused', user_id: userId, conversation_id: id });
        return;
      }
      const message = storeMessage(store, part.conversation, store.userById(userId), part.side, payload.content);
      log.add({ kind: 'socket', event: 'send_message', user_id: userId, conversation_id: id });
      io.to(roomOf(id)).emit('receive_message', message);
    });

    socket.on('disconnect', (reason) => log.add({ kind: 'socket', event: 'disconnect', user_id: userId, reason }));
  });

  return io;
}

module.exports = { attachSocket };
