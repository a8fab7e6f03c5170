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

  var LodgePage = {
    game: null,
    start: function (options) {
      options = options || {};
      var canvas = options.canvas || document.getElementById('canvas');
      var status = document.getElementById('status');
      var full = document.getElementById('full');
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
