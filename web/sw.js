// The game's service worker: it keeps the whole site in one cache named by the package's digest,
// so the game starts and plays with no network after one visit, and a new build (a new digest,
// so a new worker) fills a cache of its own beside the old one.
//
// A new worker never takes over a running game: it waits until a page asks it to at its start
// (page.js), before the game's code runs, with no other window of the site open. The old cache
// goes only once a page of the new build plays: a page that started on the old build may still
// be reading its files from it when the new worker comes in.
//
// The packer writes the version and the file list in; the title's files come first in it.
'use strict';
var VERSION = /*lodge-version*/;
var FILES = /*lodge-files*/;  // {title: [...], rest: [...]}, relative to the worker
var CACHE = 'hollow-lodge-' + VERSION;
var PREFIX = 'hollow-lodge-';

function scoped(rel) {
  return new URL(rel, self.registration.scope).href;
}

// Asked again of the server, not taken from the browser's own cache, so the copy is this
// build's; a server that knows the file unchanged answers with no body at all.
function keep(cache, url) {
  return cache.match(url).then(function (hit) {
    if (hit) return;  // from an install cut short before
    return fetch(new Request(url, { cache: 'no-cache', credentials: 'same-origin' })).then(function (r) {
      if (!r.ok) throw new Error(url + ': HTTP ' + r.status);
      return cache.put(url, r);
    });
  });
}

// The title's files before the rest, the rest a few at a time behind them, so a player who
// starts on a slow link is not kept waiting by the art of the last room.
function precache() {
  return caches.open(CACHE).then(function (cache) {
    var rest = FILES.rest.map(scoped);
    return Promise.all(FILES.title.map(function (u) { return keep(cache, scoped(u)); })).then(function () {
      var next = 0;
      function lane() {
        if (next >= rest.length) return Promise.resolve();
        return keep(cache, rest[next++]).then(lane);
      }
      return Promise.all([lane(), lane(), lane(), lane()]);
    });
  });
}

self.addEventListener('install', function (event) {
  event.waitUntil(precache());
});

// What pages ask; a question that wants an answer comes with a port for it.
self.addEventListener('message', function (event) {
  // A page of this build plays: no page can need an older cache any more.
  if (event.data && event.data.tidy === VERSION) {
    return event.waitUntil(caches.keys().then(function (names) {
      return Promise.all(names.filter(function (n) {
        return n.indexOf(PREFIX) === 0 && n !== CACHE;
      }).map(function (n) { return caches.delete(n); }));
    }));
  }
  var answer = event.ports[0];
  if (!answer) return;
  // Which build this worker serves: a page of another one starts again, on this one.
  if (event.data === 'version') return answer.postMessage(VERSION);
  // A page at its start asks the waiting worker in. It comes in only when that page is the
  // site's one window: another window may be running the old build's game.
  if (event.data !== 'take-over') return;
  event.waitUntil(self.clients.matchAll({ type: 'window', includeUncontrolled: true }).then(function (all) {
    var alone = all.length <= 1;
    if (alone) self.skipWaiting();
    answer.postMessage(alone);
  }));
});

self.addEventListener('fetch', function (event) {
  var req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  // The page itself under any query (a portal's or a player's own) is the cached page.
  var url = req.mode === 'navigate' ? req.url.split(/[?#]/)[0] : req.url;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(url).then(function (hit) {
      return hit || fetch(req);
    });
  }));
});
