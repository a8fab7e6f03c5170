// The page's module carries no prover: it plays a scene only when the packed record of the
// puzzles' proofs (proofs.json) vouches for it, and says why on the page and in the log when
// the record is missing, stale or forged.
//
//   node --test tests/web/proofs_test.mjs   (LODGE_SITE=build/web/site)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../../web/static_server.mjs';
import { launch, newContext, untilPlaying } from './game_page.mjs';

const source = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.resolve(process.env.LODGE_SITE || path.join(source, 'build/web/site'));
const game = path.join(site, 'content/hollow_lodge');
let server, origin, browser;

// Each case serves the packed game under /cases/NAME/ with its own scene and record (null: no
// record at all, a 404).
const cases = {};

const page = (base) => `<!doctype html><html><head><meta charset="utf-8"><link rel="icon" href="data:,">
</head><body style="margin:0"><canvas id="canvas" style="width:100%;height:100%;display:block"></canvas>
<script src="/page.js"></script><script src="/hollow_lodge.js"></script>
<script>LodgePage.start({ game: ${JSON.stringify(base)} });</script></body></html>`;

function routes(req, res) {
  const url = new URL(req.url, 'http://x');
  const m = url.pathname.match(/^\/cases\/([a-z]+)\/(.*)$/);
  if (!m || !cases[m[1]]) return false;
  const c = cases[m[1]];
  if (m[2] === 'index.html') return res.writeHead(200, { 'Content-Type': 'text/html' }).end(page(`/cases/${m[1]}/`)), true;
  const own = { 'scene.json': c.scene, 'proofs.json': c.proofs };
  if (m[2] in own) {
    if (own[m[2]] === null) return res.writeHead(404).end(), true;
    return res.writeHead(200, { 'Content-Type': 'application/json' }).end(own[m[2]]), true;
  }
  const file = path.join(game, path.normalize('/' + m[2]));
  if (!fs.existsSync(file) || !fs.statSync(file).isFile()) return res.writeHead(404).end(), true;
  res.writeHead(200).end(fs.readFileSync(file));
  return true;
}

before(async () => {
  const scene = fs.readFileSync(path.join(game, 'scene.json'), 'utf8');
  const proofs = fs.readFileSync(path.join(game, 'proofs.json'), 'utf8');
  const record = JSON.parse(proofs);
  const [someKey] = Object.keys(record.proofs);
  const edited = (change) => JSON.stringify(change(structuredClone(record)));
  // The record as packed, and a scene with a lock's answer changed after packing (the record
  // no longer for it), then records written by hand: an entry for other inputs, an entry gone,
  // no record at all, and something that is no record.
  Object.assign(cases, {
    packed: { scene, proofs },
    stale: { scene: scene.replace('"answer": "2,6,1,"', '"answer": "2,6,3,"'), proofs,
             why: /proofs\.json is for another scene, or for this one before a change/ },
    forged: { scene, proofs: edited((r) => ((r.proofs[someKey] = '0123456789abcdef'), r)),
              why: /its entry in proofs\.json is for other settings/ },
    dropped: { scene, proofs: edited((r) => (delete r.proofs[someKey], r)),
               why: /proofs\.json has no entry for this puzzle/ },
    missing: { scene, proofs: null, why: /no proofs\.json came with the scene/ },
    garbage: { scene, proofs: '{"format": 1}', why: /its proofs\.json is not a proof record/ },
  });
  assert.notEqual(cases.stale.scene, scene, 'the stale case found no setting to change');
  server = await serve(site, 0, routes);
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await launch();
});

after(async () => {
  await browser?.close();
  server?.close();
});

test('the packed record plays; a missing, stale or forged one stops the game with the reason', async () => {
  for (const [name, c] of Object.entries(cases)) {
    const context = await newContext(browser);
    const tab = await context.newPage();
    const errors = [];
    tab.on('console', (m) => m.type() === 'error' && errors.push(m.text()));
    tab.on('pageerror', (e) => errors.push(e.message));
    await tab.goto(`${origin}/cases/${name}/index.html`);
    if (!c.why) {
      await untilPlaying(tab);
      assert.deepEqual(errors, [], name);
    } else {
      const text = await tab.locator('.lodge-failure').textContent({ timeout: 15000 });
      assert.match(text, /^The game could not load: .*puzzle.*not proved: /, name);
      assert.match(text, c.why, name);
      // In the log too, one line per puzzle the record does not vouch for.
      assert.ok(errors.some((e) => /^\[error\].*not proved: /.test(e) && c.why.test(e)), `${name}: ${errors.join('\n')}`);
      await tab.waitForTimeout(300);
      const phase = await tab.evaluate(() => window.LodgePage.game && window.LodgePage.game.status().phase);
      assert.notEqual(phase, 'playing', name);
    }
    await context.close();
  }
});
