// The web build played in headless Chromium, as a player and as a portal page would: the
// packed site served on 127.0.0.1 by a server this test starts, nothing from the network.
//
//   node --test tests/web/browser_test.mjs   (LODGE_SITE=build/web/site, LODGE_DESKTOP_TITLE=...)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { execFileSync } from 'node:child_process';
import { chromium } from 'playwright-core';
import { serve } from '../../web/static_server.mjs';
import { node, tap, until } from './game_page.mjs';

const source = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.resolve(process.env.LODGE_SITE || path.join(source, 'build/web/site'));
const game = path.join(site, 'content/hollow_lodge');
const desktopTitle = process.env.LODGE_DESKTOP_TITLE ||
  ['asan', 'dev', 'clang', 'release']
    .map((p) => path.join(source, 'build', p, 'content/screenshots/01_title.png'))
    .find((f) => fs.existsSync(f));

// The advert list, as the game asks its own site for it (beside the game's files).
const AD_LIST = /\/ad_controller\.json$/;
const list = (rows) => JSON.stringify([Object.assign(
  { gd_websites: '', a4g_websites: '', adinplay_websites: '', cpm_websites: '', others_ad: '' },
  rows)]);

// Pages of the test's own: the shipped page, and a portal page that records every advert call
// and every address the game opens. `?variant=NAME` serves the game with a changed scene.
const portalPage = (adverts, base) => `<!doctype html><html><head><meta charset="utf-8">
<link rel="icon" href="data:,"><style>html,body{margin:0;height:100%;overflow:hidden}
canvas{width:100%;height:100%;display:block}</style></head><body>
<canvas id="canvas"></canvas>
<script>
  window.calls = [];
  window.lodgeAdverts = {};
  ${JSON.stringify(adverts)}.forEach(function (n) {
    window.lodgeAdverts[n] = function () { window.calls.push(n); };
  });
  window.lodgePortal = {
    showAd: function () { window.calls.push('sdk.showAd'); },
    showRewardedAd: function () { window.calls.push('sdk.showRewardedAd'); },
    preloadRewardedAd: function () { window.calls.push('sdk.preloadRewardedAd'); },
  };
</script>
<script src="/page.js"></script><script src="/hollow_lodge.js"></script>
<script>LodgePage.start({ game: ${JSON.stringify(base)} });</script></body></html>`;

const variants = {};
// A changed scene plays only with the record of its own puzzles' proofs, made as the packer
// makes it: `lodge check --write-proofs` (the web build's, for node) on the changed scene.
const variantProofs = {};
function proofsFor(scene) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lodge-web-proofs-'));
  try {
    const from = path.join(source, 'content/hollow_lodge');
    for (const e of fs.readdirSync(from)) {
      if (e !== 'scene.json' && e !== 'proofs.json') fs.symlinkSync(path.join(from, e), path.join(dir, e));
    }
    fs.writeFileSync(path.join(dir, 'scene.json'), scene);
    execFileSync(path.join(site, '..', 'lodge-node'),
                 ['check', '--scene', dir, '--write-proofs', path.join(dir, 'proofs.json')], { stdio: 'pipe' });
    return fs.readFileSync(path.join(dir, 'proofs.json'));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}
// Games packed by a test itself, by name (`?site=NAME`), and files it made (`/sites/NAME`).
const variantSites = {};
let server, origin, browser;

function routes(req, res) {
  const url = new URL(req.url, 'http://x');
  if (url.pathname === '/portal.html') {
    const adverts = (url.searchParams.get('adverts') ?? 'gd_ad_fun,a4g_ad_fun,adinplay_ad_fun,cpm_ad_fun')
      .split(',').filter(Boolean);
    const v = url.searchParams.get('variant');
    const own = url.searchParams.get('site');
    const base = own ? `/sites/${own}/` : v ? `/variants/${v}/` : '/content/hollow_lodge/';
    res.writeHead(200, { 'Content-Type': 'text/html' }).end(portalPage(adverts, base));
    return true;
  }
  // The shipped page inside a frame of another site's page (served as localhost), which may
  // allow it full screen.
  if (url.pathname === '/framed.html') {
    const allow = url.searchParams.get('allow') === '1' ? ' allow="fullscreen"' : '';
    res.writeHead(200, { 'Content-Type': 'text/html' }).end(`<!doctype html><html><head>
<meta charset="utf-8"><link rel="icon" href="data:,"><style>html,body{margin:0;height:100%}</style>
</head><body><iframe src="${origin}/" style="border:0;width:100%;height:100%;display:block"${allow}></iframe></body></html>`);
    return true;
  }
  // The desktop's screenshots, to compare the canvas with.
  const shot = url.pathname.match(/^\/desktop\/([0-9a-z_]+\.png)$/);
  if (shot && desktopTitle) {
    const file = path.join(path.dirname(desktopTitle), shot[1]);
    if (!fs.existsSync(file)) return res.writeHead(404).end(), true;
    res.writeHead(200, { 'Content-Type': 'image/png' }).end(fs.readFileSync(file));
    return true;
  }
  const own = url.pathname.match(/^\/sites\/([a-z]+)(\/.*)?$/);
  if (own && variantSites[own[1]]) {
    const root = variantSites[own[1]];
    const file = own[2] ? path.join(root, path.normalize('/' + own[2])) : root;
    if (!fs.existsSync(file) || !fs.statSync(file).isFile()) return res.writeHead(404).end(), true;
    res.writeHead(200).end(fs.readFileSync(file));
    return true;
  }
  const m = url.pathname.match(/^\/variants\/([a-z]+)\/(.*)$/);
  if (m) {
    if (m[2] === 'scene.json' && variants[m[1]]) {
      res.writeHead(200, { 'Content-Type': 'application/json' }).end(variants[m[1]]);
    } else if (m[2] === 'proofs.json' && variantProofs[m[1]]) {
      res.writeHead(200, { 'Content-Type': 'application/json' }).end(variantProofs[m[1]]);
    } else {
      const file = path.join(game, path.normalize('/' + m[2]));
      if (!fs.existsSync(file)) return res.writeHead(404).end(), true;
      res.writeHead(200).end(fs.readFileSync(file));
    }
    return true;
  }
  return false;
}

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'hollow_lodge.wasm')), `no web build in ${site}`);
  const scene = fs.readFileSync(path.join(game, 'scene.json'), 'utf8');
  // The walkthrough address as a hostile site would write it: quotes to break out of a script,
  // and a second one of only address characters that carries script text inside it.
  variants.quote = scene.replace('"https://hollowlodge.games/walkthrough/"',
    JSON.stringify("https://hollowlodge.games/walkthrough/');document.title='pwned';('"));
  variants.inner = scene.replace('"https://hollowlodge.games/walkthrough/"',
    JSON.stringify('https://hollowlodge.games/w?next=javascript:document.title=%22pwned%22'));
  variants.broken = scene.replace('"name": "Scene",', '"name": "Scene",,');
  for (const v of ['quote', 'inner']) variantProofs[v] = proofsFor(variants[v]);
  server = await serve(site, 0, routes);
  origin = `http://127.0.0.1:${server.address().port}`;
  const chromiumPath = process.env.LODGE_CHROMIUM ||
    execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
  browser = await chromium.launch({
    executablePath: chromiumPath,
    args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', '--no-first-run', '--autoplay-policy=no-user-gesture-required'],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
});

// A fresh browser profile (no saves) with the advert list answered on loopback and every
// address the game opens recorded instead of opened.
async function newContext(adList = list({}), options = {}) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, ...options });
  await context.route(AD_LIST, (r) =>
    r.fulfill({ status: 200, contentType: 'application/json', body: adList }));
  await context.addInitScript(() => {
    window.opened = [];
    window.open = function (...args) { window.opened.push(args); return null; };
  });
  return context;
}

async function openGame(context, url = '/') {
  const page = await context.newPage();
  page.errors = [];
  page.lines = [];
  page.asked = [];
  page.on('request', (r) => page.asked.push(r.url()));
  page.on('console', (m) => {
    page.lines.push(m.text());
    if (m.type() === 'error') page.errors.push(m.text());
  });
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.goto(origin + url);
  await untilPlaying(page);
  return page;
}

async function untilPlaying(page) {
  await page.waitForFunction(() => {
    const g = window.LodgePage && window.LodgePage.game;
    if (!g) return false;
    const s = g.status();
    return s.phase === 'playing' && s.frames > 3;
  }, null, { timeout: 20000 });
}

async function newGame(page) {
  await tap(page, 'Title/Play_Page/NewGame');
  await until(page, 'Title/inst', true);
  await tap(page, 'Title/inst/Play');
  await until(page, 'Bg1', true);
}

// How close the canvas, as shown at the reference size, is to a desktop screenshot: PSNR in dB.
// Run in the page; `[url, scale]` compares both shrunk by `scale` (what the glyphs' shapes make
// of a text, apart from where each font library puts a glyph's edge). The top-left corner is left
// out: the desktop's pointer picture stands there when no pointer has moved.
async function psnrAgainst(what) {
  const [url, scale] = Array.isArray(what) ? what : [what, 1];
  const W = Math.round(1280 * scale), H = Math.round(720 * scale);
  const c = document.querySelector('canvas');
  const img = new Image();
  img.src = url;
  await img.decode();
  const grab = (source) => {
    const k = document.createElement('canvas');
    k.width = W;
    k.height = H;
    const x = k.getContext('2d');
    x.imageSmoothingQuality = 'high';
    x.drawImage(source, 0, 0, W, H);
    return x.getImageData(0, 0, W, H).data;
  };
  const a = grab(c), b = grab(img);
  let se = 0, n = 0;
  for (let i = 0; i < a.length; i += 4) {
    const p = i / 4, px = p % W, py = Math.floor(p / W);
    if (px < 40 * scale && py < 40 * scale) continue;
    for (let k = 0; k < 3; ++k) se += (a[i + k] - b[i + k]) ** 2;
    n += 3;
  }
  return 10 * Math.log10(255 * 255 / (se / n));
}

// The bands of rows a light text covers, each with the columns it spans, on the canvas and in a
// desktop screenshot, at the reference size. Run in the page.
async function textBands(url) {
  const img = new Image();
  img.src = url;
  await img.decode();
  const bands = (source) => {
    const k = document.createElement('canvas');
    k.width = 1280;
    k.height = 720;
    const x = k.getContext('2d');
    x.drawImage(source, 0, 0, 1280, 720);
    const d = x.getImageData(0, 0, 1280, 720).data;
    const lit = (px, py) => d[(py * 1280 + px) * 4] > 150;
    const out = [];
    for (let y = 0; y < 720; ++y) {
      let l = -1, r = -1;
      for (let px = 0; px < 1280; ++px) if (lit(px, y)) { if (l < 0) l = px; r = px; }
      const band = out[out.length - 1];
      if (l < 0) continue;
      if (band && band.bottom === y - 1) Object.assign(band, { bottom: y, left: Math.min(band.left, l), right: Math.max(band.right, r) });
      else out.push({ top: y, bottom: y, left: l, right: r });
    }
    return out;
  };
  return { canvas: bands(document.querySelector('canvas')), desktop: bands(img) };
}

const logged = (page, line) => page.lines.some((l) => l.includes(line));
async function untilLogged(page, line, timeout = 5000) {
  const end = Date.now() + timeout;
  while (!logged(page, line)) {
    if (Date.now() > end) assert.fail(`never logged "${line}"; the log:\n${page.lines.join('\n')}`);
    await page.waitForTimeout(50);
  }
}

test('the splash and its bar show, then the title as the desktop draws it', async (t) => {
  const context = await newContext();
  // Pictures held back, so the bar can be seen part way.
  await context.route('**/*.png', async (r) => {
    await new Promise((ok) => setTimeout(ok, 400));
    await r.continue();
  });
  const page = await context.newPage();
  const errors = [];
  page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
  await page.goto(origin + '/');
  // The page's own bar, before the game's pictures are in: part full, and saying so.
  const bar = await page.waitForFunction(() => {
    const b = document.getElementById('bar');
    const pct = b && Number(b.getAttribute('aria-valuenow'));
    return pct > 0 && pct < 100 && { pct, text: document.getElementById('status').textContent };
  }, null, { timeout: 10000 }).then((h) => h.jsonValue());
  assert.match(bar.text, new RegExp(`Loading\u2026 ${bar.pct} %`));
  assert.ok(await page.isVisible('#splash h1'));
  await untilPlaying(page);
  await page.waitForTimeout(500);
  assert.equal(await page.$('#splash'), null, 'the splash stays over the title');
  assert.ok(desktopTitle, 'no desktop screenshot of the title to compare with: build the desktop tests first');
  const diff = await page.evaluate(psnrAgainst, '/desktop/' + path.basename(desktopTitle));
  t.diagnostic(`title against the desktop's: PSNR ${diff.toFixed(1)} dB`);
  assert.ok(diff > 30, `the title differs from the desktop's: PSNR ${diff.toFixed(1)} dB`);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a new game, a zoom view, a pick-up, and after a reload Resume with the object taken', async () => {
  // A high-density screen: the canvas has twice the pixels, and taps still land.
  const context = await newContext(list({}), { deviceScaleFactor: 2, viewport: { width: 1000, height: 700 } });
  const page = await openGame(context);
  assert.deepEqual(await page.evaluate(() => {
    const c = document.querySelector('canvas');
    return [c.width, c.height];
  }), [2000, 1400]);
  assert.equal((await node(page, 'Title/Play_Page/Resume')).active, false);
  await newGame(page);
  await tap(page, 'Bg1/hs_nightstand', 300);
  await until(page, 'zoom_container/zoom1', true);
  await tap(page, 'zoom_container/zoom1/obj3');
  await until(page, 'zoom_container/zoom1/obj3', false);
  await page.waitForTimeout(1300);  // the matchbox flies into the strip, and the game saves
  await page.reload();
  await untilPlaying(page);
  await until(page, 'Title/Play_Page/Resume', true);
  await tap(page, 'Title/Play_Page/Resume');
  await until(page, 'Bg1', true);
  await tap(page, 'Bg1/hs_nightstand', 300);
  await until(page, 'zoom_container/zoom1', true);
  const matchbox = await node(page, 'zoom_container/zoom1/obj3');
  assert.ok(!(matchbox.found && matchbox.active), 'the matchbox is back on the nightstand');
  assert.deepEqual(page.errors, []);
  await context.close();

  // Another profile has no save of its own.
  const fresh = await newContext();
  const other = await openGame(fresh);
  assert.equal((await node(other, 'Title/Play_Page/Resume')).active, false);
  assert.ok(logged(other, 'save file not exist'));
  await fresh.close();
});

test('the page names its site, and each advert network of a served list is reached', async () => {
  const context = await newContext(list({
    gd_websites: 'gd.example', cpm_websites: 'cpm.example', a4g_websites: 'a4g.example',
    adinplay_websites: 'adin.example', others_ad: 'a4g_websites',
  }));
  // Leaving the title asks for an advert; the site the page names decides which network's.
  const rows = [['cpm.example', 'run_cpm', 'cpm_ad_fun'], ['a4g.example', 'run_a4g_ad', 'a4g_ad_fun'],
                ['adin.example', 'run_adinplay_ad', 'adinplay_ad_fun'],
                ['elsewhere.example', 'other_run_a4g_ad', 'a4g_ad_fun'],
                ['gd.example', 'run_gd_ad', 'gd_ad_fun']];
  for (const [site, line, fn] of rows) {
    const page = await openGame(context, '/portal.html');
    await untilLogged(page, 'domain_name127.0.0.1');  // the page's own call at start
    await untilLogged(page, 'json_loaded');
    await page.evaluate((d) => window.LodgePage.game.kiln_call(d), site);
    await untilLogged(page, 'domain_name' + site);
    // The portal SDK's events reach the game; a name that is none is refused.
    assert.deepEqual(await page.evaluate(() => ['resumed', 'paused', 'rewarded_preloaded', 'bogus']
      .map((e) => window.LodgePage.game.portalEvent(e, 1))), [true, true, true, false]);
    await newGame(page);
    await untilLogged(page, line);
    // The portal network's advert comes 10 s after it was asked for; the others at once.
    await page.waitForFunction((f) => window.calls.includes(f), fn,
                               { timeout: fn === 'gd_ad_fun' ? 12000 : 3000 });
    assert.deepEqual(await page.evaluate(() => window.calls), [fn], site);
    assert.deepEqual(page.errors, []);
    await page.close();
  }
  await context.close();
});

async function openMenuWalkthrough(page) {
  await tap(page, 'Menu/setting_btn');
  await until(page, 'Menu/Walkthrough', true);
  await page.waitForTimeout(600);  // the panel slides in
  await tap(page, 'Menu/Walkthrough');
  await page.waitForTimeout(300);
}

test('a page function the portal lacks is logged and the game goes on', async () => {
  const context = await newContext(list({ adinplay_websites: 'adin.example' }));
  const page = await openGame(context, '/portal.html?adverts=gd_ad_fun,cpm_ad_fun');
  await untilLogged(page, 'json_loaded');
  await page.evaluate(() => window.LodgePage.game.kiln_call('adin.example'));
  await newGame(page);
  await untilLogged(page, 'run_adinplay_ad');
  await untilLogged(page, 'the page has no function adinplay_ad_fun');
  await untilLogged(page, 'page: the hosting page has no working adinplay_ad_fun; the game goes on');
  await tap(page, 'Bg1/hs_nightstand', 300);
  await until(page, 'zoom_container/zoom1', true);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a hostile address is opened as one value, or refused, and never run', async () => {
  for (const [variant, expected] of [['inner', 1], ['quote', 0]]) {
    const context = await newContext();
    const page = await openGame(context, `/portal.html?variant=${variant}`);
    await newGame(page);
    await openMenuWalkthrough(page);
    const seen = await page.evaluate(() => ({ opened: window.opened, title: document.title }));
    assert.notEqual(seen.title, 'pwned');
    assert.equal(seen.opened.length, expected, JSON.stringify(seen.opened));
    if (expected) {
      assert.deepEqual(seen.opened[0],
        ['https://hollowlodge.games/w?next=javascript:document.title=%22pwned%22', '_blank', 'noopener']);
      assert.deepEqual(page.errors, []);
    } else {
      // Refused, and said so (the scene's author has a broken address to mend).
      await untilLogged(page, 'is not an http or https address; not opened');
      assert.equal(page.errors.length, 1, page.errors.join('\n'));
    }
    await context.close();
  }
});

test('a scene that cannot load says why on the page', async () => {
  const context = await newContext();
  const page = await context.newPage();
  await page.goto(`${origin}/portal.html?variant=broken`);
  const text = await page.locator('.lodge-failure').textContent({ timeout: 10000 });
  assert.match(text, /^The game could not load: .*scene\.json.*line \d+/);
  await context.close();
});

test('a finger plays as the mouse does; the back key leaves the web build where it is', async () => {
  const context = await newContext(list({}), { hasTouch: true, isMobile: true });
  const page = await openGame(context);
  const at = async (p) => {
    const n = await node(page, p);
    assert.ok(n.found && n.active, p);
    return n;
  };
  let n = await at('Title/Play_Page/NewGame');
  await page.touchscreen.tap(n.x, n.y);
  await until(page, 'Title/inst', true);
  n = await at('Title/inst/Play');
  await page.touchscreen.tap(n.x, n.y);
  await until(page, 'Bg1', true);
  n = await at('Bg1/hs_nightstand');
  await page.touchscreen.tap(n.x, n.y);
  await until(page, 'zoom_container/zoom1', true);
  // Escape is the back key; on the web build only the phone's exit dialog would answer it.
  await page.keyboard.press('Escape');
  await page.waitForTimeout(300);
  assert.equal((await node(page, 'zoom_container/zoom1')).active, true);
  assert.deepEqual(page.errors, []);
  await context.close();
});

// The save file lodge for node writes, playing the walkthrough up to the line `before` starts.
function saveFromWalkthrough(data, before) {
  const walkthrough = fs.readFileSync(path.join(source, 'content/hollow_lodge/walkthrough.lodge'), 'utf8');
  const upTo = walkthrough.indexOf(before);
  assert.ok(upTo > 0, `the walkthrough has no line ${JSON.stringify(before)} to stop before`);
  fs.writeFileSync(path.join(data, 'part.lodge'), walkthrough.slice(0, upTo + 1));
  execFileSync(process.execPath, ['--no-experimental-fetch', path.join(site, '..', 'lodge.js'), 'run',
    '--scene', path.join(source, 'content/hollow_lodge'), '--script', path.join(data, 'part.lodge'),
    '--data-dir', data, '--build', 'web'], { stdio: 'pipe' });
  const saves = fs.readdirSync(data).filter((f) => f !== 'part.lodge');
  assert.equal(saves.length, 1, `one save file expected: ${saves}`);
  return { name: saves[0], bytes: fs.readFileSync(path.join(data, saves[0])) };
}

// Puts a save into the browser's store as the game's file system keeps it (database "/save",
// FILE_DATA) and reloads the page, which then offers Resume.
async function putSave(page, save) {
  await page.evaluate(async ([name, bytes]) => {
    await new Promise((ok, fail) => {
      const req = indexedDB.open('/save');
      req.onerror = fail;
      req.onsuccess = () => {
        const tx = req.result.transaction('FILE_DATA', 'readwrite');
        tx.objectStore('FILE_DATA').put(
          { timestamp: new Date(), mode: 33188, contents: new Uint8Array(bytes) }, '/save/' + name);
        tx.oncomplete = () => { req.result.close(); ok(); };
        tx.onerror = fail;
      };
    });
  }, [save.name, [...save.bytes]]);
}

// Act two drawn on the canvas: a game saved at the map (by lodge for node, from the walkthrough
// up to the map), resumed in the browser, five rooms walked by the pointer, and the map's view
// — twelve masks over scrambled pieces — drawn as the desktop draws it.
test('a game saved in act two resumes, and the map view draws as on the desktop', async (t) => {
  const shots = desktopTitle && path.dirname(desktopTitle);
  const desktopMap = shots && fs.readdirSync(shots).find((f) => /_zoom14_map\.png$/.test(f));
  assert.ok(desktopMap, 'no desktop screenshot of the map view to compare with');
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'lodge-web-save-'));
  try {
    const save = saveFromWalkthrough(data, '\n# --- 27.');
    const context = await newContext();
    const page = await openGame(context);
    await putSave(page, save);
    await page.reload();
    await untilPlaying(page);
    await tap(page, 'Title/Play_Page/Resume');
    await until(page, 'Bg1', true);
    for (const [p, room] of [['Bg1/board1/object/jmp3', 'Bg3'], ['inventory/left_arw', 'Bg5'],
                             ['Bg5/board41/object/jmp6', 'Bg6'], ['Bg6/hs_pantry/object/jmp8', 'Bg8'],
                             ['inventory/right_arw', 'Bg9']]) {
      await tap(page, p, 800);
      await until(page, room, true);
      await page.waitForTimeout(900);  // the room change holds the pointer back a moment
    }
    await tap(page, 'Bg9/hs_map');
    await until(page, 'zoom_container/zoom14', true);
    await page.waitForTimeout(800);
    await shot(page, 'map');
    const psnr = await page.evaluate(psnrAgainst, '/desktop/' + desktopMap);
    t.diagnostic(`map view against the desktop's: PSNR ${psnr.toFixed(1)} dB`);
    assert.ok(psnr > 30, `the map view differs from the desktop's: PSNR ${psnr.toFixed(1)} dB`);
    assert.deepEqual(page.errors, []);
    await context.close();
  } finally {
    fs.rmSync(data, { recursive: true, force: true });
  }
});

// The store's records as the game's file system keeps them: database "/save", FILE_DATA.
function putRecords(records) {
  return new Promise((ok, fail) => {
    const req = indexedDB.open('/save');
    req.onerror = fail;
    req.onsuccess = () => {
      const tx = req.result.transaction('FILE_DATA', 'readwrite');
      for (const [key, mode] of records) tx.objectStore('FILE_DATA').put({ timestamp: new Date(), mode }, key);
      tx.oncomplete = () => { req.result.close(); ok(); };
      tx.onerror = fail;
    };
  });
}
function recordMode(key) {
  return new Promise((ok, fail) => {
    const req = indexedDB.open('/save');
    req.onerror = fail;
    req.onsuccess = () => {
      const get = req.result.transaction('FILE_DATA').objectStore('FILE_DATA').get(key);
      get.onsuccess = () => { req.result.close(); ok(get.result ? get.result.mode : 0); };
      get.onerror = fail;
    };
  });
}

test('a stored record that is no file is set aside or dropped; a failed save shows its notice and play goes on', async () => {
  const context = await newContext();
  const page = await openGame(context);
  const save = '/save/hollow_lodge_run.txt';
  // A folder where the save belongs, and a pipe: what a damaged profile can hold.
  await page.evaluate(putRecords, [[save, 0o40755], ['/save/stray', 0o10600]]);
  page.lines = [];
  page.errors = [];
  await page.reload();
  await untilPlaying(page);
  assert.ok(logged(page, 'is a folder, not a save file; moved aside to hollow_lodge_run.txt.bad'), page.lines.join('\n'));
  assert.ok(logged(page, 'the browser store held /save/stray, which is no file; it is dropped'), page.lines.join('\n'));
  // The fresh game's save is in the store again, as a file.
  await page.waitForFunction(async (key) => {
    const req = indexedDB.open('/save');
    const mode = await new Promise((ok) => {
      req.onsuccess = () => {
        const get = req.result.transaction('FILE_DATA').objectStore('FILE_DATA').get(key);
        get.onsuccess = () => { req.result.close(); ok(get.result ? get.result.mode : 0); };
      };
    });
    return (mode & 0o170000) === 0o100000;
  }, save, { timeout: 5000 });
  assert.equal((await page.evaluate(recordMode, '/save/stray')), 0);

  // Saves that fail in play: a folder stands where the save is written.
  await page.evaluate((p) => {
    const fs = window.LodgePage.game.FS;
    fs.unlink(p);
    fs.mkdir(p);
  }, save);
  await newGame(page);
  await tap(page, 'Bg1/hs_nightstand');
  await until(page, 'save_notice', true);
  await until(page, 'zoom_container/zoom1', true);
  if (process.env.LODGE_SHOTS_DIR)
    await page.screenshot({ path: path.join(process.env.LODGE_SHOTS_DIR, 'web_save_notice.png') });
  const text = await page.evaluate(() => window.LodgePage.game.node('save_notice/text'));
  assert.ok(text.found && text.active, JSON.stringify(text));
  // The only errors are the saves' own.
  assert.deepEqual(page.errors.filter((e) => !/LoadGame: |SaveGame: could not write/.test(e)), []);
  await context.close();
});

// The end of the game on the page: the last part dropped on the snowmobile, the completion
// screen, and its button back to the title of a new run, which hears the page's host again;
// from there, the end once more and Escape, which leads to the title too.
test('the completion screen leads back to the title of a new run, by its button and by Escape', async () => {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'lodge-web-save-'));
  try {
    const save = saveFromWalkthrough(data, '\ndrag-item 48 ');
    const context = await newContext();
    const page = await openGame(context);
    await putSave(page, save);
    for (const leave of ['button', 'Escape']) {
      await page.reload();
      await untilPlaying(page);
      await page.evaluate(() => window.LodgePage.game.kiln_call('host.example'));
      await tap(page, 'Title/Play_Page/Resume');
      await until(page, 'Bg1', true);
      for (const [p, room] of [['Bg1/board1/object/jmp3', 'Bg3'], ['inventory/left_arw', 'Bg5'],
                               ['Bg5/board40/object/jmp10', 'Bg10']]) {
        await tap(page, p, 800);
        await until(page, room, true);
        await page.waitForTimeout(900);
      }
      // The headlamp bulb, the one object left, in the strip's top box, onto the snowmobile.
      const to = await node(page, 'Bg10/board45/panel/45');
      await page.mouse.move(1205, 185);
      await page.mouse.down();
      await page.mouse.move(to.x, to.y, { steps: 12 });
      await page.mouse.up();
      await until(page, 'GameComplete', true, 12000);
      if (leave === 'button') {
        // The more-games list and its icons come from the game's own site, so a page that serves
        // the game alone asks no other host for them; a tap on an icon opens its game.
        const own = `${origin}/content/hollow_lodge/more_games.json`;
        const end = Date.now() + 5000;
        while (!page.asked.includes(own) && Date.now() < end) await page.waitForTimeout(50);
        assert.ok(page.asked.includes(own), 'no more-games list from the own site');
        assert.deepEqual(page.asked.filter((u) => !u.startsWith(origin)), []);
        // Each icon takes its tap once it has arrived.
        await page.waitForTimeout(500);
        await tap(page, 'GameComplete/game3');
        assert.deepEqual((await page.evaluate(() => window.opened)).map((a) => a[0]),
                         ['https://hollowlodge.games/games/3/']);
      }
      const domains = page.lines.filter((l) => l.includes('domain_namehost.example')).length;
      if (leave === 'button') {
        await tap(page, 'GameComplete/title');
      } else {
        await page.keyboard.press('Escape');
      }
      await until(page, 'Title', true);
      await until(page, 'GameComplete', false);
      await until(page, 'Title/Play_Page/Resume', false);  // nothing to resume
      await untilLogged(page, 'a new run');
      const told = () => page.lines.filter((l) => l.includes('domain_namehost.example')).length;
      const end = Date.now() + 3000;
      while (told() <= domains && Date.now() < end) await page.waitForTimeout(50);
      assert.ok(told() > domains, 'the new run hears the page\'s host again');
      assert.deepEqual(page.errors, []);
      // The next round starts from the same save again, put in after the new run's own fresh
      // save has gone to the store.
      await page.waitForTimeout(1000);
      await putSave(page, save);
    }
    await context.close();
  } finally {
    fs.rmSync(data, { recursive: true, force: true });
  }
});

// --- phones --------------------------------------------------------------------------------

const phone = (width, height) => ({ viewport: { width, height }, hasTouch: true, isMobile: true });
const status = (page) => page.evaluate(() => window.LodgePage.game.status());
const shotsDir = process.env.LODGE_SHOTS_DIR;
const shot = async (page, name) => shotsDir && page.screenshot({ path: path.join(shotsDir, `web_${name}.png`) });

// A finger on the touch screen, as a phone sends it: down at (x, y) or moved there, lifted.
async function touch(page, type, [x, y] = []) {
  page.cdp ??= await page.context().newCDPSession(page);
  await page.cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
}
async function finger(page, at, hold = 150) {
  await touch(page, 'touchStart', at);
  await page.waitForTimeout(hold);
  await touch(page, 'touchEnd');
  await page.waitForTimeout(150);
}

// The turn prompt's words while it shows, else null.
const turnPrompt = (page) => page.evaluate(() => {
  const p = document.querySelector('.lodge-turn');
  return p && getComputedStyle(p).display !== 'none' ? p.textContent : null;
});

test('upright, a phone shows a prompt to turn it over the waiting game; turned, the game plays', async () => {
  const context = await newContext(list({}), { ...phone(390, 844), deviceScaleFactor: 3 });
  const page = await openGame(context);
  assert.match(await turnPrompt(page) ?? '(none)', /Turn your phone/);
  const waiting = await status(page);
  assert.equal(waiting.held, true);
  await page.waitForTimeout(400);
  const later = await status(page);
  assert.equal(later.time, waiting.time, 'time passed while the phone was upright');
  assert.ok(later.frames > waiting.frames, 'the waiting game is not drawn');
  await shot(page, 'phone_upright');

  await page.setViewportSize({ width: 844, height: 390 });
  await page.waitForFunction(() => !window.LodgePage.game.status().held);
  assert.equal(await turnPrompt(page), null);
  assert.ok((await status(page)).time > later.time);
  await shot(page, 'phone_turned');
  // The first tap counts: it reaches New Game, starts the sound and asks for full screen.
  assert.equal((await status(page)).sound, 'none');
  let n = await node(page, 'Title/Play_Page/NewGame');
  await page.touchscreen.tap(n.x, n.y);
  await until(page, 'Title/inst', true);
  assert.equal((await status(page)).sound, 'running');
  assert.equal(await page.evaluate(() => document.fullscreenElement?.id), 'game');
  assert.equal(await page.evaluate(() => document.getElementById('full').title), 'Leave full screen');

  // Upright again on the instructions: held, silent, and a tap on the prompt does nothing.
  await page.setViewportSize({ width: 390, height: 844 });
  await page.waitForFunction(() => window.LodgePage.game.status().held);
  assert.equal((await status(page)).sound, 'silent');
  n = await node(page, 'Title/inst/Play');
  await page.touchscreen.tap(n.x, n.y);
  await page.waitForTimeout(300);
  assert.equal((await node(page, 'Title/inst')).active, true);
  await page.setViewportSize({ width: 844, height: 390 });
  await page.waitForFunction(() => !window.LodgePage.game.status().held);
  assert.equal((await status(page)).sound, 'running');

  // After a reload the first tap is the game's too. The start saved a game, so New Game first
  // asks whether to replace it (the tap a player may take for lost), then starts over.
  await page.waitForTimeout(500);
  await page.reload();
  await untilPlaying(page);
  await until(page, 'Title/Play_Page/Resume', true);
  for (const p of ['Title/Play_Page/NewGame', 'Title/Play_Page/Alert/Yes', 'Title/inst/Play']) {
    n = await node(page, p);
    assert.ok(n.active, p);
    await page.touchscreen.tap(n.x, n.y);
    await page.waitForTimeout(300);
    if (p.endsWith('NewGame')) await shot(page, 'phone_replace_save');
  }
  await until(page, 'Bg1', true);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('upright while the game loads, the splash and its bar show over the prompt, which comes with the title', async () => {
  const context = await newContext(list({}), phone(390, 844));
  let release;
  const held = new Promise((r) => { release = r; });
  await context.route(/hollow_lodge\.wasm$/, async (r) => { await held; await r.continue(); });
  const page = await context.newPage();
  await page.goto(origin + '/');
  const top = () => page.evaluate(() => {
    const b = document.getElementById('bar')?.getBoundingClientRect();
    const turn = document.querySelector('.lodge-turn');
    const shown = turn && getComputedStyle(turn).display !== 'none';
    // The topmost of the page's own layers at the bar's place, the splash made to take taps
    // for the look (it lets them through to the game).
    const splash = document.getElementById('splash');
    splash.style.pointerEvents = 'auto';
    const at = document.elementFromPoint(b.x + b.width / 2, b.y + b.height / 2);
    splash.style.pointerEvents = '';
    return { shown, over: at.closest('.lodge-turn') ? 'prompt' : at.closest('#splash') ? 'splash' : at.id };
  });
  await page.waitForFunction(() => document.querySelector('.lodge-turn'));
  assert.deepEqual(await top(), { shown: true, over: 'splash' });
  release();
  await untilPlaying(page);
  await page.waitForFunction(() => !document.getElementById('splash'));
  assert.match(await turnPrompt(page) ?? '(none)', /Turn your phone/);
  await context.close();
});

test("a laptop's touch screen, its main pointer a mouse, is no phone: a tall window plays", async () => {
  const context = await newContext(list({}), { viewport: { width: 600, height: 900 }, hasTouch: true });
  // The emulated touch screen makes the main pointer a finger; a laptop's is its mouse.
  await context.addInitScript(() => {
    const own = window.matchMedia.bind(window);
    window.matchMedia = (q) => (/pointer:\s*coarse/.test(q) ? { ...own(q), matches: false } : own(q));
  });
  const page = await openGame(context);
  assert.equal(await turnPrompt(page), null);
  assert.equal((await status(page)).held, false);
  await newGame(page);
  await context.close();
});

test('a finger takes the close button, an arrow and a title button from 18 px beside them; a mouse there misses', async () => {
  const context = await newContext(list({}), phone(844, 390));
  const page = await openGame(context);
  // A point `px` CSS pixels outside a control's drawn picture on one side (rounded toward it),
  // and the control's collider, which it must lie outside of too.
  const beside = async (p, side, px = 18) => {
    const n = await node(page, p);
    const [l, t, r, b] = n.drawn;
    const at = { left: [Math.ceil(l - px), (t + b) / 2], right: [Math.floor(r + px), (t + b) / 2] }[side];
    const [bl, bt, br, bb] = n.box;
    assert.ok(at[0] < bl || at[0] > br || at[1] < bt || at[1] > bb, `${p}: ${at} is on its collider`);
    return at;
  };
  const mouseTap = async ([x, y]) => {
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.waitForTimeout(200);
    await page.mouse.up();
    await page.waitForTimeout(200);
  };

  let at = await beside('Title/Play_Page/NewGame', 'left');
  await mouseTap(at);
  assert.equal((await node(page, 'Title/inst')).active, false, 'the mouse is exact');
  await finger(page, at);
  await until(page, 'Title/inst', true);
  const play = await node(page, 'Title/inst/Play');
  await finger(page, [play.x, play.y]);
  await until(page, 'Bg1', true);
  await page.waitForTimeout(600);

  // A finger's drag reaches the game as it moves, not only where it is lifted.
  await touch(page, 'touchStart', [300, 120]);
  await page.waitForTimeout(100);
  await touch(page, 'touchMove', [400, 200]);
  await page.waitForTimeout(100);
  const dragging = await status(page);
  await touch(page, 'touchEnd');
  assert.ok(dragging.pressed, JSON.stringify(dragging));
  assert.ok(Math.abs(dragging.pointer[0] - 400) < 1 && Math.abs(dragging.pointer[1] - 200) < 1,
            `the game saw the finger at ${dragging.pointer}`);
  await page.waitForTimeout(900);

  // The strip's arrow, from beside it on the strip's frame (above it is the settings button):
  // the strip answers whether it can scroll ("True" or "False").
  const scrolls = () => page.lines.filter((l) => l === '[info] True' || l === '[info] False').length;
  at = await beside('inventory/i_btn/ipanel_up', 'right');
  await mouseTap(at);
  assert.equal(scrolls(), 0, 'the mouse is exact');
  await finger(page, at);
  for (let i = 0; i < 20 && scrolls() === 0; ++i) await page.waitForTimeout(50);
  assert.equal(scrolls(), 1, "the strip's arrow was not reached");
  await page.waitForTimeout(900);

  // The zoom view's close button, from beside it over the view's backdrop.
  const stand = await node(page, 'Bg1/hs_nightstand');
  await finger(page, [stand.x, stand.y], 300);
  await until(page, 'zoom_container/zoom1', true);
  await page.waitForTimeout(600);
  at = await beside('zoom_container/zoom_close', 'left');
  await shot(page, 'phone_zoom');
  await mouseTap(at);
  assert.equal((await node(page, 'zoom_container/zoom1')).active, true, 'the mouse is exact');
  await finger(page, at);
  await until(page, 'zoom_container/zoom1', false);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test("a phone's first tap asks for full screen only where the page may have it, and the button shows only there", async () => {
  // The shipped page alone, in a frame that allows it or not, and on a portal's own page.
  for (const [url, expected] of [['/', true], ['/framed.html?allow=1', true], ['/framed.html', false],
                                 ['/portal.html', false]]) {
    const context = await newContext(list({}), phone(844, 390));
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    page.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
    await page.goto((url.startsWith('/framed') ? origin.replace('127.0.0.1', 'localhost') : origin) + url);
    const game = url.startsWith('/framed') ? await (await page.waitForSelector('iframe')).contentFrame() : page;
    await game.waitForFunction(() => window.LodgePage?.game?.status().phase === 'playing', null, { timeout: 20000 });
    const n = await game.evaluate(() => window.LodgePage.game.node('Title/Play_Page/NewGame'));
    await page.touchscreen.tap(n.x, n.y);
    await game.waitForFunction(() => window.LodgePage.game.node('Title/inst').active);
    await page.waitForTimeout(300);
    assert.equal(await game.evaluate(() => !!document.fullscreenElement), expected, url);
    if (!url.startsWith('/portal')) {
      assert.equal(await game.evaluate(() => document.getElementById('full').checkVisibility()), expected, url);
    }
    // A frame of another site's page may be refused the browser's store (this test's profile
    // blocks third-party storage); the game says so and plays on.
    assert.deepEqual(errors.filter((e) => !e.startsWith('[error] saves: ')), [], url);
    await context.close();
  }
});

test("the page's full-screen button leaves the game's controls to a finger, at every phone's shape", async () => {
  // A 16:9 phone has no bars beside the game, a wide one has them at the sides, a tablet above
  // and below; the strip's settings button is the game's control nearest a corner.
  for (const [width, height] of [[640, 360], [844, 390], [1024, 768]]) {
    const context = await newContext(list({}), phone(width, height));
    const page = await openGame(context);
    await newGame(page);
    const gear = await node(page, 'Menu/setting_btn');
    const [l, t, r, b] = gear.box;
    const under = await page.evaluate((points) => points.map(([x, y]) => document.elementFromPoint(x, y)?.id),
                                      [[l + 1, t + 1], [r - 1, t + 1], [(l + r) / 2, (t + b) / 2], [r - 1, b - 1]]);
    assert.deepEqual(under, ['canvas', 'canvas', 'canvas', 'canvas'], `${width} x ${height}`);
    await finger(page, [r - 2, t + 2]);
    await until(page, 'Menu/setting_btn/close', true);
    // The finger's first tap took the game to full screen; on the button, a finger's tap
    // leaves it and goes back.
    const button = await page.evaluate(() => {
      const b = document.getElementById('full').getBoundingClientRect();
      return [b.x + b.width / 2, b.y + b.height / 2];
    });
    for (const on of [false, true]) {
      await finger(page, button);
      await page.waitForFunction((o) => !!document.fullscreenElement === o, on);
    }
    await context.close();
  }
});

// A phone with a notch and a home bar, sideways and upright: the page keeps the game and its
// full-screen button out of them. Upright, a tap on the prompt is the first tap that asks for
// full screen (a phone may then turn the page sideways itself).
test("a phone's notch and home bar keep clear of the game and its button; the turn prompt's tap asks for full screen", async () => {
  for (const [width, height, insets] of [[844, 390, { left: 47, right: 47, bottom: 21 }],
                                         [390, 844, { top: 47, bottom: 34 }]]) {
    const context = await newContext(list({}), phone(width, height));
    const page = await context.newPage();
    await (await context.newCDPSession(page)).send('Emulation.setSafeAreaInsetsOverride', { insets });
    await page.goto(origin + '/');
    await untilPlaying(page);
    const { canvas, full } = await page.evaluate(() => Object.fromEntries(['canvas', 'full'].map((id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return [id, [r.left, r.top, r.right, r.bottom]];
    })));
    const safe = [insets.left ?? 0, insets.top ?? 0, width - (insets.right ?? 0), height - (insets.bottom ?? 0)];
    assert.deepEqual(canvas, safe, `${width} x ${height}: the canvas`);
    assert.ok(full[0] >= safe[0] && full[1] >= safe[1], `${width} x ${height}: the button at ${full}`);
    if (height > width) {
      await finger(page, [width / 2, height * 0.2]);
      assert.equal(await page.evaluate(() => document.fullscreenElement?.id), 'game');
      assert.equal((await status(page)).held, true);
      assert.equal((await node(page, 'Title/inst')).active, false, 'the tap went through the prompt');
    }
    await context.close();
  }
});

// Out of sight (another app, a locked screen) the game waits as it does upright: silent, no
// time passing; it plays on when seen again, unless the phone is upright by then. A finger held
// on the game brings up no menu of the browser's.
test('a page out of sight holds the game and its sound; a long press is the game\'s', async () => {
  const context = await newContext(list({}), phone(844, 390));
  const page = await openGame(context);
  const seen = (visible) => page.evaluate((v) => {
    Object.defineProperty(document, 'visibilityState', { value: v ? 'visible' : 'hidden', configurable: true });
    Object.defineProperty(document, 'hidden', { value: !v, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, visible);
  await newGame(page);
  assert.equal((await status(page)).sound, 'running');
  assert.equal(await page.evaluate(() => document.getElementById('canvas').dispatchEvent(
    new MouseEvent('contextmenu', { bubbles: true, cancelable: true }))), false, 'the menu was not kept off');

  await seen(false);
  await page.waitForFunction(() => window.LodgePage.game.status().held);
  const away = await status(page);
  assert.equal(away.sound, 'silent');
  await page.waitForTimeout(300);
  assert.equal((await status(page)).time, away.time, 'time passed out of sight');
  await seen(true);
  await page.waitForFunction(() => !window.LodgePage.game.status().held);
  assert.equal((await status(page)).sound, 'running');

  // Turned upright while away: seen again, it still waits for the phone to be turned back.
  await seen(false);
  await page.setViewportSize({ width: 390, height: 844 });
  await seen(true);
  await page.waitForTimeout(200);
  assert.equal((await status(page)).held, true);
  await page.setViewportSize({ width: 844, height: 390 });
  await page.waitForFunction(() => !window.LodgePage.game.status().held);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('page strings of any length are cut to 253 characters on the page side, and the game runs on', async () => {
  const context = await newContext();
  const page = await openGame(context, '/portal.html');
  await untilLogged(page, 'domain_name127.0.0.1');
  const answers = await page.evaluate(() => {
    const g = window.LodgePage.game;
    g.kiln_call('x'.repeat(3e6));
    const long = g.portalEvent('y'.repeat(3e6), 1);
    g.kiln_call('é'.repeat(300));
    // NUL and other control characters dropped; a surrogate pair is one character, a lone
    // half none.
    g.kiln_call('\u0000lodge\u0007.\u0085ex\ud800ample\ud83c\udf32\u0000');
    return [long, g.portalEvent('resu\u0000med', 1)];
  });
  assert.deepEqual(answers, [false, true]);
  await untilLogged(page, 'domain_namelodge.example\u{1f332}');
  const lines = page.lines.filter((l) => l.includes('domain_name'));
  assert.ok(lines.includes('[info] domain_name' + 'x'.repeat(253)), 'the long name is not cut at 253');
  assert.ok(lines.includes('[info] domain_name' + 'é'.repeat(253)), 'the two-byte name is not cut at 253 characters');
  assert.ok(!lines.some((l) => l.includes('\ufffd')), 'a character was split');
  await newGame(page);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a standalone load asks no other host and logs no error', async () => {
  // No routes: the page, the game and its advert list as the site serves them.
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await openGame(context);
  await untilLogged(page, 'json_loaded');
  await newGame(page);
  await page.waitForTimeout(500);
  // blob: addresses of the site's own are pictures the page fetched early, held in memory.
  assert.deepEqual(page.asked.filter((u) => !u.startsWith(origin + '/') && !u.startsWith(`blob:${origin}/`)), []);
  assert.deepEqual(page.errors, []);
  await context.close();
});

// A small scene of the test's own whose texts use a font of the scene's (a serif, where the
// bundled font is a sans), drawn by the desktop program and by the page.
test("a scene's own font is drawn as the desktop draws it", async (t) => {
  const lodge = ['dev', 'asan', 'clang', 'release'].map((p) => path.join(source, 'build', p, 'lodge'))
    .find((f) => fs.existsSync(f) && fs.existsSync(f + '-desktop'));
  assert.ok(lodge, 'no desktop build to draw the scene with: build the desktop program first');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lodge-web-font-'));
  try {
    const scene = path.join(dir, 'fontscene');
    fs.mkdirSync(path.join(scene, 'fonts'), { recursive: true });
    fs.copyFileSync('/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf',
                    path.join(scene, 'fonts', 'DejaVuSerif-Bold.ttf'));
    const text = (name, y, words, size, font) => ({
      name, position: [0, y], text: { text: words, size, color: [0.96, 0.88, 0.66], order: 1, ...(font && { font }) },
    });
    fs.writeFileSync(path.join(scene, 'scene.json'), JSON.stringify({
      resolution: [1280, 720],
      camera: { position: [0, 0], size: 3.6 },
      pictures: { back: { size: [1280, 720] } },
      fonts: { serif: 'fonts/DejaVuSerif-Bold.ttf' },
      root: { name: 'Scene', children: [
        { name: 'Back', sprite: { picture: 'back', color: [0.16, 0.12, 0.1], order: 0 } },
        text('Title', 1.7, 'Hollow Lodge', 1.5, 'serif'),
        text('Lines', -0.3, 'A scene with a font of its own,\nits lines stepped as the font steps them', 0.62, 'serif'),
        text('Plain', -2.6, 'beside the bundled font', 0.5),
      ] },
    }));
    fs.writeFileSync(path.join(dir, 'shot.lodge'), `frames 2\nscreenshot ${path.join(dir, 'desktop.png')}\n`);
    execFileSync(lodge, ['run', '--scene', scene, '--script', path.join(dir, 'shot.lodge')], { stdio: 'pipe' });
    execFileSync(process.execPath, [path.join(source, 'web/make_site.mjs'), '--game', scene, '--out',
                                    path.join(dir, 'site'), '--lodge', lodge], { stdio: 'pipe' });
    variantSites.font = path.join(dir, 'site/content/fontscene');
    variantSites.fontshot = path.join(dir, 'desktop.png');

    const context = await newContext();
    const page = await openGame(context, '/portal.html?site=font');
    await page.waitForTimeout(300);
    await shot(page, 'scene_font');
    // Where each font library puts a glyph's edge differs by a pixel, which over a screen of
    // large text keeps the PSNR low (21 dB, against 14 dB in the bundled font); the glyphs'
    // shapes, a quarter the size, and each line's place and length tell the fonts apart.
    const psnr = await page.evaluate(psnrAgainst, '/sites/fontshot');
    const shapes = await page.evaluate(psnrAgainst, ['/sites/fontshot', 0.25]);
    t.diagnostic(`a scene's font against the desktop's: PSNR ${psnr.toFixed(1)} dB, ${shapes.toFixed(1)} dB at a quarter`);
    assert.ok(shapes > 20, `the scene's font differs from the desktop's: PSNR ${shapes.toFixed(1)} dB at a quarter`);
    const { canvas, desktop } = await page.evaluate(textBands, '/sites/fontshot');
    assert.equal(canvas.length, desktop.length, JSON.stringify({ canvas, desktop }));
    canvas.forEach((band, i) => {
      const near = ['top', 'bottom', 'left', 'right'].every((k) => Math.abs(band[k] - desktop[i][k]) <= 6);
      assert.ok(near, `line ${i}: ${JSON.stringify(band)} on the page, ${JSON.stringify(desktop[i])} on the desktop`);
    });
    assert.deepEqual(page.errors, []);
    await context.close();
  } finally {
    delete variantSites.font;
    if (!process.env.LODGE_KEEP) fs.rmSync(dir, { recursive: true, force: true });
  }
});
