'use strict';
// Live chat on the same HTTP server and origin as the REST routes. The
// handshake must carry a valid access token; rooms are conversations, and a
// message is relayed to its room (the sender included) with the sender taken
// from the token, never from the payload.

const crypto = require('crypto');
const { Server } = require('socket.io');

function roomOf(payload) {
  const id = payload && payload.conversation_id;
  return typeof id === 'string' && id !== '' && id.length <= 128 ? `conversation:${id}` : null;
}

function attachSocket(server, ctx) {
  const { tokens, store, log } = ctx;
  const io = new Server(server, { transports: ['websocket'], serveClient: false });

  io.use((socket, next) => {
    const token = socket.handshake.auth && socket.handshake.auth.token;
    const user = tokens.userFromAccess(token);
    if (!user) {
      log.add({ kind: 'socket', event: 'connect_error', auth: token ? 'invalid' : 'none' });
      return next(new Error(token ? 'Invalid or expired token' : 'Authentication required'));
    }
    socket.data.user = { id: user.id, role: store.membershipOf(user)?.role || null };
    return next();
  });

  io.on('connection', (socket) => {
    const userId = socket.data.user.id;
    log.add({ kind: 'socket', event: 'connect', user_id: userId });

    socket.on('join', (payload) => {
      const room = roomOf(payload);
      if (!room) return;
      socket.join(room);
      log.add({ kind: 'socket', event: 'join', user_id: userId, conversation_id: payload.conversation_id });
    });

    socket.on('leave', (payload) => {
      const room = roomOf(payload);
      if (!room) return;
      socket.leave(room);
      log.add({ kind: 'socket', event: 'leave', user_id: userId, conversation_id: payload.conversation_id });
    });

    socket.on('send_message', (payload) => {
      const room = roomOf(payload);
      if (!room || typeof payload.content !== 'string' || payload.content.trim() === '') return;
      const message = {
        id: `msg-${crypto.randomUUID()}`,
        conversation_id: payload.conversation_id,
        sender_type: payload.sender_type === 'BUSINESS' ? 'BUSINESS' : 'USER',
        sender_id: userId,
        content: payload.content,
        created_at: new Date().toISOString(),
      };
      store.data.messages.push(message);
      store.save();
      log.add({ kind: 'socket', event: 'send_message', user_id: userId, conversation_id: message.conversation_id });
      io.to(room).emit('receive_message', message);
    });

    socket.on('disconnect', (reason) => log.add({ kind: 'socket', event: 'disconnect', user_id: userId, reason }));
  });

  return io;
}

module.exports = { attachSocket };
