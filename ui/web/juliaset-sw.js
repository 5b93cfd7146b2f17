// The page's service worker: it keeps the page's files, so that a page once loaded reloads and
// draws without the server. The network comes first, so that whenever the server answers, what
// loads is what it serves now (a new build, a test page); the kept copy only when it does not.
const Kept = 'juliaset';
const Manifest = 'juliaset.webmanifest';
const Page = 'juliaset.html';

// What the page needs; the icons are the manifest's. A page in one file has no .js or .wasm
// beside it: what is not there is not kept.
async function Keep() {
  const cache = await caches.open(Kept);
  const manifest = await fetch(Manifest).then((r) => r.json()).catch(() => ({icons: []}));
  const files = [Page, 'juliaset.js', 'juliaset.wasm', Manifest, ...manifest.icons.map((icon) => icon.src)];
  await Promise.all(files.map(async (file) => {
    try {
      const response = await fetch(file, {cache: 'no-store'});
      if (response.status === 200) await cache.put(file, response);
    } catch {
      // Kept when it is next fetched.
    }
  }));
}

self.addEventListener('install', (event) => event.waitUntil(Keep().then(() => self.skipWaiting())));
// The page that registered it is offline-ready at once, not only from its next load.
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    try {
      const response = await fetch(request);
      // Whole answers only: the cache takes no partial one.
      if (response.status === 200) {
        const copy = response.clone();
        event.waitUntil(caches.open(Kept).then((cache) => cache.put(request, copy)));
      }
      return response;
    } catch (error) {
      const cache = await caches.open(Kept);
      const options = {ignoreSearch: true, ignoreVary: true};
      const kept = await cache.match(request, options) ||
                   (request.mode === 'navigate' ? await cache.match(Page, options) : undefined);
      if (kept) return kept;
      throw error;
    }
  })());
});
