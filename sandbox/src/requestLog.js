'use strict';
// What the sandbox was asked: one JSON line per request (and per socket
// handshake) in requests.log of the data folder, and a copy in memory that
// GET /__sandbox/requests returns. Bodies are never recorded: they carry
// passwords and tokens.

const fs = require('fs');

class RequestLog {
  constructor(file, { quiet = false } = {}) {
    this.file = file;
    this.quiet = quiet;
    this.entries = [];
  }

  add(entry) {
    const record = { time: new Date().toISOString(), ...entry };
    this.entries.push(record);
    if (this.entries.length > 5000) this.entries.shift();
    fs.appendFileSync(this.file, `${JSON.stringify(record)}\n`);
    if (!this.quiet) {
      const what = record.kind === 'http' ? `${record.method} ${record.path} ${record.status}` : `${record.kind} ${record.event}`;
      process.stdout.write(`${record.time} ${what}\n`);
    }
  }

  note(text) {
    if (!this.quiet) process.stdout.write(`${new Date().toISOString()} ${text}\n`);
  }

  middleware() {
    return (req, res, next) => {
      const started = Date.now();
      res.on('finish', () => {
        const authorization = req.get('authorization');
        this.add({
          kind: 'http',
          method: req.method,
          path: req.originalUrl.split('?')[0],
          query: req.originalUrl.includes('?') ? req.originalUrl.slice(req.originalUrl.indexOf('?') + 1) : '',
          status: res.statusCode,
          auth: authorization ? (authorization.startsWith('Bearer ') ? 'bearer' : 'other') : 'none',
          content_type: req.get('content-type') || '',
          user_agent: req.get('user-agent') || '',
          ms: Date.now() - started,
        });
      });
      next();
    };
  }
}

module.exports = { RequestLog };
