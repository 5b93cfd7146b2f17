// The model's picture from its checked-in table of escape steps, and the screen's pictures from
// PNG files, to compare pixel for pixel.
import {readFileSync} from 'node:fs';
import {inflateSync} from 'node:zlib';

export const Width = 630;
export const Height = 460;
const White = 0xffffff;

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
      if (k !== 0) pixels[y * Width + x] = (k * 50) % 255;
    }
  return pixels;
}

// An RGBA image from a PNG of 8-bit RGB or RGBA, not interlaced (what Chromium writes).
export function decodePng(bytes) {
  if (bytes.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let offset = 8;
  let width, height, colourType;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      colourType = body[9];
      if (body[8] !== 8 || (colourType !== 2 && colourType !== 6) || body[12] !== 0)
        throw new Error(`a PNG this decoder does not read: depth ${body[8]}, colour type ${colourType}`);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const channels = colourType === 6 ? 4 : 3;
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = new Uint8Array(width * height * 4);
  let previous = new Uint8Array(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const current = new Uint8Array(stride);
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? current[i - channels] : 0;
      const b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      let predictor = 0;
      if (filter === 1) predictor = a;
      else if (filter === 2) predictor = b;
      else if (filter === 3) predictor = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      current[i] = (line[i] + predictor) & 0xff;
    }
    for (let x = 0; x < width; ++x) {
      out.set(current.subarray(x * channels, x * channels + 3), (y * width + x) * 4);
      out[(y * width + x) * 4 + 3] = channels === 4 ? current[x * channels + 3] : 255;
    }
    previous = current;
  }
  return {width, height, rgba: out};
}

// 0xRRGGBB at (x, y) of an RGBA image.
export function pixelAt(image, x, y) {
  const i = (y * image.width + x) * 4;
  return (image.rgba[i] << 16) | (image.rgba[i + 1] << 8) | image.rgba[i + 2];
}

const hex = (value) => '#' + value.toString(16).padStart(6, '0');

// Compares the drawing area, which starts at (left, top) of the image with `scale` image pixels
// to a picture pixel each way, with the model; null if equal, else the first few differences.
export function differences(image, left, top, scale, model, limit = 5) {
  const found = [];
  let count = 0;
  for (let y = 0; y < Height; ++y)
    for (let x = 0; x < Width; ++x)
      for (let dy = 0; dy < scale; ++dy)
        for (let dx = 0; dx < scale; ++dx) {
          const seen = pixelAt(image, left + x * scale + dx, top + y * scale + dy);
          if (seen !== model[y * Width + x]) {
            if (++count <= limit)
              found.push(`(${x}, ${y})${scale > 1 ? ` sub-pixel (${dx}, ${dy})` : ''}: ${hex(seen)}, model ${hex(model[y * Width + x])}`);
          }
        }
  return count === 0 ? null : `${count} pixels differ from the model: ${found.join('; ')}`;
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
