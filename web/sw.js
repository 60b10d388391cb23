// The site's service worker: it keeps the page's own files, so that the page once
// visited, and the installed application, start with no network. The build
// (service_worker.py) writes below every file of the site with the SHA-256 of its
// content, and the cache's name, made from those: a build with any file changed installs
// a cache of its own, checks each file it fills it with against its hash, and once
// active deletes the caches of the builds before it. Only those files, asked for by
// their addresses on this site, are answered from the cache, each from the cache first;
// every other request, of this site or another, goes to the network untouched.
const CacheName = '@CACHE@';
const Files = @FILES@; // the path from this script -> base64 SHA-256 of the file's content
const CachePrefix = 'puissance-';

const Addresses = new Map(Object.entries(Files).map(([path, hash]) => [new URL(path, self.location).href, hash]));

function Base64(buffer) {
  return btoa(String.fromCharCode(...new Uint8Array(buffer)));
}

// The file of this build, checked with the server rather than taken from the browser's
// HTTP cache as it stands; a file whose content is not the build's (a server half way
// through an update) fails the installation, and the previous build's worker stays.
async function Keep(cache, address, hash) {
  const response = await fetch(address, { cache: 'no-cache' });
  if (!response.ok || response.redirected) throw new Error(`${address}: ${response.status}`);
  const content = await response.clone().arrayBuffer();
  if (Base64(await crypto.subtle.digest('SHA-256', content)) !== hash) {
    throw new Error(`${address} is not the file of this build`);
  }
  await cache.put(address, response);
}

self.addEventListener('install', (event) => {
  event.waitUntil(
    (async () => {
      const cache = await caches.open(CacheName);
      await Promise.all([...Addresses].map(([address, hash]) => Keep(cache, address, hash)));
      await self.skipWaiting();
    })(),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys()) {
        if (name.startsWith(CachePrefix) && name !== CacheName) await caches.delete(name);
      }
      await self.clients.claim();
    })(),
  );
});

self.addEventListener('fetch', (event) => {
  const { request } = event;
  const address = new URL(request.url);
  address.hash = ''; // a page's address keeps its fragment here: the character typed in
  if (request.method !== 'GET' || !Addresses.has(address.href)) return;
  event.respondWith(
    (async () => {
      const cache = await caches.open(CacheName);
      return (await cache.match(address.href)) || fetch(request);
    })(),
  );
});
