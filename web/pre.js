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
  // A record of the store that is neither a file nor a folder (a pipe, a device: a profile
  // damaged or written by hand) would stop the file system's read-back halfway, and the game
  // would start without its save and then write a fresh one over it. Such records go first.
  // A folder where the save belongs is moved aside by the game itself.
  dropStrangeRecords(function () {
    FS.syncfs(true, function (err) {
      if (err) console.warn('[warning] saves: cannot read the browser store: ' + err);
      removeRunDependency('lodge-saves');
    });
  });

  FS.mkdir('/game');
  ['scene.json', 'manifest.json'].forEach(function (name) {
    var dep = 'lodge-' + name;
    addRunDependency(dep);
    fetch(base + name, { credentials: 'same-origin' })
      .then(function (r) {
        if (!r.ok) throw new Error('HTTP ' + r.status);
        return r.arrayBuffer();
      })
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

// Deletes the records of the saves' store that are neither files nor folders, then calls `done`
// (also when the store cannot be opened: the read-back then says why).
function dropStrangeRecords(done) {
  var req;
  try {
    req = indexedDB.open('/save');
  } catch (e) {
    return done();
  }
  req.onerror = function () { done(); };
  req.onupgradeneeded = function () {};  // a new store: the file system makes its tables
  req.onsuccess = function () {
    var db = req.result;
    if (!db.objectStoreNames.contains('FILE_DATA')) {
      db.close();
      return done();
    }
    var tx = db.transaction('FILE_DATA', 'readwrite');
    var kind = function (mode) { return mode & 61440; };  // S_IFMT
    tx.objectStore('FILE_DATA').openCursor().onsuccess = function (e) {
      var cursor = e.target.result;
      if (!cursor) return;
      var v = cursor.value;
      if (!v || (kind(v.mode) !== 32768 && kind(v.mode) !== 16384)) {  // S_IFREG, S_IFDIR
        console.warn('[warning] saves: the browser store held ' + cursor.key +
                     ', which is no file; it is dropped');
        cursor.delete();
      }
      cursor.continue();
    };
    tx.oncomplete = tx.onerror = tx.onabort = function () {
      db.close();
      done();
    };
  };
}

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
