// The page in headless Chromium: real input events, the canvas and the screen read back and
// compared with the model's picture pixel for pixel.
// Usage: node page-test.mjs <build folder> <model table> <case> [<screenshot>]
import {mkdirSync, readFileSync, writeFileSync} from 'node:fs';
import {dirname, resolve} from 'node:path';

import {Browser, serve, sleep} from './browser.mjs';
import {decodePng, differences, Height, modelPicture, pixelAt, prefixColumn, readEscapeSteps, Width} from './picture.mjs';

const [buildDir, tablePath, caseName, screenshotPath] = process.argv.slice(2);
const model = modelPicture(readEscapeSteps(tablePath));
const White = 0xffffff;

function check(condition, message) {
  if (!condition) throw new Error(message);
}

function equal(seen, wanted, what) {
  check(JSON.stringify(seen) === JSON.stringify(wanted),
        `${what}: ${JSON.stringify(seen)}, wanted ${JSON.stringify(wanted)}`);
}

// Opens a page of the build and waits until its window (or its fatal message) shows.
async function open(browser, file, options) {
  const page = await browser.newPage(options);
  await page.goto(root + file);
  await page.waitFor(`${file} to show a window or a message`, 10, () => page.evaluate(
      `!!document.querySelector('.juliaset-window:not([hidden]), .juliaset-fatal')`));
  return page;
}

// In CSS pixels of the document, as screenshots are clipped.
const rect = (selector) => `(() => { const e = document.querySelector('${selector}'); if (!e) return null;
  const r = e.getBoundingClientRect();
  return {left: r.left + scrollX, top: r.top + scrollY, width: r.width, height: r.height}; })()`;

async function geometry(page) {
  return page.evaluate(`({frame: ${rect('.juliaset-window')}, client: ${rect('.juliaset-client')},
    button: ${rect('.juliaset-button')}, canvas: ${rect('.juliaset-paintbox')}})`);
}

const handledEvents = (page) => page.evaluate(`performance.getEntriesByName('juliaset event').length`);

async function waitForEvents(page, count, seconds = 10) {
  return page.waitFor(`${count} handled events`, seconds, async () => {
    const seen = await handledEvents(page);
    return seen >= count ? seen : {wait: `${seen} handled`};
  });
}

// Where to click the button, in the viewport.
async function drawButtonCentre(page) {
  const [x, y] = await page.evaluate(`(() => { const r = document.querySelector('.juliaset-button').getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2]; })()`);
  return {x, y};
}

async function clickDraw(page) {
  const {x, y} = await drawButtonCentre(page);
  await page.click(x, y);
}

// The drawing area as the screen shows it, `scale` screen pixels to a picture pixel each way.
async function screenCanvas(page, scale = 1) {
  const g = await geometry(page);
  const image = decodePng(await page.screenshot({x: g.canvas.left, y: g.canvas.top, width: Width, height: Height}));
  equal([image.width, image.height], [Width * scale, Height * scale], 'the captured drawing area');
  return image;
}

async function expectScreenIsModel(page, what, scale = 1) {
  const wrong = differences(await screenCanvas(page, scale), 0, 0, scale, model);
  check(wrong === null, `${what}, the screen: ${wrong}`);
}

// The canvas's own pixels: one per picture pixel, at any device pixel ratio.
async function expectCanvasIsModel(page, what) {
  const base64 = await page.evaluate(`(() => {
    const c = document.querySelector('.juliaset-paintbox');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = ''; for (let i = 0; i < d.length; i += 8192) s += String.fromCharCode(...d.subarray(i, i + 8192));
    return [c.width, c.height, btoa(s)]; })()`);
  equal([base64[0], base64[1]], [Width, Height], 'the canvas backing store');
  const wrong = differences({width: Width, height: Height, rgba: Buffer.from(base64[2], 'base64')}, 0, 0, 1, model);
  check(wrong === null, `${what}, the canvas: ${wrong}`);
}

async function drawAndWait(page, press = () => clickDraw(page)) {
  const before = await handledEvents(page);
  await press();
  await waitForEvents(page, before + 1);
}

const cases = {
  // The window as its description gives it, the focus on Draw, and nothing drawn yet.
  async layout(browser) {
    const page = await open(browser, 'juliaset.html');
    equal(await page.evaluate('document.title'), 'Form1', 'the page title');
    equal(await page.evaluate(`document.querySelector('.juliaset-title span').textContent`), 'Form1', 'the title bar');
    const g = await geometry(page);
    equal([g.client.width, g.client.height], [650, 515], 'the client area');
    const relative = (r) => [r.left - g.client.left, r.top - g.client.top, r.width, r.height];
    equal(relative(g.button), [8, 480, 75, 25], 'the button');
    equal(relative(g.canvas), [8, 8, 630, 460], 'the drawing area');
    equal([g.frame.left, g.frame.top], [309, 186], 'the window on the page');
    check(g.client.top > g.frame.top + 16, `no title bar above the client area: ${JSON.stringify(g)}`);
    equal(await page.evaluate(`document.querySelector('.juliaset-button').textContent`), 'Draw', 'the caption');
    equal(await page.evaluate(`document.activeElement.className`), 'juliaset-button', 'the focus');

    // The window background shows through the drawing area until the first Draw.
    const shot = decodePng(await page.screenshot({x: g.client.left, y: g.client.top, width: 650, height: 515}));
    const background = pixelAt(shot, 2, 2);
    for (let y = 8; y < 468; ++y)
      for (let x = 8; x < 638; ++x)
        check(pixelAt(shot, x, y) === background,
              `before Draw the drawing area shows ${pixelAt(shot, x, y).toString(16)} at (${x - 8}, ${y - 8}), not the background ${background.toString(16)}`);
    check(background !== White, 'the window background is white: an undrawn area would not show');
  },

  // A real click draws the model's picture, on the canvas and on the screen; so does the next.
  async draw(browser) {
    const page = await open(browser, 'juliaset.html');
    for (const which of ['the first Draw', 'the second Draw']) {
      await drawAndWait(page);
      await expectCanvasIsModel(page, which);
      await expectScreenIsModel(page, which);
    }
    const times = await page.evaluate(`performance.getEntriesByName('juliaset event').map((e) => Math.round(e.duration))`);
    console.log(`Draw in the page: ${times.join(' ms, ')} ms`);
  },

  // Space and Enter press the focused button, also during a Draw.
  async keys(browser) {
    const page = await open(browser, 'juliaset.html');
    await drawAndWait(page, () => page.press(' '));
    await expectScreenIsModel(page, 'after Space');
    await drawAndWait(page, () => page.press('Enter'));
    await expectScreenIsModel(page, 'after Enter');
    // Keys that come during a Draw wait for it, as clicks do.
    await page.press(' ');
    await page.press('Enter');
    check((await handledEvents(page)) === 2, 'the Draw for Space ended before Enter came: make it longer');
    await waitForEvents(page, 4);
    await sleep(300);
    equal(await handledEvents(page), 4, 'Draws for Space, Enter, Space and Enter');
    await expectScreenIsModel(page, 'after keys during a Draw');
    equal(await page.evaluate(`document.activeElement.className`), 'juliaset-button', 'the focus');
  },

  // While Draw runs the screen shows a left-to-right prefix of the picture, growing.
  async progress(browser) {
    const page = await open(browser, 'juliaset.html');
    await clickDraw(page);
    const reached = [];
    const deadline = Date.now() + 20000;
    while ((await handledEvents(page)) === 0) {
      check(Date.now() < deadline, `Draw did not end within 20 s; frames reached columns ${reached}`);
      const image = await screenCanvas(page);
      // Before the first flush the screen may still show the undrawn area; column 0 is white
      // from the clear on.
      if (pixelAt(image, 0, 0) !== White) continue;
      reached.push(prefixColumn(image, 0, 0, model));
      check(reached.length < 2 || reached.at(-1) >= reached.at(-2), `the drawing went back: columns ${reached}`);
    }
    console.log(`columns reached in the frames seen during Draw: ${reached.join(' ')}`);
    check(reached.some((c) => c > 0 && c < Width), `no partly drawn frame while Draw ran; frames reached columns ${reached}`);
    await expectScreenIsModel(page, 'after Draw');
  },

  // 20 clicks while Draw runs are 20 more Draws, one after another, in order.
  async clicks(browser) {
    const page = await open(browser, 'juliaset.html');
    await clickDraw(page);
    await page.waitFor('the first Draw to reach the screen', 10, async () => {
      const image = await screenCanvas(page);
      return pixelAt(image, 0, 0) === White || {wait: pixelAt(image, 0, 0).toString(16)};
    });
    // Sent at once: each event waits for the busy page to take it.
    const {x, y} = await drawButtonCentre(page);
    await Promise.all(Array.from({length: 20}, () => page.click(x, y)));
    check((await handledEvents(page)) === 0, 'the first Draw ended before the 20 clicks were in: make it longer');
    // Each Draw has seconds to follow the one before it.
    for (let n = 1; n <= 21; ++n) await waitForEvents(page, n, 10);
    await sleep(500);
    const draws = await page.evaluate(`performance.getEntriesByName('juliaset event').map((e) => [e.startTime, e.startTime + e.duration])`);
    equal(draws.length, 21, 'Draws for 21 clicks');
    for (let i = 1; i < draws.length; ++i)
      check(draws[i][0] >= draws[i - 1][1], `Draw ${i + 1} began before Draw ${i} ended`);
    await expectScreenIsModel(page, 'after 21 Draws');
  },

  // Resizing, scrolling, freezing, another tab and zooming leave the picture as it is.
  async kept(browser) {
    const page = await open(browser, 'juliaset.html');
    await drawAndWait(page);
    await page.resize(760, 640);
    await page.evaluate('window.scrollTo(300, 180)');
    await sleep(100);
    await expectScreenIsModel(page, 'a small viewport, scrolled');
    await page.evaluate('window.scrollTo(0, 0)');
    await page.resize(1600, 1000);
    await sleep(100);
    await expectScreenIsModel(page, 'a large viewport');
    await page.send('Page.setWebLifecycleState', {state: 'frozen'});
    await sleep(100);
    await page.send('Page.setWebLifecycleState', {state: 'active'});
    await page.evaluate(`document.dispatchEvent(new Event('visibilitychange'))`);
    await sleep(100);
    await expectScreenIsModel(page, 'a page frozen and woken');
    const other = await browser.newPage();
    await browser.send('Target.activateTarget', {targetId: other.targetId});
    await sleep(200);
    await browser.send('Target.activateTarget', {targetId: page.targetId});
    await sleep(100);
    await expectScreenIsModel(page, 'back from another tab');
    // Zooming changes the device pixel ratio.
    await page.resize(1600, 1000, 1.5);
    await sleep(100);
    await page.resize(1600, 1000, 2);
    await sleep(200);
    await expectScreenIsModel(page, 'zoomed to 200 %', 2);
    await page.resize(1600, 1000, 1);
    await sleep(200);
    await expectScreenIsModel(page, 'zoomed back to 100 %');
    await expectCanvasIsModel(page, 'zoomed back to 100 %');
  },

  // On a device pixel ratio of 2 every picture pixel is an exact 2 x 2 block of screen pixels.
  async hidpi(browser) {
    const page = await open(browser, 'juliaset.html', {deviceScaleFactor: 2});
    equal(await page.evaluate(`getComputedStyle(document.querySelector('.juliaset-paintbox')).imageRendering`),
          'pixelated', 'the canvas scaling');
    await drawAndWait(page);
    await expectScreenIsModel(page, 'Draw at ratio 2', 2);
    await page.resize(1000, 760, 2);
    await sleep(100);
    await expectScreenIsModel(page, 'resized at ratio 2', 2);
  },

  // An exception that escapes a handler is reported, on the page and in the console, and the
  // program goes on.
  async exception(browser) {
    const page = await open(browser, 'juliaset_test_page.html?form=throwing');
    for (const n of [1, 2]) {
      await drawAndWait(page);
      const shown = await page.evaluate(`[...document.querySelectorAll('.juliaset-exception')].map((e) => e.textContent)`);
      check(shown.some((t) => t.includes(`click ${n}`)), `the page does not show "click ${n}": ${JSON.stringify(shown)}`);
      check(page.console.some((m) => m.type === 'error' && m.text.includes(`click ${n}`)),
            `the console has no error "click ${n}": ${JSON.stringify(page.console)}`);
    }
    equal(await page.evaluate(`!!document.querySelector('.juliaset-window:not([hidden])')`), true, 'the window after the exceptions');
    check(page.errors.length === 0, `uncaught in the page: ${page.errors}`);
  },

  // A description the reader rejects: its message instead of the window.
  async broken(browser) {
    const page = await open(browser, 'juliaset_test_page.html?form=broken');
    const message = await page.evaluate(`document.querySelector('.juliaset-fatal')?.textContent`);
    check(message && message.includes("TBROKENFORM:3: TButton has no property 'Colour'"), `the page shows ${JSON.stringify(message)}`);
    equal(await page.evaluate(`!!document.querySelector('.juliaset-window:not([hidden])')`), false, 'a window');
    check(page.console.some((m) => m.type === 'error' && m.text.includes('Colour')), `the console: ${JSON.stringify(page.console)}`);
    check(page.errors.length === 0, `uncaught in the page: ${page.errors}`);
  },

  // The title bar's close box, pressed during a Draw, ends the program once the Draw is done.
  async close(browser) {
    const page = await open(browser, 'juliaset.html');
    await clickDraw(page);
    const [x, y] = await page.evaluate(`(() => { const r = document.querySelector('.juliaset-close').getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2]; })()`);
    await page.click(x, y);
    await waitForEvents(page, 2);
    await page.waitFor('the note that the program has ended', 10, () => page.evaluate(
        `!!document.querySelector('.juliaset-ended') || {wait: document.body.innerText}`));
    equal(await page.evaluate(`document.querySelectorAll('.juliaset-window, canvas').length`), 0, 'windows left');
    check(page.errors.length === 0, `uncaught in the page: ${page.errors}`);
  },

  // The picture of the page in docs/web-page.md: the window after Draw, as the screen shows it.
  async screenshot(browser) {
    const page = await open(browser, 'juliaset.html');
    await drawAndWait(page);
    await expectScreenIsModel(page, 'the screenshot');
    const g = await geometry(page);
    const margin = 16;
    const png = await page.screenshot({x: g.frame.left - margin, y: g.frame.top - margin,
                                       width: g.frame.width + 2 * margin, height: g.frame.height + 2 * margin});
    mkdirSync(dirname(resolve(screenshotPath)), {recursive: true});
    writeFileSync(screenshotPath, png);
    checkScreenshot(screenshotPath);
  },
};

// The file shows the model's picture somewhere near its top left corner.
function checkScreenshot(path) {
  const image = decodePng(readFileSync(path));
  for (let top = 0; top < 80; ++top)
    for (let left = 0; left < 40; ++left)
      if (pixelAt(image, left + 1, top + 1) === model[Width + 1] && differences(image, left, top, 1, model, 0) === null)
        return;
  throw new Error(`${path} does not show the model's picture`);
}

let root;
if (caseName === 'screenshot-file') {
  checkScreenshot(screenshotPath);
} else {
  check(cases[caseName], `no case ${caseName}; the cases: ${Object.keys(cases).join(', ')}`);
  const {server, url} = await serve(resolve(buildDir));
  root = url;
  const browser = await Browser.launch();
  try {
    await cases[caseName](browser);
  } finally {
    await browser.close();
    server.close();
  }
}
console.log(`${caseName}: passed`);
