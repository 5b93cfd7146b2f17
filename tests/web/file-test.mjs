// The downloaded page opened from disk (file://), as a double-click opens it, in a browser with
// its default settings: it shows its window, and its Draw paints the model's picture.
// Usage: node file-test.mjs <folder with juliaset.html> <model table>
import {resolve} from 'node:path';
import {pathToFileURL} from 'node:url';

import {Browser} from './browser.mjs';
import {canvasDifferences, check, drawButtonCentre, equal, waitForEvents, windowShown} from './page-checks.mjs';
import {modelPicture, readEscapeSteps} from './picture.mjs';

const [folder, tablePath] = process.argv.slice(2);
const url = pathToFileURL(resolve(folder, 'juliaset.html')).href;

const browser = await Browser.launch();
try {
  const page = await browser.newPage();
  const evaluate = (e) => page.evaluate(e);
  // What the browser itself says in the console: a refused file, say.
  const logged = [];
  page.on('Log.entryAdded', ({entry}) => logged.push(entry));
  await page.send('Log.enable');
  await page.goto(url);
  await windowShown(evaluate);
  const {x, y} = await drawButtonCentre(evaluate);
  await page.click(x, y);
  await waitForEvents(evaluate, 1, 20);
  const wrong = await canvasDifferences(evaluate, modelPicture(readEscapeSteps(tablePath)));
  check(wrong === null, `Draw in ${url}: ${wrong}`);
  check(page.errors.length === 0, `uncaught in the page: ${page.errors}`);
  const errors = [...logged.filter((e) => e.level === 'error').map((e) => e.text),
                  ...page.console.filter((m) => m.type === 'error').map((m) => m.text)];
  equal(errors, [], 'errors in the console');
  // What keeps a page of three files from loading there: a file may not fetch its neighbours.
  equal(await evaluate(`fetch('juliaset.webmanifest').then(() => 'fetched', () => 'refused')`), 'refused',
        'a fetch of a file beside the page (the browser is not as it comes)');
} finally {
  await browser.close();
}
console.log(`${url}: passed`);
