// Frame times of the web page in headless Chromium (SwiftShader: WebGL on the CPU) with a
// running crowd of 100 and 1,000 members: the levels of bench/crowd_layout.py, played through
// the page's ?layout= on the phone-sized touch screen of the browser test. Builds nothing;
// prints a Markdown table (docs/performance.md, "The web page").
//
//   node bench/web_frame_times.mjs [PAGE_FOLDER]       CROWDS="100 1000" RUNS=3 SCALE=1
//
// SCALE is the device pixel ratio (default 3, the browser test's phone).
//
// For each crowd the start is tapped at once, the frames are counted from 10 s after the crowd
// reached its size for 15 s of wall time. "work" is what a frame costs on the main thread
// (events, step, capture, issuing the calls); the browser draws the calls afterwards, in its GPU
// process, so the rate it shows frames at is the other half of the figure.
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { cpus, loadavg } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const { chromium } = createRequire(join(root, 'tests/web/package.json'))('playwright-core');
const pageFolder = resolve(process.argv[2] ?? join(root, 'build/web/page'));
const crowds = (process.env.CROWDS ?? '100 1000').split(/\s+/).filter(Boolean).map(Number);
const runs = Number(process.env.RUNS ?? 1);
const scale = Number(process.env.SCALE ?? 3);
const chromiumPath = (process.env.PATH ?? '').split(':').map((d) => join(d, 'chromium')).find((f) => existsSync(f));
const chromiumArgs = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--disable-quic'];

const server = spawn('python3', [join(root, 'scripts/web-serve.py'), pageFolder, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
const url = await new Promise((done) => {
  server.stdout.setEncoding('utf8');
  server.stdout.on('data', (t) => { const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(t); if (m) done(m[0]); });
});
const browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args: chromiumArgs });

async function measure(n) {
  const layout = `bench-crowd-${n}.json`;
  execFileSync('python3', [join(root, 'bench/crowd_layout.py'), String(n), join(pageFolder, layout)]);
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: scale, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  try {
    await page.goto(`${url}?layout=${layout}`);
    await page.waitForFunction(() => { const s = window.throngState(); return s.gameScene && s.buttons.ButtonStart; }, null, { timeout: 120000, polling: 200 });
    const start = (await page.evaluate(() => window.throngState())).buttons.ButtonStart;
    await page.touchscreen.tap(start.x, start.y);
    await page.waitForFunction((size) => window.throngState().members >= size, n, { timeout: 120000, polling: 200 });
    await page.waitForTimeout(10000);
    const s0 = await page.evaluate(() => { window.Module._throng_start_stats(); return { ...window.throngState(), at: performance.now() }; });
    await page.waitForTimeout(15000);
    const s = await page.evaluate(() => ({ ...window.throngState(), at: performance.now() }));
    // The rate the browser ran frames at, from the wall clock (the statistics hold work only).
    const perSecond = (s.frameCount - s0.frameCount) / ((s.at - s0.at) / 1000);
    if (s.members !== n) throw new Error(`the crowd was ${s.members}, not ${n}`);
    return { n, canvas: s.canvas, ...s.frames, perSecond };
  } finally {
    await context.close();
    rmSync(join(pageFolder, layout), { force: true });
  }
}

console.log(`web frame times: ${cpus().length} cores, load ${loadavg()[0].toFixed(1)} at the start`);
console.log('| members | canvas | frames per second | frame interval ms | work ms mean | work ms p95 |');
console.log('|---|---|---|---|---|---|');
try {
  for (const n of crowds) {
    const results = [];
    for (let i = 0; i < runs; i++) results.push(await measure(n));
    results.sort((a, b) => a.perSecond - b.perSecond);
    const r = results[Math.floor(results.length / 2)];
    console.log(`| ${n} | ${r.canvas[0]}×${r.canvas[1]} | ${r.perSecond.toFixed(1)} | ${(1000 / r.perSecond).toFixed(1)} | ` +
                `${r.meanWorkMs.toFixed(1)} | ${r.p95WorkMs.toFixed(1)} |`);
  }
} finally {
  await browser.close();
  server.kill();
}
console.log(`load ${loadavg()[0].toFixed(1)} at the end`);
