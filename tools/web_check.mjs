// The browser build's checks, in Debian's headless Chromium (WebGL 2 on SwiftShader), driven
// through its DevTools protocol by tools/web_cdp.mjs. Serves the page's folder on 127.0.0.1.
//
//   node tools/web_check.mjs PAGE_DIR OUT_DIR [--script PATH]...
//
// The checks: the page opens without an error on its console and draws the main menu (its
// title's letters over the sky, the road below); fingers (real touch events) pick the driver and
// reach the level list through Play, the first touch asking for fullscreen and the motion
// sensors; a second tab on the same save says the game is open elsewhere and plays without
// saving; a reload keeps the driver picked; level 1 played on the save by its script leaves
// level 2 open in the game; a level started by touch is paused, and its sound
// muted, while the page is hidden, and stays paused with its sound back once shown; each
// script given runs inside the page (?script=PATH) to the runner's "N passed, 0 failed" line;
// storage refused (IndexedDB failing) plays without saving and says so once; a browser without
// WebGL 2 is told so in the page; a game controller (the browser's gamepad API) plays; the
// canvas's pixel ratio is capped on a phone's screen, and a
// phone held upright shows the landscape hint. A failure prints the page's console and the path
// of a screenshot (in OUT_DIR).
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { Browser, servePage, sleep } from './web_cdp.mjs';

const [pageDir, outDir, ...rest] = process.argv.slice(2);
if (!pageDir || !outDir) {
  console.error('usage: node tools/web_check.mjs PAGE_DIR OUT_DIR [--script PATH]...');
  process.exit(2);
}
const scripts = [];
for (let i = 0; i < rest.length; ++i) {
  if (rest[i] === '--script' && i + 1 < rest.length) scripts.push(rest[++i]);
  else { console.error('web_check: unknown argument ' + rest[i]); process.exit(2); }
}
fs.mkdirSync(outDir, { recursive: true });

// --- pictures ------------------------------------------------------------------------------------

// The pixels of a PNG as Chromium writes its screenshots (8 bits a channel, RGB or RGBA, not
// interlaced): { width, height, channels, data }.
export function decodePng(bytes) {
  if (bytes.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let offset = 8;
  let width = 0, height = 0, channels = 0;
  const chunks = [];
  while (offset + 8 <= bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const depth = body[8], colour = body[9], interlace = body[12];
      if (depth !== 8 || interlace !== 0 || (colour !== 2 && colour !== 6))
        throw new Error(`a PNG of a kind not read here (depth ${depth}, colour ${colour})`);
      channels = colour === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      chunks.push(body);
    } else if (type === 'IEND') {
      break;
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(chunks));
  const stride = width * channels;
  const data = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? data[y * stride + x - channels] : 0;
      const b = y > 0 ? data[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? data[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      data[y * stride + x] = v & 255;
    }
  }
  return { width, height, channels, data };
}

// The share of a region's pixels (fractions of the picture) whose colour passes test.
function regionShare(picture, region, test) {
  const x0 = Math.round(region[0] * picture.width), y0 = Math.round(region[1] * picture.height);
  const w = Math.max(1, Math.round(region[2] * picture.width));
  const h = Math.max(1, Math.round(region[3] * picture.height));
  let hits = 0, count = 0;
  for (let y = y0; y < Math.min(picture.height, y0 + h); ++y) {
    for (let x = x0; x < Math.min(picture.width, x0 + w); ++x, ++count) {
      const i = (y * picture.width + x) * picture.channels;
      if (test(picture.data[i], picture.data[i + 1], picture.data[i + 2])) ++hits;
    }
  }
  return count ? hits / count : 0;
}

const white = (r, g, b) => r > 215 && g > 215 && b > 215;
const blue = (r, g, b) => b > r + 40 && b > 60;
const grey = (r, g, b) => Math.abs(r - g) < 16 && Math.abs(g - b) < 16 && r > 20 && r < 90;

// The main menu's look: its title's letters, the sky at its left, the road along its foot.
function menuLook(picture) {
  return {
    title: regionShare(picture, [0.34, 0.06, 0.32, 0.09], white),
    sky: regionShare(picture, [0.0, 0.05, 0.12, 0.2], blue),
    // (Left of the middle, where the page's notices show.)
    road: regionShare(picture, [0.0, 0.9, 0.3, 0.08], grey),
  };
}
const menuDrawn = (look) => look.title > 0.12 && look.sky > 0.8 && look.road > 0.8;
const lookText = (look) =>
  `title letters ${look.title.toFixed(2)}, sky ${look.sky.toFixed(2)}, road ${look.road.toFixed(2)}`;

// --- the checks' frame ----------------------------------------------------------------------------

class CheckFailed extends Error {}
let failures = 0;
const passed = [];

// Runs one check on the pages it opens; a failure (or an error on one of their consoles) prints
// their consoles and a screenshot of each.
async function check(name, body) {
  const pages = [];
  const started = Date.now();
  const fail = async (why) => {
    failures += 1;
    console.log(`FAIL ${name}: ${why}`);
    for (const [i, page] of pages.entries()) {
      const shot = path.join(outDir, `${name.replace(/[^A-Za-z0-9_.-]+/g, '_')}${pages.length > 1 ? '-' + (i + 1) : ''}.png`);
      try { fs.writeFileSync(shot, await page.screenshot()); } catch (e) { /* the page is gone */ }
      console.log(`  page ${i + 1}'s console:`);
      for (const line of page.log) console.log('    ' + line);
      console.log('  screenshot: ' + shot);
    }
  };
  try {
    const note = await body(pages);
    const errors = pages.flatMap((p) => p.errors);
    if (errors.length) await fail('errors on the console: ' + errors[0]);
    else {
      const seconds = ((Date.now() - started) / 1000).toFixed(1);
      console.log(`PASS ${name}${note ? ': ' + note : ''} (${seconds} s)`);
      passed.push(name);
    }
  } catch (e) {
    await fail(e instanceof CheckFailed ? e.message : (e.stack || String(e)));
  } finally {
    for (const page of pages) if (!keptPages.has(page)) await page.close();
  }
}
// Pages that outlive the check that opened them (the player's one page through several checks).
const keptPages = new Set();

function expect(condition, why) {
  if (!condition) throw new CheckFailed(why);
}

// What the game says of an object: the scene, whether the object is shown, its widget's rect.
async function query(page, name) {
  return page.evaluate(`(() => {
    if (!window.Module || !Module.ccall || !Module._corvel_query) return { started: false };
    return JSON.parse(Module.ccall('corvel_query', 'string', ['string'], [${JSON.stringify(name)}]));
  })()`);
}

// Waits until the object is shown (or hidden); its last answer.
async function waitShown(page, name, timeoutMs, shown = true) {
  const deadline = Date.now() + timeoutMs;
  let answer;
  for (;;) {
    answer = await query(page, name);
    if (answer.started && answer.shown === shown) return answer;
    if (Date.now() > deadline) return answer;
    await sleep(200);
  }
}

// A finger on a widget of the game, found where the game draws it.
async function tapWidget(page, name) {
  const answer = await waitShown(page, name, 30000);
  expect(answer.shown && answer.rect, `${name} is not shown to be touched (${JSON.stringify(answer)})`);
  const [x, y, w, h] = answer.rect;
  await page.tap(x + w / 2, y + h / 2);
}

// From the main menu by touch: Play, the first mode, level 1 and its play button, up to the
// level's information panel.
async function openLevelOne(page) {
  await tapWidget(page, 'PlayButton');
  await tapWidget(page, 'Mode1Button');
  await tapWidget(page, 'LevelButton 1');
  await tapWidget(page, 'PlayLevelButton');
  const info = await waitShown(page, 'LevelInfoPanel', 90000);
  expect(info.shown, `level 1 shows no information panel (scene ${info.scene})`);
}

// Waits for the page's first frame (the loader's line); its time after the page opened in ms.
async function firstFrame(page, timeoutMs = 90000) {
  const m = await page.waitForLine(/^corvel: first frame (\d+) ms/, timeoutMs, true);
  expect(m, `no frame drawn within ${timeoutMs / 1000} s`);
  return Number(m[1]);
}

// Waits for the main menu's pixels; its look.
async function waitForMenu(page, timeoutMs = 60000) {
  const deadline = Date.now() + timeoutMs;
  let look;
  for (;;) {
    look = menuLook(decodePng(await page.screenshot()));
    if (menuDrawn(look) || Date.now() > deadline) break;
    await sleep(500);
  }
  expect(menuDrawn(look), 'no main menu: ' + lookText(look));
  return look;
}

// Waits until the page's copies of the save to IndexedDB are done.
async function saved(page) {
  await page.evaluate('Module.corvelSaved ? Module.corvelSaved() : true', 60000);
}

// A script in the page before its own: records what the page asks of the browser on a touch
// (fullscreen, the motion sensors' permission, as a phone's browser would ask the player).
const recordAsks = `
  window.corvelAsked = [];
  const full = Element.prototype.requestFullscreen;
  Element.prototype.requestFullscreen = function (options) {
    window.corvelAsked.push('fullscreen');
    return full ? full.call(this, options) : Promise.resolve();
  };
  if (typeof DeviceMotionEvent !== 'undefined') {
    const asks = DeviceMotionEvent.requestPermission;
    DeviceMotionEvent.requestPermission = function () {
      window.corvelAsked.push('motion');
      return asks ? asks.call(DeviceMotionEvent) : Promise.resolve('granted');
    };
  }`;

// A script in the page before its own: a game controller of the standard layout plugged in, as
// the browser's gamepad API shows one (buttons 0 A, 1 B, 9 start, 12-15 the d-pad);
// corvelPad.press(i) holds button i down for a few frames.
const fakePad = `
  const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
  const pad = { id: 'Test pad (standard)', index: 0, connected: true, mapping: 'standard',
                timestamp: 1, axes: [0, 0, 0, 0], buttons };
  Object.defineProperty(Navigator.prototype, 'getGamepads', {
    configurable: true, value: function () { return [pad]; } });
  window.corvelPad = {
    set(i, down) {
      buttons[i] = { pressed: down, touched: down, value: down ? 1 : 0 };
      pad.timestamp += 1;
    },
    press(i) {
      this.set(i, true);
      return new Promise((resolve) => setTimeout(() => { this.set(i, false); setTimeout(resolve, 300); }, 300));
    },
  };`;

// Makes the page look hidden or shown to its scripts, as switching tabs does.
function setHidden(page, hidden) {
  return page.evaluate(`(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => ${hidden} });
    Object.defineProperty(document, 'visibilityState', { configurable: true,
                          get: () => ${hidden ? "'hidden'" : "'visible'"} });
    document.dispatchEvent(new Event('visibilitychange'));
    return true;
  })()`);
}

const audioState = (page) =>
  page.evaluate('(window.Module && Module.SDL2 && Module.SDL2.audioContext) ? Module.SDL2.audioContext.state : "none"');

// --- the checks ------------------------------------------------------------------------------------

const { server, base } = await servePage(pageDir);
const browser = await Browser.launch({ logFile: path.join(outDir, 'chromium.log') });
let firstFrameMs = null;

// The player's way in, by touch, on one save: the menu, Play to the level list, a second tab, a
// reload, and a level paused while the page is hidden.
async function playerChecks() {
  const context = await browser.newContext();
  let page = null;
  await check('menu drawn', async (pages) => {
    page = await browser.newPage(context, { touch: true, beforeScripts: [recordAsks] });
    keptPages.add(page);
    pages.push(page);
    await page.navigate(base + 'index.html');
    firstFrameMs = await firstFrame(page);
    const look = await waitForMenu(page);
    fs.writeFileSync(path.join(outDir, 'menu.png'), await page.screenshot());
    // A fresh save asks for a driver first.
    const avatar = await waitShown(page, 'avatar_Panel', 10000);
    expect(avatar.shown, 'a fresh save shows no driver panel');
    return `first frame ${firstFrameMs} ms after the page opened; ${lookText(look)}`;
  });
  const keep = (pages) => { if (!pages.includes(page)) pages.push(page); };
  try {
    if (!failures) await touchChecks(page, context, keep);
  } finally {
    keptPages.delete(page);
    if (page) await page.close();
  }
}

async function touchChecks(page, context, keep) {
  await check('a touch on Play reaches the level list', async (pages) => {
    keep(pages);
    await tapWidget(page, 'AvatarOk');
    await page.waitFor('window.corvelAsked.includes("motion")', 5000);
    const asked = await page.evaluate('window.corvelAsked.join(",")');
    expect(asked.includes('fullscreen') && asked.includes('motion'),
           `the first touch asked for "${asked}", not fullscreen and the motion sensors`);
    let a = await waitShown(page, 'avatar_Panel', 10000, false);
    expect(!a.shown, 'the driver panel stays after a touch on its OK');
    if ((await query(page, 'name_panel')).shown) await tapWidget(page, 'NameOk');
    await tapWidget(page, 'PlayButton');
    a = await waitShown(page, 'ModsPnl', 10000);
    expect(a.shown, 'a touch on Play shows no mode panel');
    await tapWidget(page, 'Mode1Button');
    a = await waitShown(page, 'LevelPnl', 10000);
    expect(a.shown, 'a touch on the first mode shows no level list');
    const second = await query(page, 'LevelButton 2');
    expect(second.interactable === false, `a fresh save has level 2 open (${JSON.stringify(second)})`);
    fs.writeFileSync(path.join(outDir, 'levels.png'), await page.screenshot());
    return 'the driver picked, the mode panel, the level list';
  });

  await check('a second tab on the same save', async (pages) => {
    keep(pages);
    const second = await browser.newPage(context);
    pages.push(second);
    await second.navigate(base + 'index.html');
    const said = await second.waitForLine(/already open in another tab/, 60000, true);
    expect(said, 'the second tab does not say the game is open elsewhere');
    const notice = await second.evaluate('document.getElementById("notice").textContent');
    expect(/already open in another tab/.test(notice), `the page's notice says "${notice}"`);
    await firstFrame(second);
    await waitForMenu(second);
    const first = page.log.filter((l) => /already open in another tab/.test(l)).length;
    expect(first === 0, 'the first tab says it is open elsewhere too');
    return 'it plays the progress found, without saving, and says so';
  });

  await check('a reload keeps the save', async (pages) => {
    keep(pages);
    await sleep(2500);  // the store writes at most once a second
    await saved(page);
    await page.reload();
    await firstFrame(page);
    await waitForMenu(page);
    const main = await waitShown(page, 'Mainpnl', 20000);
    expect(main.shown, 'no main panel after the reload');
    const avatar = await query(page, 'avatar_Panel');
    expect(!avatar.shown, 'the driver panel is back after a reload: the pick was not kept');
    return 'the menu comes back without the driver panel';
  });

  await check('a hidden page pauses the level and mutes it', async (pages) => {
    keep(pages);
    await openLevelOne(page);
    await tapWidget(page, 'OkButton');
    const pause = await waitShown(page, 'PauseButton', 20000);
    expect(pause.shown, 'no pause button while driving');
    expect(!(await query(page, 'pause_panel')).shown, 'the level is paused before the page is hidden');
    const before = await page.waitFor('Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state === "running"', 20000);
    expect(before, `the sound is not playing before the page is hidden (${await audioState(page)})`);
    await setHidden(page, true);
    const paused = await waitShown(page, 'pause_panel', 10000);
    expect(paused.shown, 'the level runs on while the page is hidden');
    const muted = await page.waitFor('Module.SDL2.audioContext.state === "suspended"', 10000);
    expect(muted, `the sound plays on while the page is hidden (${await audioState(page)})`);
    await setHidden(page, false);
    const back = await page.waitFor('Module.SDL2.audioContext.state === "running"', 10000);
    expect(back, `the sound stays off once the page is shown (${await audioState(page)})`);
    await sleep(1000);
    expect((await query(page, 'pause_panel')).shown, 'the level is not paused once shown again');
    return 'paused and silent while hidden; paused with its sound once shown';
  });
}

// A script of tests/scripts/ run inside the page to the runner's summary line.
async function scriptCheck(script) {
  await check('script ' + script, async (pages) => {
    const context = await browser.newContext();
    const page = await browser.newPage(context);
    pages.push(page);
    await page.navigate(base + 'index.html?script=' + encodeURIComponent(script));
    const m = await page.waitForLine(/^(\d+) passed, (\d+) failed$/, 600000, true);
    expect(m, 'no "N passed, M failed" line within 600 s');
    const finished = await page.waitForLine(/^corvel: script finished with code (\d+)/, 20000, true);
    expect(Number(m[1]) > 0 && Number(m[2]) === 0, `${m[1]} passed, ${m[2]} failed`);
    expect(finished && finished[1] === '0', `the runner ended with code ${finished ? finished[1] : '(none)'}`);
    return `${m[1]} passed, 0 failed`;
  });
}

// Level 1 played by its script on the player's save (?script=...&save), then the game opened in
// the same browser: the level list has level 2 open.
async function progressCheck() {
  await check('level 1\'s progress kept', async (pages) => {
    const context = await browser.newContext();
    const page = await browser.newPage(context, { touch: true });
    pages.push(page);
    await page.navigate(base + 'index.html?script=levels/level01.cbs&save');
    const m = await page.waitForLine(/^(\d+) passed, (\d+) failed$/, 600000, true);
    expect(m && Number(m[2]) === 0 && Number(m[1]) > 0, `the script on the save: ${m ? m[0] : 'no summary'}`);
    const finished = await page.waitForLine(/^corvel: script finished with code (\d+)/, 60000, true);
    expect(finished && finished[1] === '0', 'the script\'s save was not copied to the browser\'s storage');
    await page.navigate(base + 'index.html');
    await firstFrame(page);
    await waitForMenu(page);
    if ((await waitShown(page, 'avatar_Panel', 3000)).shown) await tapWidget(page, 'AvatarOk');
    if ((await waitShown(page, 'name_panel', 3000)).shown) await tapWidget(page, 'NameOk');
    await tapWidget(page, 'PlayButton');
    await tapWidget(page, 'Mode1Button');
    expect((await waitShown(page, 'LevelPnl', 10000)).shown, 'no level list');
    const second = await page.waitFor(`JSON.parse(Module.ccall('corvel_query', 'string', ['string'], ['LevelButton 2'])).interactable`, 5000);
    expect(second, 'level 2 is still locked after level 1 was played on the save');
    return 'level 2 open in the game after level 1 played in the same browser';
  });
}

// A value of the game, as the runner prints it (DashboardInputs.steer).
async function value(page, path) {
  return page.evaluate(`Module.ccall('corvel_value', 'string', ['string'], [${JSON.stringify(path)}])`);
}

// The device's motion sensor reporting gravity's pull (m/s^2, the device's own axes).
function motion(page, x, y) {
  return page.evaluate(`(() => {
    window.dispatchEvent(new DeviceMotionEvent('devicemotion', {
      accelerationIncludingGravity: { x: ${x}, y: ${y}, z: 0 }, interval: 16 }));
    return true;
  })()`);
}

// A game controller through the browser's gamepad API, and the tilt from the motion sensors:
// tilt picked by touch in the menu's settings, A takes level 1's information panel away and
// starts the engine, the device rolled right and left steers the bus so, start pauses.
async function gamepadCheck() {
  await check('a game controller and the tilt', async (pages) => {
    const context = await browser.newContext();
    const page = await browser.newPage(context, { touch: true, beforeScripts: [fakePad] });
    pages.push(page);
    await page.navigate(base + 'index.html');
    await firstFrame(page);
    await waitForMenu(page);
    await tapWidget(page, 'AvatarOk');
    if ((await waitShown(page, 'name_panel', 3000)).shown) await tapWidget(page, 'NameOk');
    await tapWidget(page, 'SettingsButton');
    await tapWidget(page, 'Control 2');
    // The game takes the touch at its next frame.
    const glow = `Module.ccall('corvel_value', 'string', ['string'], ['"ControlGlow 2".activeSelf']) === 'true'`;
    const picked = String(await page.waitFor(glow, 3000, 20));
    expect(picked === 'true', `a touch on the tilt scheme does not pick it (${picked})`);
    await tapWidget(page, 'SettingsClose');
    await openLevelOne(page);
    await page.evaluate('corvelPad.press(0)');
    const gone = await waitShown(page, 'LevelInfoPanel', 10000, false);
    expect(!gone.shown, 'the pad\'s A leaves the information panel up');
    // The game's manual may open over the level for a new player: closed by touch.
    if ((await waitShown(page, 'UserManual', 3000)).shown) await tapWidget(page, 'ManualClose');
    // The level hands over to the player once its start button shows and time runs.
    expect((await waitShown(page, 'mainStartBtn', 20000)).shown, 'no start button after the panel');
    expect(await page.waitFor(`Module.ccall('corvel_value', 'string', ['string'], ['engine.timeScale']) === '1'`, 20000),
           'the level\'s time does not run after the panel');
    await page.evaluate('corvelPad.press(0)');
    const running = await page.waitFor(`Module.ccall('corvel_value', 'string', ['string'], ['GameManager.carController.engineRunning']) === 'true'`, 10000);
    expect(running, 'the pad\'s second A does not start the engine');
    // Rolled right and left, held as the screen is turned: upright (gravity along the device's
    // y axis, a roll to the right pulling to its left, -x) and sideways with its top to the
    // left (gravity along x, a roll to the right pulling to its top, +y).
    const steers = [];
    const poses = [
      { angle: 0, type: 'portraitPrimary', right: [-4.5, 8.6], left: [4.5, 8.6] },
      { angle: 90, type: 'landscapePrimary', right: [8.6, 4.5], left: [8.6, -4.5] },
    ];
    for (const pose of poses) {
      await page.send('Emulation.setDeviceMetricsOverride', {
        width: 1280, height: 720, deviceScaleFactor: 1, mobile: false,
        screenOrientation: { type: pose.type, angle: pose.angle } });
      for (const [side, sign] of [['right', 1], ['left', -1]]) {
        const [x, y] = pose[side];
        const deadline = Date.now() + 10000;
        let steer = NaN;
        while (Date.now() < deadline) {
          await motion(page, x, y);
          steer = Number(await value(page, 'DashboardInputs.steer'));
          if (steer * sign > 0.5) break;
          await sleep(100);
        }
        steers.push(steer);
        expect(steer * sign > 0.5, `screen turned ${pose.angle}°, rolled ${side}: the steer is ${steer}`);
      }
    }
    expect(!(await query(page, 'pause_panel')).shown, 'paused before the pad\'s start');
    await page.evaluate('corvelPad.press(9)');
    const paused = await waitShown(page, 'pause_panel', 10000);
    expect(paused.shown, 'the pad\'s start does not pause');
    return `tilt steered ${steers.map((v) => v.toFixed(2)).join(' and ')}; A took the panel away and started the engine, start paused`;
  });
}

// Storage refused, as a private window may: the game plays without saving and says so once.
async function storageCheck() {
  await check('storage refused', async (pages) => {
    const context = await browser.newContext();
    const refuse = `
      IDBFactory.prototype.open = function () {
        throw new DOMException('storage is refused here', 'SecurityError');
      };`;
    const page = await browser.newPage(context, { touch: true, beforeScripts: [refuse] });
    pages.push(page);
    await page.navigate(base + 'index.html');
    await firstFrame(page);
    await waitForMenu(page);
    // A write of the store (the driver picked) tries no second copy and says nothing more.
    await tapWidget(page, 'AvatarOk');
    const gone = await waitShown(page, 'avatar_Panel', 10000, false);
    expect(!gone.shown, 'the game does not play on: the driver panel stays');
    await sleep(2500);
    const said = page.log.filter((l) => /keeps no saved games|cannot be saved/.test(l));
    expect(said.length === 1, `said ${said.length} times: ${said.join(' | ')}`);
    const notice = await page.evaluate('document.getElementById("notice").textContent');
    expect(/keeps no saved games/.test(notice), `the page's notice says "${notice}"`);
    return 'the game plays; said once: ' + said[0];
  });
}

// A browser without WebGL 2: the page says so in words, not a blank canvas.
async function noWebGlCheck() {
  await check('no WebGL 2', async (pages) => {
    const context = await browser.newContext();
    const off = `
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl2' ? null : getContext.call(this, kind, ...rest);
      };`;
    const page = await browser.newPage(context, { beforeScripts: [off] });
    pages.push(page);
    await page.navigate(base + 'index.html');
    const text = await page.waitFor(`(() => {
      const m = document.getElementById('message');
      return m && getComputedStyle(m).display !== 'none' ? m.textContent : '';
    })()`, 30000);
    expect(text && /WebGL 2/.test(text), `the page says "${text || ''}"`);
    return `the page says: "${text.slice(0, 60)}…"`;
  });
}

// A phone's screen: three device pixels to a CSS pixel, drawn at two at most; held upright, the
// page asks for landscape.
async function phoneScreenCheck() {
  await check('phone screen', async (pages) => {
    const context = await browser.newContext();
    const page = await browser.newPage(context, { width: 360, height: 640, scale: 3, mobile: true, touch: true });
    pages.push(page);
    await page.navigate(base + 'index.html');
    await firstFrame(page);
    const hint = () => page.evaluate('getComputedStyle(document.getElementById("rotate")).display');
    expect(await page.waitFor('getComputedStyle(document.getElementById("rotate")).display !== "none"', 10000),
           `held upright, no landscape hint (${await hint()})`);
    await page.send('Emulation.setDeviceMetricsOverride', { width: 640, height: 360, deviceScaleFactor: 3, mobile: true });
    const sized = await page.waitFor(`(() => {
      const c = document.getElementById('canvas');
      return c.clientWidth === 640 && c.width >= 640 && c.width <= 1280 + 1 ? c.width : 0;
    })()`, 20000);
    const size = await page.evaluate('(() => { const c = document.getElementById("canvas"); return c.width + "x" + c.height + " for " + c.clientWidth + "x" + c.clientHeight; })()');
    expect(sized, `the canvas is ${size} CSS pixels at a pixel ratio of 3`);
    expect(await page.waitFor('getComputedStyle(document.getElementById("rotate")).display === "none"', 10000),
           'held sideways, the landscape hint stays');
    return `the canvas ${size}; the hint only upright`;
  });
}

const started = Date.now();
try {
  // The long ones side by side: the player's checks and the scripts.
  await Promise.all([playerChecks(), ...scripts.map(scriptCheck), progressCheck()]);
  await Promise.all([storageCheck(), noWebGlCheck(), phoneScreenCheck(), gamepadCheck()]);
} finally {
  await browser.close();
  server.close();
}
const seconds = ((Date.now() - started) / 1000).toFixed(0);
console.log(failures ? `web checks: ${failures} failed (${seconds} s)` : `web checks: all ${passed.length} passed (${seconds} s)`);
process.exit(failures ? 1 : 0);
