// How long the page takes to show its window, in headless Chromium, served by the page server
// (gzip) without the browser's cache or the service worker: the page of three files (.html, .js,
// .wasm) against the page in one file, each at a few network speeds.
// Usage: node bench/page-load-bench.mjs [<build folder, default build/web> [<loads, default 9>]]
import {resolve} from 'node:path';

import {Browser, serve} from '../tests/web/browser.mjs';

const [folder = 'build/web', countText = '9'] = process.argv.slice(2);
const count = Math.max(1, Number(countText));
// Bytes a second; 0: as fast as this machine's loopback.
const Networks = [['loopback', 0, 0], ['20 Mbit/s, 20 ms', 2.5e6, 20], ['1.6 Mbit/s, 150 ms', 2e5, 150]];
const Pages = [['three files', 'juliaset.html'], ['one file', 'single-file/juliaset.html']];

// The moment the window shows, as the page's own clock tells it from the navigation's start.
const Watch = `new MutationObserver((changes, observer) => {
  if (document.querySelector('.juliaset-window:not([hidden])')) {
    window.juliasetShown = performance.now();
    observer.disconnect();
  }
}).observe(document, {subtree: true, childList: true, attributes: true});`;

const {server, url} = await serve(resolve(folder));
const browser = await Browser.launch();
try {
  for (const [network, throughput, latency] of Networks)
    for (const [what, path] of Pages) {
      const times = [];
      for (let n = 0; n < count; ++n) {
        const page = await browser.newPage();
        await page.send('Network.enable');
        await page.send('Network.setCacheDisabled', {cacheDisabled: true});
        await page.send('Network.setBypassServiceWorker', {bypass: true});
        if (throughput > 0)
          await page.send('Network.emulateNetworkConditions',
                          {offline: false, latency, downloadThroughput: throughput, uploadThroughput: throughput});
        await page.send('Page.addScriptToEvaluateOnNewDocument', {source: Watch});
        await page.goto(url + path);
        times.push(await page.waitFor('the window', 30, () => page.evaluate('window.juliasetShown')));
        await browser.send('Target.closeTarget', {targetId: page.targetId});
      }
      const sorted = [...times].sort((a, b) => a - b);
      console.log(`${network}, ${what}: window shown after median ${sorted[sorted.length >> 1].toFixed(0)} ms, ` +
                  `fastest ${sorted[0].toFixed(0)} ms (${count} loads)`);
    }
} finally {
  await browser.close();
  server.close();
}
