// Packs a game for the web: the page, the game's module, and the game's folder as files the
// page fetches by address — scene.json, the pictures, the sounds as Ogg Vorbis, the font —
// with manifest.json listing every asset file the scene may name (its bytes, a picture's size
// and whether it is wholly opaque, and where a sound's Ogg copy is). Any static server can then
// serve the output folder; one that serves a file's `.br` or `.gz` copy beside it (as
// web/static_server.mjs does) sends a fraction of the bytes.
//
// Bytes are what a player on a phone waits for, so the packer also:
// - makes the pictures smaller: a palette of 256 colours where the picture stays within
//   40 dB PSNR of its source, else a lossless recompression; whichever is smallest;
// - cuts the font down to the characters the game can show (every text of the scene, Basic
//   Latin), as WOFF2 and as a small TTF for a browser without WOFF2;
// - precompresses every text, JSON and wasm file as `.br` and `.gz`;
// - writes into index.html what the title needs (its files and their sizes), so the page's own
//   bar counts every byte before the game's code has even arrived;
// - writes the web app manifest, its icons, and the service worker with the package's digest.
//
// The slow steps (pictures, font) are kept in a cache folder keyed by their input's bytes.
//
//   node web/make_site.mjs --game content/hollow_lodge --out build/web/site \
//        [--module build/web/module] [--font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf] \
//        --lodge build/release/lodge [--cache build/web/pack-cache]
//
// The game is checked with --lodge (a `lodge` program) before it is packed, and the record of
// its puzzles' proofs goes into the package beside scene.json: the page's module carries no
// prover and plays only what the record vouches for. A scene that does not check is not packed.
import { execFile, execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { decodePng, pngOpaque, pngSize, psnr } from './png.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const run = promisify(execFile);

// A palette copy is taken only this close to its source.
const PALETTE_MIN_DB = 40;

function args() {
  const out = {};
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) {
    if (!argv[i].startsWith('--') || argv[i + 1] === undefined) {
      throw new Error(`make_site: expected --name value pairs, got "${argv[i]}"`);
    }
    out[argv[i].slice(2)] = argv[i + 1];
  }
  if (!out.game || !out.out || !out.lodge) throw new Error('make_site: --game, --out and --lodge are required');
  return out;
}

function walk(dir, base = dir) {
  const found = [];
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, e.name);
    if (e.isDirectory()) found.push(...walk(full, base));
    else found.push(path.relative(base, full).split(path.sep).join('/'));
  }
  return found;
}

// Writes a file only when its bytes change, so a rebuild leaves the served files' dates alone.
function put(file, bytes) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  if (fs.existsSync(file) && fs.readFileSync(file).equals(bytes)) return;
  fs.writeFileSync(file, bytes);
}

const digest = (...parts) => {
  const h = crypto.createHash('sha256');
  for (const p of parts) h.update(p);
  return h.digest('hex');
};

// At most `n` of the jobs at once.
async function pool(n, jobs) {
  const results = new Array(jobs.length);
  let next = 0;
  await Promise.all(Array.from({ length: Math.min(n, jobs.length) }, async () => {
    while (next < jobs.length) {
      const i = next++;
      results[i] = await jobs[i]();
    }
  }));
  return results;
}

// The smallest copy of a PNG that looks the same: pngquant's palette (without dithering first:
// on flat art it is both smaller and closer), kept only within PALETTE_MIN_DB of the source;
// else optipng's lossless recompression; else the source itself.
async function smallerPicture(src, cache, work) {
  const key = path.join(cache, 'png', digest(src, String(PALETTE_MIN_DB)) + '.png');
  if (fs.existsSync(key)) return fs.readFileSync(key);
  const source = decodePng(src);
  const input = path.join(work, crypto.randomUUID() + '.png');
  fs.writeFileSync(input, src);
  let best = src;
  if (source) {
    for (const dither of [['--nofs'], []]) {
      const out = input + '.q.png';
      try {
        await run('pngquant', [...dither, '--strip', '--speed', '3', '--force', '--output', out, '--', input]);
      } catch {
        continue;  // pngquant declines some pictures (too many colours for its quality); fine
      }
      const q = fs.readFileSync(out);
      const copy = decodePng(q);
      if (copy && psnr(source, copy) >= PALETTE_MIN_DB && q.length < best.length) {
        best = q;
        break;
      }
    }
  }
  if (best === src) {
    const out = input + '.o.png';
    await run('optipng', ['-quiet', '-o2', '-strip', 'all', '-out', out, input]);
    const o = fs.readFileSync(out);
    if (o.length < best.length) best = o;
  }
  for (const f of [input, input + '.q.png', input + '.o.png']) fs.rmSync(f, { force: true });
  put(key, best);
  return best;
}

// Every text the scene can show is among its strings; the score, the dial and the counters
// draw digits and punctuation, all in Basic Latin.
function sceneCharacters(scene) {
  const chars = new Set();
  for (let c = 0x20; c < 0x7f; ++c) chars.add(String.fromCharCode(c));
  for (const c of '\u00a0\u2026\u2013\u2014\u2018\u2019\u201c\u201d\u00b0\u00d7') chars.add(c);
  const visit = (v) => {
    if (typeof v === 'string') for (const c of v) chars.add(c);
    else if (Array.isArray(v)) v.forEach(visit);
    else if (v && typeof v === 'object') Object.values(v).forEach(visit);
  };
  visit(scene);
  return [...chars].filter((c) => c.codePointAt(0) >= 0x20).sort().join('');
}

// The font cut down to `text`, as WOFF2 and as TTF (for a browser without WOFF2).
function subsetFont(font, text, cache, work) {
  const bytes = fs.readFileSync(font);
  const key = digest(bytes, text);
  const out = {};
  for (const flavor of ['woff2', 'ttf']) {
    const file = path.join(cache, 'fonts', `${key}.${flavor}`);
    if (!fs.existsSync(file)) {
      const textFile = path.join(work, 'text.txt');
      fs.writeFileSync(textFile, text);
      fs.mkdirSync(path.dirname(file), { recursive: true });
      // Hinting is for small sizes on old screens; the game draws its texts large.
      execFileSync('pyftsubset', [font, `--text-file=${textFile}`, `--output-file=${file}.part`,
        '--no-hinting', '--desubroutinize', '--layout-features=kern,liga', '--drop-tables+=FFTM',
        ...(flavor === 'woff2' ? ['--flavor=woff2'] : [])], { stdio: ['ignore', 'ignore', 'inherit'] });
      fs.renameSync(`${file}.part`, file);
    }
    out[flavor] = fs.readFileSync(file);
  }
  return out;
}

// The pictures the title draws, for the page's bar and its early fetches: every picture under
// the nodes on at the start, where a node with the title's behaviour counts as on (the game
// shows it at start) and a node switched off hides its branch.
function titlePictures(scene) {
  const found = new Set();
  const visit = (n, forced) => {
    const title = (n.behaviours || []).some((b) => b.type === 'Title');
    if (n.active === false && !title && !forced) return;
    const sprite = typeof n.sprite === 'string' ? { picture: n.sprite } : n.sprite;
    if (sprite && sprite.picture && sprite.enabled !== false && scene.pictures[sprite.picture]) {
      found.add(scene.pictures[sprite.picture]);
    }
    for (const c of n.children || []) visit(c, false);
  };
  visit(scene.root, true);
  return [...found];
}

// Text, JSON and wasm files get a `.br` and a `.gz` copy beside them, when smaller; copies whose
// file is gone, or no longer smaller, are removed.
const COMPRESSED = new Set(['.html', '.js', '.mjs', '.json', '.wasm', '.webmanifest', '.svg', '.txt',
                            '.ttf', '.otf', '.css']);
function precompress(dir) {
  let gz = 0, br = 0, raw = 0;
  for (const rel of walk(dir)) {
    const file = path.join(dir, rel);
    const ext = path.extname(rel).toLowerCase();
    if (ext === '.br' || ext === '.gz') {
      if (!fs.existsSync(file.slice(0, -ext.length))) fs.rmSync(file);
      continue;
    }
    if (!COMPRESSED.has(ext)) continue;
    const bytes = fs.readFileSync(file);
    const copies = {
      '.gz': zlib.gzipSync(bytes, { level: 9 }),
      '.br': zlib.brotliCompressSync(bytes, {
        params: {
          [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
          [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
          [zlib.constants.BROTLI_PARAM_MODE]: ext === '.wasm' ? zlib.constants.BROTLI_MODE_GENERIC
                                                              : zlib.constants.BROTLI_MODE_TEXT,
        },
      }),
    };
    raw += bytes.length;
    for (const [suffix, copy] of Object.entries(copies)) {
      if (copy.length < bytes.length) {
        put(file + suffix, copy);
        if (suffix === '.gz') gz += copy.length;
        else br += copy.length;
      } else {
        fs.rmSync(file + suffix, { force: true });
      }
    }
  }
  return { raw, gz, br };
}

const opt = args();
const gameName = path.basename(path.resolve(opt.game));
const gameOut = path.join(opt.out, 'content', gameName);
const gameBase = `content/${gameName}/`;
const cache = path.resolve(opt.cache || path.join(opt.out, '..', 'pack-cache'));
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'make_site-'));
const files = {};
let total = 0, pictureSource = 0, pictureOut = 0;

const sceneText = fs.readFileSync(path.join(opt.game, 'scene.json'), 'utf8');
const scene = JSON.parse(sceneText);
const text = sceneCharacters(scene);
const fontMap = {};  // a font's name in the game -> its WOFF2 copy
const jobs = [];

fs.mkdirSync(gameOut, { recursive: true });
execFileSync(opt.lodge, ['check', '--scene', opt.game, '--write-proofs', path.join(gameOut, 'proofs.json')], {
  stdio: 'inherit',
});

for (const rel of walk(opt.game)) {
  const src = path.join(opt.game, rel);
  const ext = path.extname(rel).toLowerCase();
  if (rel === 'scene.json') {
    put(path.join(gameOut, rel), Buffer.from(sceneText));
  } else if (ext === '.json' && !rel.includes('/') && rel !== 'manifest.json' && rel !== 'proofs.json') {
    // The lists the game downloads from its own site (the advert list). Not a proof record
    // left beside the source scene: the one packed is the one just written for this scene.
    put(path.join(gameOut, rel), fs.readFileSync(src));
  } else if (ext === '.png') {
    jobs.push(async () => {
      const bytes = fs.readFileSync(src);
      const small = await smallerPicture(bytes, cache, work);
      put(path.join(gameOut, rel), small);
      // Size and opacity are the source's: the copy shows the same.
      files[rel] = { bytes: small.length, ...pngSize(bytes), opaque: pngOpaque(bytes) };
      total += small.length;
      pictureSource += bytes.length;
      pictureOut += small.length;
    });
  } else if (ext === '.ttf' || ext === '.otf') {
    // A scene's own font, cut down like the bundled one; the TTF keeps its name.
    const cut = subsetFont(src, text, cache, work);
    put(path.join(gameOut, rel), cut.ttf);
    const woff2 = rel.replace(/\.(ttf|otf)$/i, '.woff2');
    put(path.join(gameOut, woff2), cut.woff2);
    fontMap[rel] = woff2;
    files[rel] = { bytes: cut.ttf.length };
    total += cut.ttf.length;
  } else if (ext === '.jpg' || ext === '.jpeg' || ext === '.ogg') {
    const bytes = fs.readFileSync(src);
    put(path.join(gameOut, rel), bytes);
    files[rel] = { bytes: bytes.length };
    total += bytes.length;
  } else if (ext === '.wav') {
    // Browsers decode Ogg Vorbis; it is a tenth of the WAV's size.
    const ogg = rel.replace(/\.wav$/i, '.ogg');
    const target = path.join(gameOut, ogg);
    const stale = !fs.existsSync(target) || fs.statSync(target).mtimeMs < fs.statSync(src).mtimeMs;
    if (stale) {
      fs.mkdirSync(path.dirname(target), { recursive: true });
      const part = `${target}.part.ogg`;
      execFileSync('sox', [src, '-C', '3', part], { stdio: 'inherit' });
      fs.renameSync(part, target);
    }
    const bytes = fs.statSync(target).size;
    files[rel] = { bytes, url: ogg };
    total += bytes;
  }
}
await pool(Math.max(1, Math.min(6, os.cpus().length)), jobs);

// The font texts are drawn with when the scene names none, as on the desktop.
const font = opt.font || '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';
const bundled = subsetFont(font, text, cache, work);
put(path.join(gameOut, 'fonts', 'DejaVuSans.ttf'), bundled.ttf);
put(path.join(gameOut, 'fonts', 'DejaVuSans.woff2'), bundled.woff2);
fontMap['fonts/DejaVuSans.ttf'] = 'fonts/DejaVuSans.woff2';

const sortedFiles = Object.fromEntries(Object.keys(files).sort().map((k) => [k, files[k]]));
// One line, no indent: the game reads it before its scene, in the page's start.
put(path.join(gameOut, 'manifest.json'), Buffer.from(JSON.stringify({ files: sortedFiles })));
put(path.join(opt.out, 'page.js'), fs.readFileSync(path.join(here, 'page.js')));

// The game's module, from where the compiler left it: its script minified (emcc's own minifier
// needs a closure compiler this machine lacks), its code through one more size pass.
if (opt.module) {
  for (const [name, tool, argv] of [
    ['hollow_lodge.js', 'terser', (i, o) => [i, '--compress', 'passes=2', '--mangle', '--output', o]],
    ['hollow_lodge.wasm', 'wasm-opt', (i, o) => ['--enable-exception-handling', '--enable-mutable-globals',
                                                 '-Oz', '--converge', i, '-o', o]],
  ]) {
    const bytes = fs.readFileSync(path.join(opt.module, name));
    const key = path.join(cache, 'module', `${digest(bytes)}-${name}`);
    if (!fs.existsSync(key)) {
      fs.mkdirSync(path.dirname(key), { recursive: true });
      const input = path.join(work, name);
      fs.writeFileSync(input, bytes);
      execFileSync(tool, argv(input, `${key}.part`), { stdio: ['ignore', 'ignore', 'inherit'] });
      fs.renameSync(`${key}.part`, key);
    }
    let out = fs.readFileSync(key);
    // The module's script is one function the page calls at once: the hint lets the browser
    // compile all of it while the file arrives, off the page's thread, instead of function by
    // function as the page runs it.
    if (name.endsWith('.js')) out = Buffer.concat([Buffer.from('//# allFunctionsCalledOnLoad\n'), out]);
    put(path.join(opt.out, name), out);
  }
}

// The web app manifest's icons: the lodge from the title's own picture, cut square around it,
// without the lettering (which an icon would cut through).
const titleSvg = path.join(opt.game, 'art/title/title_page.svg');
const icons = [];
if (fs.existsSync(titleSvg)) {
  const square = fs.readFileSync(titleSvg, 'utf8')
    .replace(/<svg([^>]*?)\swidth="[^"]*"/, '<svg$1')
    .replace(/<svg([^>]*?)\sheight="[^"]*"/, '<svg$1')
    .replace(/viewBox="[^"]*"/, 'viewBox="355 140 570 570"')
    .replace(/<text[\s\S]*?<\/text>/g, '');
  for (const px of [192, 512]) {
    const key = path.join(cache, 'icons', `${digest(square)}-${px}.png`);
    if (!fs.existsSync(key)) {
      const svg = path.join(work, 'icon.svg');
      fs.writeFileSync(svg, square);
      fs.mkdirSync(path.dirname(key), { recursive: true });
      execFileSync('rsvg-convert', ['-w', String(px), '-h', String(px), '-o', `${key}.part`, svg]);
      fs.renameSync(`${key}.part`, key);
    }
    put(path.join(opt.out, `icon-${px}.png`), fs.readFileSync(key));
    icons.push({ src: `icon-${px}.png`, sizes: `${px}x${px}`, type: 'image/png', purpose: 'any' });
  }
}
put(path.join(opt.out, 'app.webmanifest'), Buffer.from(JSON.stringify({
  name: 'Hollow Lodge',
  short_name: 'Hollow Lodge',
  description: 'A room escape in the snowbound woods',
  start_url: './',
  scope: './',
  display: 'fullscreen',
  orientation: 'landscape',
  background_color: '#1b1714',
  theme_color: '#1b1714',
  icons,
}, null, 1)));

// What the title needs, in the order the page asks for it: the module, the scene and its list,
// the font, the first view's pictures. Sizes are the files' own (what the page's reader counts).
const size = (rel) => fs.statSync(path.join(opt.out, rel)).size;
const title = ['hollow_lodge.js', 'hollow_lodge.wasm', gameBase + 'scene.json', gameBase + 'manifest.json',
               gameBase + 'proofs.json',
               gameBase + 'fonts/DejaVuSans.woff2', ...titlePictures(scene).map((p) => gameBase + p)]
  .filter((rel) => fs.existsSync(path.join(opt.out, rel)))
  .map((url) => ({ url, bytes: size(url) }));

// Everything the site serves, for the service worker to keep: the title's files first.
const templates = ['index.html', 'sw.js'].map((f) => fs.readFileSync(path.join(here, f), 'utf8'));
const served = walk(opt.out).filter((rel) => !/\.(br|gz)$/.test(rel) && rel !== 'index.html' &&
                                             rel !== 'sw.js' && !rel.includes('.part'));
const version = digest(...templates, ...served.sort().flatMap((rel) => [rel, fs.readFileSync(path.join(opt.out, rel))]))
  .slice(0, 16);
const titleSet = new Set(title.map((t) => t.url));
const precache = { title: ['./', ...title.map((t) => t.url)],
                   rest: ['index.html', ...served.filter((rel) => !titleSet.has(rel)).sort()] };

const siteInfo = { version, base: gameBase, title, fonts: fontMap };
// The game's code is asked for first, then the rest: a browser keeps a few requests to a
// server going at once. The page's own script is written into the page (page.js stays beside
// it for a portal's own page): it then runs as the page is read, not once its file has come
// behind the others, and starts the title's decodes and the saves' store that much sooner.
const preloads = [...title.filter((t) => /\.(js|wasm)$/.test(t.url)),
                  ...title.filter((t) => !/\.(js|wasm)$/.test(t.url))];
const pageScript = fs.readFileSync(path.join(here, 'page.js'), 'utf8');
if (/<\/script|<!--/i.test(pageScript)) throw new Error('make_site: page.js cannot be written into the page as it is');
put(path.join(opt.out, 'index.html'), Buffer.from(templates[0]
  .replace('<script src="page.js"></script>', () => `<script>\n${pageScript}</script>`)
  .replace('<!--lodge-preload-->', preloads.map((t) => {
    const as = t.url.endsWith('.js') ? 'script' : 'fetch';
    return `<link rel="preload" href="${t.url}" as="${as}"${as === 'fetch' ? ' crossorigin' : ''}>`;
  }).join('\n'))
  .replace('<!--lodge-site-->',
           `<script type="application/json" id="lodge-site">${JSON.stringify(siteInfo)}</script>`)));
put(path.join(opt.out, 'sw.js'), Buffer.from(templates[1]
  .replace('/*lodge-version*/', JSON.stringify(version))
  .replace('/*lodge-files*/', JSON.stringify(precache))));

const sizes = precompress(opt.out);
fs.rmSync(work, { recursive: true, force: true });
console.log(`make_site: ${Object.keys(files).length} files, ${(total / 1024).toFixed(0)} KB, in ${opt.out}; ` +
            `pictures ${(pictureSource / 1024).toFixed(0)} -> ${(pictureOut / 1024).toFixed(0)} KB; ` +
            `font ${(fs.statSync(font).size / 1024).toFixed(0)} -> ${(bundled.woff2.length / 1024).toFixed(0)} KB WOFF2; ` +
            `text, JSON, wasm ${(sizes.raw / 1024).toFixed(0)} KB -> ${(sizes.gz / 1024).toFixed(0)} KB gzip, ` +
            `${(sizes.br / 1024).toFixed(0)} KB brotli; title ${(title.reduce((s, t) => s + t.bytes, 0) / 1024).toFixed(0)} KB ` +
            `(version ${version})`);
