// A small driver of headless Chromium through its DevTools protocol, for the browser build's
// checks and benchmark: Chromium started with --remote-debugging-pipe reads the protocol's
// messages as NUL-terminated JSON on its file descriptor 3 and writes its own on descriptor 4.
// Nothing beyond node and Debian's Chromium is needed.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// The Chromium program: CORVEL_CHROMIUM, else Debian's binary (its /usr/bin wrapper only adds
// flags of its own).
export function chromiumPath() {
  if (process.env.CORVEL_CHROMIUM) return process.env.CORVEL_CHROMIUM;
  for (const p of ['/usr/lib/chromium/chromium', '/usr/bin/chromium']) if (fs.existsSync(p)) return p;
  throw new Error('no Chromium: install Debian\'s chromium package');
}

export class Browser {
  // Starts headless Chromium with WebGL 2 on SwiftShader and extra flags; logFile gets its own
  // output (stderr).
  static async launch({ extraArgs = [], logFile = null } = {}) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'corvel-chromium-'));
    const args = ['--headless=new', '--remote-debugging-pipe', `--user-data-dir=${profile}`,
                  '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
                  '--autoplay-policy=no-user-gesture-required', '--no-first-run',
                  '--no-default-browser-check', '--disable-dev-shm-usage', '--disable-extensions',
                  '--disable-background-networking', '--disable-component-update', '--mute-audio',
                  // A page in a background tab keeps its frames and timers: the checks open
                  // several pages at once.
                  '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
                  '--disable-backgrounding-occluded-windows', ...extraArgs, 'about:blank'];
    // Only our own page on 127.0.0.1 is opened, and Chromium's sandbox needs what a container or
    // root does not give (user namespaces): without it the browser starts anywhere.
    args.unshift('--no-sandbox');
    const out = logFile ? fs.openSync(logFile, 'a') : 'ignore';
    const child = spawn(chromiumPath(), args, { stdio: ['ignore', out, out, 'pipe', 'pipe'] });
    child.on('error', () => {});
    const browser = new Browser(child, profile);
    try {
      await browser.send('Target.setDiscoverTargets', { discover: true }, undefined, 60000);
    } catch (e) {
      let tail = '';
      try { tail = fs.readFileSync(logFile, 'utf8').split('\n').slice(-20).join('\n'); } catch (r) { /* none */ }
      child.kill('SIGKILL');
      throw new Error(`Chromium (${chromiumPath()}) did not start: ${e.message}` +
                      (logFile ? `\nits last lines (${logFile}):\n${tail}` : ''));
    }
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = new Set();
    this.exited = new Promise((resolve) => child.once('exit', resolve));
    this.exited.then(() => {
      for (const { reject } of this.pending.values()) reject(new Error('Chromium exited'));
      this.pending.clear();
    });
    const input = child.stdio[3];
    const output = child.stdio[4];
    this.input = input;
    let buffered = Buffer.alloc(0);
    output.on('data', (chunk) => {
      buffered = Buffer.concat([buffered, chunk]);
      let end;
      while ((end = buffered.indexOf(0)) >= 0) {
        const text = buffered.subarray(0, end).toString('utf8');
        buffered = buffered.subarray(end + 1);
        this.receive(JSON.parse(text));
      }
    });
    input.on('error', () => {});
  }

  receive(message) {
    if (message.id !== undefined) {
      const waiting = this.pending.get(message.id);
      if (!waiting) return;
      this.pending.delete(message.id);
      if (message.error) waiting.reject(new Error(`${waiting.method}: ${message.error.message}`));
      else waiting.resolve(message.result);
      return;
    }
    for (const listener of this.listeners) listener(message);
  }

  // Sends a command (to a page's session when sessionId is given) and waits for its answer.
  send(method, params = {}, sessionId = undefined, timeoutMs = 60000) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`${method}: no answer within ${timeoutMs / 1000} s`));
      }, timeoutMs);
      this.pending.set(id, {
        method,
        resolve: (v) => { clearTimeout(timer); resolve(v); },
        reject: (e) => { clearTimeout(timer); reject(e); },
      });
      this.input.write(JSON.stringify(message) + '\0');
    });
  }

  // A new browser context (its own storage, as a new profile would have).
  async newContext() {
    const { browserContextId } = await this.send('Target.createBrowserContext', { disposeOnDetach: true });
    return browserContextId;
  }

  // A new page in a context, attached and recording its console.
  async newPage(contextId, { width = 1280, height = 720, scale = 1, mobile = false, touch = false,
                             beforeScripts = [] } = {}) {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank', browserContextId: contextId });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, targetId, sessionId);
    this.listeners.add(page.listener);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    await page.send('Log.enable');
    await page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: scale, mobile });
    if (touch) await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    for (const source of beforeScripts) await page.send('Page.addScriptToEvaluateOnNewDocument', { source });
    return page;
  }

  async close() {
    try {
      await this.send('Browser.close', {}, undefined, 10000);
    } catch (e) { /* gone already */ }
    const timer = setTimeout(() => this.child.kill('SIGKILL'), 10000);
    await this.exited;
    clearTimeout(timer);
    fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

// One page (tab): its console lines, its errors, and what is asked of it.
export class Page {
  constructor(browser, targetId, sessionId) {
    this.browser = browser;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.log = [];
    this.errors = [];
    this.lineWaiters = [];
    this.loadWaiters = [];
    this.listener = (message) => {
      if (message.sessionId !== this.sessionId) return;
      const p = message.params || {};
      if (message.method === 'Runtime.consoleAPICalled') {
        const text = (p.args || []).map((a) => (a.value !== undefined ? String(a.value) : a.description || '')).join(' ');
        this.line(p.type === 'warning' ? 'warn' : p.type, text);
      } else if (message.method === 'Runtime.exceptionThrown') {
        const d = p.exceptionDetails || {};
        const text = (d.exception && d.exception.description) || d.text || 'exception';
        this.line('uncaught', text);
      } else if (message.method === 'Log.entryAdded') {
        const e = p.entry || {};
        // The browser's own lines (a missing file, a refused request) count when they are errors;
        // its interventions (a touch it made uncancelable while the page was busy) are notes.
        const level = e.source === 'intervention' && e.level === 'error' ? 'intervention' : e.level;
        this.line(level, `${e.text}${e.url ? ' (' + e.url + ')' : ''}`);
      } else if (message.method === 'Page.loadEventFired') {
        for (const w of this.loadWaiters.splice(0)) w();
      }
    };
  }

  line(type, text) {
    const entry = `[${type}] ${text}`;
    this.log.push(entry);
    if (type === 'error' || type === 'uncaught') this.errors.push(entry);
    for (const w of [...this.lineWaiters]) {
      const m = w.pattern.exec(text);
      if (m) { this.lineWaiters.splice(this.lineWaiters.indexOf(w), 1); w.resolve(m); }
    }
  }

  send(method, params = {}, timeoutMs = 60000) {
    return this.browser.send(method, params, this.sessionId, timeoutMs);
  }

  // Waits for a console line matching pattern (from now on, or already seen when past is true);
  // its match, or null after timeoutMs.
  waitForLine(pattern, timeoutMs, past = false) {
    if (past) {
      for (const entry of this.log) {
        const m = pattern.exec(entry.replace(/^\[[a-z]+\] /, ''));
        if (m) return Promise.resolve(m);
      }
    }
    return new Promise((resolve) => {
      const waiter = { pattern, resolve };
      this.lineWaiters.push(waiter);
      setTimeout(() => {
        const i = this.lineWaiters.indexOf(waiter);
        if (i >= 0) { this.lineWaiters.splice(i, 1); resolve(null); }
      }, timeoutMs);
    });
  }

  async navigate(url, timeoutMs = 60000) {
    const loaded = new Promise((resolve) => this.loadWaiters.push(resolve));
    await this.send('Page.navigate', { url });
    await Promise.race([loaded, sleep(timeoutMs)]);
  }

  async reload(timeoutMs = 60000) {
    const loaded = new Promise((resolve) => this.loadWaiters.push(resolve));
    await this.send('Page.reload', { ignoreCache: true });
    await Promise.race([loaded, sleep(timeoutMs)]);
  }

  // The value of an expression in the page (awaited when it is a promise).
  async evaluate(expression, timeoutMs = 60000) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true }, timeoutMs);
    if (r.exceptionDetails) {
      const d = r.exceptionDetails;
      throw new Error('in the page: ' + ((d.exception && d.exception.description) || d.text));
    }
    return r.result ? r.result.value : undefined;
  }

  // Polls an expression until it is truthy; its last value.
  async waitFor(expression, timeoutMs, everyMs = 250) {
    const deadline = Date.now() + timeoutMs;
    let value;
    for (;;) {
      try { value = await this.evaluate(expression); } catch (e) { value = undefined; }
      if (value || Date.now() > deadline) return value;
      await sleep(everyMs);
    }
  }

  // A PNG of the page, as bytes.
  async screenshot() {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(data, 'base64');
  }

  // A finger on the touch screen: down at (x, y) in CSS pixels, held a few frames, and lifted,
  // as real touch events (touchstart, touchend).
  async tap(x, y, holdMs = 120) {
    const point = { x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 };
    await this.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
    await sleep(holdMs);
    await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  async click(x, y) {
    for (const type of ['mouseMoved', 'mousePressed', 'mouseReleased'])
      await this.send('Input.dispatchMouseEvent', { type, x, y, button: type === 'mouseMoved' ? 'none' : 'left', clickCount: 1 });
  }

  async close() {
    this.browser.listeners.delete(this.listener);
    try { await this.browser.send('Target.closeTarget', { targetId: this.targetId }, undefined, 10000); } catch (e) { /* gone */ }
  }
}

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// The page's folder over HTTP on 127.0.0.1 (a free port), as ./corvel web --serve gives it.
export async function servePage(dir) {
  const http = await import('node:http');
  const root = path.resolve(dir);
  const types = {
    '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
    '.data': 'application/octet-stream', '.css': 'text/css', '.png': 'image/png',
  };
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    let file = path.normalize(path.join(root, decodeURIComponent(url.pathname)));
    if (file !== root && !file.startsWith(root + path.sep)) { res.writeHead(403); res.end(); return; }
    if (file === root || file.endsWith(path.sep)) file = path.join(file, 'index.html');
    fs.readFile(file, (err, body) => {
      if (err) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                           'Cache-Control': 'no-store' });
      res.end(body);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, base: `http://127.0.0.1:${server.address().port}/` };
}
