// Figures of the web build, for one or more packed sites side by side in one run (say the build
// before a change and after it): the code's size raw, gzip and brotli; the bytes sent before
// the title is drawn; the time to the title on a slow mobile link (1.6 Mbit/s, 150 ms, through
// Chromium's network emulation) and cold on loopback, beside a minimal Emscripten page loaded
// in turn with them; and a frame's cost in the browser. A benchmark, not a test: it reports,
// and names the aims it misses, but never fails.
//
//   node bench/web_bench.mjs [SITE ...] [--runs N] [--slow-runs N] [--shots DIR]
//
// SITE defaults to build/web/site. --shots writes what the page shows every 250 ms on the slow
// link, for the last site, as PNG pictures. Needs emcc for the minimal page.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { serve } from '../web/static_server.mjs';

const require = createRequire(new URL('../tests/web/package.json', import.meta.url));
const { chromium } = require('playwright-core');

const sites = [], opts = { runs: 7, 'slow-runs': 3, shots: null };
for (let i = 2; i < process.argv.length; ++i) {
  const a = process.argv[i];
  if (a.startsWith('--')) opts[a.slice(2)] = process.argv[++i];
  else sites.push(path.resolve(a));
}
if (!sites.length) sites.push(path.resolve('build/web/site'));
const runs = Number(opts.runs), slowRuns = Number(opts['slow-runs']);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const kb = (n) => `${(n / 1024).toFixed(0)} KB`;

// The aims the web build is held to.
const AIM = { code_gzip: 160 * 1024, title_bytes: 450 * 1024, slow_title_ms: 3000, vs_minimal: 2 };

// A page that is only an Emscripten module drawing one frame: what any web game pays at least.
function minimalPage() {
  const dir = path.join(os.tmpdir(), 'lodge-minimal-web');
  if (!fs.existsSync(path.join(dir, 'index.html'))) {
    fs.mkdirSync(dir, { recursive: true });
    // The drawing is the page's, so the module itself stays the smallest Emscripten makes.
    fs.writeFileSync(path.join(dir, 'minimal.c'),
                     '#include <emscripten.h>\nint main(void) {\n  EM_ASM(drawFrame());\n  return 0;\n}\n');
    execFileSync('emcc', ['-Oz', '-sENVIRONMENT=web', path.join(dir, 'minimal.c'), '-o', path.join(dir, 'minimal.js')],
                 { stdio: 'inherit', env: { ...process.env, NODE_PATH: process.env.NODE_PATH || '/usr/share/nodejs' } });
    fs.writeFileSync(path.join(dir, 'index.html'), `<!doctype html><html><head><meta charset="utf-8">
<link rel="icon" href="data:,"></head><body style="margin:0"><canvas id="canvas" width="1280" height="720"></canvas>
<script>function drawFrame() {
  var x = document.getElementById('canvas').getContext('2d');
  x.fillStyle = '#345';
  x.fillRect(0, 0, 1280, 720);
  window.first_drawn_ms = performance.now();
}</script>
<script src="minimal.js"></script></body></html>`);
  }
  return dir;
}

function codeSize(site) {
  let raw = 0, gz = 0, br = 0;
  for (const f of ['hollow_lodge.wasm', 'hollow_lodge.js']) {
    const bytes = fs.readFileSync(path.join(site, f));
    raw += bytes.length;
    gz += zlib.gzipSync(bytes, { level: 9 }).length;
    br += zlib.brotliCompressSync(bytes, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
  }
  return { raw, gz, br };
}

const browser = await chromium.launch({
  executablePath: execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim(),
  args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
         '--disable-sync', '--no-first-run'],
});
const ad = 'https://files.portal.example/hollowlodge/ad_controller.json';

// One cold load (a new profile: no cache, no saves, no worker) to the first drawn title.
// Returns the page's time to it and the bytes that came over the wire until then.
async function load(origin, { slow = false, minimal = false, shots = null } = {}) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  await context.route(ad, (r) => r.fulfill({ status: 200, body: '[]' }));
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  if (slow) {
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8,
    });
  }
  let bytes = 0, counting = true;
  cdp.on('Network.loadingFinished', (e) => { if (counting) bytes += e.encodedDataLength; });
  cdp.on('Network.loadingFailed', () => {});
  const ready = minimal ? () => window.first_drawn_ms > 0
                        : () => window.LodgePage?.game?.status().first_drawn_ms > 0;
  await page.goto(origin + '/', { waitUntil: 'commit' });
  let shot = 0;
  const shooting = shots && (async () => {
    while (counting) {
      await page.screenshot({ path: path.join(shots, `load_${String(shot++).padStart(2, '0')}.png`) }).catch(() => {});
      await page.waitForTimeout(250);
    }
  })();
  await page.waitForFunction(ready, null, { timeout: 60000, polling: 10 });
  counting = false;
  await shooting;
  if (shots) await page.screenshot({ path: path.join(shots, `load_${String(shot).padStart(2, '0')}_title.png`) });
  const ms = await page.evaluate(minimal ? () => window.first_drawn_ms
                                         : () => window.LodgePage.game.status().first_drawn_ms);
  // The page's marks of its start's steps (web/page.js), where it makes them.
  const phases = minimal ? {} : await page.evaluate(() => Object.fromEntries(performance.getEntriesByType('mark')
    .filter((m) => m.name.startsWith('lodge: ')).map((m) => [m.name.slice(7), m.startTime])));
  const result = { ms, bytes, phases, page, context };
  return result;
}

const servers = await Promise.all([...sites, minimalPage()].map((s) => serve(s)));
const origins = servers.map((s) => `http://127.0.0.1:${s.address().port}`);
const minimalOrigin = origins.pop();

const figures = sites.map((site) => ({ site, code: codeSize(site), loop: [], slow: [], bytes: [], minimal: [], phases: [] }));
// Loopback: each site and the minimal page in turn, so both see the same machine at that moment.
for (let i = 0; i < runs; ++i) {
  for (const [k, f] of figures.entries()) {
    const m = await load(minimalOrigin, { minimal: true });
    f.minimal.push(m.ms);
    await m.context.close();
    const r = await load(origins[k]);
    f.loop.push(r.ms);
    f.bytes.push(r.bytes);
    f.phases.push(r.phases);
    if (i === 0) {
      await r.page.waitForTimeout(2000);
      f.titleFrame = (await r.page.evaluate(() => window.LodgePage.game.status())).frame_ms;
      // The first room, with the strip and the menu, for a few seconds.
      const tap = async (p) => {
        const n = await r.page.evaluate((q) => window.LodgePage.game.node(q), p);
        await r.page.mouse.click(n.x, n.y, { delay: 250 });
        await r.page.waitForTimeout(400);
      };
      await tap('Title/Play_Page/NewGame');
      await tap('Title/inst/Play');
      const before = await r.page.evaluate(() => window.LodgePage.game.status());
      await r.page.waitForTimeout(3000);
      const after = await r.page.evaluate(() => window.LodgePage.game.status());
      f.roomFrame = (after.frame_ms * after.frames - before.frame_ms * before.frames) / (after.frames - before.frames);
    }
    await r.context.close();
  }
}
for (let i = 0; i < slowRuns; ++i) {
  for (const [k, f] of figures.entries()) {
    const shots = opts.shots && k === figures.length - 1 && i === 0 ? opts.shots : null;
    if (shots) fs.mkdirSync(shots, { recursive: true });
    const r = await load(origins[k], { slow: true, shots });
    f.slow.push(r.ms);
    await r.context.close();
  }
}
await browser.close();
servers.forEach((s) => s.close());

const row = (label, values) => console.log(label.padEnd(34) + values.map((v) => String(v).padStart(22)).join(''));
row('', figures.map((f, i) => (sites.length > 1 ? `#${i + 1}` : 'site')));
row('wasm + js raw', figures.map((f) => kb(f.code.raw)));
row('wasm + js gzip -9', figures.map((f) => kb(f.code.gz)));
row('wasm + js brotli', figures.map((f) => kb(f.code.br)));
row('bytes sent before the title', figures.map((f) => kb(median(f.bytes))));
row(`title, 1.6 Mbit/s 150 ms (${slowRuns})`, figures.map((f) => `${median(f.slow).toFixed(0)} ms`));
row(`title, loopback cold (${runs})`, figures.map((f) => `${median(f.loop).toFixed(0)} ms`));
row('minimal page, loopback, same turns', figures.map((f) => `${median(f.minimal).toFixed(0)} ms`));
row('title over minimal page', figures.map((f) => `${(median(f.loop) / median(f.minimal)).toFixed(2)}x`));
// Where the cold load's time goes: each step of the start, ms from the navigation (medians).
for (const [step, label] of [['page', "page's script runs"], ['code', 'game code compiled'], ['main', 'main begins'],
                             ['started', 'main returns'], ['saves', 'saves read back']]) {
  row(`  ${label}`, figures.map((f) => {
    const at = f.phases.map((p) => p[step]).filter((v) => v !== undefined);
    return at.length ? `${median(at).toFixed(0)} ms` : '-';
  }));
}
row('frame (step + draw): title', figures.map((f) => `${f.titleFrame.toFixed(2)} ms`));
row('frame (step + draw): first room', figures.map((f) => `${f.roomFrame.toFixed(2)} ms`));
figures.forEach((f, i) => console.log(`#${i + 1} ${f.site}`));
const last = figures[figures.length - 1];
const missed = [
  last.code.gz > AIM.code_gzip && `wasm + js ${kb(last.code.gz)} gzip, aim ${kb(AIM.code_gzip)}`,
  median(last.bytes) > AIM.title_bytes && `${kb(median(last.bytes))} before the title, aim ${kb(AIM.title_bytes)}`,
  median(last.slow) > AIM.slow_title_ms && `title after ${median(last.slow).toFixed(0)} ms on the slow link, aim ${AIM.slow_title_ms} ms`,
  median(last.loop) > AIM.vs_minimal * median(last.minimal) &&
    `cold load ${(median(last.loop) / median(last.minimal)).toFixed(2)}x the minimal page, aim ${AIM.vs_minimal}x`,
].filter(Boolean);
console.log(missed.length ? `aims missed: ${missed.join('; ')}` : 'every aim met');
