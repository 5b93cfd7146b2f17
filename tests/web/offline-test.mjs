// The page as a web app in headless Chromium: its icon and manifest, what the browser says of
// installing it, and, once loaded, a reload and a Draw with the server gone.
// Usage: node offline-test.mjs <build folder> <model table> <case>
import {readFileSync} from 'node:fs';
import {resolve} from 'node:path';

import {Browser, serve} from './browser.mjs';
import {canvasDifferences, check, drawButtonCentre, equal, waitFor, waitForEvents, windowShown} from './page-checks.mjs';
import {modelPicture, readEscapeSteps} from './picture.mjs';

const [buildDir, tablePath, caseName] = process.argv.slice(2);

// A PNG's own width and height, from its header.
function pngSize(bytes) {
  check(bytes.readUInt32BE(0) === 0x89504e47 && bytes.toString('latin1', 12, 16) === 'IHDR', 'not a PNG');
  return `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}`;
}

async function open(browser, url) {
  const page = await browser.newPage();
  await page.goto(url);
  await windowShown((e) => page.evaluate(e));
  return page;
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
    await waitFor('the service worker to control the page and keep its files', 10, () => evaluate(`(async () => {
      if (!navigator.serviceWorker.controller) return {wait: 'no controller'};
      const kept = (await (await caches.open('juliaset')).keys()).map((r) => new URL(r.url).pathname);
      return kept.includes('/juliaset.wasm') && kept.includes('/juliaset.js') || {wait: kept};
    })()`));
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
};

check(cases[caseName], `no case ${caseName}; the cases: ${Object.keys(cases).join(', ')}`);
const {server, url} = await serve(resolve(buildDir));
const requests = [];
server.on('request', (request) => requests.push(request.url));
const browser = await Browser.launch();
try {
  await cases[caseName](browser, url, requests, server);
} finally {
  await browser.close();
  server.close();
}
console.log(`${caseName}: passed`);
