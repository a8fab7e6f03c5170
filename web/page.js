// The hosting page's side of the game: the page functions the game calls by name, the portal
// SDK's operations and events, the full-screen button, and the game's start. A portal that
// embeds the game defines `window.lodgeAdverts` (its advert functions by name) and
// `window.lodgePortal` (its SDK: showAd, showRewardedAd, preloadRewardedAd) before this file;
// it sends the SDK's events with `LodgePage.game.portalEvent(name, value)`.
(function () {
  'use strict';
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

  // Phones. The game is drawn for a screen held sideways; held upright it would be a strip a
  // quarter of the screen high, so a prompt to turn the phone covers it and the game waits
  // (held: no time passes, no sound, no input) until the phone is turned back. A touch screen's
  // first tap also asks for full screen where the browser allows it: not in a frame whose page
  // did not allow it, not on a portal's page unless its `lodgePortal.fullscreen` is true.
  function phone(canvas, box, options) {
    var touch = navigator.maxTouchPoints > 0 || window.matchMedia('(pointer: coarse)').matches;
    if (!touch) return function () {};
    var turn = document.createElement('div');
    turn.className = 'lodge-turn';
    turn.setAttribute('role', 'alert');
    // Above the game's strip the icon and the words, below it the line that says it waits;
    // the strip between shows the paused game, dimmed.
    turn.style.cssText = 'position:absolute;inset:0;z-index:10;display:none;flex-direction:column;' +
      'background:rgba(8,6,5,0.6);color:#e8d3a6;font:600 26px/1.3 sans-serif;text-align:center;' +
      'touch-action:none;user-select:none;-webkit-user-select:none';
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
    var game = null;
    // The page's own shape says it, whatever the phone reports as its orientation; it is
    // asked again at every change of it.
    var portrait = window.matchMedia('(orientation: portrait)');
    var check = function () {
      var on = portrait.matches;
      turn.style.display = on ? 'flex' : 'none';
      if (game) game.hold(on);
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
      if (!wanted || !document.fullscreenEnabled || document.fullscreenElement) return;
      box.requestFullscreen({ navigationUI: 'hide' }).then(function () {
        // Some phones turn the page sideways on request once it is full screen.
        if (screen.orientation && screen.orientation.lock)
          return screen.orientation.lock('landscape');
      }).catch(function () {});
    };
    canvas.addEventListener('pointerup', first);
    // The game arrives later than the page: it is held at once if the phone is upright then.
    return function (g) {
      game = g;
      check();
    };
  }

  var LodgePage = {
    game: null,
    start: function (options) {
      options = options || {};
      var canvas = options.canvas || document.getElementById('canvas');
      var status = document.getElementById('status');
      var full = document.getElementById('full');
      var phoneGame = phone(canvas, canvas.parentElement || document.body, options);
      if (full) {
        full.addEventListener('click', function () {
          var box = canvas.parentElement || canvas;
          if (document.fullscreenElement) document.exitFullscreen();
          else if (box.requestFullscreen) box.requestFullscreen().catch(function () {});
          canvas.focus();
        });
      }
      return createHollowLodge({
        lodge: {
          canvas: canvas,
          base: options.game || 'content/hollow_lodge/',
          page: pageFunctions(),
          portal: window.lodgePortal || null,
        },
        print: function (line) { console.log(line); },
        printErr: function (line) { console.error(line); },
        // The game's own loading bar takes over once its code has arrived.
        onRuntimeInitialized: function () { if (status) status.remove(); },
      }).then(function (game) {
        LodgePage.game = game;
        phoneGame(game);
        // The portal's routing needs the site the game is played on.
        game.kiln_call(window.location.hostname);
        canvas.focus();
        return game;
      }, function (e) {
        if (status) status.textContent = 'The game could not start: ' + e;
        throw e;
      });
    },
  };
  window.LodgePage = LodgePage;
})();
