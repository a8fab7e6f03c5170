// Runs inside the game's module before main: the saves are mounted and read back from the
// browser's store, and the scene and its asset list are fetched, so the game starts with its
// save and its scene in place. Pictures and sounds come later, by address.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var config = Module['lodge'] || {};
  var base = config.base || 'content/hollow_lodge/';

  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('lodge-saves');
  FS.syncfs(true, function (err) {
    if (err) console.warn('[warning] saves: cannot read the browser store: ' + err);
    removeRunDependency('lodge-saves');
  });

  FS.mkdir('/game');
  ['scene.json', 'manifest.json'].forEach(function (name) {
    var dep = 'lodge-' + name;
    addRunDependency(dep);
    // The page may have asked for the file already, counting its bytes for its bar.
    var early = config.fetched && config.fetched[base + name];
    (early || fetch(base + name, { credentials: 'same-origin' }).then(function (r) {
      if (!r.ok) throw new Error('HTTP ' + r.status);
      return r.arrayBuffer();
    }))
      .then(function (bytes) {
        FS.writeFile('/game/' + name, new Uint8Array(bytes));
      })
      .catch(function (e) {
        // main reports the missing file and shows what it can.
        console.error('[error] cannot fetch ' + base + name + ': ' + e.message);
      })
      .finally(function () {
        removeRunDependency(dep);
      });
  });
});

// What the hosting page may call on the game, each taking plain values.
Module['kiln_call'] = function (domain) {
  Module['ccall']('lodge_web_kiln', null, ['string'], [String(domain)]);
};
// The portal SDK's events: 'resumed', 'paused', 'rewarded_success', 'rewarded_failure',
// 'rewarded_preloaded' (with 1 loaded or 0 not).
Module['portalEvent'] = function (name, value) {
  return Module['ccall']('lodge_web_portal_event', 'number', ['string', 'number'],
                         [String(name), value ? 1 : 0]) === 1;
};
Module['status'] = function () {
  return JSON.parse(Module['ccall']('lodge_web_status', 'string', [], []));
};
Module['node'] = function (path) {
  return JSON.parse(Module['ccall']('lodge_web_node', 'string', ['string'], [String(path)]));
};
