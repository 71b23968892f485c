// The demo server (BUILD_DIR's brisklet-demo-server) on a free 127.0.0.1 port, serving a demo
// content folder and a browser app's files under /app/; resolves once it listens.

'use strict';

const { spawn } = require('child_process');
const path = require('path');

function startDemoServer(buildDir, demoDir, site) {
  const server = spawn(path.join(buildDir, 'tools/brisklet-demo-server/brisklet-demo-server'), [
    'serve', '--host', '127.0.0.1', '--port', '0', '--quiet',
    '--accounts', path.join(demoDir, 'accounts.json'),
    '--global-dir', path.join(demoDir, 'content/global'),
    '--china-dir', path.join(demoDir, 'content/china'), '--web-dir', site,
  ], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/^listening on (\S+)/m);
      if (m) resolve({ server, address: m[1] });
    });
    server.on('exit', (code) => reject(new Error('the demo server ended with ' + code)));
  });
}

module.exports = { startDemoServer };
