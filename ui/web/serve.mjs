// Serves the files of one folder, nothing outside it, on a free port of 127.0.0.1 only.
// As a program: node serve.mjs <folder> [<page>] serves the folder and prints the page's URL.
import {createHash} from 'node:crypto';
import {constants, promises as fs} from 'node:fs';
import {createServer} from 'node:http';
import {extname, join, normalize, resolve, sep} from 'node:path';
import {pipeline, Readable} from 'node:stream';
import {fileURLToPath} from 'node:url';
import {createGzip} from 'node:zlib';

const ContentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  // Browsers compile a module while it loads only when it comes as this.
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};
// PNG is compressed already.
const Compressible = new Set(['.html', '.js', '.wasm', '.webmanifest']);
const Page = 'juliaset.html';
// A connection that moves no byte for this long is ended, as is one whose request has not come
// whole by then: a client that sends or reads nothing holds nothing for long.
const IdleSeconds = 5;
// Connections at once; past that, the oldest makes room for the new one, so that a flood of
// them cannot keep a client out.
const MaxConnections = 128;
// An HTML file is read whole to let its own inline scripts and styles run; one larger is sent
// as it is, and its inline scripts do not run.
const MaxInlineChecked = 16 * 1024 * 1024;

// Whether the client takes gzip: named, or by "*", with a weight above 0.
function AcceptsGzip(header = '') {
  let star = false;
  for (const part of header.split(',')) {
    const [coding, ...parameters] = part.trim().toLowerCase().split(';');
    const q = parameters.map((p) => p.trim()).find((p) => p.startsWith('q='));
    const weighted = q === undefined || Number(q.slice(2)) > 0;
    if (coding === 'gzip') return weighted;
    if (coding === '*') star = weighted;
  }
  return star;
}

const Status = (error) =>
  ({ENOENT: 404, ENOTDIR: 404, ELOOP: 404, ENAMETOOLONG: 404, EACCES: 403, EPERM: 403})[error.code] || 500;

// What a page may load and run: its own files, its WebAssembly, the icon made from the
// program's resources, and the inline scripts and styles of the page itself, by their hashes
// (the page in one file fetches its WebAssembly from a data: URL).
function Policy(html = '') {
  const hashes = (tag) => [...html.matchAll(new RegExp(`<${tag}(?=[\\s>])[^>]*>([\\s\\S]*?)</${tag}`, 'gi'))]
    .filter(([, body]) => body !== '')
    .map(([, body]) => ` 'sha256-${createHash('sha256').update(body).digest('base64')}'`).join('');
  return `default-src 'none'; script-src 'self' 'wasm-unsafe-eval'${hashes('script')}; style-src 'self'${hashes('style')}; ` +
         `img-src 'self' blob:; connect-src 'self' data:; manifest-src 'self'; worker-src 'self'; ` +
         `base-uri 'none'; form-action 'none'; frame-ancestors 'none'`;
}

export async function serve(folder) {
  // Symlinks are followed, but only to what lies inside the real folder.
  const root = await fs.realpath(resolve(folder));
  let hosts = new Set();

  // The file a request's path names, open; or the status that answers it.
  async function Open(target) {
    // Only a path: an absolute URL or "//host/..." names another server.
    if (!target.startsWith('/') || target.startsWith('//')) return {status: 404};
    let path;
    try {
      path = decodeURIComponent(target.split(/[?#]/)[0]);
    } catch {
      return {status: 400};
    }
    if (path.includes('\0')) return {status: 400};
    if (path === '/') path = '/' + Page;
    let file = null;
    try {
      const real = await fs.realpath(normalize(join(root, path)));
      if (!real.startsWith(root + sep)) return {status: 404};
      // Read from what was opened, whatever happens to the name after. Opened without waiting,
      // as a FIFO's open would wait for a writer and hold a thread of node's file pool.
      file = await fs.open(real, constants.O_RDONLY | constants.O_NOFOLLOW | constants.O_NONBLOCK);
      const stat = await file.stat();
      if (!stat.isFile()) {
        await file.close();
        return {status: 404};
      }
      return {file, size: stat.size, type: extname(real)};
    } catch (error) {
      await file?.close().catch(() => {});
      return {status: Status(error)};
    }
  }

  async function Answer(request, response) {
    if (!hosts.has((request.headers.host || '').toLowerCase())) return response.writeHead(421).end();
    if (request.method !== 'GET' && request.method !== 'HEAD')
      return response.writeHead(405, {Allow: 'GET, HEAD'}).end();
    const found = await Open(request.url);
    if (found.status) return response.writeHead(found.status).end();
    const {file, size, type} = found;
    // A page's inline scripts and styles run by their hashes: read whole, it names them.
    let whole = null;
    if (type === '.html' && size <= MaxInlineChecked) {
      try {
        whole = await file.readFile();
      } finally {
        await file.close();
      }
    }
    const headers = {
      'Content-Type': ContentTypes[type] || 'application/octet-stream',
      'Cache-Control': 'no-store',
      'X-Content-Type-Options': 'nosniff',
      'Content-Security-Policy': Policy(whole?.toString('utf8')),
    };
    const compressed = Compressible.has(type);
    if (compressed) headers.Vary = 'Accept-Encoding';
    const gzip = compressed && AcceptsGzip(request.headers['accept-encoding']);
    if (gzip) headers['Content-Encoding'] = 'gzip';
    else headers['Content-Length'] = size;
    response.writeHead(200, headers);
    if (request.method === 'HEAD') {
      if (whole === null) await file.close();
      return response.end();
    }
    // Streamed: a file of any size, read as it is sent. An error while reading ends this
    // answer, not the server.
    const stream = whole === null ? file.createReadStream({autoClose: true}) : Readable.from([whole]);
    const done = () => {};
    if (gzip) pipeline(stream, createGzip(), response, done);
    else pipeline(stream, response, done);
  }

  // One request of a connection at a time: a pipelined one waits until the one before it has
  // been answered, so that a client's requests hold one file at a time, not one each.
  async function Serve(request, response) {
    if (request.socket.destroyed) return;
    const answered = new Promise((done) => response.once('close', done));
    try {
      await Answer(request, response);
    } catch {
      if (!response.headersSent) response.writeHead(500).end();
      else response.destroy();
    }
    await answered;
  }

  const turns = new WeakMap();
  const server = createServer({
    headersTimeout: IdleSeconds * 1000,
    requestTimeout: 2 * IdleSeconds * 1000,
    keepAliveTimeout: IdleSeconds * 1000,
    connectionsCheckingInterval: 1000,
  }, (request, response) => {
    const socket = request.socket;
    const turn = (turns.get(socket) || Promise.resolve()).then(() => Serve(request, response));
    turns.set(socket, turn);
  });
  // With no handler of its own, a connection that moves nothing for this long is ended.
  server.setTimeout(IdleSeconds * 1000);
  const connections = new Set();
  server.on('connection', (socket) => {
    connections.add(socket);
    socket.once('close', () => connections.delete(socket));
    if (connections.size > MaxConnections) connections.values().next().value.destroy();
  });
  return new Promise((done, fail) => {
    server.on('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      // A page of another site whose name was pointed at 127.0.0.1 sends its own name.
      hosts = new Set([`127.0.0.1:${port}`, `localhost:${port}`]);
      done({server, url: `http://127.0.0.1:${port}/`});
    });
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [folder, page = Page] = process.argv.slice(2);
  const {url} = await serve(folder);
  console.log(`juliaset is served at ${url}${page} (Ctrl+C ends it)`);
}
