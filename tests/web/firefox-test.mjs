// The page in headless Firefox, driven over WebDriver BiDi by puppeteer-core: the window as its
// description gives it, Draw by a real click and by Space, compared with the model's picture on
// the canvas and on the screen; and the one-file page opened from disk, with Firefox's own
// file:// rule, which drivers commonly relax.
// Usage: node firefox-test.mjs <build folder> <model table> <case>
// JULIASET_NODE_MODULES names the folder the test's npm packages are installed in.
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {pathToFileURL} from 'node:url';

import {serve} from '../../ui/web/serve.mjs';
import {canvasDifferences, check, drawButtonCentre, equal, handledEvents, shownExactly, waitFor, waitForEvents, windowShown} from './page-checks.mjs';
import {decodePng, differences, Height, modelPicture, readEscapeSteps, Width} from './picture.mjs';
import {box, facts} from './window-facts.mjs';

const [buildDir, tablePath, caseName] = process.argv.slice(2);
const puppeteer = createRequire(join(process.env.JULIASET_NODE_MODULES || '.', 'x.js'))('puppeteer-core');
const model = modelPicture(readEscapeSteps(tablePath));
// Firefox's own value: each file is an origin of its own, so a page from disk fetches nothing
// beside it.
const StrictFileOrigins = 'security.fileuri.strict_origin_policy';

async function launch(prefs = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'juliaset-firefox-'));
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: process.env.JULIASET_FIREFOX || '/usr/bin/firefox-esr',
    headless: true,
    userDataDir: profile,
    protocolTimeout: 30000,
    extraPrefsFirefox: {[StrictFileOrigins]: true, ...prefs},
  });
  return {browser, profile};
}

async function open(browser, url, viewport = {width: 1280, height: 800}) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(url, {timeout: 20000});
  const evaluate = (expression) => page.evaluate(expression);
  await windowShown(evaluate);
  return {page, evaluate, errors};
}

const rect = (selector) => `(() => { const r = document.querySelector('${selector}').getBoundingClientRect();
  return [r.left + scrollX, r.top + scrollY, r.width, r.height]; })()`;

async function expectDrawIsModel({page, evaluate}, what) {
  const wrong = await canvasDifferences(evaluate, model);
  check(wrong === null, `${what}, the canvas: ${wrong}`);
  const [left, top] = await evaluate(rect('.juliaset-paintbox'));
  const image = await decodePng(evaluate, Buffer.from(await page.screenshot({clip: {x: left, y: top, width: Width, height: Height}})));
  equal([image.width, image.height], [Width, Height], 'the captured drawing area');
  const shown = differences(image, 0, 0, 1, model);
  check(shown === null, `${what}, the screen: ${shown}`);
}

async function draw(opened, press) {
  const before = await handledEvents(opened.evaluate);
  await press();
  await waitForEvents(opened.evaluate, before + 1, 20);
}

const click = ({page, evaluate}) => async () => {
  const {x, y} = await drawButtonCentre(evaluate);
  await page.mouse.click(x, y);
};

const cases = {
  async layout(browser, url) {
    const {evaluate, errors} = await open(browser, url);
    const {form} = facts;
    equal(await evaluate('document.title'), form.caption, 'the page title');
    const [client, button, canvas, frame] = await Promise.all(
        ['.juliaset-client', '.juliaset-button', '.juliaset-paintbox', '.juliaset-window'].map((s) => evaluate(rect(s))));
    equal(client.slice(2), [form.clientWidth, form.clientHeight], 'the client area');
    const relative = (r) => [r[0] - client[0], r[1] - client[1], r[2], r[3]];
    equal(relative(button), box(facts.button), 'the button');
    equal(relative(canvas), box(facts.paintBox), 'the drawing area');
    equal(frame.slice(0, 2), [form.left, form.top], 'the window on the page');
    equal(await evaluate(`document.querySelector('.juliaset-button').textContent`), facts.button.caption, 'the caption');
    equal(await evaluate('document.activeElement.className'), 'juliaset-button', 'the focus');
    equal(errors, [], 'uncaught in the page');
  },

  async draw(browser, url) {
    const opened = await open(browser, url);
    await draw(opened, click(opened));
    await expectDrawIsModel(opened, 'Draw');
    equal(opened.errors, [], 'uncaught in the page');
  },

  async space(browser, url) {
    const opened = await open(browser, url);
    await draw(opened, () => opened.page.keyboard.press(' '));
    await expectDrawIsModel(opened, 'after Space');
    equal(await opened.evaluate('document.activeElement.className'), 'juliaset-button', 'the focus');
  },

  // Placed once the page has settled, as in Chromium: Firefox shows scrollbars while the page
  // overflows, and the window goes where the whole viewport has room for it, not where it
  // would go beside scrollbars that are gone once it has moved.
  async fit(browser, url) {
    // Viewport, ratio, the window's place, and its scale (1, or whole and touching an edge):
    // where the window fits, Chromium's places. (Where it does not, the page scrolls, and the
    // room left beside Firefox's scrollbars is less than beside Chromium's hidden ones.)
    const table = [
      [[800, 600, 1], [148, 59], 1],
      [[640, 400, 2], [157, 0], 'fit'],
      [[390, 844, 3], [0, 186], 'fit'],
    ];
    const placed = async (evaluate) => {
      const [left, top, width, height] = await evaluate(rect('.juliaset-window'));
      const [viewWidth, viewHeight] = await evaluate('[innerWidth, innerHeight]');
      return {at: [Math.round(left), Math.round(top)], scale: Math.round(width / 652 * 1000) / 1000,
              touches: Math.abs(Math.max(left + width - viewWidth, top + height - viewHeight)) < 1,
              scrollbars: await evaluate('[innerWidth - document.documentElement.clientWidth, innerHeight - document.documentElement.clientHeight]')};
    };
    const expectPlaced = async (evaluate, at, scale, what) => {
      const seen = await waitFor(`the window placed in ${what}`, 10, async () => {
        const now = await placed(evaluate);
        return now.at[0] === at[0] && now.at[1] === at[1] ? now : {wait: now};
      });
      if (scale === 1) equal(seen.scale, 1, `the window's scale in ${what}`);
      else check(seen.scale < 1 && seen.touches, `${what}: the window is not scaled to touch the viewport's edge: ${JSON.stringify(seen)}`);
      equal(seen.scrollbars, [0, 0], `scrollbars in ${what}`);
    };
    for (const [[width, height, ratio], at, scale] of table) {
      const page = await browser.newPage();
      await page.setViewport({width, height, deviceScaleFactor: ratio});
      await page.goto(url, {timeout: 20000});
      const evaluate = (expression) => page.evaluate(expression);
      await windowShown(evaluate);
      await expectPlaced(evaluate, at, scale, `a viewport of ${width} x ${height} at ratio ${ratio}`);
      await page.close();
    }
    const {page, evaluate} = await open(browser, url, {width: 1366, height: 768});
    await expectPlaced(evaluate, [309, 186], 1, 'a viewport of 1366 x 768');
    await page.setViewport({width: 800, height: 600});
    await expectPlaced(evaluate, [148, 59], 1, 'a viewport resized from 1366 x 768 to 800 x 600');
  },

  // The screen's scale as the profile sets it (layout.css.devPixelsPerPx, Firefox's own zoom of
  // everything): each device pixel of the drawing area has its picture pixel's colour and the
  // ring around it the window's, in a window at its own size and in one scaled down (at a whole
  // ratio: scaled down at a fractional one, the picture can still land a device pixel off).
  // (In two halves, which run side by side: each scale is a Firefox of its own.)
  zoom_low: (_, url) => expectExactAtScales(url, [[0.9, 1366, 800], [1.1, 1366, 800], [1.25, 1366, 800], [1.5, 1366, 800]]),
  zoom_high: (_, url) => expectExactAtScales(url, [[1.75, 1366, 800], [2, 1366, 800], [3, 1366, 800], [2, 640, 400]]),

  // The page in one file, from disk, under Firefox's default rule for files.
  async file(browser, url, profile) {
    const prefs = readFileSync(join(profile, 'user.js'), 'utf8');
    const set = [...prefs.matchAll(/user_pref\("security\.fileuri\.strict_origin_policy",\s*(\w+)\)/g)].map((m) => m[1]);
    equal(set, ['true'], `${StrictFileOrigins} in the profile's user.js`);
    const opened = await open(browser, pathToFileURL(resolve(buildDir, 'single-file', 'juliaset.html')).href);
    await draw(opened, click(opened));
    await expectDrawIsModel(opened, 'Draw from disk');
    equal(opened.errors, [], 'uncaught in the page');
    equal(await opened.evaluate(`fetch('juliaset.webmanifest').then(() => 'fetched', () => 'refused')`), 'refused',
          'a fetch of a file beside the page (the file rule is relaxed)');
  },
};

// Each scale (ratio, viewport) in a Firefox of its own: the drawing area exact on screen.
async function expectExactAtScales(url, scales) {
  for (const [ratio, width, height] of scales) {
    const what = `a scale of ${ratio * 100} % in ${width} x ${height}`;
    const {browser, profile} = await launch({'layout.css.devPixelsPerPx': String(ratio)});
    try {
      const opened = await open(browser, url, {width, height});
      const seen = await opened.evaluate('devicePixelRatio');
      // Firefox keeps a whole number of its units (60 to a CSS pixel) to a device pixel: 0.9 is 60/67.
      check(Math.abs(seen - 60 / Math.round(60 / ratio)) < 1e-9, `the device pixel ratio at ${what}: ${seen}`);
      await draw(opened, click(opened));
      const box = await opened.evaluate(`(() => { const r = document.querySelector('.juliaset-paintbox').getBoundingClientRect();
        return [r.left, r.top, r.right, r.bottom]; })()`);
      const whole = await decodePng(opened.evaluate, Buffer.from(await opened.page.screenshot()));
      const wrong = shownExactly(whole, box, seen, model);
      check(wrong === null, `at ${what} the drawing area on screen: ${wrong}`);
    } finally {
      await browser.close();
      rmSync(profile, {recursive: true, force: true});
    }
  }
}

check(cases[caseName], `no case ${caseName}; the cases: ${Object.keys(cases).join(', ')}`);
const {server, url} = await serve(resolve(buildDir));
const {browser, profile} = await launch();
try {
  await cases[caseName](browser, url + 'juliaset.html', profile);
} finally {
  await browser.close();
  server.close();
  rmSync(profile, {recursive: true, force: true});
}
console.log(`${caseName}: passed`);
