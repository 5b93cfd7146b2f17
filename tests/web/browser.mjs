// Headless Chromium driven by puppeteer-core (launched over a pipe, as for Firefox), and the back
// end's small HTTP server on 127.0.0.1 for the page. The tests speak the DevTools protocol
// itself, through a session of each page (send, on): what they ask of the browser (input events,
// captures, emulation, the accessibility tree, answers changed by the Fetch domain) is the
// protocol's, which puppeteer's own page API would only wrap.
// JULIASET_NODE_MODULES names the folder the tests' npm packages are installed in (the web
// build's tests/web/npm/node_modules by default).
import {existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

import {waitFor} from './page-checks.mjs';

export {serve} from '../../ui/web/serve.mjs';
export {sleep} from './page-checks.mjs';

const Modules = process.env.JULIASET_NODE_MODULES ||
                resolve(dirname(fileURLToPath(import.meta.url)), '../../build/web/tests/web/npm/node_modules');
const puppeteer = createRequire(join(Modules, 'x.js'))('puppeteer-core');
// Every reply comes within seconds, or the call fails saying which it was.
const ProtocolSeconds = 30;

// puppeteer takes a path: a bare name is looked up on PATH.
function chromium() {
  const name = process.env.JULIASET_CHROMIUM || 'chromium';
  if (name.includes('/')) return name;
  return (process.env.PATH || '').split(':').map((folder) => join(folder, name)).find((path) => existsSync(path)) || name;
}

export class Browser {
  // `zoom`: the browser's own zoom for every page, set in the profile as a user sets it;
  // `screenScale`: a screen scaled up (a real device scale factor); `window`: its size.
  static async launch({zoom = 1, screenScale = 1, window = [1280, 800]} = {}) {
    const profile = mkdtempSync(join(tmpdir(), 'juliaset-chromium-'));
    if (zoom !== 1) {
      mkdirSync(join(profile, 'Default'));
      writeFileSync(join(profile, 'Default', 'Preferences'),
                    JSON.stringify({partition: {default_zoom_level: {x: Math.log(zoom) / Math.log(1.2)}}}));
    }
    const args = [
      '--disable-gpu', '--disable-quic', '--no-first-run', '--no-default-browser-check', '--mute-audio',
      `--window-size=${window.join(',')}`, ...(screenScale !== 1 ? [`--force-device-scale-factor=${screenScale}`] : []),
    ];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    const browser = await puppeteer.launch({
      executablePath: chromium(),
      headless: true,
      pipe: true,
      userDataDir: profile,
      args,
      // The page's own size unless a test emulates one.
      defaultViewport: null,
      protocolTimeout: ProtocolSeconds * 1000,
    });
    return new Browser(browser, profile, await browser.target().createCDPSession());
  }

  constructor(browser, profile, session) {
    this.browser = browser;
    this.profile = profile;
    this.session = session;
  }

  // A command to the browser itself.
  send(method, params = {}) {
    return this.session.send(method, params);
  }

  // `mobile`: a phone's browser, with a touch screen. `real`: the window's own viewport and
  // ratio, nothing emulated.
  async newPage({width = 1280, height = 800, deviceScaleFactor = 1, mobile = false, real = false} = {}) {
    const tab = await this.browser.newPage();
    const page = new Page(this, tab, await tab.createCDPSession());
    page.targetId = (await page.send('Target.getTargetInfo')).targetInfo.targetId;
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    if (real) await page.send('Emulation.clearDeviceMetricsOverride');
    else await page.resize(width, height, deviceScaleFactor, mobile);
    if (mobile) await page.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
    return page;
  }

  async close() {
    const ended = this.browser.close().catch(() => {});
    const timer = setTimeout(() => this.browser.process()?.kill('SIGKILL'), 5000);
    await ended;
    clearTimeout(timer);
    rmSync(this.profile, {recursive: true, force: true});
  }
}

export class Page {
  constructor(browser, tab, session) {
    this.browser = browser;
    this.tab = tab;
    this.session = session;
    this.console = [];
    this.errors = [];
    this.loaded = null;
    session.on('Runtime.consoleAPICalled', (params) => {
      const text = params.args.map((a) => a.value !== undefined ? String(a.value) : a.description).join(' ');
      this.console.push({type: params.type, text});
    });
    session.on('Runtime.exceptionThrown', (params) => {
      this.errors.push(params.exceptionDetails.exception?.description || params.exceptionDetails.text);
    });
    session.on('Page.loadEventFired', () => this.loaded?.());
  }

  // Calls handler(params) on each event of this DevTools method.
  on(method, handler) {
    this.session.on(method, handler);
  }

  send(method, params = {}) {
    return this.session.send(method, params);
  }

  async goto(url) {
    let timer;
    const loaded = new Promise((resolve, reject) => {
      this.loaded = resolve;
      timer = setTimeout(() => reject(new Error(`${url} did not load within 20 s`)), 20000);
    });
    await this.send('Page.navigate', {url});
    await loaded.finally(() => clearTimeout(timer));
  }

  async resize(width, height, deviceScaleFactor = 1, mobile = false) {
    await this.send('Emulation.setDeviceMetricsOverride', {width, height, deviceScaleFactor, mobile});
  }

  // The value of a JavaScript expression in the page (awaited if it is a promise).
  async evaluate(expression) {
    const {result, exceptionDetails} = await this.send('Runtime.evaluate', {
      expression, returnByValue: true, awaitPromise: true,
    });
    if (exceptionDetails)
      throw new Error(`${expression}: ${exceptionDetails.exception?.description || exceptionDetails.text}`);
    return result.value;
  }

  // Polls check() until it gives what was waited for (see page-checks.mjs).
  waitFor(what, seconds, check) {
    return waitFor(what, seconds, check);
  }

  // The three events are sent at once, in order; the reply to each comes once the page took it.
  click(x, y) {
    return Promise.all([
      this.send('Input.dispatchMouseEvent', {type: 'mouseMoved', x, y}),
      this.send('Input.dispatchMouseEvent', {type: 'mousePressed', x, y, button: 'left', buttons: 1, clickCount: 1}),
      this.send('Input.dispatchMouseEvent', {type: 'mouseReleased', x, y, button: 'left', buttons: 0, clickCount: 1}),
    ]);
  }

  // A key pressed and released; held, it repeats `repeats` times before it is released.
  async press(key, repeats = 0) {
    const keys = {
      ' ': {key: ' ', code: 'Space', windowsVirtualKeyCode: 32, text: ' '},
      Enter: {key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: '\r'},
      NumpadEnter: {key: 'Enter', code: 'NumpadEnter', windowsVirtualKeyCode: 13, text: '\r', location: 3, isKeypad: true},
    };
    keys.Space = keys[' '];
    const k = keys[key];
    await this.send('Input.dispatchKeyEvent', {type: 'keyDown', ...k});
    for (let i = 0; i < repeats; ++i) await this.send('Input.dispatchKeyEvent', {type: 'keyDown', ...k, autoRepeat: true});
    await this.send('Input.dispatchKeyEvent', {type: 'keyUp', key: k.key, code: k.code, windowsVirtualKeyCode: k.windowsVirtualKeyCode});
  }

  // A finger's tap at (x, y) of the viewport, on a page with touch.
  tap(x, y) {
    return Promise.all([
      this.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y}]}),
      this.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []}),
    ]);
  }

  // What is on screen, as an RGBA image in CSS pixels times the device scale factor.
  async screenshot(clip) {
    const params = {format: 'png', captureBeyondViewport: false};
    if (clip) params.clip = {...clip, scale: 1};
    const {data} = await this.send('Page.captureScreenshot', params);
    return Buffer.from(data, 'base64');
  }
}
