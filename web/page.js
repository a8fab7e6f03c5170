// The hosting page's side of the game: the page functions the game calls by name, the portal
// SDK's operations and events, the full-screen button, the splash and its bar, the service
// worker, and the game's start. A portal that embeds the game defines `window.lodgeAdverts`
// (its advert functions by name) and `window.lodgePortal` (its SDK: showAd, showRewardedAd,
// preloadRewardedAd) before this file; it sends the SDK's events with
// `LodgePage.game.portalEvent(name, value)`.
(function () {
  'use strict';
  // The start's steps are marked on the page's clock ("lodge: page", "lodge: code", and in the
  // game's module "lodge: main", "lodge: started", "lodge: saves"), for the browser's own
  // profiler and bench/web_bench.mjs.
  var mark = function (name) {
    if (window.performance && performance.mark) performance.mark('lodge: ' + name);
  };
  mark('page');
  var adverts = ['gd_ad_fun', 'a4g_ad_fun', 'adinplay_ad_fun', 'cpm_ad_fun'];

  function pageFunctions() {
    var own = window.lodgeAdverts || {};
    var functions = {};
    adverts.forEach(function (name) {
      if (typeof own[name] === 'function') {
        functions[name] = function () { return own[name](); };
      } else if (!window.lodgeAdverts) {
        // No portal around the game: an advert request is only told to the page's listeners.
        functions[name] = function () {
          window.dispatchEvent(new CustomEvent('lodge-advert', { detail: name }));
        };
      }
    });
    if (typeof own.SyncFiles === 'function') functions.SyncFiles = own.SyncFiles;
    return functions;
  }

  // What the packer wrote into the page: the build's version, and every file the title needs
  // with its size. A page of a portal's own may have none; the game then fetches as it goes.
  var site = null;
  try {
    var block = document.getElementById('lodge-site');
    if (block) site = JSON.parse(block.textContent);
  } catch (e) {
    site = null;
  }

  // The title's files, asked for at once (the page's preload links have begun them) and counted
  // as their bytes arrive, so the bar moves from the first bytes on. The game takes them from
  // here instead of asking again.
  var fetched = {};
  var progress = { done: 0, total: 0, listeners: [] };
  function counted(url, bytes) {
    progress.total += bytes;
    return fetch(url, { credentials: 'same-origin' }).then(function (r) {
      if (!r.ok) throw new Error('HTTP ' + r.status);
      if (!r.body || !r.body.getReader) {
        return r.arrayBuffer().then(function (b) { moved(b.byteLength); return b; });
      }
      var reader = r.body.getReader(), parts = [], got = 0;
      function more() {
        return reader.read().then(function (step) {
          if (step.done) return;
          parts.push(step.value);
          got += step.value.byteLength;
          moved(step.value.byteLength);
          return more();
        });
      }
      return more().then(function () {
        var all = new Uint8Array(got), at = 0;
        parts.forEach(function (p) { all.set(p, at); at += p.byteLength; });
        return all.buffer;
      });
    });
  }
  function moved(n) {
    progress.done += n;
    progress.listeners.forEach(function (f) { f(); });
  }
  if (site && site.title && window.fetch) {
    site.title.forEach(function (t) {
      // The game's script arrives by its own tag; it counts once it has run.
      if (/\.js$/.test(t.url)) {
        progress.total += t.bytes;
        progress.script = t.bytes;
        return;
      }
      var bytes = fetched[t.url] = counted(t.url, t.bytes);
      // A failed early fetch is the game's to report when it asks for the file.
      bytes.catch(function () {});
      if (/\.png$/.test(t.url) && typeof Image === 'function' && window.URL && URL.createObjectURL) {
        // An image element, as the game's other pictures: decoded off the page's thread (and,
        // as measured, done sooner than a bitmap while the game's start keeps the page busy),
        // its pixels let go and decoded again when memory is short.
        bytes.picture = ahead(bytes.then(function (b) {
          var img = new Image();
          img.src = URL.createObjectURL(new Blob([b], { type: 'image/png' }));
          return img.decode().then(function () { return img; });
        }));
      } else if (/\.wasm$/.test(t.url) && typeof WebAssembly === 'object') {
        bytes.compiled = ahead(bytes.then(function (b) { return WebAssembly.compile(b); }));
      } else if (/\.woff2$/.test(t.url) && typeof FontFace === 'function') {
        bytes.face = ahead(bytes.then(function (b) {
          return new FontFace('LodgeText', b).load();
        }));
      }
    });
  }

  // The game's code compiled, the title's pictures decoded and its font read as their bytes
  // arrive, off the page's thread, while the page's scripts run and the game loads its scene:
  // the game then finds them ready (`ready`, once done) instead of waiting for work it would
  // only start when it asks. A failure is the game's to meet, asking in its own way.
  function ahead(work) {
    work.then(function (value) { work.ready = value; }, function () {});
    return work;
  }

  // The saves' store, opened as the page starts (the first opening in a profile takes a good
  // while, longer on a phone) while the game's code still arrives, and handed to the game's
  // file system, laid out as that file system lays it out (Emscripten's IDBFS: version 21, one
  // table of files by path with an index of their times). The game opens the store itself
  // should its file system want another layout. A promise of {db, empty}: `empty` when the
  // store was made just now (a first visit), so there is nothing to read back.
  function openSaves() {
    return new Promise(function (done) {
      var req, made = false;
      try {
        req = indexedDB.open('/save', 21);
      } catch (e) {
        return done(null);
      }
      req.onupgradeneeded = function (e) {
        made = e.oldVersion === 0;
        var files = req.result.objectStoreNames.contains('FILE_DATA')
                        ? req.transaction.objectStore('FILE_DATA')
                        : req.result.createObjectStore('FILE_DATA');
        if (!files.indexNames.contains('timestamp')) {
          files.createIndex('timestamp', 'timestamp', { unique: false });
        }
      };
      req.onsuccess = function () { done({ db: req.result, empty: made }); };
      req.onerror = function (e) {
        e.preventDefault();
        done(null);  // the game's own opening says why
      };
    });
  }
  var saves = site && window.indexedDB ? openSaves() : null;

  // The splash's bar: bytes arrived of the bytes the title needs.
  function showProgress(bar, status) {
    var shown = -1;
    function draw() {
      if (!progress.total) return;
      var part = Math.min(1, progress.done / progress.total);
      var pct = Math.floor(part * 100);
      if (pct === shown) return;
      shown = pct;
      bar.firstElementChild.style.width = (part * 100).toFixed(1) + '%';
      bar.setAttribute('aria-valuenow', String(pct));
      status.textContent = 'Loading\u2026 ' + pct + ' %';
    }
    progress.listeners.push(draw);
    draw();
  }

  // The bar moves from the page's first bytes on, while the game's script still arrives.
  if (document.getElementById('bar') && document.getElementById('status')) {
    showProgress(document.getElementById('bar'), document.getElementById('status'));
  }

  // The service worker keeps the game playable offline. A page inside a frame, or one with a
  // portal's SDK, belongs to its portal: the worker runs there only when the portal asks for it
  // (`worker: true`, `window.lodgeWorker = true` or the address's `?worker=1`); anyone may turn
  // it off the same ways with false or 0, which also removes a worker registered before.
  function workerWanted(options) {
    var asked = options.worker;
    if (asked === undefined && window.lodgeWorker !== undefined) asked = window.lodgeWorker;
    var q = new URLSearchParams(window.location.search).get('worker');
    if (asked === undefined && q !== null) asked = q !== '0' && q !== 'false';
    if (asked !== undefined) return !!asked;
    var framed;
    try {
      framed = window.top !== window.self;
    } catch (e) {
      framed = true;
    }
    return !framed && !window.lodgePortal && !window.lodgeAdverts;
  }

  // A new build's worker waits while any game of the old one runs; at a start, before the
  // game's code runs, it is let in (unless another window of the site is open) and the page
  // starts again on the new build. True when the page starts again.
  function takeOverWaiting() {
    var controller = navigator.serviceWorker.controller;
    if (!controller) return Promise.resolve(false);
    return sameBuild(controller).then(function (same) {
      if (same) return navigator.serviceWorker.getRegistration().then(letInWaiting);
      window.location.reload();
      return true;
    }).catch(function () { return false; });
  }

  function letInWaiting(reg) {
    if (!reg || !reg.waiting) return false;
    return new Promise(function (done) {
      var settled = false;
      function settle(taken) {
        if (settled) return;
        settled = true;
        clearTimeout(timer);
        done(taken);
      }
      var channel = new MessageChannel();
      channel.port1.onmessage = function (e) {
        // Refused while another window plays the old build: this one starts on it too.
        if (!e.data) settle(false);
      };
      navigator.serviceWorker.addEventListener('controllerchange', function () {
        // Too late once this start went on without it: the game runs, and keeps its build.
        if (settled) return;
        settle(true);
        window.location.reload();
      });
      // Chromium can stall a handover (a request reaching the old worker while it stops
      // starts it again, and the new one then waits): the start never hangs on it, but goes
      // on with this build, and the new worker comes in once this page is gone.
      var timer = setTimeout(function () { settle(false); }, 3000);
      reg.waiting.postMessage('take-over', [channel.port2]);
    });
  }

  // A new worker can come in while this page loads (let in at an earlier start whose handover
  // stalled): the page then is the old build's, its files may come from the new one, and it
  // starts again on the new build before any of its code runs. Once per build, so a worker
  // that answers wrong cannot make the page start for ever; a worker that does not answer
  // is taken as this build's.
  function sameBuild(controller) {
    return new Promise(function (done) {
      var channel = new MessageChannel();
      var timer = setTimeout(function () { done(true); }, 1000);
      channel.port1.onmessage = function (e) {
        clearTimeout(timer);
        var key = 'lodge-started-again-for';
        if (e.data === LodgePage.version || !LodgePage.version) return done(true);
        try {
          if (sessionStorage.getItem(key) === e.data) return done(true);
          sessionStorage.setItem(key, e.data);
        } catch (err) {
          return done(true);
        }
        done(false);
      };
      controller.postMessage('version', [channel.port2]);
    });
  }

  // Phones. The game is drawn for a screen held sideways; held upright it would be a strip a
  // quarter of the screen high, so a prompt to turn the phone covers it and the game waits
  // (held: no time passes, no sound, no input) until the phone is turned back. A touch screen's
  // first tap also asks for full screen where the browser allows it: not in a frame whose page
  // did not allow it, not on a portal's page unless its `lodgePortal.fullscreen` is true.
  function phone(canvas, box, options, hold) {
    // A finger as the main pointer: a laptop's touch screen beside its mouse and keyboard is
    // no phone, and its tall window of the game no reason to hold the game.
    if (!window.matchMedia('(pointer: coarse)').matches) return;
    var turn = document.createElement('div');
    turn.className = 'lodge-turn';
    turn.setAttribute('role', 'alert');
    // Above the game's strip the icon and the words, below it the line that says it waits;
    // the strip between shows the paused game, dimmed.
    turn.style.cssText = 'position:absolute;inset:0;z-index:10;display:none;flex-direction:column;' +
      'background:rgba(8,6,5,0.6);color:#e8d3a6;font:600 26px/1.3 sans-serif;text-align:center;' +
      'touch-action:none;user-select:none;-webkit-user-select:none;box-sizing:border-box;' +
      // As the game's own box: the paused strip between the words is the game's.
      'padding:env(safe-area-inset-top,0px) env(safe-area-inset-right,0px) ' +
      'env(safe-area-inset-bottom,0px) env(safe-area-inset-left,0px)';
    var part = 'flex:1;display:flex;flex-direction:column;align-items:center;padding:16px;' +
               'background:#0c0907;';
    turn.innerHTML =
      '<div style="' + part + 'justify-content:flex-end;gap:14px">' +
      '<svg viewBox="0 0 120 84" width="132" height="92" aria-hidden="true" fill="none" ' +
      'stroke="currentColor" stroke-width="4" stroke-linecap="round" stroke-linejoin="round">' +
      '<rect x="8" y="22" width="30" height="54" rx="5" opacity="0.4"/>' +
      '<rect x="54" y="42" width="58" height="32" rx="5"/><path d="M104 53v10"/>' +
      '<path d="M22 14C36 2 66 2 80 30"/><path d="M80 30l-9-4M80 30l3-9"/></svg>' +
      '<div>Turn your phone</div></div>' +
      '<div style="height:min(56.25vw,60%)"></div>' +
      '<div style="' + part + 'justify-content:flex-start;font-weight:400;font-size:18px;' +
      'color:#c9b48a">The lodge is played sideways.<br>The game waits until you turn it.</div>';
    box.appendChild(turn);
    // The page's own shape says it, whatever the phone reports as its orientation; it is
    // asked again at every change of it.
    var portrait = window.matchMedia('(orientation: portrait)');
    var check = function () {
      var on = portrait.matches;
      turn.style.display = on ? 'flex' : 'none';
      hold('upright', on);
    };
    if (portrait.addEventListener) portrait.addEventListener('change', check);
    window.addEventListener('resize', check);
    window.addEventListener('orientationchange', check);
    check();

    var portal = window.lodgePortal;
    var wanted = options.fullscreen !== false && (!portal || portal.fullscreen === true);
    var first = function (e) {
      // A finger's release is what the browser counts as the player's gesture.
      if (e.pointerType !== 'touch') return;
      canvas.removeEventListener('pointerup', first);
      turn.removeEventListener('pointerup', first);
      if (!wanted || !document.fullscreenEnabled || document.fullscreenElement) return;
      box.requestFullscreen({ navigationUI: 'hide' }).then(function () {
        // Some phones turn the page sideways on request once it is full screen.
        if (screen.orientation && screen.orientation.lock)
          return screen.orientation.lock('landscape');
      }).catch(function () {});
    };
    canvas.addEventListener('pointerup', first);
    // A tap on the prompt too: where the phone turns a full-screen page sideways on request,
    // the game is then the right way round for the player to turn to.
    turn.addEventListener('pointerup', first);
  }

  // What holds the game, by reason (the phone upright, the page out of sight): held while any
  // does. Out of sight the page gets no frames, so no time passes, but its sound would play on
  // behind another app or a locked screen until the browser stops the page.
  function holder() {
    var reasons = {}, game = null;
    var apply = function () {
      if (!game) return;
      game.hold(Object.keys(reasons).some(function (k) { return reasons[k]; }));
    };
    var hold = function (reason, on) {
      reasons[reason] = on;
      apply();
    };
    var seen = function () { hold('hidden', document.visibilityState === 'hidden'); };
    document.addEventListener('visibilitychange', seen);
    seen();
    // The game arrives later than the page: it is held at once if it must be then.
    hold.game = function (g) {
      game = g;
      apply();
    };
    return hold;
  }

  var offlineDone;
  var LodgePage = {
    game: null,
    version: site ? site.version : null,
    // Resolves once the worker holds this build whole (the game then starts with no network),
    // or to false when there is none.
    offline: new Promise(function (done) { offlineDone = done; }),
    start: function (options) {
      options = options || {};
      var canvas = options.canvas || document.getElementById('canvas');
      var status = document.getElementById('status');
      var splash = document.getElementById('splash');
      var full = document.getElementById('full');
      var hold = holder();
      phone(canvas, canvas.parentElement || document.body, options, hold);
      // A finger held still on the game is the game's press, not the browser's menu.
      canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
      // Where the page can have no full screen (an iPhone's browser, a frame whose page did not
      // allow it) or has it for good (installed, as an app that fills the screen), the button
      // would do nothing when tapped: it is not shown.
      var installed = window.matchMedia && matchMedia('(display-mode: fullscreen)').matches;
      var box = canvas.parentElement || canvas;
      if (full && (!document.fullscreenEnabled || !box.requestFullscreen || installed)) {
        full.hidden = true;
      } else if (full) {
        full.addEventListener('click', function () {
          if (document.fullscreenElement) document.exitFullscreen();
          else box.requestFullscreen().catch(function () {});
          canvas.focus();
        });
        // In full screen the button offers the way back: corners pointing in, and its words.
        var fullIcon = function () {
          var on = !!document.fullscreenElement;
          var path = full.querySelector('path');
          if (path)
            path.setAttribute('d', on ? 'M9 4v5H4M20 9h-5V4M15 20v-5h5M4 15h5v5'
                                      : 'M4 9V4h5M15 4h5v5M20 15v5h-5M9 20H4v-5');
          full.title = on ? 'Leave full screen' : 'Full screen';
          full.setAttribute('aria-label', full.title);
        };
        document.addEventListener('fullscreenchange', fullIcon);
      }
      if (progress.script) moved(progress.script);  // the tag before this call has run

      var worker = 'serviceWorker' in navigator && site && window.isSecureContext;
      var wanted = worker && workerWanted(options);
      if (worker && !wanted) {
        navigator.serviceWorker.getRegistration().then(function (reg) {
          if (reg) reg.unregister();
        }).catch(function () {});
      }
      var ready = wanted ? takeOverWaiting() : Promise.resolve(false);

      var config = {
        lodge: {
          canvas: canvas,
          base: options.game || 'content/hollow_lodge/',
          page: pageFunctions(),
          portal: window.lodgePortal || null,
          fetched: fetched,
          saves: saves,
          fonts: (site && site.fonts) || {},
        },
        print: function (line) { console.log(line); },
        printErr: function (line) { console.error(line); },
      };
      var wasm = fetched['hollow_lodge.wasm'];
      if (wasm) {
        config.instantiateWasm = function (imports, ok) {
          (wasm.compiled || Promise.reject()).then(function (module) {
            return WebAssembly.instantiate(module, imports).then(function (instance) {
              return { instance: instance, module: module };
            });
          }, function () {
            // Compiled again from the bytes, which says what is wrong with them.
            return wasm.then(function (bytes) { return WebAssembly.instantiate(bytes, imports); });
          }).then(function (r) {
            mark('code');
            ok(r.instance, r.module);
          }, function (e) {
            if (status) status.textContent = 'The game could not start: ' + e;
          });
          return {};
        };
      }
      return ready.then(function (restarting) {
        if (restarting) return new Promise(function () {});  // the new build's page takes over
        return createHollowLodge(config);
      }).then(function (game) {
        LodgePage.game = game;
        hold.game(game);
        // The portal's routing needs the site the game is played on.
        game.kiln_call(window.location.hostname);
        canvas.focus();
        // The splash goes once the title is drawn; the worker fills its cache behind it.
        (function playing() {
          var failed = document.querySelector('.lodge-failure');
          if (!failed && game.status().phase !== 'playing') return setTimeout(playing, 50);
          var icon = document.querySelector('link[data-lodge-icon]');
          if (icon) icon.href = icon.getAttribute('data-lodge-icon');
          if (splash) {
            splash.classList.add('gone');
            setTimeout(function () { splash.remove(); }, 200);
          }
          var offline = wanted && !failed ? register() : Promise.resolve(false);
          offline.then(function (active) {
            if (active) tidy();
          });
          offlineDone(offline);
        })();
        return game;
      }, function (e) {
        if (status) status.textContent = 'The game could not start: ' + e;
        offlineDone(false);
        throw e;
      });
    },
  };

  // This build plays, under its own worker: the caches of older builds can go.
  function tidy() {
    var controller = navigator.serviceWorker.controller;
    if (controller) controller.postMessage({ tidy: LodgePage.version });
  }

  function register() {
    return navigator.serviceWorker.register('sw.js').then(function () {
      return navigator.serviceWorker.ready;
    }).then(function (reg) {
      return !!reg.active;
    }).catch(function (e) {
      console.warn('[warning] offline play: the service worker did not start: ' + e);
      return false;
    });
  }
  window.LodgePage = LodgePage;
})();
