// Browser smoke test: the page in headless Chromium, played with real touch events over the
// DevTools protocol, as on a phone.
//   node web/smoke.js <page folder> [--screenshot FILE]
// Needs puppeteer-core (scripts/web installs it into build-web/smoke/) and Debian's chromium.
// Each check prints one line; the first that fails ends the run with exit status 1.
'use strict';
const path = require('path');
const { serve } = require('./serve');

const puppeteer = require(require.resolve('puppeteer-core', {
  paths: [process.env.KORRIN_SMOKE_MODULES || path.join(__dirname, '..', 'build-web', 'smoke', 'node_modules')],
}));

const args = process.argv.slice(2);
const folder = args[0];
const shotAt = args.indexOf('--screenshot') >= 0 ? args[args.indexOf('--screenshot') + 1] : null;
if (!folder || (args.includes('--screenshot') && !shotAt)) {
  console.error('usage: node web/smoke.js <page folder> [--screenshot FILE]');
  process.exit(2);
}

const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const dataFolder = '/home/web_user/.local/share/korrin';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function check(ok, what, detail) {
  if (!ok) {
    console.error(`smoke: FAILED: ${what}${detail ? ` (${detail})` : ''}`);
    throw new Error(what);
  }
  console.log(`smoke: ok: ${what}${detail ? ` (${detail})` : ''}`);
}

// Polls the page until `test(status)` holds; returns the status, or null after `seconds`.
async function waitStatus(page, test, seconds) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    const s = await page.evaluate(() => (typeof Module !== 'undefined' && Module.korrinStatus) || null);
    if (s && test(s)) return s;
    await sleep(50);
  }
  return null;
}

// Page coordinates (CSS pixels) of a point in drawable pixels, y down.
async function toPage(page, x, y) {
  return page.evaluate((x, y) => {
    const c = Module.canvas, r = c.getBoundingClientRect();
    return { x: r.left + (x * r.width) / c.width, y: r.top + (y * r.height) / c.height };
  }, x, y);
}

async function tap(page, x, y) {
  await page.touchscreen.touchStart(x, y);
  await sleep(80);
  await page.touchscreen.touchEnd();
}

// Press low in the field, drag sideways by `dx` of the canvas width in steps, release;
// `held` runs while the finger is still down.
async function drag(page, dx, held) {
  const r = await page.evaluate(() => {
    const b = Module.canvas.getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  const x0 = r.left + r.width * 0.5, y0 = r.top + r.height * 0.72;
  await page.touchscreen.touchStart(x0, y0);
  for (let i = 1; i <= 12; ++i) {
    await sleep(25);
    await page.touchscreen.touchMove(x0 + (r.width * dx * i) / 12, y0 - i);
  }
  await sleep(120);
  if (held) await held();
  await page.touchscreen.touchEnd();
}

async function open(browser, url) {
  const page = await browser.newPage();
  await page.emulate({ viewport: phone, userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) Mobile Safari/537.36' });
  page.on('pageerror', (e) => console.error(`page error: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error' || /warning|error/i.test(m.text())) console.error(`page: ${m.text()}`);
  });
  await page.goto(url);
  return page;
}

async function main() {
  const server = await serve(folder, 0);
  const url = `http://127.0.0.1:${server.address().port}/korrin.html`;
  const browser = await puppeteer.launch({
    executablePath: process.env.KORRIN_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader'],
  });
  try {
    let page = await open(browser, url);
    let s = await waitStatus(page, (s) => s.level >= 1, 60);
    check(s && s.level === 1 && s.progress === 1, 'the page loads and opens level 1', s && JSON.stringify(s));

    // The canvas fills the portrait screen at the device's pixel ratio, and follows a turn.
    let size = await page.evaluate(() => ({ w: Module.canvas.width, h: Module.canvas.height }));
    check(size.w === phone.width * 3 && size.h === phone.height * 3, 'the canvas fills the screen at 3x', `${size.w}x${size.h}`);
    await page.setViewport({ ...phone, width: phone.height, height: phone.width });
    await sleep(400);
    size = await page.evaluate(() => ({ w: Module.canvas.width, h: Module.canvas.height }));
    check(size.h === phone.width * 3 && Math.abs(size.w - ((phone.width * 9) / 16) * 3) < 1,
      'turned sideways, the portrait field stands in the middle at full height', `${size.w}x${size.h}`);
    await page.setViewport(phone);
    await sleep(400);
    size = await page.evaluate(() => ({ w: Module.canvas.width, h: Module.canvas.height }));
    check(size.w === phone.width * 3 && size.h === phone.height * 3, 'turned back, it fills the screen again', `${size.w}x${size.h}`);

    // Played at a pixel ratio of 1: software WebGL draws a 3x screen at about a frame a second.
    await page.setViewport({ ...phone, deviceScaleFactor: 1 });
    await page.waitForFunction(() => Module.canvas.width === window.innerWidth, { timeout: 10000 }).catch(() => {});
    size = await page.evaluate(() => ({ w: Module.canvas.width, h: Module.canvas.height }));
    check(size.w === phone.width && size.h === phone.height, 'a new pixel ratio resizes the canvas', `${size.w}x${size.h}`);

    const audioBefore = await page.evaluate(() => window.korrinAudioContexts.map((c) => c.state).join(','));

    // Shots until the level ends: the first must complete a turn and land a hit.
    const plan = [0, -0.22, 0.22, -0.1, 0.1, -0.3, 0.3, 0.05, -0.05, 0.15, -0.15, 0.25, -0.25, 0];
    let won = false;
    for (let i = 0; i < 40 && !won; ++i) {
      const before = await waitStatus(page, () => true, 1);
      // The picture: the first aim, its preview line drawn, the finger still down.
      await drag(page, plan[i % plan.length], i === 0 && shotAt ? async () => {
        await sleep(500);
        await page.screenshot({ path: shotAt });
      } : null);
      s = await waitStatus(page, (s) => s.turns > before.turns || s.button, 40);
      check(s, `shot ${i + 1} ends its turn or the level`, s && JSON.stringify(s));
      if (i === 0) {
        check(s.hits > 0, 'the first shot lands a hit', `${s.hits} hits`);
        const audio = await page.evaluate(() => window.korrinAudioContexts.map((c) => c.state).join(','));
        // Headless Chromium lets sound start without a gesture, so only the state after one is sure.
        check(/running/.test(audio) && !/suspended/.test(audio), 'sound runs after the first touch',
          `before it: ${audioBefore || 'none'}, after: ${audio}`);
      }
      if (!s.button) s = await waitStatus(page, (s) => s.button, s.won + s.lost > before.won + before.lost ? 15 : 0.3);
      if (s && s.button) {
        const at = await toPage(page, s.buttonAt[0], s.buttonAt[1]);
        won = s.button === 'Next Button';
        await tap(page, at.x, at.y);
        s = await waitStatus(page, (t) => !t.button && t.level === (won ? 2 : 1), 20);
        check(s, won ? 'Next opens level 2' : 'Retry opens level 1 again', s && JSON.stringify(s));
      }
    }
    check(won, 'level 1 is won with real touches');
    check(s.progress === 2, 'the progress moved on to level 2', JSON.stringify(s));
    // The analytics log is written without a thread, line by line.
    const log = await page.evaluate((dir) => FS.readFile(dir + '/analytics.jsonl', { encoding: 'utf8' }), dataFolder);
    const events = log.trim().split('\n').map((line) => JSON.parse(line).event);
    check(events.includes('game_started') && events.includes('game_finished'), 'the analytics log has the level\'s start and win',
      events.join(' '));

    // A tab in the background pauses the game; back in front it plays on.
    const setHidden = (hidden) => page.evaluate((hidden) => {
      Object.defineProperty(document, 'hidden', { value: hidden, configurable: true });
      Object.defineProperty(document, 'visibilityState', { value: hidden ? 'hidden' : 'visible', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    s = await waitStatus(page, (s) => s.paused, 5);
    check(s, 'a hidden tab pauses the game');
    await setHidden(false);
    s = await waitStatus(page, (s) => !s.paused, 5);
    check(s, 'a visible tab plays on');

    // The progress survives a reload (the store was written atomically, then copied to IndexedDB).
    await page.waitForFunction(() => (Module.korrinPersisted || 0) > 0, { timeout: 10000 });
    await page.reload();
    // The launcher opens scene 1, whose level loader moves on to the stored level.
    s = await waitStatus(page, (s) => s.level >= 2, 60);
    check(s && s.level === 2 && s.progress === 2, 'after a reload level 2 opens', s && JSON.stringify(s));

    // A damaged stored file is set aside, and the game starts from the defaults.
    await page.evaluate((dir) => new Promise((resolve) => {
      FS.writeFile(dir + '/store.kv', 'korrin-kv 1\nLevelProgress=2\nend 9 0\n');
      const before = Module.korrinPersisted || 0;
      Module.korrinPersist();
      const wait = () => ((Module.korrinPersisted || 0) > before ? resolve() : setTimeout(wait, 20));
      wait();
    }), dataFolder);
    await page.reload();
    s = await waitStatus(page, (s) => s.level >= 1, 60);
    check(s && s.level === 1 && s.progress === 1, 'a damaged store opens level 1', s && JSON.stringify(s));
    await page.waitForFunction(() => (Module.korrinPersisted || 0) > 0, { timeout: 10000 });
    await page.reload();
    s = await waitStatus(page, (s) => s.level >= 1, 60);
    const files = await page.evaluate((dir) => FS.readdir(dir), dataFolder);
    check(files.some((f) => f.startsWith('store.kv.damaged-')), 'the damaged file is kept aside, also after a reload',
      files.filter((f) => f[0] !== '.').join(' '));
    await page.close();
  } finally {
    await browser.close();
    server.close();
  }
}

main().then(() => console.log('smoke: passed'), (err) => {
  if (!/^smoke/.test(err.message)) console.error(`smoke: ${err.stack || err.message}`);
  process.exit(1);
});
