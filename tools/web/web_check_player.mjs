// The web-check's viewer: plays the page of build-web/site in Chromium (a real window,
// full screen on the X display of DISPLAY, sound to the PulseAudio server of the
// environment) at ?scale=1, clicks Play and waits for the show's end as a viewer would.
//   node web_check_player.mjs --log FILE.csv
// Writes the page's live frame log to FILE.csv and passes the show's lines on to
// standard error, the page's clock in "presented_ms 0 is monotonic clock T ms" turned
// into this machine's monotonic clock (the probe's). SIGTERM presses Escape, as the
// live-check's SIGTERM ends the desktop show. Exit status: the show's.
import {createRequire} from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {serveSite} from './static_server.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const require = createRequire(import.meta.url);
const {chromium} = require(path.join(root, 'build-web/npm/node_modules/playwright-core'));

const logIndex = process.argv.indexOf('--log');
const logPath = logIndex > 0 ? process.argv[logIndex + 1] : null;
if (!logPath) {
  console.error('usage: node web_check_player.mjs --log FILE.csv');
  process.exit(1);
}

const {server, base} = await serveSite(path.join(root, 'build-web/site'));
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vesper-web-check-'));
const browser = await chromium.launchPersistentContext(profile, {
  executablePath: process.env.VESPER_CHROMIUM || '/usr/bin/chromium',
  headless: false,
  viewport: null,
  // SIGTERM is the viewer's Escape here, not the end of the browser.
  handleSIGTERM: false,
  handleSIGINT: false,
  // A viewer's browser: its sound is heard.
  ignoreDefaultArgs: ['--mute-audio'],
  args: ['--kiosk', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync',
         // The web-check's display is 640 x 400: a browser window is at least 500 wide.
         '--window-position=0,0', '--window-size=640,400'],
});
const page = browser.pages()[0] || await browser.newPage();
const lines = [];
page.on('console', (message) => { if (message.text().startsWith('vesper: ')) lines.push(message.text()); });
page.on('pageerror', (error) => lines.push(`vesper: the page failed: ${error}`));

// The page's clock against this machine's monotonic clock: the reading with the
// shortest round trip, taken at its middle.
async function pageClockOffsetMs() {
  let best = null;
  for (let i = 0; i < 20; i++) {
    const before = process.hrtime.bigint();
    const pageMs = await page.evaluate(() => performance.now());
    const after = process.hrtime.bigint();
    const trip = Number(after - before) / 1e6;
    const offset = Number(before + after) / 2e6 - pageMs;
    if (!best || trip < best.trip) best = {trip, offset};
  }
  return best.offset;
}

let status = 1;
try {
  await page.goto(`${base}?scale=1&log=1`);
  await page.waitForFunction(() => window.vesperReady === true);
  process.on('SIGTERM', () => { page.keyboard.press('Escape').catch(() => {}); });
  await page.click('#play');
  const offset = await pageClockOffsetMs();
  await page.waitForFunction(() => window.vesperEnded === 1, null, {timeout: 0, polling: 500});
  const result = await page.evaluate(() => ({log: window.vesperLiveLog || '', status: window.vesperExitStatus}));
  fs.writeFileSync(logPath, result.log);
  status = result.status;
  for (const line of lines) {
    process.stderr.write(`${line.replace(/presented_ms 0 is monotonic clock ([0-9.]+) ms/,
      (_, ms) => `presented_ms 0 is monotonic clock ${(Number(ms) + offset).toFixed(3)} ms`)}\n`);
  }
} catch (error) {
  process.stderr.write(`vesper: the web-check's viewer failed: ${error.message}\n`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, {recursive: true, force: true});
}
process.exit(status);
