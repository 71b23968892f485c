// Headless Chromium driven through the DevTools protocol, over the pipe Chromium opens on file
// descriptors 3 and 4 (--remote-debugging-pipe: NUL-ended JSON messages), with node's own
// modules only. One page at a time; its console lines are kept, and echoed with BROWSER_ECHO=1.

'use strict';

const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

class Browser {
  // extraFlags: more Chromium switches (a fake camera, for one).
  static async launch(extraFlags = []) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'brisklet-chromium-'));
    const flags = [
      '--headless', '--disable-gpu', '--no-first-run', '--no-default-browser-check',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--autoplay-policy=no-user-gesture-required', '--remote-debugging-pipe',
      '--user-data-dir=' + profile, ...extraFlags,
    ];
    if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
    const child = spawn(process.env.CHROMIUM || '/usr/bin/chromium', flags,
                        { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    const browser = new Browser(child, profile);
    const { targetId } = await browser.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await browser.send('Target.attachToTarget', { targetId, flatten: true });
    browser.session = sessionId;
    await browser.page('Runtime.enable');
    await browser.page('Page.enable');
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.waiting = new Map();
    this.listeners = [];
    this.console = [];
    this.stderr = '';
    this.exited = new Promise((resolve) => child.on('exit', resolve));
    child.stderr.on('data', (data) => { this.stderr += data; });
    let pending = '';
    child.stdio[4].on('data', (data) => {
      pending += data.toString('utf8');
      for (let end = pending.indexOf('\0'); end >= 0; end = pending.indexOf('\0')) {
        this.receive(JSON.parse(pending.slice(0, end)));
        pending = pending.slice(end + 1);
      }
    });
    this.on('Runtime.consoleAPICalled', (event) => {
      const text = event.args.map((a) => (a.value !== undefined ? a.value : a.description)).join(' ');
      this.console.push({ level: event.type, text });
      if (process.env.BROWSER_ECHO) console.error('[page ' + event.type + '] ' + text);
    });
    this.on('Runtime.exceptionThrown', (event) => {
      const d = event.exceptionDetails;
      const text = (d.exception && d.exception.description) || d.text;
      this.console.push({ level: 'exception', text });
      if (process.env.BROWSER_ECHO) console.error('[page exception] ' + text);
    });
  }

  receive(message) {
    if (message.id && this.waiting.has(message.id)) {
      const { resolve, reject } = this.waiting.get(message.id);
      this.waiting.delete(message.id);
      if (message.error) reject(new Error(message.error.message));
      else resolve(message.result);
      return;
    }
    for (const l of this.listeners) if (l.method === message.method) l.handler(message.params);
  }

  on(method, handler) { this.listeners.push({ method, handler }); }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    this.child.stdio[3].write(JSON.stringify(message) + '\0');
    return new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject }));
  }

  page(method, params = {}) { return this.send(method, params, this.session); }

  async goto(url) {
    const loaded = new Promise((resolve) => this.on('Page.loadEventFired', resolve));
    await this.page('Page.navigate', { url });
    await loaded;
  }

  async evaluate(expression) {
    const r = await this.page('Runtime.evaluate',
                              { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error('in the page: ' + JSON.stringify(r.exceptionDetails));
    return r.result.value;
  }

  // Polls `expression` until it is truthy, every 50 ms, for at most `seconds`.
  async waitFor(expression, seconds, what) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      const value = await this.evaluate(expression);
      if (value) return value;
      if (Date.now() > end) throw new Error('timed out after ' + seconds + ' s waiting for ' + what);
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  async screenshot(file) {
    const { data } = await this.page('Page.captureScreenshot', { format: 'png' });
    fs.writeFileSync(file, Buffer.from(data, 'base64'));
  }

  async close() {
    try { await Promise.race([this.send('Browser.close'), new Promise((r) => setTimeout(r, 2000))]); }
    catch (e) { /* already gone */ }
    if (this.child.exitCode === null) this.child.kill('SIGKILL');
    await this.exited;
    // Chromium's helpers may still be writing into the profile for a moment.
    for (let tries = 0; ; ++tries) {
      try {
        fs.rmSync(this.profile, { recursive: true, force: true });
        return;
      } catch (e) {
        if (tries >= 30) throw e;
        await new Promise((r) => setTimeout(r, 100));
      }
    }
  }
}

module.exports = { Browser };
