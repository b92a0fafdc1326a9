// The web-check's viewer: plays the page of build-web/site (or of the folder VESPER_WEB_SITE
// names, to measure another build beside it) in Chromium (a real window,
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

const {server, base} = await serveSite(process.env.VESPER_WEB_SITE || path.join(root, 'build-web/site'));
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

// The CPU time and peak memory of the browser's processes (every descendant of this
// one), read from /proc while they still run: a browser's helpers are not all waited
// for by this process, so its own rusage would miss them.
function browserProcesses() {
  const parents = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^[0-9]+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(name), {parent: Number(fields[1]), cpu: Number(fields[11]) + Number(fields[12])});
    } catch (error) { /* gone meanwhile */ }
  }
  const mine = new Set([process.pid]);
  for (let grown = true; grown;) {
    grown = false;
    for (const [pid, info] of parents) {
      if (!mine.has(pid) && mine.has(info.parent)) { mine.add(pid); grown = true; }
    }
  }
  mine.delete(process.pid);
  let ticks = 0, peakKb = 0, sumKb = 0;
  for (const pid of mine) {
    ticks += parents.get(pid).cpu;
    try {
      const match = /VmHWM:\s+([0-9]+) kB/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'));
      if (match) { peakKb = Math.max(peakKb, Number(match[1])); sumKb += Number(match[1]); }
    } catch (error) { /* gone meanwhile */ }
  }
  return {count: mine.size, cpuSeconds: ticks / 100, peakKb, sumKb};
}

let status = 1;
const startedAt = process.hrtime.bigint();
try {
  await page.goto(`${base}?scale=1&log=1`);
  await page.waitForFunction(() => window.vesperReady === true);
  process.on('SIGTERM', () => { page.keyboard.press('Escape').catch(() => {}); });
  await page.click('#play');
  const offset = await pageClockOffsetMs();
  await page.waitForFunction(() => window.vesperEnded === 1, null, {timeout: 0, polling: 500});
  const result = await page.evaluate(() => ({log: window.vesperLiveLog || '', status: window.vesperExitStatus,
                                              work: (window.vesperShow && window.vesperShow.vesperFrameWorkMs) || []}));
  // The page's own work for each frame of the scenes (the log's frame numbers count presents;
  // its order is empty outside the scenes). Columns are found by their names in the header.
  const sceneWork = [];
  const [header, ...logLines] = result.log.split('\n');
  const column = Object.fromEntries(header.split(',').map((name, index) => [name, index]));
  for (const line of logLines) {
    const fields = line.split(',');
    const frame = Number(fields[column.frame]);
    if (fields.length > 1 && fields[column.order] !== '' && result.work[frame] >= 0) {
      sceneWork.push(result.work[frame]);
      if (process.env.VESPER_PROBE_DETAIL && result.work[frame] > 8) {
        lines.push(`vesper: frame ${frame} (scene ${fields[column.scene]}, order ${fields[column.order]}, row ` +
                   `${fields[column.row]}) took the page ${result.work[frame].toFixed(1)} ms`);
      }
    }
  }
  if (sceneWork.length > 0) {
    sceneWork.sort((a, b) => a - b);
    const over = sceneWork.filter((ms) => ms > 8).length;
    lines.push(`vesper: the page's own work for a frame of the scenes (drawing and presenting, waits left out): ` +
               `${sceneWork.length} frames, median ${sceneWork[Math.floor(sceneWork.length / 2)].toFixed(1)} ms, ` +
               `${over} over 8 ms, the longest ${sceneWork[sceneWork.length - 1].toFixed(1)} ms`);
  }
  fs.writeFileSync(logPath, result.log);
  const used = browserProcesses();
  const wall = Number(process.hrtime.bigint() - startedAt) / 1e9;
  lines.push(`vesper: the browser's ${used.count} processes: ${used.cpuSeconds.toFixed(1)} s of CPU over ` +
             `${wall.toFixed(1)} s, ${(100 * used.cpuSeconds / wall).toFixed(1)} % of one core; peak memory ` +
             `${(used.peakKb / 1024).toFixed(0)} MB in the largest, ${(used.sumKb / 1024).toFixed(0)} MB all together`);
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
