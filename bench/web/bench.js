// The browser build's figures, in headless Chromium on this machine, beside the desktop's: the
// app's transfer (what the demo server sends a browser that takes brotli: page, scripts, wasm,
// fonts and the packaged assets with the icons), the cold load from the local server to the
// title drawn (a new profile each time, nothing cached), and the AR frame (engine and drawing,
// the page's wall time on its one main thread) with the demo book's video page found by the
// synthetic camera and its video playing (bench/web/ar-frame.txt, run in the page on the fixed
// clock), against the desktop's bench_ar_frame; the recognition of a frame against 200 pages
// beside the desktop's (the same program, bench/web/recognition_frame.cpp); and the page's
// memory while a 35 MB package downloads and installs (the demo book with 34 MB more in it), as the renderer's resident
// memory above a blank page's, sampled every 50 ms.
//
// Usage: node bench/web/bench.js BUILD_DIR DEMO_DIR SITE   (bench/web-bench.sh runs it)

'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { Browser } = require('../../tests/web/Browser.js');
const { startDemoServer } = require('../../tests/web/DemoServer.js');

const [buildDir, demoDir, site] = process.argv.slice(2).map((p) => path.resolve(p));
const password = process.env.BRISKLET_DEMO_PASSWORD || 'brisklet-demo';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};
const report = (name, figure, unit, goal, met) =>
  console.log(`BENCH ${name} | ${figure.toFixed(2)} ${unit} | <= ${goal.toFixed(2)} ${unit} | ` +
              (met === undefined ? (figure <= goal ? 'met' : 'not met') : met));

// How long the canvas takes to set a lesson text (measure and break it into lines), over the
// shared table of lesson texts, in the page that has loaded.
async function textTime(browser) {
  const table = JSON.parse(fs.readFileSync(
    path.join(__dirname, '../../tests/fixtures/text/line-breaks.json'), 'utf8')).cases;
  return browser.evaluate(`(() => {
    const table = ${JSON.stringify(table)};
    const start = performance.now();
    for (let round = 0; round < 10; ++round)
      for (const c of table)
        Module.ccall('brisklet_text_lines', 'number', ['string', 'number', 'number'],
                     [c.text + ' ' + round, c.pixels, c.width]);
    return (performance.now() - start) / (10 * table.length);
  })()`);
}

async function coldLoad(address) {
  const browser = await Browser.launch(['--window-size=540,960']);
  let bytes = 0;
  browser.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
  await browser.page('Network.enable');
  await browser.page('Network.setCacheDisabled', { cacheDisabled: true });
  await browser.goto(address + '/app/');
  const ms = await browser.waitFor('window.briskletFirstPicture', 30, 'the title');
  const text = await textTime(browser);
  await browser.close();
  return { ms, bytes, text };
}

function desktopArFrame() {
  const out = execFileSync(path.join(buildDir, 'bench/bench_ar_frame'), { encoding: 'utf8' });
  const m = out.match(/median ([\d.]+) ms, p99 ([\d.]+) ms/);
  return { median: Number(m[1]), p99: Number(m[2]) };
}

async function arFrame(address) {
  const browser = await Browser.launch(['--window-size=540,960']);
  try {
    // The demo book installed (the roads' first script), then its AR scene on the real clock.
    const script = fs.readFileSync(path.join(__dirname, '../../tests/web/roads/1-install.txt'), 'utf8')
      .replace(/@DEMO_PASSWORD@/g, JSON.stringify(password));
    await browser.goto(address + '/app/?script=' + encodeURIComponent(
      'data:text/plain;base64,' + Buffer.from(script).toString('base64')));
    await browser.waitFor('window.briskletRun', 120, 'the install');
    await browser.waitFor('!briskletStorage.writing', 10, 'the storage');
    const road = fs.readFileSync(path.join(__dirname, 'ar-frame.txt'), 'utf8');
    await browser.goto(address + '/app/?script=' + encodeURIComponent(
      'data:text/plain;base64,' + Buffer.from(road).toString('base64')));
    await browser.waitFor("Module.FS && Module.FS.analyzePath('/run/ar-found.json').exists", 120,
                          'the page found');
    await browser.evaluate('window.briskletFrameTimes = []');
    if (process.env.WEB_BENCH_SHOT) await browser.screenshot(process.env.WEB_BENCH_SHOT);
    // WEB_BENCH_PROFILE=1: where the page's time goes over the timed frames, by function.
    if (process.env.WEB_BENCH_PROFILE) {
      await browser.page('Profiler.enable');
      await browser.page('Profiler.start');
    }
    const run = await browser.waitFor('window.briskletRun', 120, 'the AR road');
    if (process.env.WEB_BENCH_PROFILE) printProfile((await browser.page('Profiler.stop')).profile);
    if (run.status !== 0) throw new Error(run.error);
    const times = await browser.evaluate('window.briskletFrameTimes');
    const end = JSON.parse(await browser.evaluate(
      "Module.FS.readFile('/run/ar-end.json', { encoding: 'utf8' })"));
    const player = end.objects.find((o) => o.path === 'ARVideoPlayer');
    const fields = ((player && player.components) || []).find((c) => c.type === 'VideoPlayer');
    const playing = !!fields && fields.fields.state === 'playing';
    return { times, playing };
  } finally {
    await browser.close();
  }
}

function printProfile(profile) {
  const selfMs = new Map();
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const step = (profile.endTime - profile.startTime) / 1000 / profile.samples.length;
  for (const id of profile.samples) {
    const f = byId.get(id).callFrame;
    const name = (f.functionName || '(anonymous)') + (f.url ? '' : ' [native]');
    selfMs.set(name, (selfMs.get(name) || 0) + step);
  }
  const total = [...selfMs.values()].reduce((a, b) => a + b, 0);
  console.log('profile over ' + total.toFixed(0) + ' ms, the functions taking the most:');
  for (const [name, ms] of [...selfMs].sort((a, b) => b[1] - a[1]).slice(0, 15))
    console.log('  ' + ms.toFixed(0).padStart(6) + ' ms  ' + (100 * ms / total).toFixed(1).padStart(5) +
                ' %  ' + name);
}

// A copy of the demo content and site whose first book carries `extra` more bytes (one stored,
// incompressible file, listed in its file list and catalogues as brisklet-pack would list it).
function bigBook(extra) {
  const work = fs.mkdtempSync(path.join(require('os').tmpdir(), 'brisklet-web-bench-'));
  for (const part of ['assets', 'content', 'accounts.json'])
    fs.cpSync(path.join(demoDir, part), path.join(work, 'demo', part), { recursive: true });
  const zip = path.join(work, 'demo/content/global/B1.zip');
  execFileSync('python3', ['-c', `
import json, os, sys, zipfile
zip, assets, extra = sys.argv[1], sys.argv[2], int(sys.argv[3])
with zipfile.ZipFile(zip, 'a', zipfile.ZIP_STORED) as z:
    z.writestr('B1extra.bin', os.urandom(extra))
listed = json.load(open(assets + '/B1.txt'))
listed['data'].append({'name': 'B1extra.bin', 'size': extra})
json.dump(listed, open(assets + '/B1.txt', 'w'))
size = os.path.getsize(zip)
for name in os.listdir(assets + '/catalogues'):
    path = assets + '/catalogues/' + name
    catalogue = json.load(open(path))
    entries = catalogue.get('packages', []) if isinstance(catalogue, dict) else catalogue
    for entry in entries:
        if isinstance(entry, dict) and str(entry.get('zipFile', '')).startswith('B1'):
            entry['zipSize'] = size
    json.dump(catalogue, open(path, 'w'))
print(size)`, zip, path.join(work, 'demo/assets'), String(extra)]);
  const web = path.join(work, 'site');
  fs.cpSync(site, web, { recursive: true, filter: (f) => !/assets\.(data|js)/.test(f) });
  execFileSync(path.join(__dirname, '../../scripts/package-web'), [web, path.join(work, 'demo/assets')],
               { stdio: 'ignore' });
  return { work, demo: path.join(work, 'demo'), web, size: fs.statSync(zip).size };
}

// The resident memory of the renderer processes of a browser (by its profile), in bytes.
function rendererMemory(browser) {
  let total = 0;
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const cmd = fs.readFileSync('/proc/' + pid + '/cmdline', 'utf8');
      if (!cmd.includes('--type=renderer') || !cmd.includes(browser.profile)) continue;
      const rss = fs.readFileSync('/proc/' + pid + '/status', 'utf8').match(/VmRSS:\s+(\d+) kB/);
      if (rss) total += Number(rss[1]) * 1024;
    } catch (e) { /* gone meanwhile */ }
  }
  return total;
}

async function installMemory() {
  const book = bigBook(34 * 1024 * 1024);
  const { server, address } = await startDemoServer(buildDir, book.demo, book.web);
  const browser = await Browser.launch(['--window-size=540,960']);
  try {
    await sleep(1000);
    const blank = rendererMemory(browser);
    const script = fs.readFileSync(path.join(__dirname, '../../tests/web/roads/1-install.txt'), 'utf8')
      .replace(/@DEMO_PASSWORD@/g, JSON.stringify(password));
    let peak = 0;
    const sampler = setInterval(() => { peak = Math.max(peak, rendererMemory(browser)); }, 50);
    await browser.goto(address + '/app/?script=' + encodeURIComponent(
      'data:text/plain;base64,' + Buffer.from(script).toString('base64')));
    await browser.waitFor('window.briskletFirstPicture', 30, 'the title');
    const title = rendererMemory(browser);
    const run = await browser.waitFor('window.briskletRun', 120, 'the install');
    await browser.waitFor('!briskletStorage.writing', 30, 'the storage');
    clearInterval(sampler);
    const installed = await browser.evaluate(
      "Module.FS.analyzePath('/data/B1/B1extra.bin').exists");
    const heap = await browser.evaluate('Module.HEAPU8.length');
    if (!installed) {
      const log = JSON.parse(await browser.evaluate(
        "Module.FS.readFile('/run/05-installed.json', { encoding: 'utf8' })")).log;
      for (const line of log.slice(-5)) console.error('  the app: ' + line.text);
    }
    return { size: book.size, above: peak - blank, title: title - blank, heap,
             installed: run.status === 0 && installed };
  } finally {
    await browser.close();
    server.kill('SIGTERM');
    fs.rmSync(book.work, { recursive: true, force: true });
  }
}

async function loadAndFrames() {
  const { server, address } = await startDemoServer(buildDir, demoDir, site);
  try {
    const loads = [];
    for (let i = 0; i < 5; ++i) loads.push(await coldLoad(address));
    const transfer = quantile(loads.map((l) => l.bytes), 0.5) / (1024 * 1024);
    const load = quantile(loads.map((l) => l.ms), 0.5);
    console.log(`browser: transfer ${transfer.toFixed(2)} MB (brotli); cold load to the title, ` +
                `median of 5: ${load.toFixed(0)} ms (${loads.map((l) => l.ms.toFixed(0)).join(', ')})`);
    console.log(`browser: a lesson text measured and broken into lines by the canvas in ` +
                `${quantile(loads.map((l) => l.text), 0.5).toFixed(3)} ms`);
    report('browser: transfer of the app, compressed', transfer, 'MB', 4);
    report('browser: cold load to the title drawn', load, 'ms', 1500);

    const desktop = desktopArFrame();
    const ar = await arFrame(address);
    const median = quantile(ar.times, 0.5), p99 = quantile(ar.times, 0.99);
    console.log(`browser: AR frame over ${ar.times.length} frames, the page's video ` +
                `${ar.playing ? 'playing' : 'NOT playing'}: median ${median.toFixed(2)} ms, ` +
                `p99 ${p99.toFixed(2)} ms; desktop (bench_ar_frame) median ` +
                `${desktop.median.toFixed(2)} ms, p99 ${desktop.p99.toFixed(2)} ms`);
    report('browser: AR frame median, against ' + (1.5 * desktop.median).toFixed(2) +
           ' ms = 1.5x the desktop\'s', median, 'ms', 1.5 * desktop.median,
           ar.playing && median <= 1.5 * desktop.median ? 'met' : 'not met');
    report('browser: AR frame p99', p99, 'ms', 33, ar.playing && p99 <= 33 ? 'met' : 'not met');

    const r = await recognition();
    console.log(`browser: recognition of ${r.pages} pages, median ${r.browser.toFixed(2)} ms a ` +
                `frame; desktop ${r.desktop.toFixed(2)} ms (${(r.browser / r.desktop).toFixed(2)}x)`);
    report(`browser: recognition of ${r.pages} pages, a frame, against 2x the desktop's ` +
           r.desktop.toFixed(2) + ' ms', r.browser, 'ms', 2 * r.desktop);
  } finally {
    server.kill('SIGTERM');
  }
}

// The same recognition benchmark on the desktop and in the page (bench/web/recognition_frame.cpp).
async function recognition() {
  const { server, address } = await startDemoServer(buildDir, demoDir,
                                                    path.join(site, '../web-build/web-bench'));
  const line = /recognition of (\d+) pages: median ([\d.]+) ms/;
  const desktop = execFileSync(path.join(buildDir, 'bench/bench_recognition_frame'),
                               { encoding: 'utf8' }).match(line);
  const browser = await Browser.launch();
  try {
    await browser.goto(address + '/app/recognition.html');
    await browser.waitFor('true', 1, 'the page');
    const end = Date.now() + 240000;
    let found;
    while (!(found = browser.console.map((c) => c.text.match(line)).find((m) => m))) {
      if (Date.now() > end) throw new Error('the recognition benchmark did not end');
      await sleep(200);
    }
    return { pages: Number(found[1]), browser: Number(found[2]), desktop: Number(desktop[2]) };
  } finally {
    await browser.close();
    server.kill('SIGTERM');
  }
}

async function main() {
  if (!process.env.WEB_BENCH_MEMORY_ONLY) await loadAndFrames();
  const memory = await installMemory();
  const mb = (bytes) => bytes / (1024 * 1024);
  console.log(`browser: a ${mb(memory.size).toFixed(1)} MB package downloaded and installed ` +
              `${memory.installed ? '' : 'NOT '}into the browser's storage; the page's memory at ` +
              `its peak above a blank page's: ${mb(memory.above).toFixed(0)} MB (at the title, ` +
              `before it: ${mb(memory.title).toFixed(0)} MB; the program's heap at the end ` +
              `${mb(memory.heap).toFixed(0)} MB)`);
  report('browser: memory while a ' + mb(memory.size).toFixed(0) + ' MB package installs',
         mb(memory.above), 'MB', 2 * mb(memory.size) + 64,
         memory.installed && mb(memory.above) <= 2 * mb(memory.size) + 64 ? 'met' : 'not met');
}

main().catch((e) => {
  console.error('web bench: ' + e.message);
  process.exit(1);
});
