// What the browser tests ask of the page through any driver: each takes `evaluate`, which gives
// the value of a JavaScript expression in the page (a promise's value once it settles).
import {differences, Height, nearestDifferences, pixelAt, Width} from './picture.mjs';

export function sleep(milliseconds) {
  return new Promise((resolve) => setTimeout(resolve, milliseconds));
}

// Polls until check() gives something other than false, undefined or {wait: <what it saw>},
// for at most `seconds`; on failure says what was last seen.
export async function waitFor(what, seconds, check) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    const last = await check();
    const waiting = last === undefined || last === false || (typeof last === 'object' && last !== null && 'wait' in last);
    if (!waiting) return last;
    if (Date.now() > deadline)
      throw new Error(`waited ${seconds} s for ${what}; last seen: ${JSON.stringify(last && last.wait !== undefined ? last.wait : last)}`);
    await sleep(20);
  }
}

export function check(condition, message) {
  if (!condition) throw new Error(message);
}

export function equal(seen, wanted, what) {
  check(JSON.stringify(seen) === JSON.stringify(wanted),
        `${what}: ${JSON.stringify(seen)}, wanted ${JSON.stringify(wanted)}`);
}

export const windowShown = (evaluate, seconds = 10) => waitFor('the window or a message', seconds, () => evaluate(
    `document.querySelector('.juliaset-window:not([hidden])') ? true :
     {wait: document.querySelector('.juliaset-fatal')?.textContent || document.body.innerText.slice(0, 200)}`));

export const handledEvents = (evaluate) => evaluate(`performance.getEntriesByName('juliaset event').length`);

export async function waitForEvents(evaluate, count, seconds = 10) {
  return waitFor(`${count} handled events`, seconds, async () => {
    const seen = await handledEvents(evaluate);
    return seen >= count ? seen : {wait: `${seen} handled`};
  });
}

// Where to click the button, in the viewport's CSS pixels.
export const drawButtonCentre = (evaluate) => evaluate(`(() => {
  const r = document.querySelector('.juliaset-button').getBoundingClientRect();
  return {x: r.left + r.width / 2, y: r.top + r.height / 2}; })()`);

// The canvas's own pixels against the model: null if equal, else what differs.
export async function canvasDifferences(evaluate, model) {
  const [width, height, base64] = await evaluate(`(() => {
    const c = document.querySelector('.juliaset-paintbox');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = ''; for (let i = 0; i < d.length; i += 8192) s += String.fromCharCode(...d.subarray(i, i + 8192));
    return [c.width, c.height, btoa(s)]; })()`);
  if (width !== Width || height !== Height) return `the canvas is ${width} x ${height}`;
  return differences({width, height, rgba: Buffer.from(base64, 'base64')}, 0, 0, 1, model);
}

// The part of an image from (left, top) of the given size.
function crop(image, left, top, width, height) {
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; ++y)
    image.rgba.copy(rgba, y * width * 4, ((top + y) * image.width + left) * 4, ((top + y) * image.width + left + width) * 4);
  return {width, height, rgba};
}

// The ring of an image's outermost pixels: the window's colour all round, or what differs.
function ringDifferences(image) {
  const background = 0xf0f0f0;
  for (let x = 0; x < image.width; ++x)
    for (let y = 0; y < image.height; ++y)
      if ((x === 0 || y === 0 || x === image.width - 1 || y === image.height - 1) && pixelAt(image, x, y) !== background)
        return `the device pixel (${x - 1}, ${y - 1}) beside the drawing area is ${pixelAt(image, x, y).toString(16)}`;
  return null;
}

// A capture of the whole viewport, in device pixels, with the drawing area at `box` ([left, top,
// right, bottom] in the viewport's CSS pixels) at this device pixel ratio: null if every device
// pixel of the area has its picture pixel's colour and the ring around it the window's, else
// what differs. (Cut here rather than by the capture, which at a ratio a screen really has cuts
// at other pixels than the page's.) An edge half-way between two device pixels may go to either.
export function shownExactly(whole, box, ratio, model) {
  const nearest = (v) => [...new Set([Math.round(v * ratio - 1e-3), Math.round(v * ratio + 1e-3)])];
  const tried = [];
  for (const left of nearest(box[0])) for (const top of nearest(box[1])) for (const right of nearest(box[2])) for (const bottom of nearest(box[3])) {
    const image = crop(whole, left - 1, top - 1, right - left + 2, bottom - top + 2);
    const wrong = nearestDifferences(image, {left: 1, top: 1, width: right - left, height: bottom - top}, model) || ringDifferences(image);
    if (wrong === null) return null;
    tried.push(`(${left}, ${top}) to (${right}, ${bottom}): ${wrong}`);
  }
  return tried.join('; ');
}
