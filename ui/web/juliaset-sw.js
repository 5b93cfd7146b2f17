// The page's service worker: it keeps one whole version of the page's files, so that a page once
// loaded reloads and draws without the server. The network comes first, past the HTTP cache, so
// that whenever the server answers, what loads is what it serves now (a new build, a test page);
// the kept version only when it does not.
//
// The build writes the version's files and their SHA-256 below (WebAppFiles.cmake): every
// file of the page's folder named juliaset.* or juliaset-*. A new build is a new service worker,
// which keeps its version only once every file has arrived as built and each .wasm validates;
// then it takes over and the older versions go. A broken deploy leaves the kept version as it was.
const Version = '@JULIASET_VERSION@';
const Files = {
@JULIASET_FILES@};
const Kept = `juliaset-${Version}`;
const Page = 'juliaset.html';

const Hex = (digest) => [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');

async function Arrived(file, hash) {
  const response = await fetch(file, {cache: 'no-store'});
  if (response.status !== 200) throw new Error(`${file}: ${response.status}`);
  const bytes = await response.clone().arrayBuffer();
  if (Hex(await crypto.subtle.digest('SHA-256', bytes)) !== hash) throw new Error(`${file} is not the one built`);
  // The module with fused products validates only where relaxed SIMD is (fused-products.js);
  // its digest says that it is the one built.
  if (file.endsWith('.wasm') && !file.endsWith('-fma.wasm') && !WebAssembly.validate(bytes))
    throw new Error(`${file} is damaged`);
  return [file, response];
}

async function Keep() {
  const answers = await Promise.all(Object.entries(Files).map(([file, hash]) => Arrived(file, hash)));
  const cache = await caches.open(Kept);
  try {
    for (const [file, response] of answers) await cache.put(file, response);
  } catch (error) {
    await caches.delete(Kept);
    throw error;
  }
}

// A version that does not arrive whole is not installed: the one before stays.
self.addEventListener('install', (event) => event.waitUntil(Keep().then(() => self.skipWaiting())));
// The page that registered it is offline-ready at once, not only from its next load.
self.addEventListener('activate', (event) => event.waitUntil((async () => {
  for (const name of await caches.keys())
    if (name.startsWith('juliaset') && name !== Kept) await caches.delete(name);
  await self.clients.claim();
})()));

// What the network answers, marked to be kept by no cache of the browser's (whose memory cache
// would otherwise give the next page the script of this one, under headers that let it).
function Unkept(response) {
  if (response.type !== 'basic') return response;
  const headers = new Headers(response.headers);
  headers.set('Cache-Control', 'no-store');
  return new Response(response.body, {status: response.status, statusText: response.statusText, headers});
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    try {
      return Unkept(await fetch(request, {cache: 'no-store'}));
    } catch (error) {
      // Kept under its name alone: a query string names no other file.
      const cache = await caches.open(Kept);
      const options = {ignoreSearch: true, ignoreVary: true};
      const kept = await cache.match(request, options) ||
                   (request.mode === 'navigate' ? await cache.match(Page, options) : undefined);
      if (kept) return kept;
      throw error;
    }
  })());
});
