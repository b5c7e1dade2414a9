// Keeps the page playable offline after the first visit: every file of the site is answered from the
// cache at once and refreshed from the network behind it, so the next visit has the newest.
const cacheName = 'kalvo';
const files = ['./', 'index.html', 'style.css', 'app.js', 'sound.js', 'strings.js', 'kalvo.js', 'kalvo.wasm',
               'sounds.dat', 'kalvo.svg', 'manifest.webmanifest'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith(caches.open(cacheName).then(async (cache) => {
    const cached = await cache.match(request, { ignoreSearch: true });
    const fresh = fetch(request).then((response) => {
      if (response.ok) cache.put(request, response.clone());
      return response;
    });
    if (cached) {
      event.waitUntil(fresh.catch(() => {}));
      return cached;
    }
    return fresh;
  }));
});
