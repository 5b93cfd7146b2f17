// The page server as a program, run as an unprivileged user (as root would read any file),
// asked what a browser asks and what an attacker might: each case's answer, and a server that
// still answers after all of them.
// Usage: node server-test.mjs
import {spawn, spawnSync} from 'node:child_process';
import {createHash} from 'node:crypto';
import {chmodSync, copyFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync, symlinkSync, truncateSync,
        writeFileSync} from 'node:fs';
import {request} from 'node:http';
import {connect} from 'node:net';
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
// A page with a script and a style of its own, and one it loads.
const InlineScript = "\n  document.title = 'inline';\n";
const InlineStyle = '\n  body { margin: 0; }\n';
const PageWithInline = `<!doctype html><style>${InlineStyle}</style><script>${InlineScript}</script>` +
                       '<script src="page.js"></script>';
// The server's own limits, as its documentation states them.
const IdleSeconds = 5;
const MaxConnections = 128;

let server;
let port;

// One answer: status, headers and body; fails within seconds, saying what was asked.
function ask(path, {method = 'GET', host = `127.0.0.1:${port}`, headers = {}, whole = true, timeout = 5000} = {}) {
  return new Promise((resolve, reject) => {
    const call = request({host: '127.0.0.1', port, method, path, setHost: false, agent: false,
                          headers: {Host: host, ...headers}, timeout}, (response) => {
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
    call.on('timeout', () => call.destroy(new Error(`${method} ${path}: no answer within ${timeout / 1000} s`)));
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
  writeFileSync(join(Folder, 'inline.html'), PageWithInline);
  spawnSync('mkfifo', [join(Folder, 'fifo')]);
  if (process.getuid() === 0) spawnSync('mknod', [join(Folder, 'zero'), 'c', '1', '5']);
  // Beside the folder, with its name and more: outside it all the same.
  mkdirSync(join(Scratch, 'page-x'));
  writeFileSync(join(Scratch, 'page-x', 'secret.txt'), 'not to be served either\n');
  symlinkSync('../page-x', join(Folder, 'sibling'));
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
  ['a page runs its own inline script and style, by their hashes, and nothing from elsewhere', '/inline.html', {}, 200,
   ({headers}) => {
     const policy = Object.fromEntries(headers['content-security-policy'].split(';').map((d) => {
       const [name, ...values] = d.trim().split(/\s+/);
       return [name, values];
     }));
     const hash = (text) => `'sha256-${createHash('sha256').update(text).digest('base64')}'`;
     assert.deepEqual(policy['default-src'], ["'none'"]);
     assert.deepEqual(policy['script-src'], ["'self'", "'wasm-unsafe-eval'", hash(InlineScript)]);
     assert.deepEqual(policy['style-src'], ["'self'", hash(InlineStyle)]);
     assert.deepEqual(policy['frame-ancestors'], ["'none'"]);
   }],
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
  ['into a sibling folder whose name starts with the folder\'s', '/sibling/secret.txt', {}, 404, () => {}],
  ['a FIFO', '/fifo', {}, 404, () => {}],
  ...(process.getuid() === 0 ? [['a device', '/zero', {}, 404, () => {}]] : []),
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

// A raw connection to the server: what it is sent, and when the server ends it.
function open() {
  const socket = connect({host: '127.0.0.1', port});
  socket.on('error', () => {});
  socket.ended = new Promise((resolve) => socket.once('close', resolve));
  return new Promise((resolve, reject) => {
    socket.once('connect', () => resolve(socket));
    socket.once('error', reject);
  });
}
const get = (path) => `GET ${path} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A client that asks as a browser does gets its answer, whatever else is going on: within
// milliseconds on an idle machine; the deadline leaves room for a machine busy with other
// tests. (What shows each abuse handled is checked beside it: the files and connections the
// server holds.)
async function expectServed(during) {
  const started = Date.now();
  const answer = await ask('/juliaset.html', {timeout: 3000});
  assert.equal(answer.status, 200, `during ${during}`);
  assert.equal(answer.body.toString(), PageText, `during ${during}`);
  console.log(`served in ${Date.now() - started} ms`); return Date.now() - started;
}

// The files of the folder the server holds open now.
function openFiles() {
  const folder = `/proc/${server.pid}/fd`;
  return readdirSync(folder).filter((fd) => {
    try {
      return readlinkSync(join(folder, fd)).startsWith(Folder);
    } catch {
      return false;
    }
  }).length;
}

test('requests for a FIFO neither hold the server nor wait', async () => {
  const answers = Promise.all(Array.from({length: 8}, () => ask('/fifo')));
  await expectServed('8 requests for a FIFO');
  for (const {status} of await answers) assert.equal(status, 404);
});

test('3000 pipelined requests are answered one at a time, in turn', async () => {
  const abuser = await open();
  // Never read: the first answer fills what the connection holds, the rest wait their turn.
  abuser.pause();
  abuser.write(get('/juliaset.html').repeat(3000));
  let most = 0;
  for (const deadline = Date.now() + 500; Date.now() < deadline; await sleep(20)) most = Math.max(most, openFiles());
  await expectServed('3000 pipelined requests on another connection');
  assert.ok(most <= 1, `${most} of the folder's files were open at once`);
  abuser.destroy();

  // Read, pipelined answers come whole and in the order asked.
  const reader = await open();
  const paths = ['/inline.html', '/icon.png', '/juliaset.html', '/icon.png', '/nothing.html', '/inline.html'];
  const received = [];
  reader.on('data', (chunk) => received.push(chunk));
  reader.write(paths.map(get).join(''));
  const statuses = await waitFor(`answers to ${paths.length} pipelined requests`, 5, () => {
    const text = Buffer.concat(received).toString('latin1');
    const seen = [...text.matchAll(/HTTP\/1\.1 (\d{3})/g)].map((m) => Number(m[1]));
    return seen.length === paths.length && text.endsWith(PageWithInline) ? seen : {wait: seen};
  });
  assert.deepEqual(statuses, [200, 200, 200, 200, 404, 200]);
  reader.destroy();
});

async function waitFor(what, seconds, check) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    const last = check();
    if (!(last && typeof last === 'object' && 'wait' in last)) return last;
    assert.ok(Date.now() < deadline, `waited ${seconds} s for ${what}; last seen: ${JSON.stringify(last.wait)}`);
    await sleep(20);
  }
}

// The server's time on the processor so far, in clock ticks.
const busy = () => readFileSync(`/proc/${server.pid}/stat`, 'utf8').split(') ')[1].split(' ').slice(11, 13).map(Number)
  .reduce((a, b) => a + b);

// Until the server has done nothing for a while: what it had to do for the clients is done.
async function settled() {
  let last = busy();
  for (const deadline = Date.now() + 10000; ; ) {
    await sleep(300);
    const now = busy();
    if (now === last) return;
    assert.ok(Date.now() < deadline, `the server was still busy after 10 s: ${now} ticks`);
    last = now;
  }
}

// The sockets the server holds now: its connections, and its listening socket and standard
// output and error.
const sockets = () => readdirSync(`/proc/${server.pid}/fd`).filter((fd) => {
  try {
    return readlinkSync(`/proc/${server.pid}/fd/${fd}`).startsWith('socket:');
  } catch {
    return false;
  }
}).length;

test('clients that send or read nothing are ended, and do not keep others out', async () => {
  // (A connection of a test before may still be open here, and close meanwhile.)
  const others = sockets();
  const connections = () => sockets() - others;
  // 300 that ask for a large file and never read it: more than the server keeps at once.
  const readers = [];
  for (let i = 0; i < 300; ++i) {
    const socket = await open();
    socket.pause();
    socket.write(get('/big.wasm'));
    readers.push(socket);
  }
  // Ones that send nothing, and ones that send their request a byte at a time.
  const silent = await Promise.all(Array.from({length: 10}, open));
  const slow = await Promise.all(Array.from({length: 10}, open));
  const request = get('/juliaset.html');
  const dripping = setInterval(() => {
    for (const socket of slow) socket.write(request[(socket.sent = (socket.sent || 0) + 1) % request.length]);
  }, 200);
  const all = [...readers, ...silent, ...slow];
  try {
    // What the readers do not read fills their connections first, megabytes each, which takes
    // the server a moment; then they only hold their connections.
    await waitFor('the server to hold no more connections than it keeps', 5, () =>
      connections() <= MaxConnections || {wait: connections()});
    await settled();
    await expectServed('300 clients that do not read, 10 that send nothing and 10 that send slowly');
    await waitFor(`every connection that sends or reads nothing to be ended`, 3 * IdleSeconds, () =>
      connections() <= 0 || {wait: `${connections()} connections`});
  } finally {
    clearInterval(dripping);
    for (const socket of all) socket.destroy();
  }
});

// Run last: every case above left it serving.
test('still serving', async () => {
  assert.equal(server.exitCode, null, 'the server ended');
  assert.equal((await ask('/juliaset.html')).status, 200);
});
