// Links a web program, then makes its two modules. Debian's Emscripten (clang 14) writes relaxed
// SIMD's f64x2 multiply-add with the proposal's early opcode (0xfd 0xcf 0x01), which engines of
// today reject, and its binaryen (108) reads no other. So the link keeps the early one, and this
// step reads the linked module instruction by instruction and writes
//   <name>-fma.wasm, with the standard f64x2.relaxed_madd (0xfd 0x87 0x02), and
//   <name>.wasm, where each one is `unreachable` (and two `nop`s, the same length): a module
//   every engine with SIMD takes, whose fused steps are never run (ui/web/fused-products.js
//   loads the other where the engine fuses).
// A page in one file (-sSINGLE_FILE=1) has its module inside, as a data URL: it gets the one
// without fused products.
// Usage: node relaxed-simd-link.mjs <link command ...>
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';

const EarlyMadd = 0xcf;  // f64x2.fma of the proposal
const StandardMadd = 0x107;  // f64x2.relaxed_madd
// The proposal's other early opcodes, in the gaps of the standard SIMD ones.
const OtherEarlyRelaxed = new Set([0xa2, 0xa5, 0xa6, 0xaf, 0xb0, 0xb2, 0xb3, 0xb4, 0xbb, 0xc2, 0xc5,
                                   0xc6, 0xd0, 0xd2, 0xd3, 0xd4, 0xe2, 0xee]);

// A reader of the module's bytes from a position it keeps: bytes, LEB128 numbers, memory operands.
function reader(bytes) {
  let at = 0;
  const u32 = () => {
    let value = 0, shift = 0, byte;
    do {
      byte = bytes[at++];
      value += (byte & 0x7f) * 2 ** shift;
      shift += 7;
    } while (byte & 0x80);
    return value;
  };
  const skipLeb = () => {
    while (bytes[at++] & 0x80) {
    }
  };
  const memarg = () => {
    u32();
    u32();
  };
  return {
    get at() { return at; },
    set at(value) { at = value; },
    u32, skipLeb, memarg,
    byte: () => bytes[at++],
    skip: (count) => { at += count; },
  };
}

// Every SIMD instruction of one function body, read instruction by instruction with each one's
// immediates: the position of its opcode after the 0xfd prefix, and the opcode.
function simdInstructions(r, end) {
  const found = [];
  while (r.at < end) {
    const op = r.byte();
    if (op === 0x02 || op === 0x03 || op === 0x04) {
      const type = r.byte();
      if (type !== 0x40 && !(type >= 0x7b && type <= 0x7f) && type !== 0x70 && type !== 0x6f) {
        r.at -= 1;
        r.skipLeb();  // a type index (s33)
      }
    } else if ([0x00, 0x01, 0x05, 0x0b, 0x0f, 0x1a, 0x1b, 0xd1].includes(op) ||
               (op >= 0x45 && op <= 0xc4)) {
      // no immediates
    } else if ([0x0c, 0x0d, 0x10, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0xd2].includes(op)) {
      r.u32();
    } else if (op === 0x0e) {
      const count = r.u32();
      for (let i = 0; i <= count; ++i) r.u32();
    } else if (op === 0x11) {
      r.u32();
      r.u32();
    } else if (op === 0x1c) {
      r.skip(r.u32());
    } else if (op >= 0x28 && op <= 0x3e) {
      r.memarg();
    } else if (op === 0x3f || op === 0x40 || op === 0xd0) {
      r.byte();
    } else if (op === 0x41 || op === 0x42) {
      r.skipLeb();
    } else if (op === 0x43) {
      r.skip(4);
    } else if (op === 0x44) {
      r.skip(8);
    } else if (op === 0xfc) {
      const sub = r.u32();
      if (sub <= 7) {
        // saturating truncations
      } else if (sub === 8) {
        r.u32();
        r.byte();
      } else if (sub === 10) {
        r.skip(2);
      } else if (sub === 11) {
        r.byte();
      } else if (sub === 12 || sub === 14) {
        r.u32();
        r.u32();
      } else if (sub === 9 || sub === 13 || (sub >= 15 && sub <= 17)) {
        r.u32();
      } else {
        throw new Error(`unknown instruction 0xfc ${sub} at byte ${r.at}`);
      }
    } else if (op === 0xfd) {
      const start = r.at;
      const sub = r.u32();
      found.push({start, end: r.at, sub});
      if (sub <= 0x0b || sub === 0x5c || sub === 0x5d) r.memarg();
      else if (sub === 0x0c || sub === 0x0d) r.skip(16);
      else if (sub >= 0x15 && sub <= 0x22) r.byte();
      else if (sub >= 0x54 && sub <= 0x5b) {
        r.memarg();
        r.byte();
      }
    } else {
      throw new Error(`unknown instruction 0x${op.toString(16)} at byte ${r.at - 1}`);
    }
  }
  if (r.at !== end) throw new Error(`a function body overruns its end at byte ${end}`);
  return found;
}

// The positions of the early multiply-adds' opcodes (after 0xfd) in the module.
function earlyMaddPositions(bytes) {
  if (bytes.readUInt32LE(0) !== 0x6d736100 || bytes.readUInt32LE(4) !== 1)
    throw new Error('not a WebAssembly module of version 1');
  const r = reader(bytes);
  r.at = 8;
  const positions = [];
  while (r.at < bytes.length) {
    const id = r.byte();
    const size = r.u32();
    const sectionEnd = r.at + size;
    if (id === 10) {
      const count = r.u32();
      for (let f = 0; f < count; ++f) {
        const bodySize = r.u32();
        const bodyEnd = r.at + bodySize;
        const groups = r.u32();
        for (let g = 0; g < groups; ++g) {
          r.u32();
          r.byte();
        }
        for (const simd of simdInstructions(r, bodyEnd)) {
          if (simd.sub === EarlyMadd) {
            if (simd.end - simd.start !== 2) throw new Error('an early multiply-add of unusual length');
            positions.push(simd.start);
          } else if (simd.sub > 0xff || OtherEarlyRelaxed.has(simd.sub)) {
            // Another relaxed instruction: this step does not know what to make of it.
            throw new Error(`SIMD instruction 0x${simd.sub.toString(16)} at byte ${simd.start}: not made standard here`);
          }
        }
      }
    }
    r.at = sectionEnd;
  }
  return positions;
}

// The two modules from the linked one.
function twoModules(bytes) {
  const positions = earlyMaddPositions(bytes);
  const fused = Buffer.from(bytes);
  const plain = Buffer.from(bytes);
  for (const at of positions) {
    // 0x107 as LEB128: 0x87 0x02, in the place of 0xcf 0x01.
    fused[at] = 0x80 | (StandardMadd & 0x7f);
    fused[at + 1] = StandardMadd >> 7;
    plain.set([0x00, 0x01, 0x01], at - 1);
  }
  return {fused, plain, count: positions.length};
}

function writeAtomically(file, bytes) {
  fs.writeFileSync(file + '.tmp', bytes);
  fs.renameSync(file + '.tmp', file);
}

const command = process.argv.slice(2);
const linked = spawnSync(command[0], command.slice(1), {stdio: 'inherit'});
if (linked.status !== 0) process.exit(linked.status ?? 1);
const output = command[command.indexOf('-o') + 1];
if (command.indexOf('-o') < 0 || !output) throw new Error('no -o in the link command');
const base = output.replace(/\.(html|js)$/, '');
if (command.some((arg) => /SINGLE_FILE=1/.test(arg))) {
  // The module is a base64 data URL in the output; the same bytes rewritten keep its length.
  const text = fs.readFileSync(output, 'latin1');
  // The data URL whose bytes begin with the module's magic number, "\0asm".
  const prefix = 'data:application/octet-stream;base64,AGFzbQ';
  const at = text.indexOf(prefix);
  const start = at + prefix.length - 'AGFzbQ'.length;
  const end = text.indexOf('"', start);
  if (at < 0 || text.indexOf(prefix, at + 1) >= 0 || end < 0)
    throw new Error(`${output}: not one module inside`);
  const {plain} = twoModules(Buffer.from(text.slice(start, end), 'base64'));
  writeAtomically(output, Buffer.from(text.slice(0, start) + plain.toString('base64') + text.slice(end), 'latin1'));
} else {
  const wasm = base + '.wasm';
  const {fused, plain} = twoModules(fs.readFileSync(wasm));
  writeAtomically(base + '-fma.wasm', fused);
  writeAtomically(wasm, plain);
}
