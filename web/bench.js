// Frames per second of the page in headless Chromium: the game opened on the command line the
// page is given (korrin.html?args=...), counted over the browser's animation frames.
//   node web/bench.js <page folder> [--seconds N] [--size WxH] [-- game arguments...]
// Prints one JSON object: {"fps": ..., "frames": ..., "seconds": ..., "size": "WxH"}.
'use strict';
const path = require('path');
const { serve } = require('./serve');

const puppeteer = require(require.resolve('puppeteer-core', {
  paths: [process.env.KORRIN_SMOKE_MODULES || path.join(__dirname, '..', 'build-web', 'smoke', 'node_modules')],
}));

const argv = process.argv.slice(2);
const split = argv.indexOf('--');
const own = split >= 0 ? argv.slice(0, split) : argv;
const game = split >= 0 ? argv.slice(split + 1) : [];
const folder = own[0];
const opt = (name, fallback) => (own.indexOf(name) >= 0 ? own[own.indexOf(name) + 1] : fallback);
const seconds = Number(opt('--seconds', '10'));
const [width, height] = opt('--size', '540x960').split('x').map(Number);
if (!folder || !(seconds > 0) || !(width > 0) || !(height > 0)) {
  console.error('usage: node web/bench.js <page folder> [--seconds N] [--size WxH] [-- game arguments...]');
  process.exit(2);
}

(async () => {
  const server = await serve(folder, 0);
  const browser = await puppeteer.launch({
    executablePath: process.env.KORRIN_CHROMIUM || '/usr/bin/chromium', headless: true,
    args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader'],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width, height, deviceScaleFactor: 1 });
    const query = game.length ? `?args=${encodeURIComponent(game.join(' '))}` : '';
    await page.goto(`http://127.0.0.1:${server.address().port}/korrin.html${query}`);
    await page.waitForFunction(() => window.Module && Module.korrinStatus && Module.korrinStatus.level >= 1,
      { timeout: 60000 });
    await new Promise((r) => setTimeout(r, 2000));  // past the level's first frames
    const r = await page.evaluate((seconds) => new Promise((resolve) => {
      let frames = 0;
      const start = performance.now();
      const tick = (now) => {
        if (now - start >= seconds * 1000) resolve({ frames, seconds: (now - start) / 1000 });
        else {
          ++frames;
          requestAnimationFrame(tick);
        }
      };
      requestAnimationFrame(tick);
    }), seconds);
    console.log(JSON.stringify({ fps: r.frames / r.seconds, frames: r.frames, seconds: r.seconds, size: `${width}x${height}` }));
  } finally {
    await browser.close();
    server.close();
  }
})().catch((err) => {
  console.error(`bench: ${err.message}`);
  process.exit(1);
});
