// Runs inside the game's module before main: the saves are mounted and read back from the
// browser's store, and the scene and its asset list are fetched, so the game starts with its
// save and its scene in place. Pictures and sounds come later, by address.

// The saves' store is opened once, and early: by the page as it starts (`lodge.saves`, a
// promise of {db, empty}), or else as soon as the module's script has run, while its code is
// still being made ready, by the file system's own opener. The file system keeps it for its
// read-back and its writes.
var lodgeSavesStore = null;  // a promise of the open store, or of null when it cannot open
var lodgeSavesRead = null;   // a promise, kept once the saves are read back (or cannot be)
var lodgeSavesEmpty = false;  // the store was made just now: nothing in it to read back
Module['preInit'] = [].concat(Module['preInit'] || [], [function () {
  var early = (Module['lodge'] || {}).saves;
  lodgeSavesStore = Promise.resolve(early).then(function (opened) {
    var db = opened && opened.db;
    // The page's, when laid out as the file system lays it out.
    if (db && db.version === IDBFS.DB_VERSION && db.objectStoreNames.contains(IDBFS.DB_STORE_NAME)) {
      IDBFS.dbs['/save'] = db;
      lodgeSavesEmpty = !!opened.empty;
      return db;
    }
    if (db) db.close();
    return new Promise(function (done) {
      if (typeof indexedDB === 'undefined') return done(null);  // the read-back says why
      IDBFS.getDB('/save', function (err, own) { done(err ? null : own); });
    });
  });
}]);

// The start's steps on the page's clock (page.js names them all).
function lodgeMark(name) {
  if (typeof performance !== 'undefined' && performance.mark) performance.mark('lodge: ' + name);
}
var lodgeRuntimeReady = Module['onRuntimeInitialized'];
Module['onRuntimeInitialized'] = function () {
  lodgeMark('main');
  if (lodgeRuntimeReady) lodgeRuntimeReady();
};

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var config = Module['lodge'] || {};
  var base = config.base || 'content/hollow_lodge/';

  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  // The saves are read back while main loads the scene, which never looks at them (the browser
  // can take tens of milliseconds to open its store at a first visit); the game's first frame,
  // whose start reads the save, waits for them (lodge_web_run_frames).
  // A record of the store that is neither a file nor a folder (a pipe, a device: a profile
  // damaged or written by hand) would stop the file system's read-back halfway, and the game
  // would start without its save and then write a fresh one over it. Such records go first.
  // A folder where the save belongs is moved aside by the game itself.
  lodgeSavesRead = (lodgeSavesStore || Promise.resolve(null)).then(function (db) {
    return new Promise(function (read) {
      // A store made at this visit holds nothing yet: the read-back's trips to it would only
      // hold the first frame up.
      if (db && lodgeSavesEmpty) {
        lodgeMark('saves');
        return read();
      }
      dropStrangeRecords(db, function () {
        FS.syncfs(true, function (err) {
          if (err) console.warn('[warning] saves: cannot read the browser store: ' + err);
          lodgeMark('saves');
          read();
        });
      });
    });
  });

  FS.mkdir('/game');
  // proofs.json: the record of the puzzles' proofs, which the game takes instead of proving.
  ['scene.json', 'manifest.json', 'proofs.json'].forEach(function (name) {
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

// Deletes the records of the saves' store `db` that are neither files nor folders, then calls
// `done` (also when the store did not open: the read-back then says why).
function dropStrangeRecords(db, done) {
  if (!db || !db.objectStoreNames.contains('FILE_DATA')) return done();
  var tx;
  try {
    tx = db.transaction('FILE_DATA', 'readwrite');
  } catch (e) {
    return done();
  }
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
  tx.oncomplete = tx.onerror = tx.onabort = function () { done(); };
}

// Text from the page as the game takes it: at most 253 characters (code points, so a letter
// outside the first plane, a surrogate pair in script, counts one and is never split), without
// control characters (U+0000 to U+001F, U+007F to U+009F; NUL included) or lone surrogate
// halves. Cut here, before it enters the module, however long the page's string is.
var LODGE_PAGE_TEXT_MAX = 253;
function lodgePageText(value) {
  var s = String(value), out = '', kept = 0;
  for (var i = 0; i < s.length && kept < LODGE_PAGE_TEXT_MAX; ++i) {
    var c = s.charCodeAt(i);
    if (c >= 0xd800 && c <= 0xdbff && i + 1 < s.length) {
      var low = s.charCodeAt(i + 1);
      if (low >= 0xdc00 && low <= 0xdfff) {
        out += s[i] + s[i + 1];
        ++kept;
        ++i;
        continue;
      }
    }
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f) || (c >= 0xd800 && c <= 0xdfff)) continue;
    out += s[i];
    ++kept;
  }
  return out;
}
// Calls `fn` with the text as UTF-8 on the module's heap (never its small stack), freed after.
function lodgeWithText(text, fn) {
  var n = lengthBytesUTF8(text) + 1;
  var ptr = _malloc(n);
  try {
    stringToUTF8(text, ptr, n);
    return fn(ptr);
  } finally {
    _free(ptr);
  }
}

// What the hosting page may call on the game, each taking plain values.
Module['kiln_call'] = function (domain) {
  lodgeWithText(lodgePageText(domain), function (p) { Module['_lodge_web_kiln'](p); });
};
// The portal SDK's events: 'resumed', 'paused', 'rewarded_success', 'rewarded_failure',
// 'rewarded_preloaded' (with 1 loaded or 0 not).
Module['portalEvent'] = function (name, value) {
  return lodgeWithText(lodgePageText(name), function (p) {
    return Module['_lodge_web_portal_event'](p, value ? 1 : 0) === 1;
  });
};
// The page holds the game while it shows something over it (the phone upright), and lets go.
Module['hold'] = function (on) {
  Module['_lodge_web_hold'](on ? 1 : 0);
};
Module['status'] = function () {
  return JSON.parse(UTF8ToString(Module['_lodge_web_status']()));
};
Module['node'] = function (path) {
  return lodgeWithText(String(path), function (p) {
    return JSON.parse(UTF8ToString(Module['_lodge_web_node'](p)));
  });
};
