// The installed game: the service worker keeps a visited build playable with no server, and a
// new build's worker waits for the next start instead of taking over a running game. Each test
// serves its own copy of the packed site, so it can stop the server or change the build.
//
//   node --test tests/web/offline_test.mjs   (LODGE_SITE=build/web/site)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../../web/static_server.mjs';
import { launch, newContext, openGame, untilPlaying, newGame, tap, until, node } from './game_page.mjs';

const source = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.resolve(process.env.LODGE_SITE || path.join(source, 'build/web/site'));
let browser;
const copies = [], servers = [];

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'sw.js')), `no packed web build in ${site}`);
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await Promise.all(servers.map(stop));
  for (const dir of copies) fs.rmSync(dir, { recursive: true, force: true });
});

async function servedCopy() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lodge-site-'));
  copies.push(dir);
  fs.cpSync(site, dir, { recursive: true });
  const server = await serve(dir);
  servers.push(server);
  return { dir, server, origin: `http://127.0.0.1:${server.address().port}` };
}

function stop(server) {
  if (!server.listening) return Promise.resolve();
  server.closeAllConnections();
  return new Promise((done) => server.close(() => done()));
}

test('after one visit the game starts, plays and resumes its save with the server stopped', async () => {
  const { server, origin } = await servedCopy();
  const context = await newContext(browser);
  const page = await openGame(context, origin + '/');
  assert.equal(await page.evaluate(() => window.LodgePage.offline), true, 'the worker never held the build');
  // A save made online: the matchbox taken from the nightstand.
  await newGame(page);
  await tap(page, 'Bg1/hs_nightstand', 300);
  await until(page, 'zoom_container/zoom1', true);
  await tap(page, 'zoom_container/zoom1/obj3');
  await until(page, 'zoom_container/zoom1/obj3', false);
  await page.waitForTimeout(1300);  // the matchbox flies into the strip, and the game saves

  await stop(server);
  await page.reload();
  await untilPlaying(page);
  await until(page, 'Title/Play_Page/Resume', true);
  await tap(page, 'Title/Play_Page/Resume');
  await until(page, 'Bg1', true);
  await tap(page, 'Bg1/hs_nightstand', 300);
  await until(page, 'zoom_container/zoom1', true);
  const matchbox = await node(page, 'zoom_container/zoom1/obj3');
  assert.ok(!(matchbox.found && matchbox.active), 'offline, the save was not resumed');

  // New Game too, from a page started afresh with no network at all.
  const again = await context.newPage();
  await again.goto(origin + '/');
  await untilPlaying(again);
  await newGame(again);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a new build waits while the game runs, and takes over at the next start', async () => {
  const { dir, origin } = await servedCopy();
  const context = await newContext(browser);
  const page = await openGame(context, origin + '/');
  assert.equal(await page.evaluate(() => window.LodgePage.offline), true);
  const first = await page.evaluate(() => window.LodgePage.version);
  await page.reload();  // now under the worker, as any later visit is
  await untilPlaying(page);
  assert.ok(await page.evaluate(() => !!navigator.serviceWorker.controller));
  await newGame(page);

  // The next build on the server: another page script, so another version and worker (its
  // first digit changed, whatever it was: a digest that starts with the new one would be none).
  const second = (first[0] === 'b' ? 'c' : 'b') + first.slice(1);
  for (const f of ['index.html', 'sw.js', 'page.js']) {
    for (const copy of ['.br', '.gz']) fs.rmSync(path.join(dir, f + copy), { force: true });
  }
  for (const f of ['index.html', 'sw.js']) {
    const file = path.join(dir, f);
    fs.writeFileSync(file, fs.readFileSync(file, 'utf8').replaceAll(first, second));
  }
  fs.appendFileSync(path.join(dir, 'page.js'), '\n// the next build\n');
  const waiting = await page.evaluate(async () => {
    const reg = await navigator.serviceWorker.getRegistration();
    await reg.update();
    const w = reg.installing || reg.waiting;
    if (w && w.state !== 'installed') {
      await new Promise((done) => w.addEventListener('statechange', () => w.state !== 'installing' && done()));
    }
    return reg.waiting ? reg.waiting.state : null;
  });
  assert.equal(waiting, 'installed', 'the new build did not wait');
  // The running game keeps its build, and goes on.
  const frames = (await page.evaluate(() => window.LodgePage.game.status())).frames;
  await page.waitForTimeout(300);
  const still = await page.evaluate(async () => ({
    frames: window.LodgePage.game.status().frames,
    script: await (await fetch('page.js')).text(),
    version: window.LodgePage.version,
  }));
  assert.ok(still.frames > frames);
  assert.equal(still.version, first);
  assert.ok(!still.script.includes('the next build'), 'the running game was served the new build');
  await until(page, 'Bg1', true);

  // A start while another window plays the old build stays on the old build.
  const other = await context.newPage();
  await other.goto(origin + '/');
  await untilPlaying(other);
  await page.reload();
  await untilPlaying(page);
  assert.deepEqual(await Promise.all([page, other].map((p) => p.evaluate(() => window.LodgePage.version))),
                   [first, first]);
  await other.close();

  // A next start with no other window open (the worker may count the closed one a moment
  // longer): the page comes up on the new build, and only its cache is left.
  let version = first;
  for (let i = 0; i < 3 && version === first; ++i) {
    await page.reload();
    await untilPlaying(page);
    version = await page.evaluate(() => window.LodgePage.version);
  }
  assert.equal(version, second);
  // The old cache goes once the new build plays.
  await page.waitForFunction(async (name) => (await caches.keys()).join() === name, 'hollow-lodge-' + second);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a portal page, or one asked not to, keeps no worker', async () => {
  const { origin } = await servedCopy();
  const context = await newContext(browser);
  const page = await openGame(context, origin + '/');
  assert.equal(await page.evaluate(() => window.LodgePage.offline), true);
  // Asked by the address, as a portal that frames the page would: the worker goes.
  await page.goto(origin + '/?worker=0');
  await untilPlaying(page);
  assert.equal(await page.evaluate(() => window.LodgePage.offline), false);
  await page.waitForFunction(async () => !(await navigator.serviceWorker.getRegistration()));
  // A portal's SDK on the page: none is made.
  await context.addInitScript(() => { window.lodgePortal = { showAd() {} }; });
  await page.goto(origin + '/');
  await untilPlaying(page);
  assert.equal(await page.evaluate(() => window.LodgePage.offline), false);
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(async () => !!(await navigator.serviceWorker.getRegistration())), false);
  await context.close();
});
