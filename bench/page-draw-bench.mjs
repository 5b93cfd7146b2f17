// A whole Draw in the page, in headless Chromium: presses Draw with real clicks, one after the
// other, and reads each Draw's time from the page's User Timing measures. In one run, the page
// as it loads here (with the fused multiply-add where the browser fuses it) and the page made to
// take Dekker's products (?products=dekker), a Draw of each in turn.
// Usage: node bench/page-draw-bench.mjs [<build folder, default build/web> [<draws, default 9>]]
import {Browser, serve} from '../tests/web/browser.mjs';

const [folder = 'build/web', countText = '9'] = process.argv.slice(2);
const count = Math.max(1, Number(countText));
const {server, url} = await serve(folder);
const browser = await Browser.launch();
try {
  const pages = [];
  for (const query of ['', '?products=dekker']) {
    const page = await browser.newPage();
    await page.goto(url + 'juliaset.html' + query);
    await page.waitFor('the window', 10, () => page.evaluate(`!!document.querySelector('.juliaset-window:not([hidden])')`));
    const [x, y] = await page.evaluate(`(() => { const r = document.querySelector('.juliaset-button').getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2]; })()`);
    const fused = await page.evaluate(`!!Module.juliasetFusedProducts`);
    pages.push({page, x, y, name: fused ? 'fused multiply-add' : "Dekker's product"});
  }
  for (let n = 1; n <= count; ++n)
    for (const {page, x, y} of pages) {
      // A page behind the other draws more slowly.
      await page.send('Page.bringToFront');
      await page.click(x, y);
      await page.waitFor(`Draw ${n}`, 30, async () => {
        const seen = await page.evaluate(`performance.getEntriesByName('juliaset event').length`);
        return seen >= n || {wait: seen};
      });
    }
  for (const {page, name} of pages) {
    const times = await page.evaluate(`performance.getEntriesByName('juliaset event').map((e) => e.duration)`);
    const sorted = [...times].sort((a, b) => a - b);
    console.log(`Draw in the page, ${name}: median ${sorted[sorted.length >> 1].toFixed(0)} ms, fastest ${sorted[0].toFixed(0)} ms, ` +
                `${count} Draws (${times.map((t) => t.toFixed(0)).join(' ')})`);
  }
} finally {
  await browser.close();
  server.close();
}
