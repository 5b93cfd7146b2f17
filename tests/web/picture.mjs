// The model's picture from its checked-in table of escape steps, and the checks of what a browser
// shows against it: pixel for pixel, scaled by nearest neighbour, or a frame of a running Draw.
// The one place of these checks for every browser test.
import {readFileSync} from 'node:fs';

import {blueOfStep} from './window-facts.mjs';

export const Width = 630;
export const Height = 460;
export const White = 0xffffff;

// Lines "r <row> <step>[*<count>]..." give the steps of columns 1..630 of each row; 0: stays.
export function readEscapeSteps(path) {
  const steps = new Int32Array((Width + 1) * (Height + 1)).fill(-1);
  let rows = 0;
  for (const line of readFileSync(path, 'utf8').split('\n')) {
    if (line === '' || line.startsWith('#')) continue;
    const [tag, rowText, ...runs] = line.trim().split(/\s+/);
    const row = Number(rowText);
    if (tag !== 'r' || !(row >= 1 && row <= Height)) throw new Error(`bad escape line: ${line.slice(0, 40)}`);
    let column = 1;
    for (const run of runs) {
      const [step, count = '1'] = run.split('*');
      for (let i = 0; i < Number(count); ++i, ++column) {
        if (column > Width) throw new Error(`row ${row} is too long`);
        steps[row * (Width + 1) + column] = Number(step);
      }
    }
    if (column !== Width + 1) throw new Error(`row ${row} is too short`);
    ++rows;
  }
  if (rows !== Height) throw new Error(`the escape table has ${rows} rows`);
  return (c, r) => steps[r * (Width + 1) + c];
}

// The finished drawing area as 0xRRGGBB, row-major: sample (c, r) is plotted at pixel (c, r), so
// column 0 and row 0 stay white and the samples of column 630 and row 460 fall outside.
export function modelPicture(escapeStep) {
  const pixels = new Uint32Array(Width * Height).fill(White);
  for (let x = 1; x < Width; ++x)
    for (let y = 1; y < Height; ++y) {
      const k = escapeStep(x, y);
      if (k !== 0) pixels[y * Width + x] = blueOfStep(k);
    }
  return pixels;
}

// An RGBA image ({width, height, rgba}) of PNG bytes, decoded by a browser: `evaluate` gives the
// value of an expression in one of its pages.
export async function decodePng(evaluate, png) {
  const [width, height, base64] = await evaluate(`(async () => {
    const png = Uint8Array.from(atob('${Buffer.from(png).toString('base64')}'), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([png], {type: 'image/png'}),
                                           {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d', {willReadFrequently: true});
    context.drawImage(bitmap, 0, 0);
    return [canvas.width, canvas.height, ${rgbaBase64('context.getImageData(0, 0, canvas.width, canvas.height).data')}];
  })()`);
  return {width, height, rgba: Buffer.from(base64, 'base64')};
}

// An expression in a page: the bytes of a Uint8ClampedArray expression as base64.
export function rgbaBase64(bytes) {
  return `((d) => { let s = ''; for (let i = 0; i < d.length; i += 8192) s += String.fromCharCode(...d.subarray(i, i + 8192));
    return btoa(s); })(${bytes})`;
}

// 0xRRGGBB at (x, y) of an RGBA image.
export function pixelAt(image, x, y) {
  const i = (y * image.width + x) * 4;
  return (image.rgba[i] << 16) | (image.rgba[i + 1] << 8) | image.rgba[i + 2];
}

export const hex = (value) => '#' + value.toString(16).padStart(6, '0');

// The picture pixels a device pixel may show when `pictureSize` pixels are scaled by nearest
// neighbour onto `deviceSize`: the one under its centre, or both where the centre falls on the
// boundary between two.
function nearest(device, deviceSize, pictureSize) {
  const at = ((device + 0.5) * pictureSize) / deviceSize;
  const pixel = Math.min(pictureSize - 1, Math.floor(at));
  const onBoundary = Math.abs(at - Math.round(at)) < 1e-6 && Math.round(at) > 0 && Math.round(at) < pictureSize;
  return onBoundary ? [Math.round(at) - 1, Math.round(at)] : [pixel];
}

// Compares the drawing area shown at `area` ({left, top, width, height} in image pixels) with
// the model, every image pixel against the picture pixel nearest to it; null if equal, else the
// first few differences.
export function nearestDifferences(image, area, model, limit = 5) {
  const found = [];
  let count = 0;
  const columns = Array.from({length: area.width}, (_, x) => nearest(x, area.width, Width));
  const rows = Array.from({length: area.height}, (_, y) => nearest(y, area.height, Height));
  for (let y = 0; y < area.height; ++y)
    for (let x = 0; x < area.width; ++x) {
      const seen = pixelAt(image, area.left + x, area.top + y);
      if (rows[y].some((r) => columns[x].some((c) => model[r * Width + c] === seen))) continue;
      if (++count <= limit)
        found.push(`image pixel (${x}, ${y}) of the area: ${hex(seen)}, model ${hex(model[rows[y][0] * Width + columns[x][0]])} ` +
                   `at (${columns[x][0]}, ${rows[y][0]})`);
    }
  return count === 0 ? null
                     : `${count} of ${area.width} x ${area.height} pixels differ from the model: ${found.join('; ')}`;
}

// The drawing area at (left, top) of the image, `scale` image pixels to a picture pixel each way.
export function differences(image, left, top, scale, model, limit = 5) {
  return nearestDifferences(image, {left, top, width: Width * scale, height: Height * scale}, model, limit);
}

// A frame of a running Draw: the picture up to some column (that column itself from the top down
// to some row), white after it. Returns the column reached, or throws saying where it is not.
export function prefixColumn(image, left, top, model) {
  const at = (x, y) => pixelAt(image, left + x, top + y);
  let x = 0;
  while (x < Width && [...Array(Height).keys()].every((y) => at(x, y) === model[y * Width + x])) ++x;
  if (x === Width) return Width;
  let y = 0;
  while (at(x, y) === model[y * Width + x]) ++y;
  for (let column = x; column < Width; ++column)
    for (let row = column === x ? y : 0; row < Height; ++row)
      if (at(column, row) !== White && at(column, row) !== model[row * Width + column])
        throw new Error(`not a prefix of the picture: drawn up to column ${x} row ${y}, but (${column}, ${row}) is ${hex(at(column, row))}`);
      else if (at(column, row) !== White)
        throw new Error(`not a prefix of the picture: drawn up to column ${x} row ${y}, but (${column}, ${row}) is drawn too`);
  return x;
}
