#!/usr/bin/env node
'use strict';
// Starts the sandbox backend on 127.0.0.1.
//
//   node src/main.js [--port N] [--data-dir DIR] [--reset]
//                    [--access-ttl SECONDS] [--refresh-ttl SECONDS] [--quiet]
//
// Environment: TRADVALE_SANDBOX_PORT, TRADVALE_SANDBOX_DATA_DIR,
// TRADVALE_SANDBOX_ACCESS_TTL stand for the flags. Port 0 takes a free port.
// The first line on stdout is {"event":"listening","port":N,...}, so a script
// can read the port it got.

const { createSandbox } = require('./app');
const { defaultDataDir } = require('./state');

function usage(message) {
  process.stderr.write(`${message}\nusage: node src/main.js [--port N] [--data-dir DIR] [--reset] `
    + '[--access-ttl SECONDS] [--refresh-ttl SECONDS] [--quiet]\n');
  process.exit(2);
}

function wholeNumber(text, name, min) {
  const n = Number(text);
  if (!Number.isInteger(n) || n < min) usage(`${name} must be a whole number of at least ${min}`);
  return n;
}

function parse(argv, env) {
  const options = {
    port: env.TRADVALE_SANDBOX_PORT ?? '8000',
    dataDir: env.TRADVALE_SANDBOX_DATA_DIR || defaultDataDir(),
    accessTtl: env.TRADVALE_SANDBOX_ACCESS_TTL ?? '900',
    refreshTtl: String(30 * 24 * 3600),
    reset: false,
    quiet: false,
  };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) usage(`missing value for ${arg}`);
      return argv[++i];
    };
    switch (arg) {
      case '--port': options.port = value(); break;
      case '--data-dir': options.dataDir = value(); break;
      case '--access-ttl': options.accessTtl = value(); break;
      case '--refresh-ttl': options.refreshTtl = value(); break;
      case '--reset': options.reset = true; break;
      case '--quiet': options.quiet = true; break;
      case '--help': usage('Tradvale sandbox backend'); break;
      default: usage(`unknown option ${arg}`);
    }
  }
  options.port = wholeNumber(options.port, '--port', 0);
  options.accessTtl = wholeNumber(options.accessTtl, '--access-ttl', 1);
  options.refreshTtl = wholeNumber(options.refreshTtl, '--refresh-ttl', 1);
  return options;
}

async function main() {
  const options = parse(process.argv.slice(2), process.env);
  const sandbox = createSandbox(options);
  let port;
  try {
    port = await sandbox.listen(options.port, '127.0.0.1');
  } catch (err) {
    process.stderr.write(`sandbox: cannot listen on 127.0.0.1:${options.port}: ${err.message}\n`);
    process.exit(1);
  }
  process.stdout.write(`${JSON.stringify({ event: 'listening', port, data_dir: sandbox.store.dataDir })}\n`);
  if (!options.quiet) {
    process.stdout.write(`Tradvale sandbox on http://127.0.0.1:${port}/api (data in ${sandbox.store.dataDir})\n`);
  }
  let stopping = false;
  const stop = async () => {
    if (stopping) return;
    stopping = true;
    await sandbox.close();
    process.exit(0);
  };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
}

main();
