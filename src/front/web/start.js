// The page's start of the app: the command line the desktop would be given, made from the page's
// address, and what must be in place before the program's main runs (run dependencies): the
// data folder read in from the browser's storage, the fonts, the settings and a script.
//
// The address's query: script=URL runs that script headless, as `brisklet --headless --script`
// does (its dumps and screenshots are written under /run, where test harnesses read them);
// scene=NAME starts in that scene; log=info shows every log line in the console. The servers
// are the page's own origin (the demo server serves the app beside the platform's API), unless
// settings.json beside the page names others (the same keys as the desktop's --config file).

var Module = (() => {
  const query = new URLSearchParams(location.search);
  const origin = location.origin;
  const args = [
    '--data-root', '/data', '--asset-root', '/assets', '--app-data-root', '/app',
    '--log-file', '',
  ];
  if (query.get('scene')) args.push('--start-scene', query.get('scene'));
  if (query.get('log')) args.push('--log-level', query.get('log'));

  // One run dependency per piece of the start, released when it is in place (or cannot be).
  function before(name, work) {
    Module.addRunDependency(name);
    work().catch((error) => console.error('Start: ' + name + ': ' + error))
      .finally(() => Module.removeRunDependency(name));
  }
  async function text(url) {
    const response = await fetch(url, { cache: 'no-store' });
    if (!response.ok) throw new Error(url + ': HTTP ' + response.status);
    return response.text();
  }

  return {
    arguments: args,
    canvas: document.getElementById('screen'),
    preRun: [() => {
      FS.mkdir('/run');
      before('storage', () => new Promise((done) => {
        FS.mkdirTree('/data');
        FS.mount(IDBFS, {}, '/data');
        FS.syncfs(true, (error) => {
          if (error) console.error('Storage: cannot read the data folder: ' + error);
          done();
        });
      }));
      // A font whose request fails (a connection the server just closed) is asked for again.
      const font = (file, weight, tries) => {
        const face = new FontFace('DejaVu Sans', 'url(fonts/' + file + ')', { weight });
        return face.load().then(() => document.fonts.add(face),
                                (error) => (tries > 1 ? font(file, weight, tries - 1) : Promise.reject(error)));
      };
      before('fonts', () => Promise.all([font('DejaVuSans.ttf', 'normal', 3),
                                         font('DejaVuSans-Bold.ttf', 'bold', 3)]));
      before('settings', async () => {
        const response = await fetch('settings.json', { cache: 'no-store' });
        if (response.ok) {
          FS.writeFile('/run/settings.json', await response.text());
          args.push('--config', '/run/settings.json');
          return;
        }
        // None: the page's origin serves everything.
        args.push('--platform-server', origin, '--global-server', origin + '/arapp/',
                  '--china-server', origin + '/Velderpak/');
      });
      if (query.get('script')) {
        before('script', async () => {
          FS.writeFile('/run/script.txt', await text(query.get('script')));
          args.push('--headless', '--script', '/run/script.txt');
        });
      }
    }],
  };
})();
