// Driving the game in a page, for the browser tests: waiting for it, finding its nodes,
// tapping them as a player does.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chromium } from 'playwright-core';

export const AD_LIST = 'https://files.portal.example/hollowlodge/ad_controller.json';

export function launch() {
  const executablePath = process.env.LODGE_CHROMIUM ||
    execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
  return chromium.launch({
    executablePath,
    args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', '--no-first-run', '--autoplay-policy=no-user-gesture-required'],
  });
}

// A fresh profile whose advert list is answered on loopback with an empty one.
export async function newContext(browser, options = {}) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, ...options });
  await context.route(AD_LIST, (r) => r.fulfill({ status: 200, contentType: 'application/json', body: '[]' }));
  return context;
}

export async function untilPlaying(page, timeout = 20000) {
  await page.waitForFunction(() => {
    const g = window.LodgePage && window.LodgePage.game;
    if (!g) return false;
    const s = g.status();
    return s.phase === 'playing' && s.frames > 3;
  }, null, { timeout });
}

// A page of the game with its console errors gathered, once the title plays.
export async function openGame(context, url) {
  const page = await context.newPage();
  page.errors = [];
  page.on('console', (m) => m.type() === 'error' && page.errors.push(m.text()));
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.goto(url);
  await untilPlaying(page);
  return page;
}

export const node = (page, p) => page.evaluate((q) => window.LodgePage.game.node(q), p);

// Until a node shows (or no longer does: hidden, or gone from the scene).
export async function until(page, p, active, timeout = 5000) {
  await page.waitForFunction(([q, a]) => {
    const n = window.LodgePage.game.node(q);
    return a ? n.found && n.active : !(n.found && n.active);
  }, [p, active], { timeout }).catch(async () => {
    assert.fail(`${p} is not ${active ? 'shown' : 'hidden'}: ${JSON.stringify(await node(page, p))}`);
  });
}

// A press held as a player's tap (rooms ask for a longer hold than buttons).
export async function tap(page, p, hold = 250) {
  const n = await node(page, p);
  assert.ok(n.found && n.active, `${p} cannot be tapped: ${JSON.stringify(n)}`);
  await page.mouse.move(n.x, n.y);
  await page.mouse.down();
  await page.waitForTimeout(hold);
  await page.mouse.up();
  await page.waitForTimeout(120);
}

// New Game, past the question the title asks when a save would be lost.
export async function newGame(page) {
  await tap(page, 'Title/Play_Page/NewGame');
  await page.waitForFunction(() => ['Title/inst', 'Title/Play_Page/Alert']
    .some((q) => window.LodgePage.game.node(q).active), null, { timeout: 5000 });
  if ((await node(page, 'Title/Play_Page/Alert')).active) await tap(page, 'Title/Play_Page/Alert/Yes');
  await until(page, 'Title/inst', true);
  await tap(page, 'Title/inst/Play');
  await until(page, 'Bg1', true);
}
