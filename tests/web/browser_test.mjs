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

const source = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.resolve(process.env.LODGE_SITE || path.join(source, 'build/web/site'));
const game = path.join(site, 'content/hollow_lodge');
const desktopTitle = process.env.LODGE_DESKTOP_TITLE ||
  ['asan', 'dev', 'clang', 'release']
    .map((p) => path.join(source, 'build', p, 'content/screenshots/01_title.png'))
    .find((f) => fs.existsSync(f));

const AD_LIST = 'https://files.portal.example/hollowlodge/ad_controller.json';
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
let server, origin, browser;

function routes(req, res) {
  const url = new URL(req.url, 'http://x');
  if (url.pathname === '/portal.html') {
    const adverts = (url.searchParams.get('adverts') ?? 'gd_ad_fun,a4g_ad_fun,adinplay_ad_fun,cpm_ad_fun')
      .split(',').filter(Boolean);
    const v = url.searchParams.get('variant');
    const base = v ? `/variants/${v}/` : '/content/hollow_lodge/';
    res.writeHead(200, { 'Content-Type': 'text/html' }).end(portalPage(adverts, base));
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
  const m = url.pathname.match(/^\/variants\/([a-z]+)\/(.*)$/);
  if (m) {
    if (m[2] === 'scene.json' && variants[m[1]]) {
      res.writeHead(200, { 'Content-Type': 'application/json' }).end(variants[m[1]]);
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

const node = (page, p) => page.evaluate((q) => window.LodgePage.game.node(q), p);

// Until a node shows (or no longer does: hidden, or gone from the scene).
async function until(page, p, active, timeout = 5000) {
  await page.waitForFunction(([q, a]) => {
    const n = window.LodgePage.game.node(q);
    return a ? n.found && n.active : !(n.found && n.active);
  }, [p, active], { timeout }).catch(async () => {
    assert.fail(`${p} is not ${active ? 'shown' : 'hidden'}: ${JSON.stringify(await node(page, p))}`);
  });
}

// A press held as a player's tap (rooms ask for a longer hold than buttons).
async function tap(page, p, hold = 250) {
  const n = await node(page, p);
  assert.ok(n.found && n.active, `${p} cannot be tapped: ${JSON.stringify(n)}`);
  await page.mouse.move(n.x, n.y);
  await page.mouse.down();
  await page.waitForTimeout(hold);
  await page.mouse.up();
  await page.waitForTimeout(120);
}

async function newGame(page) {
  await tap(page, 'Title/Play_Page/NewGame');
  await until(page, 'Title/inst', true);
  await tap(page, 'Title/inst/Play');
  await until(page, 'Bg1', true);
}

// How close the canvas, as shown at the reference size, is to a desktop screenshot: PSNR in dB.
// Run in the page. The top-left corner is left out: the desktop's pointer picture stands there
// when no pointer has moved.
async function psnrAgainst(url) {
  const c = document.querySelector('canvas');
  const img = new Image();
  img.src = url;
  await img.decode();
  const grab = (source) => {
    const k = document.createElement('canvas');
    k.width = 1280;
    k.height = 720;
    const x = k.getContext('2d');
    x.drawImage(source, 0, 0, 1280, 720);
    return x.getImageData(0, 0, 1280, 720).data;
  };
  const a = grab(c), b = grab(img);
  let se = 0, n = 0;
  for (let i = 0; i < a.length; i += 4) {
    const p = i / 4, px = p % 1280, py = Math.floor(p / 1280);
    if (px < 40 && py < 40) continue;
    for (let k = 0; k < 3; ++k) se += (a[i + k] - b[i + k]) ** 2;
    n += 3;
  }
  return 10 * Math.log10(255 * 255 / (se / n));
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

// Act two drawn on the canvas: a game saved at the map (by lodge for node, from the walkthrough
// up to the map), resumed in the browser, five rooms walked by the pointer, and the map's view
// — twelve masks over scrambled pieces — drawn as the desktop draws it.
test('a game saved in act two resumes, and the map view draws as on the desktop', async (t) => {
  const shots = desktopTitle && path.dirname(desktopTitle);
  const desktopMap = shots && fs.readdirSync(shots).find((f) => /_zoom14_map\.png$/.test(f));
  assert.ok(desktopMap, 'no desktop screenshot of the map view to compare with');
  const walkthrough = fs.readFileSync(path.join(source, 'content/hollow_lodge/walkthrough.lodge'), 'utf8');
  const upTo = walkthrough.indexOf('\n# --- 27.');
  assert.ok(upTo > 0, 'the walkthrough has no section 27 (the map) to stop before');
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'lodge-web-save-'));
  try {
    fs.writeFileSync(path.join(data, 'to_map.lodge'), walkthrough.slice(0, upTo + 1));
    execFileSync(process.execPath, ['--no-experimental-fetch', path.join(site, '..', 'lodge.js'), 'run',
      '--scene', path.join(source, 'content/hollow_lodge'), '--script', path.join(data, 'to_map.lodge'),
      '--data-dir', data, '--build', 'web'], { stdio: 'pipe' });
    const saves = fs.readdirSync(data).filter((f) => f !== 'to_map.lodge');
    assert.equal(saves.length, 1, `one save file expected: ${saves}`);
    const save = fs.readFileSync(path.join(data, saves[0]));

    const context = await newContext();
    const page = await openGame(context);
    // The browser's store as the game's file system keeps it: database "/save", FILE_DATA.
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
    }, [saves[0], [...save]]);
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
    const psnr = await page.evaluate(psnrAgainst, '/desktop/' + desktopMap);
    t.diagnostic(`map view against the desktop's: PSNR ${psnr.toFixed(1)} dB`);
    assert.ok(psnr > 30, `the map view differs from the desktop's: PSNR ${psnr.toFixed(1)} dB`);
    assert.deepEqual(page.errors, []);
    await context.close();
  } finally {
    fs.rmSync(data, { recursive: true, force: true });
  }
});
