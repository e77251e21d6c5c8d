'use strict';
// Live-chat peer for the socket tests: a real socket.io 4 server on a loopback
// port, acting as the backend's chat relay.
//
//   node server.js [--port N] [--accept TOKEN]... [--ping-interval MS] [--ping-timeout MS]
//
// The port may also come from the PORT environment variable; 0 (the default)
// takes a free one. The handshake token must be empty (a guest) or one of the
// --accept tokens; any other token is refused with a connect_error. Clients
// join rooms with "join", leave them with "leave", and every "send_message" is
// relayed to its room (the sender included) as "receive_message". It stops on
// SIGTERM and when its standard input closes (the test process has gone).
//
// Every step is reported on stdout as one JSON object per line, so that the
// test process can follow what the server saw; the first line is
// {"event":"listening","port":N}.

const http = require('http');
const { Server } = require('socket.io');

function readArgs(argv) {
  const options = { accept: new Set() };
  for (let i = 0; i < argv.length; i += 2) {
    const name = argv[i];
    const value = argv[i + 1];
    if (value === undefined) throw new Error(`missing value for ${name}`);
    switch (name) {
      case '--port': options.port = Number(value); break;
      case '--accept': options.accept.add(value); break;
      case '--ping-interval': options.pingInterval = Number(value); break;
      case '--ping-timeout': options.pingTimeout = Number(value); break;
      default: throw new Error(`unknown option ${name}`);
    }
  }
  return options;
}

const options = readArgs(process.argv.slice(2));
const port = options.port ?? Number(process.env.PORT ?? 0);

function report(event, fields = {}) {
  process.stdout.write(JSON.stringify({ event, ...fields }) + '\n');
}

const httpServer = http.createServer();
const io = new Server(httpServer, {
  transports: ['websocket'],
  pingInterval: options.pingInterval ?? 25000,
  pingTimeout: options.pingTimeout ?? 20000,
});

io.engine.on('connection', (raw) => {
  report('engine_open', { sid: raw.id });
  raw.on('heartbeat', () => report('heartbeat', { sid: raw.id }));
  raw.on('close', (reason) => report('engine_close', { sid: raw.id, reason }));
});

io.use((socket, next) => {
  const auth = socket.handshake.auth;
  const token = auth && auth.token;
  const accepted = typeof token === 'string' && (token === '' || options.accept.has(token));
  report('handshake', { sid: socket.conn.id, auth, accepted });
  next(accepted ? undefined : new Error('invalid token'));
});

let messageCount = 0;

io.on('connection', (socket) => {
  const sid = socket.conn.id;
  const token = socket.handshake.auth.token;
  report('connect', { sid, token });

  socket.on('join', (payload) => {
    socket.join(String(payload && payload.conversation_id));
    report('join', { sid, token, payload });
  });
  socket.on('leave', (payload) => {
    socket.leave(String(payload && payload.conversation_id));
    report('leave', { sid, token, payload });
  });
  socket.on('send_message', (payload) => {
    report('send_message', { sid, token, payload });
    const room = String(payload && payload.conversation_id);
    messageCount += 1;
    io.to(room).emit('receive_message', {
      id: `m${messageCount}`,
      conversation_id: room,
      sender_type: payload.sender_type,
      sender_id: payload.sender_id,
      content: payload.content,
      created_at: new Date().toISOString(),
    });
  });
  socket.on('disconnect', (reason) => report('disconnect', { sid, reason }));
});

function stop() {
  io.close(() => process.exit(0));
  // Open WebSockets would otherwise keep the process alive.
  setTimeout(() => process.exit(0), 500).unref();
}
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
// The test process holds our stdin: when it ends (even by a crash), so do we.
process.stdin.on('end', stop);
process.stdin.resume();

httpServer.listen(port, '127.0.0.1', () => {
  report('listening', { port: httpServer.address().port });
});
