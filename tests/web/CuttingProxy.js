// A proxy in front of the demo server that breaks the first download of each package half-way
// (the connection closed after half the body it announced) and answers a later request for the
// rest (Range: bytes=N-) with 206 Partial Content, as a static web server does; everything else
// passes as it is. It counts what it did, for the checks.

'use strict';

const http = require('http');

function forward(upstream, request, body) {
  return new Promise((resolve, reject) => {
    const url = new URL(request.url, upstream);
    const headers = { ...request.headers, host: url.host };
    delete headers.range;  // the proxy serves the range itself
    delete headers['accept-encoding'];
    const out = http.request(url, { method: request.method, headers }, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () => resolve({ response, body: Buffer.concat(chunks) }));
    });
    out.on('error', reject);
    out.end(body);
  });
}

function startCuttingProxy(upstream) {
  const counts = { cut: 0, ranges: 0 };
  const cutOnce = new Set();
  const server = http.createServer((request, response) => {
    const parts = [];
    request.on('data', (c) => parts.push(c));
    request.on('end', async () => {
      try {
        const { response: up, body } = await forward(upstream, request, Buffer.concat(parts));
        const headers = { ...up.headers };
        const isPackage = request.method === 'GET' && /\.zip$/.test(request.url) && up.statusCode === 200;
        const range = (request.headers.range || '').match(/^bytes=(\d+)-$/);
        if (isPackage && range) {
          const from = Number(range[1]);
          counts.ranges++;
          headers['content-range'] = `bytes ${from}-${body.length - 1}/${body.length}`;
          headers['content-length'] = String(body.length - from);
          response.writeHead(206, headers);
          response.end(body.subarray(from));
          return;
        }
        if (isPackage && !cutOnce.has(request.url)) {
          cutOnce.add(request.url);
          counts.cut++;
          headers['content-length'] = String(body.length);
          response.writeHead(200, headers);
          response.write(body.subarray(0, Math.floor(body.length / 2)), () =>
            setTimeout(() => response.socket.destroy(), 100));
          return;
        }
        response.writeHead(up.statusCode, headers);
        response.end(body);
      } catch (e) {
        response.writeHead(502);
        response.end(String(e));
      }
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () =>
    resolve({ server, counts, address: 'http://127.0.0.1:' + server.address().port })));
}

module.exports = { startCuttingProxy };
