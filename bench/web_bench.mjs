// Figures of the web build: its download size, the cold load to the first drawn title over
// loopback, and a frame's cost in the browser. A benchmark, not a test: it reports, it does not
// judge.
//
//   node bench/web_bench.mjs [build/web/site] [runs]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { serve } from '../web/static_server.mjs';

const require = createRequire(new URL('../tests/web/package.json', import.meta.url));
const { chromium } = require('playwright-core');

const site = path.resolve(process.argv[2] || 'build/web/site');
const runs = Number(process.argv[3] || 7);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

let gz = 0, br = 0, raw = 0;
for (const f of ['hollow_lodge.wasm', 'hollow_lodge.js']) {
  const bytes = fs.readFileSync(path.join(site, f));
  raw += bytes.length;
  gz += zlib.gzipSync(bytes, { level: 9 }).length;
  br += zlib.brotliCompressSync(bytes).length;
}
console.log(`code: wasm + js ${(raw / 1024).toFixed(0)} KB raw, ${(gz / 1024).toFixed(0)} KB gzip -9, ` +
            `${(br / 1024).toFixed(0)} KB brotli`);

const server = await serve(site);
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await chromium.launch({
  executablePath: execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim(),
  args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
         '--disable-sync', '--no-first-run'],
});
const ad = 'https://files.portal.example/hollowlodge/ad_controller.json';
const loads = [], titleFrames = [], roomFrames = [];
for (let i = 0; i < runs; ++i) {
  // A new context each time: no cache, no saves; a cold load.
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  await context.route(ad, (r) => r.fulfill({ status: 200, body: '[]' }));
  const page = await context.newPage();
  await page.goto(origin + '/');
  await page.waitForFunction(() => window.LodgePage?.game?.status().first_drawn_ms > 0, null,
                             { timeout: 30000 });
  loads.push((await page.evaluate(() => window.LodgePage.game.status())).first_drawn_ms);
  await page.waitForTimeout(2000);
  titleFrames.push((await page.evaluate(() => window.LodgePage.game.status())).frame_ms);
  if (i === 0) {
    // The first room, with the strip and the menu, for a few seconds.
    const tap = async (p) => {
      const n = await page.evaluate((q) => window.LodgePage.game.node(q), p);
      await page.mouse.click(n.x, n.y, { delay: 250 });
      await page.waitForTimeout(400);
    };
    await tap('Title/Play_Page/NewGame');
    await tap('Title/inst/Play');
    const before = await page.evaluate(() => window.LodgePage.game.status());
    await page.waitForTimeout(3000);
    const after = await page.evaluate(() => window.LodgePage.game.status());
    const frames = after.frames - before.frames;
    roomFrames.push((after.frame_ms * after.frames - before.frame_ms * before.frames) / frames);
  }
  await context.close();
}
await browser.close();
server.close();
console.log(`cold load to the first drawn title: median ${median(loads).toFixed(0)} ms of ${runs} ` +
            `(${loads.map((x) => x.toFixed(0)).join(', ')})`);
console.log(`frame cost (step + draw): title ${median(titleFrames).toFixed(2)} ms, ` +
            `first room ${roomFrames[0].toFixed(2)} ms`);
