// The page as a web app in headless Chromium: its icon and manifest, what the browser says of
// installing it, and, once loaded, a reload and a Draw with the server gone; a new build, a
// broken one, and one behind a server that lets the HTTP cache keep files.
// Usage: node offline-test.mjs <build folder> <model table> <case>
// JULIASET_CMAKE names cmake, which writes a build's service worker (ui/web/WebAppFiles.cmake).
import {spawn, spawnSync} from 'node:child_process';
import {cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, truncateSync, utimesSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

import {Browser, serve} from './browser.mjs';
import {canvasDifferences, check, drawButtonCentre, equal, waitFor, waitForEvents, windowShown} from './page-checks.mjs';
import {modelPicture, readEscapeSteps} from './picture.mjs';

const [buildDir, tablePath, caseName] = process.argv.slice(2);

// A PNG's own width and height, from its header.
function pngSize(bytes) {
  check(bytes.readUInt32BE(0) === 0x89504e47 && bytes.toString('latin1', 12, 16) === 'IHDR', 'not a PNG');
  return `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}`;
}

const Source = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

// A deploy of the build into a folder of its own: its page's files, changed by `change`, and
// the service worker written for what it then holds, as the build writes it. Gives its version.
function deploy(folder, change = () => {}) {
  for (const file of readdirSync(folder)) if (file.startsWith('juliaset')) rmSync(join(folder, file));
  for (const file of readdirSync(buildDir))
    if (/^juliaset[.-]/.test(file) && file !== 'juliaset-sw.js') cpSync(join(buildDir, file), join(folder, file));
  change(folder);
  const made = spawnSync(process.env.JULIASET_CMAKE || 'cmake', [`-DFolder=${folder}`, `-DTemplate=${Source}/ui/web/juliaset-sw.js`,
                                                                 '-P', `${Source}/ui/web/WebAppFiles.cmake`], {encoding: 'utf8'});
  check(made.status === 0, `writing the service worker: ${made.stderr}`);
  return /const Version = '(\w+)'/.exec(readFileSync(join(folder, 'juliaset-sw.js'), 'utf8'))[1];
}

// Build "B": the page and its script say so.
function marked(folder) {
  const page = join(folder, 'juliaset.html');
  writeFileSync(page, readFileSync(page, 'utf8').replace('<head>', '<head>\n<meta name="juliaset-build" content="B">'));
  writeFileSync(join(folder, 'juliaset.js'), readFileSync(join(folder, 'juliaset.js'), 'utf8') + "\nglobalThis.JuliasetBuild = 'B';\n");
}
const build = (evaluate) => evaluate(`[document.querySelector('meta[name="juliaset-build"]')?.content || 'A', globalThis.JuliasetBuild || 'A']`);

// Once the page's service worker has looked for a new version and is done installing it (or
// has given up): the versions kept.
async function afterUpdate(evaluate) {
  await evaluate(`navigator.serviceWorker.getRegistration().then((r) => r.update()).catch(() => {})`);
  return waitFor('the service worker to be done with a new version', 10, () => evaluate(`(async () => {
    const r = await navigator.serviceWorker.getRegistration();
    const kept = (await caches.keys()).filter((name) => name.startsWith('juliaset'));
    return r && !r.installing && !r.waiting && r.active?.state === 'activated' ? kept : {wait: [r?.installing?.state, r?.waiting?.state, kept]};
  })()`));
}

const kept = (version) => `juliaset-${version}`;

async function open(browser, url) {
  const page = await browser.newPage();
  await page.goto(url);
  await windowShown((e) => page.evaluate(e));
  return page;
}

// Until the page's service worker controls it and has kept its files: the one version kept.
function keptWhole(evaluate) {
  return waitFor('the service worker to control the page and keep its files', 10, () => evaluate(`(async () => {
    if (!navigator.serviceWorker.controller) return {wait: 'no controller'};
    const names = (await caches.keys()).filter((name) => name.startsWith('juliaset'));
    if (names.length !== 1) return {wait: names};
    const files = (await (await caches.open(names[0])).keys()).map((r) => new URL(r.url).pathname);
    return files.includes('/juliaset.wasm') && files.includes('/juliaset.js') ? names[0] : {wait: files};
  })()`));
}

const cases = {
  // The icon is named in the head, the manifest gives every icon's true size, and the browser
  // finds nothing that keeps it from installing the page.
  async install(browser, url, requests) {
    const page = await open(browser, url + 'juliaset.html');
    const icon = await page.evaluate(`document.querySelector('head link[rel~="icon"]')?.getAttribute('href')`);
    check(icon, 'no icon in the head');
    const {url: manifestUrl, errors, data} = await page.send('Page.getAppManifest');
    equal(errors, [], 'what Chromium says of the manifest');
    check(manifestUrl.endsWith('/juliaset.webmanifest'), `the manifest: ${manifestUrl}`);
    const manifest = JSON.parse(data);
    const sizes = [];
    for (const {src, sizes: stated, type, purpose = 'any'} of manifest.icons) {
      equal(type, 'image/png', `${src}'s type`);
      equal(pngSize(readFileSync(resolve(buildDir, src))), stated, `${src}'s size`);
      sizes.push(`${stated} ${purpose}`);
    }
    // What launchers and install prompts ask for: 192 and 512 pixels, and one a mask may cut.
    for (const wanted of ['16x16 any', '32x32 any', '192x192 any', '256x256 any', '512x512 any', '512x512 maskable'])
      check(sizes.includes(wanted), `no icon of ${wanted} in ${sizes}`);
    // A maskable icon is opaque to its corners: a mask shows no hole.
    const maskable = manifest.icons.find((i) => i.purpose === 'maskable');
    const corners = await page.evaluate(`(async () => {
      const image = await createImageBitmap(await (await fetch('${maskable.src}')).blob());
      const canvas = new OffscreenCanvas(image.width, image.height);
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const w = image.width - 1, h = image.height - 1;
      return [[0, 0], [w, 0], [0, h], [w, h]].map(([x, y]) => context.getImageData(x, y, 1, 1).data[3]); })()`);
    equal(corners, [255, 255, 255, 255], `${maskable.src}'s corners' alpha`);
    const {installabilityErrors} = await waitFor('the service worker to be found', 10, async () => {
      const answer = await page.send('Page.getInstallabilityErrors');
      return answer.installabilityErrors.length === 0 ? answer : {wait: answer.installabilityErrors};
    });
    equal(installabilityErrors, [], 'what keeps Chromium from installing the page');
    const asked = [...requests];
    check(!asked.some((path) => path.includes('favicon')), `the page asked for ${asked}`);
  },

  // Once the page has loaded, it loads and draws again with the server gone.
  async offline(browser, url, requests, server) {
    const page = await open(browser, url + 'juliaset.html');
    const evaluate = (e) => page.evaluate(e);
    await keptWhole(evaluate);
    server.closeAllConnections();
    await new Promise((done) => server.close(done));
    const before = requests.length;
    await page.goto(url);
    await windowShown(evaluate);
    const {x, y} = await drawButtonCentre(evaluate);
    await page.click(x, y);
    await waitForEvents(evaluate, 1, 20);
    const wrong = await canvasDifferences(evaluate, modelPicture(readEscapeSteps(tablePath)));
    check(wrong === null, `Draw offline: ${wrong}`);
    equal(requests.length, before, 'requests that reached the closed server');
  },

  // A new build: the next visit loads it while the server is up, its service worker keeps it
  // whole and removes the one before, and offline it is what reloads.
  async update(browser, url, requests, server, folder) {
    const a = deploy(folder);
    const page = await open(browser, url + 'juliaset.html');
    const evaluate = (e) => page.evaluate(e);
    equal(await keptWhole(evaluate), kept(a), 'the version kept');
    const b = deploy(folder, marked);
    await page.goto(url + 'juliaset.html');
    await windowShown(evaluate);
    equal(await build(evaluate), ['B', 'B'], 'the page and script of the next visit');
    equal(await afterUpdate(evaluate), [kept(b)], 'the versions kept after the new build');
    await goOffline(server);
    await page.goto(url + 'juliaset.html?from=home');
    await windowShown(evaluate);
    equal(await build(evaluate), ['B', 'B'], 'the page and script offline');
    await expectDraw(page, 'offline, the new build');
    const count = await evaluate(`caches.open('${kept(b)}').then((c) => c.keys()).then((k) => k.length)`);
    equal(count, readdirSync(folder).filter((f) => f !== 'juliaset-sw.js').length, 'files kept (a query string keeps none more)');
  },

  // A deploy with its .wasm cut short: online the page says it is damaged, but the kept version
  // stays the good one, and offline it loads and draws.
  async broken(browser, url, requests, server, folder) {
    const a = deploy(folder);
    const page = await open(browser, url + 'juliaset.html');
    const evaluate = (e) => page.evaluate(e);
    equal(await keptWhole(evaluate), kept(a), 'the version kept');
    // Both modules: the page loads the one ui/web/fused-products.js chooses.
    deploy(folder, (f) => ['juliaset.wasm', 'juliaset-fma.wasm'].forEach((m) => truncateSync(join(f, m), 20000)));
    await page.goto(url + 'juliaset.html');
    const said = await waitFor('the page to say its WebAssembly is damaged', 10, () => evaluate(
        `document.querySelector('.juliaset-fatal')?.textContent || {wait: document.body.innerText.slice(0, 200)}`));
    check(/damaged|did not load/.test(said), `the broken deploy: ${said}`);
    equal(await afterUpdate(evaluate), [kept(a)], 'the versions kept after the broken deploy');
    await goOffline(server);
    await page.goto(url + 'juliaset.html');
    await windowShown(evaluate);
    await expectDraw(page, 'offline after the broken deploy');
  },

  // Behind a server that sends file dates and no Cache-Control (python's http.server), with old
  // dates, so that the HTTP cache would keep files for long: a new build is what loads, every
  // file of it, at each visit and reload.
  async stale(browser, url, requests, server, folder) {
    const old = new Date('2020-01-01T00:00:00Z');
    const age = (f) => {
      for (const file of readdirSync(f)) utimesSync(join(f, file), old, old);
    };
    deploy(folder, age);
    const python = await pythonServer(folder);
    try {
      const page = await open(browser, python.url + 'juliaset.html');
      const evaluate = (e) => page.evaluate(e);
      await keptWhole(evaluate);
      deploy(folder, (f) => (marked(f), age(f)));
      for (const visit of ['visit 1', 'visit 2', 'visit 3', 'a reload']) {
        const before = python.asked.length;
        if (visit === 'a reload') await page.send('Page.reload').then(() => sleepUntilLoaded(page));
        else await page.goto(python.url + 'juliaset.html');
        await windowShown(evaluate);
        equal(await build(evaluate), ['B', 'B'], `the page and script at ${visit}`);
        // What the server says it was asked comes on its own time.
        await waitFor(`the server to be asked for the page's files at ${visit} (not the HTTP cache)`, 5, () => {
          const asked = python.asked.slice(before);
          return ['/juliaset.html', '/juliaset.js'].every((file) => asked.includes(file)) &&
                 asked.some((file) => /^\/juliaset(-fma)?\.wasm$/.test(file)) || {wait: asked};
        });
      }
      await expectDraw(page, 'the new build behind python\'s server');
    } finally {
      python.child.kill();
    }
  },
};

async function goOffline(server) {
  server.closeAllConnections();
  await new Promise((done) => server.close(done));
}

async function expectDraw(page, what) {
  const evaluate = (e) => page.evaluate(e);
  const before = await evaluate(`performance.getEntriesByName('juliaset event').length`);
  const {x, y} = await drawButtonCentre(evaluate);
  await page.click(x, y);
  await waitForEvents(evaluate, before + 1, 20);
  const wrong = await canvasDifferences(evaluate, modelPicture(readEscapeSteps(tablePath)));
  check(wrong === null, `Draw ${what}: ${wrong}`);
}

function sleepUntilLoaded(page) {
  return new Promise((resolve) => {
    page.loaded = resolve;
    setTimeout(resolve, 10000);
  });
}

// python3 -m http.server on a free port of 127.0.0.1, serving the folder; what it was asked.
async function pythonServer(folder) {
  const child = spawn('python3', ['-m', 'http.server', '--bind', '127.0.0.1', '0'], {cwd: folder, stdio: ['ignore', 'pipe', 'pipe']});
  const asked = [];
  let said = '';
  const port = await new Promise((done, fail) => {
    const timer = setTimeout(() => fail(new Error(`python's server gave no port within 10 s: ${said}`)), 10000);
    const listen = (data) => {
      said += data;
      for (const [, path] of String(data).matchAll(/"GET (\S+) HTTP/g)) asked.push(path.split('?')[0]);
      const found = /port (\d+)/.exec(said);
      if (found) {
        clearTimeout(timer);
        done(Number(found[1]));
      }
    };
    child.stdout.on('data', listen);
    child.stderr.on('data', listen);
  });
  return {child, asked, url: `http://127.0.0.1:${port}/`};
}

check(cases[caseName], `no case ${caseName}; the cases: ${Object.keys(cases).join(', ')}`);
// The cases of builds deployed serve a folder of their own.
const deployed = ['update', 'broken', 'stale'].includes(caseName);
const folder = deployed ? mkdtempSync(join(tmpdir(), 'juliaset-deploy-')) : null;
const {server, url} = await serve(deployed ? folder : resolve(buildDir));
const requests = [];
server.on('request', (request) => requests.push(request.url));
const browser = await Browser.launch();
try {
  await cases[caseName](browser, url, requests, server, folder);
} finally {
  await browser.close();
  server.close();
  if (folder) rmSync(folder, {recursive: true, force: true});
}
console.log(`${caseName}: passed`);
