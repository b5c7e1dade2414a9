// Keeps the page playable offline after the first visit. Every build has its own cache, filled at once
// from the network when its worker installs, so the files a page gets always come from one build; a
// new build's worker takes over and the old cache goes. The build writes the version and the list.
const version = '@SITE_VERSION@';
const cacheName = `kalvo-${version}`;
const files = ["@SITE_FILES@"];
// The voice's files: large, and wanted only by players who switch it on. Kept once fetched.
const later = ["@LATER_FILES@"];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName)
    .then((cache) => cache.addAll(files.map((file) => new Request(file, { cache: 'reload' }))).then(() => keepVoice(cache)))
    .then(() => self.skipWaiting()));
});

// A player who has used the voice keeps it offline through an update: the new build's voice comes along.
async function keepVoice(cache) {
  for (const name of await caches.keys()) {
    if (!name.startsWith('kalvo-') || name === cacheName) continue;
    if (!(await (await caches.open(name)).match(later[later.length - 1]))) continue;
    // Offline now: it comes at its first use, as at the first switch.
    await cache.addAll(later.map((file) => new Request(file, { cache: 'reload' }))).catch(() => {});
    return;
  }
}

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('kalvo-') && name !== cacheName)
                                      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  const keep = later.some((file) => new URL(file, self.registration.scope).href === request.url);
  event.respondWith(caches.open(cacheName).then((cache) => cache.match(request, { ignoreSearch: true })
    .then((cached) => cached || fetch(request).then((response) => {
      if (keep && response.ok) cache.put(request, response.clone());
      return response;
    }))));
});
