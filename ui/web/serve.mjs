// Serves the files of one folder, nothing above it, on a free port of 127.0.0.1 only.
// As a program: node serve.mjs <folder> [<page>] serves the folder and prints the page's URL.
import {readFileSync, statSync} from 'node:fs';
import {createServer} from 'node:http';
import {extname, join, normalize, resolve, sep} from 'node:path';
import {fileURLToPath} from 'node:url';

const ContentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  // Browsers compile a module while it loads only when it comes as this.
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

export function serve(folder) {
  const root = resolve(folder);
  const server = createServer((request, response) => {
    let path = null;
    try {
      path = normalize(join(root, decodeURIComponent(new URL(request.url, 'http://x').pathname)));
      if (!path.startsWith(root + sep) || !statSync(path).isFile()) path = null;
    } catch {
      path = null;
    }
    if (path === null || request.method !== 'GET') {
      response.writeHead(path === null ? 404 : 405).end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': ContentTypes[extname(path)] || 'application/octet-stream',
      'Cache-Control': 'no-store',
    });
    response.end(readFileSync(path));
  });
  return new Promise((done, fail) => {
    server.on('error', fail);
    server.listen(0, '127.0.0.1', () => done({server, url: `http://127.0.0.1:${server.address().port}/`}));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [folder, page = 'juliaset.html'] = process.argv.slice(2);
  const {url} = await serve(folder);
  console.log(`juliaset is served at ${url}${page} (Ctrl+C ends it)`);
}
