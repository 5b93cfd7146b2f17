// Headless Chromium driven over the DevTools protocol through --remote-debugging-pipe (commands
// on the browser's fd 3, replies and events on its fd 4, each message ending in a NUL byte), and
// the back end's small HTTP server on 127.0.0.1 for the page. Node's own modules only.
import {spawn} from 'node:child_process';
import {mkdirSync, mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {waitFor} from './page-checks.mjs';

export {serve} from '../../ui/web/serve.mjs';
export {sleep} from './page-checks.mjs';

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
      '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--no-default-browser-check',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--disable-extensions', '--mute-audio', '--hide-scrollbars', '--remote-debugging-pipe',
      `--window-size=${window.join(',')}`, ...(screenScale !== 1 ? [`--force-device-scale-factor=${screenScale}`] : []),
      `--user-data-dir=${profile}`, 'about:blank',
    ];
    if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
    const child = spawn(process.env.JULIASET_CHROMIUM || 'chromium', args,
                        {stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe']});
    const browser = new Browser(child, profile);
    await browser.send('Target.setDiscoverTargets', {discover: false});
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.stderr = '';
    this.exited = false;
    let buffered = Buffer.alloc(0);
    child.stderr.on('data', (data) => {
      this.stderr = (this.stderr + data).slice(-4000);
    });
    child.stdio[4].on('data', (data) => {
      buffered = Buffer.concat([buffered, data]);
      let end;
      while ((end = buffered.indexOf(0)) >= 0) {
        this.receive(JSON.parse(buffered.subarray(0, end).toString('utf8')));
        buffered = buffered.subarray(end + 1);
      }
    });
    child.on('exit', () => {
      this.exited = true;
      for (const {reject, method} of this.pending.values())
        reject(new Error(`chromium ended during ${method}; its last words: ${this.stderr}`));
      this.pending.clear();
    });
  }

  receive(message) {
    if (message.id !== undefined) {
      const call = this.pending.get(message.id);
      this.pending.delete(message.id);
      if (!call) return;
      if (message.error) call.reject(new Error(`${call.method}: ${message.error.message}`));
      else call.resolve(message.result);
      return;
    }
    for (const listener of this.listeners) listener(message);
  }

  // Every reply comes within seconds, or the call fails saying which it was.
  send(method, params = {}, sessionId = undefined, seconds = 30) {
    if (this.exited) return Promise.reject(new Error(`chromium has ended; ${this.stderr}`));
    const id = this.nextId++;
    const message = {id, method, params};
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`no reply to ${method} within ${seconds} s`));
      }, seconds * 1000);
      this.pending.set(id, {
        method,
        resolve: (value) => (clearTimeout(timer), resolve(value)),
        reject: (error) => (clearTimeout(timer), reject(error)),
      });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  // `mobile`: a phone's browser, with a touch screen. `real`: the window's own viewport and
  // ratio, nothing emulated.
  async newPage({width = 1280, height = 800, deviceScaleFactor = 1, mobile = false, real = false} = {}) {
    const {targetId} = await this.send('Target.createTarget', {url: 'about:blank'});
    const {sessionId} = await this.send('Target.attachToTarget', {targetId, flatten: true});
    const page = new Page(this, targetId, sessionId);
    this.listeners.push((message) => {
      if (message.sessionId === sessionId) page.event(message);
    });
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    if (real) await page.send('Emulation.clearDeviceMetricsOverride');
    else await page.resize(width, height, deviceScaleFactor, mobile);
    if (mobile) await page.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
    return page;
  }

  async close() {
    if (!this.exited) {
      const ended = new Promise((resolve) => this.child.once('exit', resolve));
      this.send('Browser.close').catch(() => {});
      const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
      await ended;
      clearTimeout(timer);
    }
    rmSync(this.profile, {recursive: true, force: true});
  }
}

export class Page {
  constructor(browser, targetId, sessionId) {
    this.browser = browser;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.console = [];
    this.errors = [];
    this.loaded = null;
    this.handlers = new Map();
  }

  // Calls handler(params) on each event of this DevTools method.
  on(method, handler) {
    this.handlers.set(method, handler);
  }

  event(message) {
    this.handlers.get(message.method)?.(message.params);
    if (message.method === 'Runtime.consoleAPICalled') {
      const text = message.params.args.map((a) => a.value !== undefined ? String(a.value) : a.description).join(' ');
      this.console.push({type: message.params.type, text});
    } else if (message.method === 'Runtime.exceptionThrown') {
      this.errors.push(message.params.exceptionDetails.exception?.description ||
                       message.params.exceptionDetails.text);
    } else if (message.method === 'Page.loadEventFired' && this.loaded) {
      this.loaded();
    }
  }

  send(method, params = {}, seconds = 30) {
    return this.browser.send(method, params, this.sessionId, seconds);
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

