// What the tests expect of the main window on every back end, as tests/support/window.json
// states it for the C++ suites too: the layout, the blue ramp, the keys on the button, the
// accessible texts, the placement table.
import {readFileSync} from 'node:fs';

export const facts = JSON.parse(readFileSync(new URL('../support/window.json', import.meta.url), 'utf8'));

// [left, top, width, height] of a box of the description.
export const box = (b) => [b.left, b.top, b.width, b.height];

// The blue of a sample that escaped at step k, by the ramp's rule; checked against the shades
// worked out by hand once, here.
export const blueOfStep = (k) => (k * facts.blueRamp.perStep) % facts.blueRamp.modulo;
for (const [step, blue] of facts.blueRamp.shades)
  if (blueOfStep(step) !== blue) throw new Error(`window.json: step ${step} is blue ${blue}, its rule gives ${blueOfStep(step)}`);

// The keys that press the focused button, each with its name in puppeteer's keyboard layout
// (which browser.mjs's press takes too).
const BrowserKeys = {Space: 'Space', Return: 'Enter', KeypadEnter: 'NumpadEnter'};
export const keysOnTheButton = facts.keysOnTheButton.map((name) => {
  if (!BrowserKeys[name]) throw new Error(`window.json: no browser key for ${name}`);
  return {name, key: BrowserKeys[name]};
});
