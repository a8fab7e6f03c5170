// The packed site as a server and a browser get it: precompressed copies that are their files,
// sent only to a request that takes them; pictures that stay close to their sources; and the
// page's list of what the title needs, which must be what the game asks for.
//
//   node --test tests/web/packing_test.mjs   (LODGE_SITE=build/web/site)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { serve, acceptedEncodings } from '../../web/static_server.mjs';
import { decodePng, psnr } from '../../web/png.mjs';
import { launch, newContext, openGame } from './game_page.mjs';

const source = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.resolve(process.env.LODGE_SITE || path.join(source, 'build/web/site'));
const game = path.join(site, 'content/hollow_lodge');
let server, origin;

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'hollow_lodge.wasm')), `no web build in ${site}`);
  server = await serve(site);
  origin = `http://127.0.0.1:${server.address().port}`;
});
after(() => server?.close());

function get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(origin + url, { headers }, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    }).on('error', reject);
  });
}

test('a request gets the copy its Accept-Encoding takes, and the file it asked for', async () => {
  const wasm = fs.readFileSync(path.join(site, 'hollow_lodge.wasm'));
  const cases = [
    ['gzip, deflate, br', 'br'],
    ['gzip', 'gzip'],
    ['br;q=0, gzip;q=0.5', 'gzip'],
    ['*', 'br'],
    ['*;q=0, identity', undefined],
    ['', undefined],
    ['deflate', undefined],
  ];
  for (const [accept, coding] of cases) {
    const r = await get('/hollow_lodge.wasm', { 'Accept-Encoding': accept });
    assert.equal(r.status, 200);
    assert.equal(r.headers['content-encoding'], coding, `Accept-Encoding: "${accept}"`);
    assert.equal(r.headers.vary, 'Accept-Encoding');
    assert.equal(r.headers['content-type'], 'application/wasm');
    const body = coding === 'br' ? zlib.brotliDecompressSync(r.body)
               : coding === 'gzip' ? zlib.gunzipSync(r.body) : r.body;
    assert.ok(body.equals(wasm), `Accept-Encoding: "${accept}" sent other bytes`);
    // Held already: no body again.
    const again = await get('/hollow_lodge.wasm', { 'Accept-Encoding': accept, 'If-None-Match': r.headers.etag });
    assert.equal(again.status, 304);
    assert.equal(again.body.length, 0);
  }
  assert.deepEqual(acceptedEncodings('gzip;q=1.0, br;q=0.0'), ['gzip']);
  // A picture has no copies to choose between, so caches need not keep one per coding.
  const png = await get('/content/hollow_lodge/art/title/title_page.png', { 'Accept-Encoding': 'br' });
  assert.equal(png.headers['content-encoding'], undefined);
  assert.equal(png.headers.vary, undefined);
});

test('every precompressed copy is its file, and every text, JSON and wasm file has both', () => {
  const walk = (dir) => fs.readdirSync(dir, { withFileTypes: true })
    .flatMap((e) => (e.isDirectory() ? walk(path.join(dir, e.name)) : [path.join(dir, e.name)]));
  const all = walk(site);
  const compressible = all.filter((f) => /\.(html|js|json|wasm|webmanifest)$/.test(f));
  assert.ok(compressible.length >= 8, compressible.join(' '));
  for (const f of compressible) {
    const bytes = fs.readFileSync(f);
    assert.ok(zlib.brotliDecompressSync(fs.readFileSync(f + '.br')).equals(bytes), `${f}.br`);
    assert.ok(zlib.gunzipSync(fs.readFileSync(f + '.gz')).equals(bytes), `${f}.gz`);
  }
  for (const f of all.filter((f) => /\.(br|gz)$/.test(f))) {
    assert.ok(fs.existsSync(f.slice(0, -3)), `${f} stands without its file`);
  }
});

test('each packed picture stays within 40 dB of its source, and none grew', () => {
  const manifest = JSON.parse(fs.readFileSync(path.join(game, 'manifest.json'), 'utf8')).files;
  const pictures = Object.keys(manifest).filter((f) => f.endsWith('.png'));
  assert.ok(pictures.length > 200);
  let before = 0, after = 0;
  for (const rel of pictures) {
    const src = fs.readFileSync(path.join(source, 'content/hollow_lodge', rel));
    const packed = fs.readFileSync(path.join(game, rel));
    before += src.length;
    after += packed.length;
    assert.ok(packed.length <= src.length, `${rel} grew`);
    assert.equal(manifest[rel].bytes, packed.length, `${rel}: the list has another size`);
    const db = psnr(decodePng(src), decodePng(packed));
    assert.ok(db >= 40, `${rel}: ${db.toFixed(1)} dB from its source`);
  }
  assert.ok(after < before * 0.7, `pictures ${before} -> ${after} bytes`);
});

test("the page's list of the title's files is what the game draws the title with", async () => {
  const html = fs.readFileSync(path.join(site, 'index.html'), 'utf8');
  const info = JSON.parse(html.match(/<script type="application\/json" id="lodge-site">(.*?)<\/script>/)[1]);
  const pictures = info.title.filter((t) => t.url.endsWith('.png'));
  const browser = await launch();
  try {
    const context = await newContext(browser);
    const page = await openGame(context, origin + '/');
    const status = await page.evaluate(() => window.LodgePage.game.status());
    // The page's list may hold a little more: the Resume button, shown only with a save, and
    // pictures the opaque title covers.
    const listed = pictures.reduce((n, t) => n + t.bytes, 0);
    assert.ok(status.title_bytes > 0 && status.title_bytes <= listed && listed - status.title_bytes < 10 * 1024,
              `the game drew ${status.title_bytes} bytes of pictures, the page counts ${listed}: ` +
              pictures.map((t) => t.url).join(', '));
    // Every picture of the title came from the page's early fetches: before the title was
    // drawn the game asked the server for none by itself (the rest come after it).
    const byAddress = await page.evaluate((drawn) => performance.getEntriesByType('resource')
      .filter((e) => e.name.endsWith('.png') && e.initiatorType === 'img' && e.startTime < drawn)
      .map((e) => e.name), status.first_drawn_ms);
    assert.deepEqual(byAddress, []);
    // Nothing the page fetched early was asked for a second time.
    const fetchedTwice = await page.evaluate(() => {
      const seen = {};
      return performance.getEntriesByType('resource').map((e) => e.name)
        .filter((n) => (seen[n] = (seen[n] || 0) + 1) === 2);
    });
    assert.deepEqual(fetchedTwice, []);
    assert.deepEqual(page.errors, []);
    await context.close();
  } finally {
    await browser.close();
  }
});
