// The browser side of the web backends: the canvas, pictures by address, WebAudio, fetch, the
// address opener and the hosting page. The C++ side (src/backends/web/) calls these; they call
// back only through the exported lodge_web_* functions, and never evaluate text as script.
mergeInto(LibraryManager.library, {
  $LODGE: {
    canvas: null,
    ctx: null,
    base: '',
    images: {},   // id -> {state: 0 loading | 1 ready | -1 failed, bitmap (or image), opaque}
    tinted: {},   // "id:r,g,b" -> a tinted copy, made once
    tintedCount: 0,
    fonts: {},    // file -> family name
    woff2: {},    // font file -> the packer's WOFF2 copy of it
    fetched: {},  // address -> the bytes the page fetched early (a promise), taken once
    fontLines: {},  // file -> line height over size, for the scene's own fonts
    // A TrueType or OpenType font's line height over its size in pixels, as FreeType rounds it
    // at 64 pixels (its height: ascender, descender and line gap of the 'hhea' table, in units
    // of the 'head' table's em); 0 when the bytes are no such font.
    lineRatio: function (v) {
      try {
        var kind = v.getUint32(0);
        if (kind !== 0x00010000 && kind !== 0x74727565 && kind !== 0x4f54544f) return 0;
        var tables = {};
        for (var i = 0, n = v.getUint16(4); i < n; ++i) {
          var at = 12 + i * 16;
          tables[String.fromCharCode(v.getUint8(at), v.getUint8(at + 1), v.getUint8(at + 2),
                                     v.getUint8(at + 3))] = v.getUint32(at + 8);
        }
        if (tables.head === undefined || tables.hhea === undefined) return 0;
        var em = v.getUint16(tables.head + 18);
        var height = v.getInt16(tables.hhea + 4) - v.getInt16(tables.hhea + 6) +
                     v.getInt16(tables.hhea + 8);
        return em > 0 && height > 0 ? Math.ceil(64 * height / em) / 64 : 0;
      } catch (e) {
        return 0;
      }
    },
    audio: null,  // the AudioContext, made at the first tap (browsers allow sound only then)
    clips: {},    // clip id -> {state, buffer, url, waiting: [voice]}
    voices: {},   // voice id -> {clip, volume, pitch, loop, source, gain, playing, asked}
    paused: false,  // the game's own pause of all sound (its sound button)
    held: false,    // the page holds the game (the phone upright): silent, paused or not
    page: null,   // the hosting page's functions, by name
    portal: null, // the portal SDK's operations
    syncing: false,
    sync_again: false,

    // The page's settings, read once, by whichever call comes first.
    init: function () {
      if (LODGE.canvas) return;
      var cfg = Module['lodge'] || {};
      LODGE.canvas = cfg.canvas || document.querySelector('canvas');
      LODGE.ctx = LODGE.canvas.getContext('2d', { alpha: false });
      LODGE.base = cfg.base || 'content/hollow_lodge/';
      LODGE.page = cfg.page || window;
      LODGE.portal = cfg.portal || null;
      LODGE.fetched = cfg.fetched || {};
      LODGE.woff2 = cfg.fonts || {};
    },
    str: function (ptr) {
      return UTF8ToString(ptr);
    },
    // Only http and https addresses leave the game, whole, as values.
    webAddress: function (url) {
      try {
        var u = new URL(url);
        return u.protocol === 'http:' || u.protocol === 'https:' ? u.href : null;
      } catch (e) {
        return null;
      }
    },
    // The game waits for pictures (or a font) before its first view: the frame after the one
    // that found one missing comes as soon as one is in (`settled`), not at the page's next
    // animation frame.
    soon: false,
    kick: null,
    settled: function () {
      if (!LODGE.soon || !LODGE.kick) return;
      LODGE.soon = false;
      LODGE.kick();
    },
    imageDone: function (id, bitmap, opaque) {
      var img = LODGE.images[id];
      if (!img) return;
      LODGE.settled();  // after this task, with the picture's state set below
      img.state = 1;
      img.bitmap = bitmap;
      if (opaque >= 0) {
        img.opaque = opaque === 1;
        return;
      }
      // Whether every pixel is opaque: pictures that fill the view hide what lies under them.
      try {
        var c = document.createElement('canvas');
        c.width = bitmap.width || bitmap.naturalWidth;
        c.height = bitmap.height || bitmap.naturalHeight;
        var x = c.getContext('2d', { willReadFrequently: true });
        x.drawImage(bitmap, 0, 0);
        var d = x.getImageData(0, 0, c.width, c.height).data;
        var opaque = true;
        for (var i = 3; i < d.length; i += 4)
          if (d[i] !== 255) {
            opaque = false;
            break;
          }
        img.opaque = opaque;
      } catch (e) {
        img.opaque = false;
      }
    },
    // A picture through an image element, from the bytes the page fetched (a promise) or by
    // its address. An image element, not a bitmap: the browser may let the decoded pixels of
    // pictures not drawn for a while go, and decodes them again when drawn, so a game's whole
    // art (160 MB decoded for this one) never has to stay in memory at once.
    imageByElement: function (id, url, early, opaque) {
      var img = new Image();
      img.crossOrigin = 'anonymous';  // a game served from elsewhere keeps the canvas readable
      (early ? early.then(function (bytes) {
        img.src = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
      }, function () {
        img.src = url;
      }) : Promise.resolve(img.src = url)).then(function () {
        return img.decode();
      }).then(function () {
        LODGE.imageDone(id, img, opaque);
      }).catch(function () {
        if (LODGE.images[id]) LODGE.images[id].state = -1;
        LODGE.settled();
        console.error('[error] cannot draw picture file ' + url);
      });
    },
    syncFiles: function () {
      // One write-back at a time; saves made meanwhile are written by one more after it.
      if (LODGE.syncing) {
        LODGE.sync_again = true;
        return;
      }
      LODGE.syncing = true;
      FS.syncfs(false, function (err) {
        if (err) console.error('[error] saves: cannot write the browser store: ' + err);
        LODGE.syncing = false;
        if (LODGE.sync_again) {
          LODGE.sync_again = false;
          LODGE.syncFiles();
        }
      });
    },
    startVoice: function (id) {
      var v = LODGE.voices[id];
      var clip = v && LODGE.clips[v.clip];
      if (!v || !clip || clip.state !== 1 || !LODGE.audio) return;
      if (v.source) {
        try { v.source.stop(); } catch (e) {}
        v.source = null;
      }
      var src = LODGE.audio.createBufferSource();
      src.buffer = clip.buffer;
      src.loop = v.loop;
      src.playbackRate.value = v.pitch;
      var gain = LODGE.audio.createGain();
      gain.gain.value = v.volume;
      src.connect(gain).connect(LODGE.audio.destination);
      src.onended = function () {
        if (v.source === src) {
          v.source = null;
          v.playing = false;
        }
      };
      v.source = src;
      v.playing = true;
      src.start();
    },
  },

  // --- canvas ---------------------------------------------------------------------------------
  lodge_web_canvas_size__deps: ['$LODGE'],
  lodge_web_canvas_size: function (wptr, hptr) {
    LODGE.init();
    // Backing pixels follow the shown size and the screen's density, so the game is crisp on
    // high-density screens.
    var c = LODGE.canvas;
    var dpr = window.devicePixelRatio || 1;
    var w = Math.max(1, Math.round(c.clientWidth * dpr));
    var h = Math.max(1, Math.round(c.clientHeight * dpr));
    if (c.width !== w || c.height !== h) {
      c.width = w;
      c.height = h;
    }
    HEAP32[wptr >> 2] = w;
    HEAP32[hptr >> 2] = h;
  },
  lodge_web_pixel_ratio: function () {
    return window.devicePixelRatio || 1;
  },
  lodge_web_clear__deps: ['$LODGE'],
  lodge_web_clear: function () {
    var x = LODGE.ctx;
    x.setTransform(1, 0, 0, 1, 0, 0);
    x.globalAlpha = 1;
    x.fillStyle = '#000';
    x.fillRect(0, 0, LODGE.canvas.width, LODGE.canvas.height);
  },
  lodge_web_clip__deps: ['$LODGE'],
  lodge_web_clip: function (x, y, w, h) {
    var c = LODGE.ctx;
    c.restore();
    c.save();
    if (w > 0) {
      c.setTransform(1, 0, 0, 1, 0, 0);
      c.beginPath();
      c.rect(x, y, w, h);
      c.clip();
    }
  },
  lodge_web_fill__deps: ['$LODGE'],
  lodge_web_fill: function (a, b, c, d, e, f, w, h, r, g, bl, alpha) {
    var x = LODGE.ctx;
    x.setTransform(a, b, c, d, e, f);
    x.globalAlpha = alpha;
    x.fillStyle = 'rgb(' + Math.round(r * 255) + ',' + Math.round(g * 255) + ',' +
                  Math.round(bl * 255) + ')';
    x.fillRect(0, 0, w, h);
  },
  // Draws picture `id` with pixel (0, 0) of it at (e, f) and its axes along (a, b) and (c, d).
  lodge_web_draw_image__deps: ['$LODGE'],
  lodge_web_draw_image: function (id, a, b, c, d, e, f, alpha, r, g, bl) {
    var img = LODGE.images[id];
    if (!img || img.state !== 1) return 0;
    var source = img.bitmap;
    if (r < 1 || g < 1 || bl < 1) {
      // Tinted: a copy multiplied by the colour, made once per colour.
      var key = id + ':' + r.toFixed(3) + ',' + g.toFixed(3) + ',' + bl.toFixed(3);
      source = LODGE.tinted[key];
      if (!source) {
        // A colour that changes every frame (a pulse) would otherwise gather copies without end.
        if (LODGE.tintedCount >= 64) {
          LODGE.tinted = {};
          LODGE.tintedCount = 0;
        }
        ++LODGE.tintedCount;
        var t = document.createElement('canvas');
        t.width = img.bitmap.naturalWidth || img.bitmap.width;
        t.height = img.bitmap.naturalHeight || img.bitmap.height;
        var tx = t.getContext('2d');
        tx.drawImage(img.bitmap, 0, 0);
        tx.globalCompositeOperation = 'multiply';
        tx.fillStyle = 'rgb(' + Math.round(r * 255) + ',' + Math.round(g * 255) + ',' +
                       Math.round(bl * 255) + ')';
        tx.fillRect(0, 0, t.width, t.height);
        tx.globalCompositeOperation = 'destination-in';
        tx.drawImage(img.bitmap, 0, 0);
        LODGE.tinted[key] = source = t;
      }
    }
    var x = LODGE.ctx;
    x.setTransform(a, b, c, d, e, f);
    x.globalAlpha = alpha;
    x.imageSmoothingEnabled = true;
    x.drawImage(source, 0, 0);
    return 1;
  },
  // A text laid out as the desktop lays it: lines wrapped at `wrap` pixels (0: only at line
  // breaks), each aligned (0 left, 1 centre, 2 right) in a box centred on the node vertically
  // and, by the alignment, horizontally. Units are the text's pixels; the transform maps them.
  lodge_web_draw_text__deps: ['$LODGE'],
  lodge_web_draw_text: function (textPtr, fontPtr, px, line, wrap, align, a, b, c, d, e, f,
                                 r, g, bl, alpha, measureOnly, outPtr) {
    var x = LODGE.ctx;
    var family = LODGE.fonts[LODGE.str(fontPtr)] || 'LodgeText';
    x.setTransform(1, 0, 0, 1, 0, 0);
    x.font = px.toFixed(2) + 'px "' + family + '", "DejaVu Sans", sans-serif';
    var lines = [];
    LODGE.str(textPtr).split('\n').forEach(function (para) {
      if (!wrap) {
        lines.push(para);
        return;
      }
      var words = para.split(' ');
      var cur = '';
      words.forEach(function (w) {
        var next = cur ? cur + ' ' + w : w;
        if (cur && x.measureText(next).width > wrap) {
          lines.push(cur);
          cur = w;
        } else {
          cur = next;
        }
      });
      lines.push(cur);
    });
    var widths = lines.map(function (l) { return x.measureText(l).width; });
    var w = Math.max.apply(null, widths.concat([0]));
    // As the desktop's text library lays lines out: each as tall as the font (its ascent over
    // the baseline, its descent under it), one under the other a line apart.
    var m = x.measureText('');
    var ascent = m.fontBoundingBoxAscent, descent = m.fontBoundingBoxDescent;
    var h = (lines.length - 1) * line + ascent + descent;
    if (measureOnly) {
      HEAPF32[outPtr >> 2] = w;
      HEAPF32[(outPtr >> 2) + 1] = h;
      return;
    }
    var left = align === 0 ? 0 : align === 2 ? -w : -w / 2;
    x.setTransform(a, b, c, d, e, f);
    x.globalAlpha = alpha;
    x.fillStyle = 'rgb(' + Math.round(r * 255) + ',' + Math.round(g * 255) + ',' +
                  Math.round(bl * 255) + ')';
    x.textBaseline = 'alphabetic';
    x.textAlign = 'left';
    for (var i = 0; i < lines.length; ++i) {
      var lx = left + (align === 0 ? 0 : align === 2 ? w - widths[i] : (w - widths[i]) / 2);
      x.fillText(lines[i], lx, -h / 2 + i * line + ascent);
    }
  },

  // --- pictures -------------------------------------------------------------------------------
  lodge_web_image_load__deps: ['$LODGE'],
  lodge_web_image_load: function (id, urlPtr, opaque) {
    LODGE.init();
    var url = LODGE.base + LODGE.str(urlPtr);
    LODGE.images[id] = { state: 0 };
    // The title's pictures the page has fetched already, for its bar, are not asked for again;
    // the page decoded them as they came, so they are ready at once, in the frame that asks.
    var early = LODGE.fetched[url];
    delete LODGE.fetched[url];
    var picture = early && early.picture;
    if (picture && picture.ready) return LODGE.imageDone(id, picture.ready, opaque);
    if (picture) {
      picture.then(function (bitmap) {
        LODGE.imageDone(id, bitmap, opaque);
      }, function () {
        LODGE.imageByElement(id, url, early, opaque);  // which says what is wrong with it
      });
      return;
    }
    LODGE.imageByElement(id, url, early, opaque);
  },
  lodge_web_image_from_bytes__deps: ['$LODGE'],
  lodge_web_image_from_bytes: function (id, ptr, len) {
    var bytes = HEAPU8.slice(ptr, ptr + len);
    LODGE.images[id] = { state: 0 };
    createImageBitmap(new Blob([bytes]))
      .then(function (bm) {
        LODGE.imageDone(id, bm, 0);  // a downloaded icon never covers the view
      })
      .catch(function () {
        if (LODGE.images[id]) LODGE.images[id].state = -1;
      });
  },
  lodge_web_image_state__deps: ['$LODGE'],
  lodge_web_image_state: function (id) {
    var img = LODGE.images[id];
    return img ? img.state : -1;
  },
  lodge_web_image_opaque__deps: ['$LODGE'],
  lodge_web_image_opaque: function (id) {
    var img = LODGE.images[id];
    return img && img.state === 1 && img.opaque ? 1 : 0;
  },
  lodge_web_image_free__deps: ['$LODGE'],
  lodge_web_image_free: function (id) {
    var img = LODGE.images[id];
    if (img && img.bitmap && img.bitmap.close) img.bitmap.close();
    delete LODGE.images[id];
    for (var k in LODGE.tinted)
      if (k.split(':')[0] === String(id)) {
        delete LODGE.tinted[k];
        --LODGE.tintedCount;
      }
  },
  lodge_web_font_load__deps: ['$LODGE'],
  lodge_web_font_load: function (filePtr, urlPtr) {
    LODGE.init();
    var file = LODGE.str(filePtr);
    if (LODGE.fonts[file]) return;
    var family = 'Lodge' + Object.keys(LODGE.fonts).length;
    LODGE.fonts[file] = family;
    var url = LODGE.base + LODGE.str(urlPtr);
    LODGE.fontsPending = (LODGE.fontsPending || 0) + 1;
    var done = function (e) {
      if (e) console.error('[error] cannot open font ' + (file || url) + ': ' + e.message);
      --LODGE.fontsPending;
      LODGE.settled();
    };
    if (!file) {
      // The bundled font: the packer's WOFF2 copy where there is one (a fraction of the bytes),
      // the font's own file for a browser that does not take WOFF2; the copy's bytes may have
      // come with the title's, fetched early by the page.
      var woff2 = LODGE.woff2[LODGE.str(urlPtr)] ? LODGE.base + LODGE.woff2[LODGE.str(urlPtr)] : null;
      var own = 'url(' + JSON.stringify(url) + ') format("truetype")';
      var source = woff2 ? 'url(' + JSON.stringify(woff2) + ') format("woff2"), ' + own : own;
      var early = woff2 && LODGE.fetched[woff2];
      if (woff2) delete LODGE.fetched[woff2];
      // The page read the copy as it came, under a name of its own, which the texts then use.
      var face = early && early.face;
      if (face && face.ready) {
        LODGE.fonts[file] = face.ready.family;
        document.fonts.add(face.ready);
        return done();
      }
      var byAddress = function () { return new FontFace(family, source).load(); };
      (face ? face.then(function (f) {
        LODGE.fonts[file] = f.family;
        return f;
      }, byAddress) : early ? early.then(function (bytes) { return new FontFace(family, bytes).load(); }, byAddress)
                            : byAddress()).then(function (f) {
        document.fonts.add(f);
        done();
      }, done);
      return;
    }
    // A scene's font: its bytes give the face and its line height, which the desktop's text
    // library steps lines by and the canvas does not tell.
    fetch(url, { credentials: 'same-origin' }).then(function (r) {
      if (!r.ok) throw new Error('HTTP ' + r.status);
      return r.arrayBuffer();
    }).then(function (bytes) {
      LODGE.fontLines[file] = LODGE.lineRatio(new DataView(bytes));
      return new FontFace(family, bytes).load();
    }).then(function (f) {
      document.fonts.add(f);
      done();
    }, done);
  },
  // A scene font's line height over its size, once it has arrived; 0 before and when unknown.
  lodge_web_font_line__deps: ['$LODGE'],
  lodge_web_font_line: function (filePtr) {
    return LODGE.fontLines[LODGE.str(filePtr)] || 0;
  },
  lodge_web_font_ready__deps: ['$LODGE'],
  lodge_web_font_ready: function () {
    // A face made in script is not among the document's until it has loaded, so the page's
    // own count says when.
    return LODGE.fontsPending ? 0 : 1;
  },
  // The view as drawn, at the reference size, as picture `id`.
  lodge_web_capture__deps: ['$LODGE'],
  lodge_web_capture: function (id, x, y, w, h, outW, outH) {
    var c = document.createElement('canvas');
    c.width = outW;
    c.height = outH;
    var cx = c.getContext('2d');
    cx.imageSmoothingEnabled = true;
    cx.drawImage(LODGE.canvas, x, y, w, h, 0, 0, outW, outH);
    LODGE.images[id] = { state: 1, bitmap: c, opaque: true };
  },
  lodge_web_image_png__deps: ['$LODGE'],
  lodge_web_image_png: function (id, pathPtr) {
    var img = LODGE.images[id];
    if (!img || img.state !== 1 || !img.bitmap.toDataURL) return 0;
    try {
      var data = atob(img.bitmap.toDataURL('image/png').split(',')[1]);
      var bytes = new Uint8Array(data.length);
      for (var i = 0; i < data.length; ++i) bytes[i] = data.charCodeAt(i);
      FS.writeFile(LODGE.str(pathPtr), bytes);
      return 1;
    } catch (e) {
      return 0;
    }
  },

  // --- sound ----------------------------------------------------------------------------------
  lodge_web_audio_unlock__deps: ['$LODGE'],
  lodge_web_audio_unlock: function () {
    var AC = window.AudioContext || window.webkitAudioContext;
    if (!AC) return;
    if (!LODGE.audio) LODGE.audio = new AC();
    if (LODGE.audio.state === 'suspended' && !LODGE.paused && !LODGE.held) LODGE.audio.resume();
    // Clips asked for before sound was allowed are decoded now.
    for (var k in LODGE.clips) {
      var clip = LODGE.clips[k];
      if (clip.state === 2) {
        clip.state = 0;
        LODGE.decodeClip(k);
      }
    }
  },
  lodge_web_clip_load__deps: ['$LODGE'],
  lodge_web_clip_load: function (clipId, urlPtr) {
    LODGE.init();
    if (LODGE.clips[clipId]) return;
    var url = LODGE.base + LODGE.str(urlPtr);
    var clip = { state: 0, url: url, bytes: null, buffer: null, waiting: [] };
    LODGE.clips[clipId] = clip;
    LODGE.decodeClip = LODGE.decodeClip || function (id) {
      var c = LODGE.clips[id];
      if (!LODGE.audio) {
        c.state = 2;  // decoded once sound is allowed
        return;
      }
      LODGE.audio.decodeAudioData(c.bytes.slice(0)).then(function (buf) {
        c.buffer = buf;
        c.state = 1;
        c.waiting.forEach(function (v) {
          var voice = LODGE.voices[v];
          // A looping voice (music) starts late; a short sound that missed its moment does not.
          if (voice && voice.asked && (voice.loop || performance.now() - voice.asked < 300))
            LODGE.startVoice(v);
        });
        c.waiting = [];
      }).catch(function (e) {
        c.state = -1;
        console.error('[error] audio: cannot load ' + c.url + ': ' + e.message);
      });
    };
    fetch(url, { credentials: 'same-origin' })
      .then(function (r) {
        if (!r.ok) throw new Error('HTTP ' + r.status);
        return r.arrayBuffer();
      })
      .then(function (bytes) {
        clip.bytes = bytes;
        LODGE.decodeClip(clipId);
      })
      .catch(function (e) {
        clip.state = -1;
        console.error('[error] audio: cannot load ' + url + ': ' + e.message);
      });
  },
  lodge_web_voice_set__deps: ['$LODGE'],
  lodge_web_voice_set: function (voice, clipId, volume, pitch, loop) {
    LODGE.voices[voice] = { clip: clipId, volume: volume, pitch: pitch, loop: !!loop,
                            source: null, playing: false, asked: 0 };
  },
  lodge_web_voice_play__deps: ['$LODGE'],
  lodge_web_voice_play: function (voice) {
    var v = LODGE.voices[voice];
    if (!v) return;
    v.asked = performance.now();
    v.playing = true;
    var clip = LODGE.clips[v.clip];
    if (clip && clip.state === 1) LODGE.startVoice(voice);
    else if (clip && clip.waiting.indexOf(voice) < 0) clip.waiting.push(voice);
  },
  lodge_web_voice_stop__deps: ['$LODGE'],
  lodge_web_voice_stop: function (voice) {
    var v = LODGE.voices[voice];
    if (!v) return;
    v.playing = false;
    v.asked = 0;
    if (v.source) {
      var s = v.source;
      v.source = null;
      try { s.stop(); } catch (e) {}
    }
  },
  lodge_web_voice_playing__deps: ['$LODGE'],
  lodge_web_voice_playing: function (voice) {
    var v = LODGE.voices[voice];
    return v && v.playing ? 1 : 0;
  },
  lodge_web_audio_pause__deps: ['$LODGE'],
  lodge_web_audio_pause: function (on) {
    LODGE.paused = !!on;
    if (!LODGE.audio) return;
    if (on) LODGE.audio.suspend();
    else if (!LODGE.held) LODGE.audio.resume();
  },
  // 0 no sound yet (no tap), 1 allowed but silent (held, paused, or not allowed yet), 2 playing.
  lodge_web_audio_state__deps: ['$LODGE'],
  lodge_web_audio_state: function () {
    return !LODGE.audio ? 0 : LODGE.audio.state === 'running' ? 2 : 1;
  },
  lodge_web_audio_hold__deps: ['$LODGE'],
  lodge_web_audio_hold: function (on) {
    LODGE.held = !!on;
    if (!LODGE.audio) return;
    if (on) LODGE.audio.suspend();
    else if (!LODGE.paused) LODGE.audio.resume();
  },

  // --- downloads ------------------------------------------------------------------------------
  lodge_web_fetch__deps: ['$LODGE', 'malloc'],
  lodge_web_fetch: function (request, urlPtr, maxBytes, own) {
    LODGE.init();
    // A file of the game's own site comes from beside the game's files, as the page has them.
    var url = own ? new URL(LODGE.base + LODGE.str(urlPtr), document.baseURI).href
                  : LODGE.webAddress(LODGE.str(urlPtr));
    var done = function (status, bytes, error) {
      var ptr = 0, len = 0;
      if (bytes && bytes.length) {
        len = bytes.length;
        ptr = _malloc(len);
        HEAPU8.set(bytes, ptr);
      }
      var err = 0;
      if (error) {
        var n = lengthBytesUTF8(error) + 1;
        err = _malloc(n);
        stringToUTF8(error, err, n);
      }
      Module['_lodge_web_fetch_done'](request, status, ptr, len, err);
    };
    if (!url) return done(0, null, 'not an http or https address');
    // No cookies of the player's go to other sites.
    fetch(url, { credentials: own ? 'same-origin' : 'omit', redirect: 'follow' })
      .then(function (r) {
        var declared = Number(r.headers.get('content-length') || 0);
        if (declared > maxBytes) throw new Error('the answer is larger than ' + maxBytes + ' bytes');
        return r.arrayBuffer().then(function (buf) {
          if (buf.byteLength > maxBytes)
            throw new Error('the answer is larger than ' + maxBytes + ' bytes');
          done(r.status, new Uint8Array(buf), null);
        });
      })
      .catch(function (e) {
        done(0, null, e.message || 'network error');
      });
  },

  // --- the page -------------------------------------------------------------------------------
  lodge_web_open__deps: ['$LODGE'],
  lodge_web_open: function (urlPtr) {
    var url = LODGE.webAddress(LODGE.str(urlPtr));
    if (!url) return 0;
    // The address is a value: never part of any script text. noopener keeps the new page away
    // from this one.
    window.open(url, '_blank', 'noopener');
    return 1;
  },
  lodge_web_page_call__deps: ['$LODGE'],
  lodge_web_page_call: function (namePtr) {
    LODGE.init();
    var name = LODGE.str(namePtr);
    if (name === 'SyncFiles') {
      LODGE.syncFiles();
      var hook = LODGE.page && LODGE.page['SyncFiles'];
      if (typeof hook === 'function' && hook !== LODGE.syncFiles) {
        try { hook(); } catch (e) { console.warn('[warning] page function SyncFiles failed: ' + e); }
      }
      return 1;
    }
    var fn = LODGE.page && Object.prototype.hasOwnProperty.call(LODGE.page, name) ?
             LODGE.page[name] : (LODGE.page === window ? window[name] : undefined);
    if (typeof fn !== 'function') {
      console.warn('[warning] the page has no function ' + name);
      return 0;
    }
    try {
      fn.call(LODGE.page);
      return 1;
    } catch (e) {
      console.warn('[warning] page function ' + name + ' failed: ' + e);
      return 0;
    }
  },
  lodge_web_portal_call__deps: ['$LODGE'],
  lodge_web_portal_call: function (namePtr) {
    LODGE.init();
    var name = LODGE.str(namePtr);
    var sdk = LODGE.portal;
    if (!sdk || typeof sdk[name] !== 'function') {
      console.warn('[warning] the portal SDK has no ' + name);
      return 0;
    }
    try {
      sdk[name]();
      return 1;
    } catch (e) {
      console.warn('[warning] portal SDK ' + name + ' failed: ' + e);
      return 0;
    }
  },
  lodge_web_attach_input__deps: ['$LODGE'],
  lodge_web_attach_input: function () {
    LODGE.init();
    var c = LODGE.canvas;
    c.style.touchAction = 'none';  // taps and drags are the game's, not the page's scrolling
    var active = null;  // the one pointer (mouse or finger) that drives the game
    var send = function (kind, e) {
      var r = c.getBoundingClientRect();
      var x = (e.clientX - r.left) * (c.width / Math.max(r.width, 1));
      var y = (e.clientY - r.top) * (c.height / Math.max(r.height, 1));
      Module['_lodge_web_pointer'](kind, x, y, e.pointerType === 'touch' ? 1 : 0);
    };
    c.addEventListener('pointerdown', function (e) {
      if (active !== null || (e.pointerType === 'mouse' && e.button !== 0)) return;
      active = e.pointerId;
      try { c.setPointerCapture(e.pointerId); } catch (err) {}
      send(0, e);
      e.preventDefault();
    });
    c.addEventListener('pointermove', function (e) {
      // A finger's or a pen's move is 4: it drags like the mouse but shows no pointer picture.
      if (active === null ? e.pointerType === 'mouse' : e.pointerId === active)
        send(e.pointerType === 'mouse' ? 1 : 4, e);
    });
    var end = function (e) {
      if (e.pointerId !== active) return;
      active = null;
      send(2, e);
    };
    c.addEventListener('pointerup', end);
    c.addEventListener('pointerleave', function (e) {
      if (e.pointerType === 'mouse' && active === null) Module['_lodge_web_pointer'](3, 0, 0, 0);
    });
    c.addEventListener('pointercancel', end);
    window.addEventListener('keydown', function (e) {
      if (e.repeat) return;
      if (e.key === 'Escape') Module['_lodge_web_key'](27);
      else if (e.key.length === 1 && /[a-z]/i.test(e.key)) Module['_lodge_web_key'](e.key.toLowerCase().charCodeAt(0));
    });
  },
  // The system's pointer over the canvas, hidden while the game draws its own.
  lodge_web_system_cursor__deps: ['$LODGE'],
  lodge_web_system_cursor: function (shown) {
    var want = shown ? '' : 'none';
    if (LODGE.canvas && LODGE.canvas.style.cursor !== want) LODGE.canvas.style.cursor = want;
  },
  // The game cannot start: the reason on the page itself, as text, for the player to see.
  lodge_web_fail__deps: ['$LODGE'],
  lodge_web_fail: function (textPtr) {
    var text = UTF8ToString(textPtr);
    var box = document.createElement('p');
    box.className = 'lodge-failure';
    box.setAttribute('role', 'alert');
    box.style.cssText = 'position:fixed;left:5%;right:5%;top:40%;margin:0;text-align:center;' +
                        'color:#e8d3a6;font:18px sans-serif;white-space:pre-wrap';
    box.textContent = text;
    document.body.appendChild(box);
  },
  lodge_web_now: function () {
    return performance.now() / 1000;
  },
  // The game's frame at each of the page's animation frames, as the browser paces them (none
  // in a hidden tab). Emscripten's own main loop would do the same, but brings its whole
  // browser library (full screen, pointer lock, preload plugins) into the module's script.
  // A frame that fails stops the loop, as the module then is stopped too.
  //
  // The first frame, whose start reads the save, waits for the saves' read-back (pre.js), but
  // not for the page's next animation frame (up to a screen's refresh away): it runs as soon
  // as the start's own task is over (the page's answer to the game's start included), so a
  // title whose pictures are in is drawn for the coming refresh.
  lodge_web_run_frames: function () {
    if (typeof lodgeMark === 'function') lodgeMark('started');
    var step = function () {
      if (ABORT) return;
      _lodge_web_frame();
      requestAnimationFrame(step);
    };
    var first = new MessageChannel();
    first.port1.onmessage = function () {
      first.port1.close();
      step();
    };
    (typeof lodgeSavesRead === 'object' && lodgeSavesRead || Promise.resolve()).then(function () {
      first.port2.postMessage(0);
    });
    // A frame between the animation frames, once a picture the view waits for is in.
    var between = new MessageChannel();
    between.port1.onmessage = function () {
      if (!ABORT) _lodge_web_frame();
    };
    LODGE.kick = function () { between.port2.postMessage(0); };
  },
  lodge_web_frame_soon__deps: ['$LODGE'],
  lodge_web_frame_soon: function () {
    LODGE.soon = true;
  },
  lodge_web_log: function (level, linePtr) {
    var line = UTF8ToString(linePtr);
    if (level >= 2) console.error(line);
    else if (level === 1) console.warn(line);
    else console.log(line);
  },
});
