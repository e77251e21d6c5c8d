'use strict';
// Conversations between a buyer and a business, shared by the REST routes
// and the socket: who takes part, on which side, and storing a message.

const crypto = require('crypto');

function collection(store, name) {
  store.data[name] = store.data[name] || [];
  return store.data[name];
}

function conversationById(store, id) {
  return collection(store, 'conversations').find((c) => c.id === id) || null;
}

// The side the user speaks for in the conversation, or null for an outsider.
// A member of the business who is also the buyer speaks for the business
// only with a token issued for that business.
function sideOf(store, user, conversation, tokenBusinessId) {
  if (!user || !conversation) return null;
  const member = Boolean(store.membershipIn(user, conversation.business_id));
  if (member && tokenBusinessId === conversation.business_id) return 'BUSINESS';
  if (conversation.user_id === user.id) return 'USER';
  return member ? 'BUSINESS' : null;
}

// Stores a message with the sender the caller was authenticated as.
function storeMessage(store, conversation, user, senderType, content) {
  const message = {
    id: `msg-${crypto.randomUUID()}`,
    conversation_id: conversation.id,
    sender_type: senderType,
    sender_id: user.id,
    content,
    created_at: new Date().toISOString(),
  };
  collection(store, 'chat_messages').push(message);
  conversation.last_message = content;
  conversation.updated_at = message.created_at;
  store.save();
  return message;
}

function roomOf(conversationId) {
  return `conversation:${conversationId}`;
}

module.exports = { collection, conversationById, sideOf, storeMessage, roomOf };
