// The page server as a program, run as an unprivileged user (as root would read any file),
// asked what a browser asks and what an attacker might: each case's answer, and a server that
// still answers after all of them.
// Usage: node server-test.mjs
import {spawn} from 'node:child_process';
import {chmodSync, copyFileSync, mkdirSync, mkdtempSync, rmSync, symlinkSync, truncateSync, writeFileSync} from 'node:fs';
import {request} from 'node:http';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {after, before, test} from 'node:test';
import {fileURLToPath} from 'node:url';
import {gunzipSync} from 'node:zlib';
import assert from 'node:assert/strict';

const Server = join(dirname(fileURLToPath(import.meta.url)), '../../ui/web/serve.mjs');
const Scratch = mkdtempSync(join(tmpdir(), 'juliaset-serve-'));
const Folder = join(Scratch, 'page');
// Compresses well, and is large enough to show it.
const PageText = '<!doctype html><title>juliaset</title>\n' + 'z -> z^2 - 0.885\n'.repeat(4000);
const Big = 2 ** 31 + 4096;
const Nobody = 65534;

let server;
let port;

// One answer: status, headers and body; fails within seconds, saying what was asked.
function ask(path, {method = 'GET', host = `127.0.0.1:${port}`, headers = {}, whole = true} = {}) {
  return new Promise((resolve, reject) => {
    const call = request({host: '127.0.0.1', port, method, path, setHost: false,
                          headers: {Host: host, ...headers}, timeout: 5000}, (response) => {
      if (!whole) {
        response.once('data', (chunk) => {
          response.destroy();
          resolve({status: response.statusCode, headers: response.headers, body: chunk});
        });
        response.once('end', () => resolve({status: response.statusCode, headers: response.headers, body: Buffer.alloc(0)}));
        return;
      }
      const parts = [];
      response.on('data', (chunk) => parts.push(chunk));
      response.on('end', () => resolve({status: response.statusCode, headers: response.headers, body: Buffer.concat(parts)}));
      response.on('error', reject);
    });
    call.on('timeout', () => call.destroy(new Error(`${method} ${path}: no answer within 5 s`)));
    call.on('error', (error) => reject(new Error(`${method} ${path} (Host ${host}): ${error.message}`)));
    call.end();
  });
}

before(async () => {
  mkdirSync(Folder);
  mkdirSync(join(Scratch, 'outside'));
  writeFileSync(join(Scratch, 'outside', 'secret.txt'), 'not to be served\n');
  writeFileSync(join(Folder, 'juliaset.html'), PageText);
  writeFileSync(join(Folder, 'icon.png'), 'not really a PNG');
  writeFileSync(join(Folder, 'unreadable.html'), 'only for its owner\n');
  chmodSync(join(Folder, 'unreadable.html'), 0o000);
  writeFileSync(join(Folder, 'big.wasm'), '');
  truncateSync(join(Folder, 'big.wasm'), Big);
  writeFileSync(join(Folder, 'moving.js'), 'moved to and fro\n'.repeat(100));
  mkdirSync(join(Folder, 'sub'));
  symlinkSync('/etc/passwd', join(Folder, 'passwd'));
  symlinkSync('../outside', join(Folder, 'out'));
  symlinkSync('juliaset.html', join(Folder, 'same.html'));
  chmodSync(Scratch, 0o755);
  chmodSync(Folder, 0o755);

  // A copy the unprivileged user can read wherever the checkout is (it needs node's modules only).
  const copy = join(Scratch, 'serve.mjs');
  copyFileSync(Server, copy);
  chmodSync(copy, 0o644);
  const asRoot = process.getuid() === 0;
  server = spawn(process.execPath, [copy, Folder], {
    cwd: Scratch,
    stdio: ['ignore', 'pipe', 'pipe'],
    ...(asRoot ? {uid: Nobody, gid: Nobody} : {}),
  });
  let said = '';
  port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the server gave no URL within 10 s; it said: ${said}`)), 10000);
    const listen = (data) => {
      said += data;
      const found = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(said);
      if (found) {
        clearTimeout(timer);
        resolve(Number(found[1]));
      }
    };
    server.stdout.on('data', listen);
    server.stderr.on('data', listen);
    server.on('exit', (code) => reject(new Error(`the server ended (${code}) before it served: ${said}`)));
  });
  server.stderr.on('data', (data) => process.stderr.write(`server: ${data}`));
});

after(() => {
  server?.kill();
  rmSync(Scratch, {recursive: true, force: true});
});

const Cases = [
  // What a browser asks.
  ['the page', '/juliaset.html', {}, 200, ({headers, body}) => {
    assert.equal(headers['content-type'], 'text/html; charset=utf-8');
    assert.equal(body.toString(), PageText);
  }],
  ['/ is the page', '/', {}, 200, ({body}) => assert.equal(body.toString(), PageText)],
  ['a query is not part of the name', '/juliaset.html?form=x', {}, 200, () => {}],
  ['HEAD: the headers alone', '/juliaset.html', {method: 'HEAD'}, 200, ({headers, body}) => {
    assert.equal(headers['content-length'], String(Buffer.byteLength(PageText)));
    assert.equal(body.length, 0);
  }],
  ['gzip when the client takes it', '/juliaset.html', {headers: {'Accept-Encoding': 'br, gzip, deflate'}}, 200,
   ({headers, body}) => {
     assert.equal(headers['content-encoding'], 'gzip');
     assert.match(headers.vary, /Accept-Encoding/);
     assert.ok(body.length < PageText.length / 10, `${body.length} bytes gzipped`);
     assert.equal(gunzipSync(body).toString(), PageText);
   }],
  ['no gzip at a weight of 0', '/juliaset.html', {headers: {'Accept-Encoding': 'gzip;q=0, *;q=0'}}, 200,
   ({headers, body}) => {
     assert.equal(headers['content-encoding'], undefined);
     assert.equal(body.toString(), PageText);
   }],
  ['a PNG as it is', '/icon.png', {headers: {'Accept-Encoding': 'gzip'}}, 200, ({headers}) => {
    assert.equal(headers['content-encoding'], undefined);
    assert.equal(headers['content-type'], 'image/png');
  }],
  ['a symlink within the folder', '/same.html', {}, 200, ({body}) => assert.equal(body.toString(), PageText)],
  ['localhost is this server too', '/juliaset.html', {host: 'LocalHost:PORT'}, 200, () => {}],
  // What is refused, and how.
  ['POST', '/juliaset.html', {method: 'POST'}, 405, ({headers}) => assert.equal(headers.allow, 'GET, HEAD')],
  ['a name pointed at 127.0.0.1 by another site', '/juliaset.html', {host: 'attacker.example:PORT'}, 421, () => {}],
  ['another port', '/juliaset.html', {host: '127.0.0.1:1'}, 421, () => {}],
  ['a URL with a host in the path', '//x/juliaset.html', {}, 404, () => {}],
  ['an absolute URL', 'http://127.0.0.1/juliaset.html', {}, 404, () => {}],
  ['a symlink out of the folder', '/passwd', {}, 404, () => {}],
  ['through a symlinked folder out of it', '/out/secret.txt', {}, 404, () => {}],
  ['up and out', '/%2e%2e/outside/secret.txt', {}, 404, () => {}],
  ['a folder', '/sub', {}, 404, () => {}],
  ['not there', '/juliaset.data', {}, 404, () => {}],
  ['a broken escape', '/%E0%A4%A', {}, 400, () => {}],
  ['a file it may not read', '/unreadable.html', {}, 403, () => {}],
];

for (const [name, path, options, status, check] of Cases)
  test(name, async () => {
    const answer = await ask(path, {...options, ...(options.host ? {host: options.host.replace('PORT', port)} : {})});
    assert.equal(answer.status, status, `${path}: ${answer.status}`);
    check(answer);
  });

test('a file over 2 GiB, streamed', async () => {
  const {status, headers, body} = await ask('/big.wasm', {whole: false});
  assert.equal(status, 200);
  assert.equal(headers['content-length'], String(Big));
  assert.ok(body.length > 0);
});

test('a file renamed to and fro while it is asked for: all of it, or 404', async () => {
  const from = join(Folder, 'moving.js');
  const to = join(Folder, 'moved.js');
  const mover = spawn('bash', ['-c', `while :; do mv -f '${from}' '${to}'; mv -f '${to}' '${from}'; done`],
                      {stdio: 'ignore'});
  try {
    const seen = {};
    const deadline = Date.now() + 1500;
    while (Date.now() < deadline) {
      const answers = await Promise.all(Array.from({length: 20}, () => ask('/moving.js')));
      for (const {status, body} of answers) {
        seen[status] = (seen[status] || 0) + 1;
        if (status === 200) assert.equal(body.length, 1700, 'a whole file');
        else assert.equal(status, 404);
      }
    }
    assert.ok(seen[200] > 0, `answers: ${JSON.stringify(seen)}`);
  } finally {
    mover.kill();
  }
});

// Run last: every case above left it serving.
test('still serving', async () => {
  assert.equal(server.exitCode, null, 'the server ended');
  assert.equal((await ask('/juliaset.html')).status, 200);
});
