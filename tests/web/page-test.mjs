// The page in headless Chromium: real input events, the canvas and the screen read back and
// compared with the model's picture pixel for pixel.
// Usage: node page-test.mjs <build folder> <model table> <case> [<screenshot>]
import {mkdirSync, readFileSync, writeFileSync} from 'node:fs';
import {dirname, join, resolve} from 'node:path';

import {Browser, serve, sleep} from './browser.mjs';
import {canvasDifferences, check, drawButtonCentre, equal, shownExactly, handledEvents as handled, waitForEvents as waitForHandled} from './page-checks.mjs';
import {decodePng, differences, Height, modelPicture, nearestDifferences, pixelAt, prefixColumn, readEscapeSteps, White, Width} from './picture.mjs';
import {box, facts, keysOnTheButton} from './window-facts.mjs';

const [buildDir, tablePath, caseName, screenshotPath] = process.argv.slice(2);
const model = modelPicture(readEscapeSteps(tablePath));
const {form, button, paintBox, texts} = facts;
// The page's window, frame and title bar included, in CSS pixels.
const WindowSize = [652, 541];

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

const evaluator = (page) => (expression) => page.evaluate(expression);
const handledEvents = (page) => handled(evaluator(page));
const waitForEvents = (page, count, seconds) => waitForHandled(evaluator(page), count, seconds);
const decode = async (page, png) => decodePng(evaluator(page), png);

async function clickDraw(page) {
  const {x, y} = await drawButtonCentre(evaluator(page));
  await page.click(x, y);
}

// The drawing area as the screen shows it, in device pixels, with `margin` device pixels of
// what is around it: {image, area}, the area's place in the image.
async function screenArea(page, margin = 0) {
  const {ratio, box} = await page.evaluate(`({ratio: devicePixelRatio, box: ${rect('.juliaset-paintbox')}})`);
  const [left, top] = [Math.round(box.left * ratio), Math.round(box.top * ratio)];
  const [width, height] = [Math.round((box.left + box.width) * ratio) - left, Math.round((box.top + box.height) * ratio) - top];
  const image = await decode(page, await page.screenshot({
    x: (left - margin) / ratio, y: (top - margin) / ratio,
    width: (width + 2 * margin) / ratio, height: (height + 2 * margin) / ratio}));
  equal([image.width, image.height], [width + 2 * margin, height + 2 * margin], 'the captured drawing area');
  return {image, area: {left: margin, top: margin, width, height}};
}

// The whole drawing area on screen: each device pixel has its picture pixel's colour.
async function expectScreenIsModel(page, what) {
  const {image, area} = await screenArea(page);
  const wrong = nearestDifferences(image, area, model);
  check(wrong === null, `${what}, the screen (${area.width} x ${area.height} device pixels): ${wrong}`);
}

// The screen at one device pixel to a picture pixel: a frame of a running Draw.
async function screenFrame(page) {
  const {image, area} = await screenArea(page);
  equal([area.width, area.height], [Width, Height], 'the drawing area in device pixels');
  return image;
}

// The canvas's own pixels: one per picture pixel, at any device pixel ratio.
async function expectCanvasIsModel(page, what) {
  const wrong = await canvasDifferences(evaluator(page), model);
  check(wrong === null, `${what}, the canvas: ${wrong}`);
}

const equalArrays = (a, b) => JSON.stringify(a) === JSON.stringify(b);

async function drawAndWait(page, press = () => clickDraw(page)) {
  const before = await handledEvents(page);
  await press();
  await waitForEvents(page, before + 1);
}

const cases = {
  // The window as its description gives it, the focus on Draw, and nothing drawn yet.
  async layout(browser) {
    const page = await open(browser, 'juliaset.html');
    equal(await page.evaluate('document.title'), form.caption, 'the page title');
    equal(await page.evaluate(`document.querySelector('.juliaset-title span').textContent`), form.caption, 'the title bar');
    const g = await geometry(page);
    equal([g.client.width, g.client.height], [form.clientWidth, form.clientHeight], 'the client area');
    const relative = (r) => [r.left - g.client.left, r.top - g.client.top, r.width, r.height];
    equal(relative(g.button), box(button), 'the button');
    equal(relative(g.canvas), box(paintBox), 'the drawing area');
    equal([g.frame.left, g.frame.top], [form.left, form.top], 'the window on the page');
    equal([g.frame.width, g.frame.height], WindowSize, 'the window with its frame');
    check(g.client.top > g.frame.top + 16, `no title bar above the client area: ${JSON.stringify(g)}`);
    equal(await page.evaluate(`document.querySelector('.juliaset-button').textContent`), button.caption, 'the caption');
    equal(await page.evaluate(`document.activeElement.className`), 'juliaset-button', 'the focus');
    // With a mouse, a control takes a press only where it is drawn.
    equal(await page.evaluate(`[[${g.button.left + 2}, ${g.button.top - 1}], [${g.button.left + 2}, ${g.button.top + g.button.height + 1}]]
      .map(([x, y]) => !!document.elementFromPoint(x - scrollX, y - scrollY).closest('.juliaset-button'))`), [false, false],
          'the button just above and below it');

    // The window background shows through the drawing area until the first Draw.
    const shot = await decode(page, await page.screenshot({x: g.client.left, y: g.client.top, width: form.clientWidth, height: form.clientHeight}));
    const background = pixelAt(shot, 2, 2);
    for (let y = paintBox.top; y < paintBox.top + paintBox.height; ++y)
      for (let x = paintBox.left; x < paintBox.left + paintBox.width; ++x)
        check(pixelAt(shot, x, y) === background,
              `before Draw the drawing area shows ${pixelAt(shot, x, y).toString(16)} at (${x - paintBox.left}, ${y - paintBox.top}), not the background ${background.toString(16)}`);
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

  // Space, Enter and the keypad's Enter press the focused button, also during a Draw.
  async keys(browser) {
    const page = await open(browser, 'juliaset.html');
    for (const {name, key} of keysOnTheButton) {
      await drawAndWait(page, () => page.press(key));
      await expectScreenIsModel(page, `after ${name}`);
    }
    // Keys that come during a Draw wait for it, as clicks do (the Draw slowed down, so that it
    // outlasts them).
    const count = keysOnTheButton.length;
    await page.send('Emulation.setCPUThrottlingRate', {rate: 10});
    for (const {key} of keysOnTheButton) await page.press(key);
    check((await handledEvents(page)) === count, `the Draw for ${keysOnTheButton[0].name} ended before the last key came: make it longer`);
    // The keys are in: the Draws they queued need not be slow.
    await page.send('Emulation.setCPUThrottlingRate', {rate: 1});
    await waitForEvents(page, 2 * count);
    await sleep(300);
    equal(await handledEvents(page), 2 * count, `Draws for ${keysOnTheButton.map(({name}) => name).join(', ')}, twice`);
    await expectScreenIsModel(page, 'after keys during a Draw');
    equal(await page.evaluate(`document.activeElement.className`), 'juliaset-button', 'the focus');
  },

  // While Draw runs the screen shows a left-to-right prefix of the picture, growing.
  async progress(browser) {
    const page = await open(browser, 'juliaset.html');
    // A Draw takes a twentieth of a second, about one capture of the screen: slowed down, it
    // spans several.
    await page.send('Emulation.setCPUThrottlingRate', {rate: 10});
    await clickDraw(page);
    const reached = [];
    const deadline = Date.now() + 20000;
    while ((await handledEvents(page)) === 0) {
      check(Date.now() < deadline, `Draw did not end within 20 s; frames reached columns ${reached}`);
      const image = await screenFrame(page);
      // Before the first flush the screen may still show the undrawn area; column 0 is white
      // from the clear on.
      if (pixelAt(image, 0, 0) !== White) continue;
      reached.push(prefixColumn(image, 0, 0, model));
      check(reached.length < 2 || reached.at(-1) >= reached.at(-2), `the drawing went back: columns ${reached}`);
    }
    await page.send('Emulation.setCPUThrottlingRate', {rate: 1});
    console.log(`columns reached in the frames seen during Draw: ${reached.join(' ')}`);
    check(reached.some((c) => c > 0 && c < Width), `no partly drawn frame while Draw ran; frames reached columns ${reached}`);
    await expectScreenIsModel(page, 'after Draw');
  },

  // 20 clicks while Draw runs are 20 more Draws, one after another, in order.
  async clicks(browser) {
    const page = await open(browser, 'juliaset.html');
    // A Draw takes a twentieth of a second: slowed down, it outlasts the clicks sent during it.
    await page.send('Emulation.setCPUThrottlingRate', {rate: 10});
    await clickDraw(page);
    await page.waitFor('the first Draw to reach the screen', 10, async () => {
      const image = await screenFrame(page);
      return pixelAt(image, 0, 0) === White || {wait: pixelAt(image, 0, 0).toString(16)};
    });
    // Sent at once: each event waits for the busy page to take it.
    const {x, y} = await drawButtonCentre(evaluator(page));
    await Promise.all(Array.from({length: 20}, () => page.click(x, y)));
    check((await handledEvents(page)) === 0, 'the first Draw ended before the 20 clicks were in: make it longer');
    // The clicks are in: the Draws they queued need not be slow.
    await page.send('Emulation.setCPUThrottlingRate', {rate: 1});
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
    // Too low for the window at a ratio of 1: the page scrolls.
    await page.resize(700, 500);
    await page.waitFor('the window at the top of a low viewport', 10, () => page.evaluate(
        `document.querySelector('.juliaset-window').style.top === '0px' || {wait: document.querySelector('.juliaset-window').style.cssText}`));
    await page.evaluate('window.scrollTo(0, 20)');
    await sleep(100);
    equal(await page.evaluate('scrollY'), 20, 'the page scrolled');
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
    // A zoom changes the device pixel ratio, and the viewport's size in CSS pixels with it; at
    // 200 % the window no longer fits and is scaled down. (Emulated, so whole ratios: the
    // browser's own zoom at any ratio is the case `zoom`.)
    for (const zoom of [2, 3, 1]) {
      await page.resize(Math.round(1600 / zoom), Math.round(1000 / zoom), zoom);
      await page.waitFor(`the window placed for a zoom to ${zoom * 100} %`, 10, () => page.evaluate(
          `document.querySelector('.juliaset-window').getBoundingClientRect().bottom <= innerHeight || {wait: document.querySelector('.juliaset-window').style.cssText}`));
      await sleep(100);
      await expectScreenIsModel(page, `zoomed to ${zoom * 100} %`);
    }
    await expectCanvasIsModel(page, 'zoomed back to 100 %');
  },

  // On a device pixel ratio of 2 every picture pixel is an exact 2 x 2 block of screen pixels.
  async hidpi(browser) {
    const page = await open(browser, 'juliaset.html', {deviceScaleFactor: 2});
    equal(await page.evaluate(`getComputedStyle(document.querySelector('.juliaset-paintbox')).imageRendering`),
          'pixelated', 'the canvas scaling');
    await drawAndWait(page);
    await expectScreenIsModel(page, 'Draw at ratio 2');
    await page.resize(1000, 760, 2);
    await sleep(100);
    await expectScreenIsModel(page, 'resized at ratio 2');
  },

  // An exception that escapes a handler is reported, on the page and in the console, and the
  // program goes on.
  async exception(browser) {
    const page = await open(browser, 'juliaset_test_page.html?form=throwing');
    for (const n of [1, 2]) {
      await clickDraw(page);
      // Until the click is handled, or the page has failed.
      await page.waitFor(`click ${n} to be handled`, 10, async () => page.errors.length > 0 || page.evaluate(
          `performance.getEntriesByName('juliaset event').length >= ${n} || !!document.querySelector('.juliaset-fatal, .juliaset-ended') ||
           {wait: document.body.innerText.slice(0, 200)}`));
      check(page.errors.length === 0, `uncaught in the page: ${page.errors}`);
      const shown = await page.evaluate(`[...document.querySelectorAll('.juliaset-exception')].map((e) => e.textContent)`);
      check(shown.some((t) => t.includes(`click ${n}`)), `the page does not show "click ${n}": ${JSON.stringify(shown)}`);
      check(page.console.some((m) => m.type === 'error' && m.text.includes(`click ${n}`)),
            `the console has no error "click ${n}": ${JSON.stringify(page.console)}`);
    }
    equal(await page.evaluate(`!!document.querySelector('.juliaset-window:not([hidden])')`), true, 'the window after the exceptions');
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

  // The window is placed in the viewport as on a screen: at its stored place where it fits,
  // else moved left and up as little as it needs; scaled down where it is larger, as long as
  // every picture pixel keeps a device pixel; and below that at the top left, the page scrolling.
  async fit(browser) {
    // Viewport, ratio, where the window's top-left corner is, and whether it is scaled: the
    // rows of the placement table that a viewport can be, at a ratio of 1, and the page's own.
    const placed = facts.placements.filter((p) => p.workArea[0] === 0 && p.workArea[1] === 0 && equalArrays(p.outer, WindowSize));
    check(placed.length > 0, `window.json has no placement of a window of ${WindowSize} in a viewport`);
    const table = [
      ...placed.map((p) => [[p.workArea[2], p.workArea[3], 1], p.at, false]),
      [[640, 400, 2], [157, 0], true],
      [[390, 844, 3], [0, 186], true],
    ];
    for (const [[width, height, ratio], at, scaled] of table) {
      const what = `a viewport of ${width} x ${height} at ratio ${ratio}`;
      const page = await open(browser, 'juliaset.html', {width, height, deviceScaleFactor: ratio});
      const g = await geometry(page);
      equal([Math.round(g.frame.left), Math.round(g.frame.top)], at, `the window's place in ${what}`);
      if (scaled) {
        // Whole in the viewport, and touching its right or bottom edge: no smaller than needed.
        check(g.frame.left + g.frame.width <= width + 0.01 && g.frame.top + g.frame.height <= height + 0.01,
              `${what}: the window ${JSON.stringify(g.frame)} is not whole in the viewport`);
        check(Math.max(g.frame.left + g.frame.width - width, g.frame.top + g.frame.height - height) > -1,
              `${what}: the window ${JSON.stringify(g.frame)} is smaller than it needs to be`);
        check(g.canvas.width * ratio >= Width && g.canvas.height * ratio >= Height,
              `${what}: the drawing area has fewer device pixels than the picture: ${JSON.stringify(g.canvas)}`);
      } else {
        equal([g.frame.width, g.frame.height], WindowSize, `the window's size in ${what}`);
        const scrolls = await page.evaluate(`[document.documentElement.scrollWidth, document.documentElement.scrollHeight]`);
        check(scrolls[0] >= at[0] + WindowSize[0] && scrolls[1] >= at[1] + WindowSize[1], `${what}: the page does not scroll to the whole window: ${scrolls}`);
      }
      await page.send('Target.closeTarget', {targetId: page.targetId});
    }

    // A viewport that changes places the window again.
    const page = await open(browser, 'juliaset.html');
    const [[width, height], at] = table.find(([, [x, y]]) => x !== form.left && y !== form.top);
    await page.resize(width, height);
    await page.waitFor(`the window to move into a viewport of ${width} x ${height}`, 10, async () => {
      const g = await geometry(page);
      return equalArrays([Math.round(g.frame.left), Math.round(g.frame.top)], at) || {wait: g.frame};
    });
  },

  // A phone: the window shown whole, and a tap on Draw draws.
  async phone(browser) {
    const page = await open(browser, 'juliaset.html', {width: 390, height: 844, deviceScaleFactor: 3, mobile: true});
    const g = await geometry(page);
    check(g.frame.left >= 0 && g.frame.left + g.frame.width <= 390.01, `the window is not whole on the phone: ${JSON.stringify(g.frame)}`);
    const {x, y} = await drawButtonCentre(evaluator(page));
    await page.tap(x, y);
    await waitForEvents(page, 1);
    await expectScreenIsModel(page, 'a Draw on a phone');

    // Scaled down with the window, Draw and the close box are smaller than a finger needs, but
    // each takes a touch anywhere in the 24 x 24 CSS pixels around its centre; a tap there,
    // outside what is drawn, draws.
    const hits = async (selector) => page.evaluate(`(() => {
      const e = document.querySelector('${selector}'), r = e.getBoundingClientRect();
      const [x, y] = [r.left + r.width / 2, r.top + r.height / 2];
      const points = [];
      for (const dx of [-11.5, 0, 11.5]) for (const dy of [-11.5, 0, 11.5]) points.push([x + dx, y + dy]);
      return {drawn: [r.width, r.height], missed: points.filter(([px, py]) => !document.elementFromPoint(px, py)?.closest('${selector}'))};
    })()`);
    for (const selector of ['.juliaset-button', '.juliaset-close']) {
      const {drawn, missed} = await hits(selector);
      check(drawn[1] < 24, `${selector} is drawn ${drawn} CSS pixels on the phone: the case tests nothing`);
      equal(missed, [], `points within 12 CSS pixels of ${selector}'s centre (drawn ${drawn}) that miss it`);
    }
    const button = await page.evaluate(rect('.juliaset-button'));
    await page.tap(x, button.top - 3);
    await waitForEvents(page, 2);
    if (screenshotPath) writeFileSync(screenshotPath.replace(/\.png$/, '-phone.png'), await page.screenshot());
  },

  // At every common device pixel ratio each device pixel of the drawing area has its picture
  // pixel's colour, and the device pixels around it the window's: nothing blended at its edges.
  // The ratio as DevTools emulates it (whole ratios, drawn as a screen draws them) and as a
  // screen scaled up gives it (--force-device-scale-factor).
  async pixels(browser) {
    for (const ratio of [1, 2, 3])
      await expectExactAt(browser, {deviceScaleFactor: ratio}, ratio, `an emulated ratio of ${ratio}`);
    for (const ratio of [1.25, 1.5, 1.75]) {
      const scaled = await Browser.launch({screenScale: ratio, window: [1366, 800]});
      try {
        await expectExactAt(scaled, {real: true}, ratio, `a screen scaled to ${ratio * 100} %`);
      } finally {
        await scaled.close();
      }
    }
  },

  // The same under the browser's own zoom, set in the profile as a user sets it, in a window of
  // 1920 x 1080: at 200 % and more the window no longer fits and is scaled down.
  async zoom() {
    for (const zoom of [0.9, 1.1, 1.25, 1.5, 1.75, 2, 3]) {
      const zoomed = await Browser.launch({zoom, window: [1920, 1080]});
      try {
        await expectExactAt(zoomed, {real: true}, zoom, `a zoom of ${Math.round(zoom * 100)} %`,
                            screenshotPath && (zoom === 1.25 || zoom === 1.5) ? screenshotPath.replace(/\.png$/, `-zoom-${zoom * 100}.png`) : null);
      } finally {
        await zoomed.close();
      }
    }
  },

  // A press of the mouse on the window, anywhere but on the button, leaves the focus on the
  // button: Space then still draws.
  async focus(browser) {
    const page = await open(browser, 'juliaset.html');
    const g = await geometry(page);
    const places = {
      'the drawing area': [g.canvas.left + 100, g.canvas.top + 100],
      'the client area': [g.client.left + 300, g.client.top + 495],
      'the title bar': [g.frame.left + 200, g.frame.top + 10],
    };
    for (const [where, [x, y]] of Object.entries(places)) {
      await page.click(x, y);
      equal(await page.evaluate(`document.activeElement.className`), 'juliaset-button', `the focus after a press on ${where}`);
    }
    await drawAndWait(page, () => page.press('Space'));
    await expectScreenIsModel(page, 'Space after the presses');
  },

  // A key of the button held down draws once: a repeat of the key is no new press.
  async repeat(browser) {
    const page = await open(browser, 'juliaset.html');
    let draws = 0;
    for (const {name, key} of keysOnTheButton) {
      await page.press(key, 10);
      await waitForEvents(page, ++draws);
      // Any Draw more was queued by now and follows at once: it would end within one Draw's time.
      const last = await page.evaluate(`performance.getEntriesByName('juliaset event').at(-1).duration`);
      await sleep(1.5 * last + 200);
      equal(await handledEvents(page), draws, `Draws after ${name} held for 10 repeats`);
    }
    await expectScreenIsModel(page, 'after keys held');
  },

  // The accessibility tree: the drawing area an image named for what it shows, the close box
  // "Close", and a polite live region that says when Draw has finished.
  async access(browser) {
    const page = await open(browser, 'juliaset.html');
    await page.send('Accessibility.enable');
    const tree = async () => (await page.send('Accessibility.getFullAXTree')).nodes.filter((n) => !n.ignored);
    const named = (nodes, role, name) => nodes.some((n) => n.role?.value === role && n.name?.value === name);
    const live = (nodes) => nodes.filter((n) => n.properties?.some((p) => p.name === 'live' && p.value.value === 'polite'));
    let nodes = await tree();
    const seen = () => JSON.stringify(nodes.map((n) => [n.role?.value, n.name?.value]).filter(([r]) => r !== 'generic' && r !== 'none'));
    const empty = texts.picture + texts.pictureEmpty;
    check(named(nodes, 'image', empty), `no image "${empty}" before Draw; the tree: ${seen()}`);
    check(named(nodes, 'button', 'Close'), `no button "Close"; the tree: ${seen()}`);
    check(live(nodes).length > 0, `no polite live region; the tree: ${seen()}`);
    await drawAndWait(page);
    // What the live region holds: the texts of the nodes under it.
    const said = (nodes) => {
      const byId = new Map(nodes.map((n) => [n.nodeId, n]));
      const texts = (n) => [n.name?.value || '', ...(n.childIds || []).map((id) => byId.get(id)).filter(Boolean).flatMap(texts)];
      return live(nodes).flatMap(texts).join(' ').trim();
    };
    nodes = await page.waitFor('the live region to say that Draw has finished', 10, async () => {
      const now = await tree();
      return said(now).includes(texts.drawFinished) ? now : {wait: said(now)};
    });
    check(named(nodes, 'image', texts.picture), `no image "${texts.picture}" after Draw; the tree: ${seen()}`);
    // A live region speaks when what it holds changes: the same words after the next Draw are
    // said again only if the region was emptied between.
    await page.evaluate(`(() => { window.heard = [];
      new MutationObserver(() => heard.push(document.getElementById('juliaset-status').textContent))
        .observe(document.getElementById('juliaset-status'), {childList: true, characterData: true, subtree: true}); })()`);
    await drawAndWait(page);
    const heard = await page.waitFor('the live region to say it again after the second Draw', 10, async () => {
      const seen = await page.evaluate('heard');
      return seen.at(-1) === texts.drawFinished ? seen : {wait: seen};
    });
    equal(heard.filter((text, i) => i === 0 || text !== heard[i - 1]), ['', texts.drawFinished],
          'what the live region held during the second Draw');
    check(said(await tree()).includes(texts.drawFinished), `the live region after the second Draw: ${said(await tree())}`);
  },

  // axe-core, run in the page before and after Draw, finds nothing to mend.
  async axe(browser) {
    const page = await open(browser, 'juliaset.html');
    const source = readFileSync(join(process.env.JULIASET_NODE_MODULES || '.', 'axe-core', 'axe.min.js'), 'utf8');
    await page.evaluate(source);
    const findings = () => page.evaluate(`axe.run(document, {resultTypes: ['violations']}).then((r) =>
      r.violations.map((v) => ({rule: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.target.join(' '))})))`);
    equal(await findings(), [], 'what axe-core finds before Draw');
    await drawAndWait(page);
    equal(await findings(), [], 'what axe-core finds after Draw');
  },

  // Every way the page can fail to load says so on the page, with what to do; a slow load says
  // that it is loading.
  async load() {
    const failures = [
      // Either module (ui/web/fused-products.js chooses).
      ['juliaset.wasm missing', 'juliaset*.wasm', {responseCode: 404}, /could not start: its WebAssembly did not load.*Reload the page/],
      ['juliaset.wasm damaged', 'juliaset*.wasm', {responseCode: 200, body: Buffer.from('not WebAssembly').toString('base64')}, /could not start: its WebAssembly is damaged.*Reload the page/],
      ['juliaset.js missing', 'juliaset.js', {responseCode: 404}, /could not start: juliaset\.js did not load.*Reload the page/],
      ['juliaset.js damaged', 'juliaset.js', {responseCode: 200, body: Buffer.from('not JavaScript').toString('base64')}, /could not start: .*SyntaxError.*Reload the page/],
      ['no WebAssembly', null, null, /needs WebAssembly.*Use a browser with WebAssembly/],
    ];
    for (const [what, file, answer, wanted] of failures) {
      // A browser of its own each: a service worker would keep what the last one loaded.
      const browser = await Browser.launch();
      try {
        const page = await browser.newPage();
        if (file) {
          page.on('Fetch.requestPaused', ({requestId}) =>
            page.send('Fetch.fulfillRequest', {requestId, ...answer}).catch(() => {}));
          await page.send('Fetch.enable', {patterns: [{urlPattern: `*/${file}`}]});
        } else {
          await page.send('Page.addScriptToEvaluateOnNewDocument', {source: 'delete globalThis.WebAssembly;'});
        }
        await page.goto(root + 'juliaset.html');
        const message = await page.waitFor(`a message on the page for ${what}`, 10, () => page.evaluate(
            `document.querySelector('.juliaset-fatal')?.textContent || {wait: document.body.innerText}`));
        console.log(`${what}: ${message}`);
        check(wanted.test(message), `${what}: the page says ${JSON.stringify(message)}`);
        equal(await page.evaluate(`[...document.querySelectorAll('.juliaset-loading')].length`), 0, `${what}: loading notes`);
      } finally {
        await browser.close();
      }
    }

    const browser = await Browser.launch();
    try {
      const page = await browser.newPage();
      page.on('Fetch.requestPaused', ({requestId}) =>
        setTimeout(() => page.send('Fetch.continueRequest', {requestId}).catch(() => {}), 1500));
      await page.send('Fetch.enable', {patterns: [{urlPattern: '*/juliaset*.wasm'}]});
      const started = Date.now();
      page.send('Page.navigate', {url: root + 'juliaset.html'});
      const seen = await page.waitFor('the note that the page is loading', 5, () => page.evaluate(`(() => {
        const note = document.querySelector('.juliaset-loading');
        return note && getComputedStyle(note).visibility === 'visible' ? note.textContent : {wait: note ? 'hidden' : 'no note'}; })()`));
      check(/Loading/.test(seen), `the loading note says ${JSON.stringify(seen)}`);
      check(Date.now() - started < 1400, `the loading note showed only after ${Date.now() - started} ms`);
      await page.waitFor('the window after the slow load', 10, () => page.evaluate(
          `!!document.querySelector('.juliaset-window:not([hidden])') || {wait: document.body.innerText}`));
      equal(await page.evaluate(`document.querySelectorAll('.juliaset-loading').length`), 0, 'loading notes once the window shows');
    } finally {
      await browser.close();
    }
  },

  // A load that never ends: after 20 s the page says so, with what to do.
  async stall(browser) {
    const page = await browser.newPage();
    page.on('Fetch.requestPaused', () => {});
    await page.send('Fetch.enable', {patterns: [{urlPattern: '*/juliaset*.wasm'}]});
    const started = Date.now();
    page.send('Page.navigate', {url: root + 'juliaset.html'});
    const message = await page.waitFor('a message that the page has not loaded', 25, () => page.evaluate(
        `document.querySelector('.juliaset-fatal')?.textContent || {wait: document.body?.innerText ?? 'no page yet'}`));
    const seconds = (Date.now() - started) / 1000;
    console.log(`after ${seconds} s: ${message}`);
    check(seconds >= 19, `the page gave up after ${seconds} s`);
    check(/could not start: its files did not arrive within 20 s\. Check the connection to the server and reload the page\./.test(message),
          `the page says ${JSON.stringify(message)}`);
    equal(await page.evaluate(`document.querySelectorAll('.juliaset-loading').length`), 0, 'loading notes');
  },

  // The canvas loses its 2D context (the GPU process ends) and gets it back: the picture is back.
  async context(browser) {
    const page = await open(browser, 'juliaset.html');
    await drawAndWait(page);
    await page.evaluate(`(() => { const c = document.querySelector('.juliaset-paintbox'); window.contextEvents = [];
      for (const e of ['contextlost', 'contextrestored']) c.addEventListener(e, () => contextEvents.push(e)); })()`);
    await browser.send('Browser.crashGpuProcess');
    await page.waitFor('the canvas to lose its context and get it back', 10, () => page.evaluate(
        `contextEvents.includes('contextrestored') || {wait: contextEvents}`));
    await sleep(100);
    await expectCanvasIsModel(page, 'the context restored');
    await expectScreenIsModel(page, 'the context restored');
  },

  // The page server's Content-Security-Policy, and pages that keep to it: the page of three
  // files and the page in one file load and draw with nothing refused.
  async policy(browser) {
    for (const file of ['juliaset.html', 'single-file/juliaset.html']) {
      const page = await browser.newPage();
      let policy = null;
      page.on('Network.responseReceived', ({response}) => {
        if (response.url.endsWith(file)) policy = response.headers['Content-Security-Policy'] ?? response.headers['content-security-policy'];
      });
      await page.send('Network.enable');
      await page.send('Page.addScriptToEvaluateOnNewDocument', {source: `window.refused = [];
        document.addEventListener('securitypolicyviolation', (e) => refused.push(e.violatedDirective + ' ' + e.blockedURI));`});
      await page.goto(root + file);
      await page.waitFor(`${file} to show its window`, 10, () => page.evaluate(
          `!!document.querySelector('.juliaset-window:not([hidden])') || {wait: document.body.innerText.slice(0, 200)}`));
      check(/script-src 'self' 'wasm-unsafe-eval' 'sha256-/.test(policy || ''), `${file}: the policy ${policy}`);
      await drawAndWait(page);
      await expectCanvasIsModel(page, `${file} under its policy`);
      equal(await page.evaluate('refused'), [], `${file}: what the policy refused`);
      equal(page.errors, [], `${file}: uncaught in the page`);
      await page.send('Target.closeTarget', {targetId: page.targetId});
    }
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
    await checkScreenshot(page, screenshotPath);
  },

  // The picture of the page in the docs, as it is checked in.
  async 'screenshot-file'(browser) {
    await checkScreenshot(await browser.newPage(), screenshotPath);
  },
};

// A Draw in a page of its own, at the given ratio: every device pixel of the drawing area has its
// picture pixel's colour, and the ring of device pixels around it the window's.
async function expectExactAt(browser, options, ratio, what, screenshot = null) {
  const page = await open(browser, 'juliaset.html', options);
  const seen = await page.evaluate('devicePixelRatio');
  check(Math.abs(seen - ratio) < 1e-6, `the device pixel ratio at ${what}: ${seen}`);
  await drawAndWait(page);
  const box = await page.evaluate(`(() => { const r = document.querySelector('.juliaset-paintbox').getBoundingClientRect();
    return [r.left, r.top, r.right, r.bottom]; })()`);
  const wrong = shownExactly(await decode(page, await page.screenshot()), box, seen, model);
  check(wrong === null, `at ${what} the drawing area on screen: ${wrong}`);
  if (screenshot) writeFileSync(screenshot, await page.screenshot());
  await page.send('Target.closeTarget', {targetId: page.targetId});
}

// The file shows the model's picture somewhere near its top left corner.
async function checkScreenshot(page, path) {
  const image = await decode(page, readFileSync(path));
  for (let top = 0; top < 80; ++top)
    for (let left = 0; left < 40; ++left)
      if (pixelAt(image, left + 1, top + 1) === model[Width + 1] && differences(image, left, top, 1, model, 0) === null)
        return;
  throw new Error(`${path} does not show the model's picture`);
}

check(cases[caseName], `no case ${caseName}; the cases: ${Object.keys(cases).join(', ')}`);
const {server, url: root} = await serve(resolve(buildDir));
const browser = await Browser.launch();
try {
  await cases[caseName](browser);
} finally {
  await browser.close();
  server.close();
}
console.log(`${caseName}: passed`);
