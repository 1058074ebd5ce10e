// The browser build's checks, in Debian's headless Chromium (WebGL 2 on SwiftShader), driven
// through its DevTools protocol by playwright-core. Serves build/web on 127.0.0.1 itself.
//
//   node tools/web_check.mjs PAGE_DIR OUT_DIR [--menu] [--script PATH]...
//
// Every check fails on an error on the page's console or an uncaught exception. A script check
// opens the page with ?script=PATH and waits for the runner's own "N passed, M failed" line; it
// fails unless M is 0. The menu check opens the page to play and looks at the main menu's
// pixels: its title's white letters over the sky, and the grey road below. On a failure the
// page's console is printed with a screenshot's path.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import process from 'node:process';
import { createRequire } from 'node:module';

const require = createRequire(process.env.CORVEL_WEB_TOOLS + '/node_modules/');
const { chromium } = require('playwright-core');

const [pageDir, outDir, ...rest] = process.argv.slice(2);
if (!pageDir || !outDir) {
  console.error('usage: node tools/web_check.mjs PAGE_DIR OUT_DIR [--script PATH]...');
  process.exit(2);
}
const scripts = [];
let menu = false;
for (let i = 0; i < rest.length; ++i) {
  if (rest[i] === '--script' && i + 1 < rest.length) scripts.push(rest[++i]);
  else if (rest[i] === '--menu') menu = true;
  else { console.error('web_check: unknown argument ' + rest[i]); process.exit(2); }
}
fs.mkdirSync(outDir, { recursive: true });

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.css': 'text/css', '.png': 'image/png',
};

// The page's folder over HTTP, as ./corvel web --serve gives it.
function serve(dir) {
  const root = path.resolve(dir);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    let file = path.normalize(path.join(root, decodeURIComponent(url.pathname)));
    if (!file.startsWith(root)) { res.writeHead(403); res.end(); return; }
    if (file.endsWith(path.sep)) file = path.join(file, 'index.html');
    fs.readFile(file, (err, body) => {
      if (err) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                           'Cache-Control': 'no-store' });
      res.end(body);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const server = await serve(pageDir);
const base = `http://127.0.0.1:${server.address().port}/`;
const args = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
              '--ignore-gpu-blocklist', '--autoplay-policy=no-user-gesture-required'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await chromium.launch({ executablePath: process.env.CORVEL_CHROMIUM || '/usr/bin/chromium',
                                        args, headless: true });

let failures = 0;

// Opens a fresh page that records its console; returns it with its log.
async function openPage(context) {
  const page = await context.newPage();
  const log = [];
  const errors = [];
  page.on('console', (msg) => {
    const line = `[${msg.type()}] ${msg.text()}`;
    log.push(line);
    if (msg.type() === 'error') errors.push(line);
  });
  page.on('pageerror', (err) => {
    const line = `[uncaught] ${err.message}`;
    log.push(line);
    errors.push(line);
  });
  return { page, log, errors };
}

async function fail(name, opened, why) {
  failures += 1;
  const shot = path.join(outDir, name.replace(/[^A-Za-z0-9_.-]+/g, '_') + '.png');
  try { await opened.page.screenshot({ path: shot }); } catch (e) { /* the page is gone */ }
  console.log(`FAIL ${name}: ${why}`);
  console.log('  the page\'s console:');
  for (const line of opened.log) console.log('    ' + line);
  console.log('  screenshot: ' + shot);
}

// Runs a script of tests/scripts/ inside the page to the runner's summary line.
async function scriptCheck(script) {
  const name = 'script ' + script;
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const opened = await openPage(context);
  const started = Date.now();
  const summary = new Promise((resolve) => {
    opened.page.on('console', (msg) => {
      const m = /^(\d+) passed, (\d+) failed$/.exec(msg.text());
      if (m) resolve({ passed: Number(m[1]), failed: Number(m[2]) });
    });
  });
  const timeout = new Promise((resolve) => setTimeout(() => resolve(null), 300000));
  await opened.page.goto(base + 'index.html?script=' + encodeURIComponent(script));
  const result = await Promise.race([summary, timeout]);
  // The loader's last line, with the runner's exit code, follows the summary.
  await opened.page.waitForFunction(() => document.title.includes('script finished'),
                                    null, { timeout: 10000 }).catch(() => {});
  const seconds = ((Date.now() - started) / 1000).toFixed(1);
  if (!result) await fail(name, opened, 'no "N passed, M failed" line within 300 s');
  else if (opened.errors.length) await fail(name, opened, 'errors on the console: ' + opened.errors[0]);
  else if (result.failed !== 0 || result.passed === 0)
    await fail(name, opened, `${result.passed} passed, ${result.failed} failed`);
  else console.log(`PASS ${name}: ${result.passed} passed, 0 failed (${seconds} s)`);
  await context.close();
}

// The share of a region's pixels (fractions of the page) whose colour passes test, measured on a
// screenshot of the page (decoded by the page itself).
async function regionShare(page, shot, region, test) {
  const data = 'data:image/png;base64,' + shot.toString('base64');
  const pixels = await page.evaluate(async ({ data, region }) => {
    const img = new Image();
    img.src = data;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width; c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const x = Math.round(region[0] * img.width), y = Math.round(region[1] * img.height);
    const w = Math.max(1, Math.round(region[2] * img.width));
    const h = Math.max(1, Math.round(region[3] * img.height));
    return Array.from(g.getImageData(x, y, w, h).data);
  }, { data, region });
  let hits = 0, count = 0;
  for (let i = 0; i + 3 < pixels.length; i += 4, ++count)
    if (test(pixels[i], pixels[i + 1], pixels[i + 2])) ++hits;
  return count ? hits / count : 0;
}

// The game in the page: the first frame comes, then the main menu is drawn.
async function menuCheck() {
  const name = 'menu';
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const opened = await openPage(context);
  const firstFrame = new Promise((resolve) => {
    opened.page.on('console', (msg) => {
      const m = /^corvel: first frame (\d+) ms/.exec(msg.text());
      if (m) resolve(Number(m[1]));
    });
  });
  await opened.page.goto(base + 'index.html');
  const ms = await Promise.race([firstFrame,
                                 new Promise((resolve) => setTimeout(() => resolve(null), 60000))]);
  if (ms === null) { await fail(name, opened, 'no frame drawn within 60 s'); await context.close(); return; }
  // The menu follows the loading screen; it is there once its title's letters are.
  const white = (r, g, b) => r > 215 && g > 215 && b > 215;
  const blue = (r, g, b) => b > r + 40 && b > 60;
  const grey = (r, g, b) => Math.abs(r - g) < 16 && Math.abs(g - b) < 16 && r > 20 && r < 90;
  let title = 0, sky = 0, road = 0, shot = null;
  const deadline = Date.now() + 60000;
  while (Date.now() < deadline) {
    shot = await opened.page.screenshot();
    title = await regionShare(opened.page, shot, [0.34, 0.06, 0.32, 0.09], white);
    sky = await regionShare(opened.page, shot, [0.0, 0.05, 0.12, 0.2], blue);
    road = await regionShare(opened.page, shot, [0.0, 0.9, 1.0, 0.08], grey);
    if (title > 0.12 && sky > 0.8 && road > 0.8) break;
    await opened.page.waitForTimeout(500);
  }
  if (opened.errors.length) await fail(name, opened, 'errors on the console: ' + opened.errors[0]);
  else if (!(title > 0.12 && sky > 0.8 && road > 0.8))
    await fail(name, opened, `no main menu: title letters ${title.toFixed(2)}, sky ${sky.toFixed(2)}, road ${road.toFixed(2)}`);
  else {
    fs.writeFileSync(path.join(outDir, 'menu.png'), shot);
    console.log(`PASS ${name}: first frame ${ms} ms after the page opened; the menu drawn ` +
                `(title ${title.toFixed(2)}, sky ${sky.toFixed(2)}, road ${road.toFixed(2)})`);
    await reloadCheck(opened, shot);
  }
  await context.close();
}

// A fresh save opens on the driver panel over the menu; the driver picked (its OK clicked) is
// saved in the browser, so after a reload the menu shows without the panel.
async function reloadCheck(opened, shot) {
  const name = 'reload keeps the save';
  const panel = [0.16, 0.2, 0.03, 0.08];
  const dark = (r, g, b) => r < 40 && g < 45 && b < 60;
  const before = await regionShare(opened.page, shot, panel, dark);
  if (before < 0.8) { await fail(name, opened, `a fresh save shows no driver panel (${before.toFixed(2)})`); return; }
  await opened.page.mouse.click(640, 557);
  await opened.page.waitForTimeout(3000);
  const firstFrame = new Promise((resolve) => {
    opened.page.on('console', (msg) => { if (/^corvel: first frame/.test(msg.text())) resolve(true); });
  });
  await opened.page.reload();
  await Promise.race([firstFrame, new Promise((resolve) => setTimeout(resolve, 60000))]);
  const blue = (r, g, b) => b > r + 40 && b > 60;
  const white = (r, g, b) => r > 215 && g > 215 && b > 215;
  let after = 0;
  const deadline = Date.now() + 60000;
  while (Date.now() < deadline) {
    shot = await opened.page.screenshot();
    const title = await regionShare(opened.page, shot, [0.34, 0.06, 0.32, 0.09], white);
    after = await regionShare(opened.page, shot, panel, blue);
    if (title > 0.12 && after > 0.8) break;
    await opened.page.waitForTimeout(500);
  }
  if (opened.errors.length) await fail(name, opened, 'errors on the console: ' + opened.errors[0]);
  else if (after <= 0.8) await fail(name, opened, `the driver panel is back after a reload (sky ${after.toFixed(2)})`);
  else console.log(`PASS ${name}: the menu comes back without the driver panel`);
}

try {
  if (menu) await menuCheck();
  for (const script of scripts) await scriptCheck(script);
} finally {
  await browser.close();
  server.close();
}
console.log(failures ? `web checks: ${failures} failed` : 'web checks: all passed');
process.exit(failures ? 1 : 0);
