// Serves the files of one folder, nothing outside it, on a free port of 127.0.0.1 only.
// As a program: node serve.mjs <folder> [<page>] serves the folder and prints the page's URL.
import {constants, promises as fs} from 'node:fs';
import {createServer} from 'node:http';
import {extname, join, normalize, resolve, sep} from 'node:path';
import {pipeline} from 'node:stream';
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
      // Read from what was opened, whatever happens to the name after.
      file = await fs.open(real, constants.O_RDONLY | constants.O_NOFOLLOW);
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
    const headers = {
      'Content-Type': ContentTypes[type] || 'application/octet-stream',
      'Cache-Control': 'no-store',
      'X-Content-Type-Options': 'nosniff',
    };
    const compressed = Compressible.has(type);
    if (compressed) headers.Vary = 'Accept-Encoding';
    const gzip = compressed && AcceptsGzip(request.headers['accept-encoding']);
    if (gzip) headers['Content-Encoding'] = 'gzip';
    else headers['Content-Length'] = size;
    response.writeHead(200, headers);
    if (request.method === 'HEAD') {
      await file.close();
      return response.end();
    }
    // Streamed: a file of any size, read as it is sent. An error while reading ends this
    // answer, not the server.
    const stream = file.createReadStream({autoClose: true});
    const done = () => {};
    if (gzip) pipeline(stream, createGzip(), response, done);
    else pipeline(stream, response, done);
  }

  const server = createServer((request, response) => {
    Answer(request, response).catch(() => {
      if (!response.headersSent) response.writeHead(500).end();
      else response.destroy();
    });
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
