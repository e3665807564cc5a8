// The web page played in a real browser: Debian's Chromium, headless, on a phone-sized touch
// screen. It serves build/web/page itself, plays level 1 with touch (tap start, swipe both
// ways, wait for the popup, tap its button), reloads and finds the level and coins kept, then
// checks each bad path's message. Screenshots of each step go to build/web/screenshots/.
//
//   node tests/web/page_test.mjs [PAGE_FOLDER]
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const pageFolder = resolve(process.argv[2] ?? join(root, 'build/web/page'));
const shots = join(dirname(pageFolder), 'screenshots');
mkdirSync(shots, { recursive: true });

// The flags the headless browser needs here; --use-gl=swiftshader would take WebGL away.
const chromiumArgs = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--disable-quic'];
// Debian's Chromium, wherever PATH finds it.
const chromiumPath = (process.env.PATH ?? '').split(':').map((dir) => join(dir, 'chromium')).find((f) => existsSync(f));
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
  return ok;
}

function serve() {
  return new Promise((done, fail) => {
    const server = spawn('python3', [join(root, 'scripts/web-serve.py'), pageFolder, '--port', '0'],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    server.stdout.setEncoding('utf8');
    server.stdout.on('data', (text) => {
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(text);
      if (m) done({ server, url: m[0] });
    });
    server.on('exit', (code) => fail(new Error(`the page server stopped (${code})`)));
  });
}

const state = (page) => page.evaluate(() => window.throngState());

// Polls the page's state until `test` holds; returns the last state, or null after `seconds`.
async function waitFor(page, test, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const s = await state(page);
    if (test(s)) return s;
    if (Date.now() > end) return null;
    await page.waitForTimeout(100);
  }
}

async function shot(page, name) {
  await page.screenshot({ path: join(shots, name), scale: 'css' });
}

// A finger's drag across the screen, as touch events (the page sees real touches).
// `holdMs` keeps the finger down at the end, so batch after batch of members crosses over.
async function swipe(page, touch, fromX, toX, y, holdMs = 0) {
  const steps = 8;
  await touch.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: fromX, y }] });
  for (let i = 1; i <= steps; i++) {
    await page.waitForTimeout(30);
    const x = fromX + ((toX - fromX) * i) / steps;
    await touch.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y }] });
  }
  for (let held = 0; held < holdMs; held += 100) {
    await page.waitForTimeout(100);
    await touch.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: toX, y }] });
  }
  await page.waitForTimeout(30);
  await touch.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

async function openGame(page, url) {
  await page.goto(url);
  await page.waitForSelector('#loading', { state: 'hidden', timeout: 90000 });
  return waitFor(page, (s) => s.gameScene && s.buttons && s.buttons.ButtonStart, 60);
}

async function playLevel(browser, url) {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  // The game's own complaints (a sound it cannot decode, the Ogg music among them) reach the console.
  const complaints = [];
  page.on('console', (m) => { if (/Cannot load sound|web: /.test(m.text())) complaints.push(m.text()); });

  // What the phone downloads: every response's body as it came over the wire (compressed).
  const responses = [];
  page.on('response', (r) => responses.push(r));
  let s = await openGame(page, url);
  if (!check(s !== null, 'the page loads and shows the start panel')) return context.close();
  let downloaded = 0;
  for (const r of responses) downloaded += (await r.request().sizes()).responseBodySize;
  check(downloaded > 0 && downloaded <= 4 * 1024 * 1024,
    `the page downloads at most 4 MB (${(downloaded / 1048576).toFixed(2)} MB over ${responses.length} responses)`);
  const firstLevel = s.level;
  const firstCoins = s.coins;
  await shot(page, '1-start-panel.png');

  const start = s.buttons.ButtonStart;
  await page.touchscreen.tap(start.x, start.y);
  s = await waitFor(page, (t) => t.started, 20);
  check(s !== null, 'a tap on the start button starts the run');

  // Swipes move members between the halves: right, then back left.
  const touch = await context.newCDPSession(page);
  const before = await state(page);
  await swipe(page, touch, 120, 300, 600);
  const right = await waitFor(page, (t) => t.totalCountRight > before.totalCountRight, 10);
  check(right !== null, `a swipe to the right moves members right (right half ${before.totalCountRight} -> ${right?.totalCountRight})`);
  await shot(page, '2-run-after-swipe.png');
  const mid = await state(page);
  await swipe(page, touch, 300, 90, 600);
  const left = await waitFor(page, (t) => t.totalCountLeft > mid.totalCountLeft || t.totalCountRight < mid.totalCountRight, 10);
  check(left !== null, `a swipe to the left moves members back (left half ${mid.totalCountLeft} -> ${left?.totalCountLeft})`);

  // Level 1's right-hand gates are the stronger ones: a player who takes the whole crowd right and
  // stays there wins it, so the reload below has a raised level and new coins to find. Two tries,
  // as the page's frame times are not exact.
  let after = null;
  for (let attempt = 1; attempt <= 2; attempt++) {
    if (attempt > 1) {
      const again = (await state(page)).buttons.ButtonStart;
      await page.touchscreen.tap(again.x, again.y);
      await waitFor(page, (t) => t.started, 20);
    }
    await swipe(page, touch, 90, 330, 600, 1500);
    const levelBefore = (await state(page)).level;
    const coinsBefore = (await state(page)).coins;
    // Full-screen ads come between the fight and the popup: close each as a player would.
    let adsClosed = 0;
    for (;;) {
      s = await waitFor(page, (t) => t.popup !== '' || t.ad !== null, 240);
      if (!s || s.popup !== '' || adsClosed >= 3) break;
      await page.waitForTimeout(5000);  // its close button shows after two seconds of its time
      if (adsClosed === 0) await shot(page, '3-ad.png');
      await page.touchscreen.tap(s.ad.x, s.ad.y);
      adsClosed++;
      await waitFor(page, (t) => t.ad === null, 10);
    }
    if (!check(s !== null, `attempt ${attempt}: the level ends in a popup (${s?.popup})`)) return context.close();
    await page.waitForTimeout(1500);  // its buttons fade in
    s = await state(page);
    await shot(page, s.popup === 'win' ? '3-popup-win.png' : '3-popup-lose.png');
    const won = s.popup === 'win';
    const button = won ? s.buttons['Button Next'] : s.buttons['Button Again'];
    if (!check(button !== null, `the ${s.popup} popup shows its button`)) return context.close();
    await page.touchscreen.tap(button.x, button.y);
    after = await waitFor(page, (t) => t.popup === '' && t.gameScene && t.buttons.ButtonStart, 60);
    if (!check(after !== null, 'its button loads the next attempt')) return context.close();
    check(after.level === (won ? levelBefore + 1 : levelBefore),
          `the level is ${won ? 'raised' : 'kept'} (${levelBefore} -> ${after.level})`);
    check(won ? after.coins > coinsBefore : after.coins === coinsBefore, `coins ${coinsBefore} -> ${after.coins}`);
    if (won) break;
  }
  check(after.level > firstLevel && after.coins > firstCoins,
        `steered right, level 1 is won within two tries (level ${firstLevel} -> ${after.level}, coins ${firstCoins} -> ${after.coins})`);

  // Hidden, the game pauses (and writes its save, as on a phone); shown, it goes on.
  await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  check((await state(page)).paused, 'a hidden page pauses the game');
  await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { value: 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  check(!(await state(page)).paused, 'shown again, it resumes');

  await page.waitForFunction(() => window.Module.throngSaveIdle(), null, { timeout: 10000 });
  s = await openGame(page, url);
  check(s !== null && s.level === after.level && s.coins === after.coins,
        `after a reload the level and coins are kept (${s?.level}, ${s?.coins})`);
  await shot(page, '4-after-reload.png');
  check(errors.length === 0, `no script errors${errors.length ? ': ' + errors.join('; ') : ''}`);
  check(complaints.length === 0, `every sound loads, the music too${complaints.length ? ': ' + complaints.join('; ') : ''}`);
  await context.close();
}

async function badPaths(browser, url) {
  // No WebGL 2.
  let context = await browser.newContext(phone);
  await context.addInitScript(() => {
    const original = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : original.call(this, kind, ...rest);
    };
  });
  let page = await context.newPage();
  await page.goto(url);
  await page.waitForSelector('#problem', { state: 'visible', timeout: 20000 });
  check(/cannot show the game/.test(await page.textContent('#problem')) && /WebGL 2/.test(await page.textContent('#problem')),
        'without WebGL 2 the page says so');
  await shot(page, '5-no-webgl2.png');
  await context.close();

  // Storage refused, as in some private windows: the game plays, the page says the save is lost.
  context = await browser.newContext(phone);
  await context.addInitScript(() => {
    IDBFactory.prototype.open = function () { throw new DOMException('storage is blocked', 'SecurityError'); };
  });
  page = await context.newPage();
  const s = await openGame(page, url);
  check(s !== null, 'with storage refused the game still starts');
  check(await page.isVisible('#notice') && /does not allow saving/.test(await page.textContent('#notice')),
        'and the page says progress will not be kept');
  await shot(page, '6-storage-refused.png');
  await context.close();

  // Opened as a file.
  context = await browser.newContext(phone);
  page = await context.newPage();
  await page.goto(pathToFileURL(join(pageFolder, 'index.html')).href);
  await page.waitForSelector('#problem', { state: 'visible', timeout: 20000 });
  check(/web server/.test(await page.textContent('#problem')), 'opened from a file the page asks for a web server');
  await shot(page, '7-opened-as-file.png');
  await context.close();
}

const { server, url } = await serve();
if (!chromiumPath) {
  console.error('web page test: no chromium on PATH');
  process.exit(1);
}
const browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args: chromiumArgs });
try {
  await playLevel(browser, url);
  await badPaths(browser, url);
} catch (error) {
  check(false, `the browser test ran through (${error.message})`);
} finally {
  await browser.close();
  server.kill();
}
console.log(`web page test: ${failures ? failures + ' failed' : 'all passed'}; screenshots in ${shots}`);
process.exit(failures ? 1 : 0);
