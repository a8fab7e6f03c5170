// Packs a game for the web: the page, the game's module, and the game's folder as files the
// page fetches by address — scene.json, the pictures, the sounds as Ogg Vorbis, the font —
// with manifest.json listing every asset file the scene may name (its bytes, a picture's size
// and whether it is wholly opaque, and where a sound's Ogg copy is). Any static server can then serve the output folder.
//
//   node web/make_site.mjs --game content/hollow_lodge --out build/web/site \
//        [--module build/web/site] [--font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf] \
//        [--lodge build/release/lodge]
//
// With --lodge, the game is checked before it is packed and the record of its puzzles' proofs
// goes into the package beside scene.json; a scene that does not check is not packed.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));

function args() {
  const out = {};
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) {
    if (!argv[i].startsWith('--') || argv[i + 1] === undefined) {
      throw new Error(`make_site: expected --name value pairs, got "${argv[i]}"`);
    }
    out[argv[i].slice(2)] = argv[i + 1];
  }
  if (!out.game || !out.out) throw new Error('make_site: --game and --out are required');
  return out;
}

// A PNG's width and height from its header; null when the file is not a PNG.
function pngSize(bytes) {
  const sig = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  if (bytes.length < 24 || !sig.every((b, i) => bytes[i] === b)) return null;
  if (bytes.toString('latin1', 12, 16) !== 'IHDR') return null;
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

// Whether every pixel of a PNG is opaque, read at packing time so the page need not read the
// pixels back: a picture that fills the view hides what lies under it. Only 8-bit RGBA or RGB,
// grey or grey+alpha, not interlaced, is read; anything else counts as not opaque.
function pngOpaque(bytes) {
  const size = pngSize(bytes);
  if (!size) return false;
  const depth = bytes[24], type = bytes[25], interlace = bytes[28];
  if (depth !== 8 || interlace !== 0) return false;
  const channels = { 0: 1, 2: 3, 4: 2, 6: 4 }[type];
  if (!channels) return false;
  const idat = [];
  for (let at = 8; at + 8 <= bytes.length;) {
    const len = bytes.readUInt32BE(at);
    const kind = bytes.toString('latin1', at + 4, at + 8);
    if (kind === 'tRNS') return false;  // a colour that stands for transparent
    if (kind === 'IDAT') idat.push(bytes.subarray(at + 8, at + 8 + len));
    at += 12 + len;
  }
  if (type === 0 || type === 2) return true;
  let raw;
  try {
    raw = zlib.inflateSync(Buffer.concat(idat));
  } catch {
    return false;
  }
  const stride = size.width * channels;
  if (raw.length < (stride + 1) * size.height) return false;
  let prev = Buffer.alloc(stride), row = Buffer.alloc(stride);
  for (let y = 0; y < size.height; ++y) {
    const f = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? row[x - channels] : 0, b = prev[x];
      const c = x >= channels ? prev[x - channels] : 0;
      let v = line[x];
      if (f === 1) v += a;
      else if (f === 2) v += b;
      else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[x] = v & 255;
    }
    for (let x = channels - 1; x < stride; x += channels) if (row[x] !== 255) return false;
    [prev, row] = [row, prev];
  }
  return true;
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

const opt = args();
const gameName = path.basename(path.resolve(opt.game));
const gameOut = path.join(opt.out, 'content', gameName);
const files = {};
let total = 0;

if (opt.lodge) {
  fs.mkdirSync(gameOut, { recursive: true });
  execFileSync(opt.lodge, ['check', '--scene', opt.game, '--write-proofs', path.join(gameOut, 'proofs.json')], {
    stdio: 'inherit',
  });
}

for (const rel of walk(opt.game)) {
  const src = path.join(opt.game, rel);
  const ext = path.extname(rel).toLowerCase();
  if (rel === 'scene.json' || (ext === '.json' && !rel.includes('/') && rel !== 'manifest.json')) {
    // The scene, and the lists the game downloads from its own site (the advert list).
    put(path.join(gameOut, rel), fs.readFileSync(src));
  } else if (ext === '.png' || ext === '.ttf' || ext === '.otf' || ext === '.ogg') {
    const bytes = fs.readFileSync(src);
    put(path.join(gameOut, rel), bytes);
    const entry = { bytes: bytes.length };
    const size = ext === '.png' ? pngSize(bytes) : null;
    if (size) Object.assign(entry, size, { opaque: pngOpaque(bytes) });
    files[rel] = entry;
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

// The font texts are drawn with when the scene names none, as on the desktop.
const font = opt.font || '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';
put(path.join(gameOut, 'fonts', 'DejaVuSans.ttf'), fs.readFileSync(font));

put(path.join(gameOut, 'manifest.json'), Buffer.from(JSON.stringify({ files }, null, 1)));
for (const f of ['index.html', 'page.js']) put(path.join(opt.out, f), fs.readFileSync(path.join(here, f)));
console.log(`make_site: ${Object.keys(files).length} files, ${(total / 1024).toFixed(0)} KB, in ${opt.out}`);
