// The browser build's figures in headless Chromium (WebGL 2 on SwiftShader), for ./corvel
// web-bench: the time from opening the page to its first frame (the median of three fresh
// pages), and the frame time while the bus drives level 1 (the page opened with ?bench=FRAMES).
//
//   node tools/web_bench.mjs PAGE_DIR [FRAMES]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Browser, servePage } from './web_cdp.mjs';

const [pageDir, framesArg] = process.argv.slice(2);
if (!pageDir) {
  console.error('usage: node tools/web_bench.mjs PAGE_DIR [FRAMES]');
  process.exit(2);
}
const frames = Math.max(1, Number(framesArg) || 400);
const { server, base } = await servePage(pageDir);
const logDir = fs.mkdtempSync(path.join(os.tmpdir(), 'corvel-web-bench-'));
const browser = await Browser.launch({ logFile: path.join(logDir, 'chromium.log') });
let failed = false;

function fail(page, why) {
  failed = true;
  console.log('web bench: ' + why);
  for (const line of page.log) console.log('    ' + line);
}

try {
  const starts = [];
  for (let i = 0; i < 3; ++i) {
    const context = await browser.newContext();
    const page = await browser.newPage(context);
    await page.navigate(base + 'index.html');
    const m = await page.waitForLine(/^corvel: first frame (\d+) ms/, 90000, true);
    if (!m) { fail(page, 'no first frame within 90 s'); await page.close(); break; }
    starts.push(Number(m[1]));
    await page.close();
  }
  if (starts.length === 3) {
    starts.sort((a, b) => a - b);
    console.log(`browser first frame: median ${starts[1]} ms after the page opened (${starts.join(', ')} ms)`);
  }
  const context = await browser.newContext();
  const page = await browser.newPage(context);
  await page.navigate(base + `index.html?bench=${frames}`);
  const m = await page.waitForLine(/^corvel bench: (.*)$/, 600000, true);
  if (!m) fail(page, `no figures within 600 s`);
  else console.log('browser frame while driving (1280x720): ' + m[1]);
  await page.close();
} finally {
  await browser.close();
  server.close();
  fs.rmSync(logDir, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
