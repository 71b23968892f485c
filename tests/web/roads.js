// The browser roads: the browser build (make web's build/web) in headless Chromium, served by the
// demo server beside the platform's API and the demo content, driven by the same headless
// scripts as the desktop (tests/web/roads/*.txt, given to the page by its address). The dumps
// and screenshots are read from the page's file system over the DevTools protocol and kept in
// OUT_DIR; the checks follow the desktop's road tests. The last line says how many passed.
//
// Usage: node tests/web/roads.js BUILD_DIR DEMO_DIR SITE OUT_DIR
//   BUILD_DIR: the desktop build with brisklet-demo-server; DEMO_DIR: scripts/make-demo-content's
//   output; SITE: build/web. BRISKLET_DEMO_PASSWORD: the demo account's (brisklet-demo).

'use strict';

const fs = require('fs');
const path = require('path');
const { Browser } = require('./Browser.js');
const { startDemoServer } = require('./DemoServer.js');
const { startCuttingProxy } = require('./CuttingProxy.js');

const [buildDir, demoDir, site, outDir] = process.argv.slice(2).map((p) => path.resolve(p));
const password = process.env.BRISKLET_DEMO_PASSWORD || 'brisklet-demo';
let passed = 0, failed = 0;

function check(ok, what) {
  if (ok) passed++;
  else failed++;
  console.log((ok ? 'ok     ' : 'FAILED ') + what);
}

// Runs one road's script in the page (a new load of the app) and copies out what it wrote.
async function runRoad(browser, address, name) {
  const script = fs.readFileSync(path.join(__dirname, 'roads', name), 'utf8')
    .replace(/@DEMO_PASSWORD@/g, JSON.stringify(password));
  const url = address + '/app/?script=' + encodeURIComponent(
    'data:text/plain;base64,' + Buffer.from(script).toString('base64'));
  const started = Date.now();
  await browser.goto(url);
  const run = await browser.waitFor('window.briskletRun', Number(process.env.ROAD_SECONDS || 300),
                                    'the script ' + name);
  const files = await browser.evaluate(`(() => {
    const out = {};
    for (const f of Module.FS.readdir('/run'))
      if (/\\.(png|json)$/.test(f)) {
        const bytes = Module.FS.readFile('/run/' + f);
        let text = '';
        for (let i = 0; i < bytes.length; i += 0x8000)
          text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        out[f] = btoa(text);
      }
    return out;
  })()`);
  for (const [file, data] of Object.entries(files))
    fs.writeFileSync(path.join(outDir, file), Buffer.from(data, 'base64'));
  check(run.status === 0, name + ' ran to its end in ' + ((Date.now() - started) / 1000).toFixed(1) +
        ' s' + (run.status === 0 ? '' : ': ' + run.error));
  return (file) => JSON.parse(fs.readFileSync(path.join(outDir, file), 'utf8'));
}

const objectAt = (dump, p) => dump.objects.find((o) => o.path === p) || {};
const shown = (dump, p) => objectAt(dump, p).shownInHierarchy === true;
const component = (object, type) => (object.components || []).find((c) => c.type === type) || {};

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  const { server, address } = await startDemoServer(buildDir, demoDir, site);
  const browser = await Browser.launch(['--window-size=540,960']);
  try {
    let dumped = await runRoad(browser, address, '1-install.txt');
    check(dumped('02-menu.json').scene === 'AR_schoool_preview_topmenu', 'the login leads to the top menu');
    check(shown(dumped('02-menu.json'), 'Canvas/Help/HelpRoot'), 'the help shows by itself on the first start');
    check(shown(dumped('03-not-installed.json'), 'Canvas/PackageScreen/DownLoad/Check'),
          'a package not yet downloaded offers the download');
    const bar = objectAt(dumped('04-downloading.json'), 'Canvas/PackageScreen/DownLoad/Downloading/Track/Bar');
    check(bar.path !== undefined, 'the progress bar shows while the package downloads');
    check(shown(dumped('05-installed.json'), 'Canvas/PackageScreen/DownLoad/Finish'),
          'the package installs');
    const stored = await browser.evaluate("Module.FS.readdir('/data/B1').includes('B1.xml')");
    check(stored, 'the installed package is in the data folder');
    check(await browser.evaluate("Module.FS.analyzePath('/data/help.txt').exists"),
          'the help flag is in the data folder');
    // Give the write-back to the browser's storage its moment before the page goes away.
    await browser.waitFor('!briskletStorage.writing', 10, 'the storage write-back');

    // The canvas sets the lesson texts in as many lines as Pango does on the desktop.
    const table = JSON.parse(fs.readFileSync(
      path.join(__dirname, '../fixtures/text/line-breaks.json'), 'utf8')).cases;
    const lines = await browser.evaluate(`(${JSON.stringify(table)}).map((c) =>
      Module.ccall('brisklet_text_lines', 'number', ['string', 'number', 'number'],
                   [c.text, c.pixels, c.width]))`);
    const differ = table.filter((c, i) => lines[i] !== c.lines);
    check(differ.length === 0, 'the canvas breaks the ' + table.length + ' lesson texts into ' +
          'the desktop\'s lines' + differ.map((c) => '\n    "' + c.text + '" at ' + c.pixels +
          ' px in ' + c.width + ': ' + lines[table.indexOf(c)] + ', not ' + c.lines).join(''));

    dumped = await runRoad(browser, address, '2-after-reload.txt');
    check(!shown(dumped('11-menu.json'), 'Canvas/Help/HelpRoot'), 'after a reload the help flag is kept');
    check(shown(dumped('12-installed.json'), 'Canvas/PackageScreen/DownLoad/Finish'),
          'after a reload the package is still installed');
    const found = dumped('13-found.json');
    check(found.scene === 'AR_schoool_preview_B1', 'the package opens in its AR scene');
    const player = component(objectAt(found, 'ARVideoPlayer'), 'VideoPlayer').fields || {};
    check(player.state === 'playing', 'the found page plays its video (' + player.state + ')');
    check(shown(dumped('14-lesson.json'), 'LessonUI'), 'the lesson screen opens');
    check(shown(dumped('15-question.json'), 'Question/Panel'), 'the question opens and is answered');
    const sources = dumped('16-audio-page.json').objects.map((o) => component(o, 'AudioSource'))
      .filter((c) => c.fields && c.fields.clip === 'P0102r1');
    check(sources.some((c) => c.fields.length > 1 && c.fields.isPlaying && c.fields.time > 0.5),
          'the audio page\'s sound is decoded by the browser and plays (' +
          JSON.stringify(sources.map((c) => c.fields)) + ')');

    // The same origin through a proxy that breaks each package's first download half-way.
    const proxy = await startCuttingProxy(address);
    try {
      dumped = await runRoad(browser, proxy.address, '3-resume.txt');
      check(shown(dumped('21-not-installed.json'), 'Canvas/PackageScreen/DownLoad/Check'),
            'the book is not installed at the new origin');
      check(proxy.counts.cut === 1 && proxy.counts.ranges >= 1,
            'its download broke half-way and asked for the rest (' + JSON.stringify(proxy.counts) + ')');
      check(shown(dumped('22-installed.json'), 'Canvas/PackageScreen/DownLoad/Finish'),
            'the resumed download installs');
    } finally {
      proxy.server.close();
    }
  } finally {
    const lines = browser.console.filter((c) => c.level === 'error' || c.level === 'exception');
    if (failed) for (const c of lines.slice(-20)) console.log('  page: ' + c.text);
    await browser.close();
    server.kill('SIGTERM');
  }
  console.log(passed + ' passed, ' + failed + ' failed');
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.log('FAILED ' + e.message);
  console.log(passed + ' passed, ' + (failed + 1) + ' failed');
  process.exit(1);
});
