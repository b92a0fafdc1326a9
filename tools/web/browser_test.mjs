// The show's page in Debian's Chromium, headless, driven by playwright-core:
//   node browser_test.mjs SITE NATIVE_LOG NATIVE_SOUND_CRC [FROM TO]...
// The run in virtual time (?virtual, the whole show or each FROM-TO part) must equal the
// native capture line for line (NATIVE_LOG, or NATIVE_LOG-FROM-TO.csv for a part) and
// its sound CRC; then the page itself: Play, full screen, Escape and "Play again",
// ?from, a dropped datafile, bad inputs, and no error on the console. Exit status 0
// when everything holds, 1 otherwise (each failure named on standard error).
import {createRequire} from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {serveSite} from './static_server.mjs';

const require = createRequire(import.meta.url);
const {chromium} = require(process.env.VESPER_PLAYWRIGHT || 'playwright-core');

const [site, nativeLog, nativeCrcs, ...ranges] = process.argv.slice(2);
if (!site || !nativeLog || !nativeCrcs) {
  console.error('usage: node browser_test.mjs SITE NATIVE_LOG NATIVE_SOUND_CRC [FROM TO]...');
  process.exit(1);
}
const failures = [];
const check = (ok, what) => {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
};

// The site, and beside it datafiles that are wrong in the ways a viewer's may be.
const datafile = fs.readFileSync(path.join(site, 'Vesper.dat'));
const extra = {
  '/bad/truncated.dat': datafile.subarray(0, Math.floor(datafile.length / 3)),
  '/bad/not-a-datafile.dat': Buffer.from('This is a text file, not a datafile.\n'),
};
const {server, base} = await serveSite(site, extra);

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vesper-chromium-'));
// A fresh profile for every run (playwright passes it as --user-data-dir).
const browser = await chromium.launchPersistentContext(profile, {
  executablePath: process.env.VESPER_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync',
         '--autoplay-policy=no-user-gesture-required'],
});

// A fresh page whose console errors and uncaught exceptions are collected; allowed
// lists console errors that the case itself causes (a datafile that is not there).
async function openPage(query, allowed = [], before = null) {
  const page = await browser.newPage();
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error' && !allowed.some((text) => message.text().includes(text))) {
      errors.push(message.text());
    }
  });
  page.on('pageerror', (error) => errors.push(String(error)));
  if (before) await page.addInitScript(before);
  await page.goto(base + query);
  return {page, errors};
}

async function closePage({page, errors}, what) {
  check(errors.length === 0, `${what}: no error on the console${errors.length ? ` (${errors.join(' | ')})` : ''}`);
  await page.close();
}

function firstDifference(a, b) {
  const left = a.split('\n'), right = b.split('\n');
  for (let i = 0; i < Math.max(left.length, right.length); i++) {
    if (left[i] !== right[i]) return `line ${i + 1}: browser "${left[i]}", native "${right[i]}"`;
  }
  return 'none';
}

try {
  // The run in virtual time against the native capture.
  const crcs = nativeCrcs.split(',');
  const parts = [[null, null]];
  for (let i = 0; i + 1 < ranges.length; i += 2) parts.push([ranges[i], ranges[i + 1]]);
  const runs = ranges.length > 0 ? parts.slice(1) : parts;
  for (const [index, [from, to]] of runs.entries()) {
    const query = from === null ? '?virtual' : `?virtual&from=${from}&to=${to}`;
    const logFile = from === null ? nativeLog : nativeLog.replace(/\.csv$/, `-${from}-${to}.csv`);
    const opened = await openPage(query);
    const started = Date.now();
    await opened.page.waitForFunction(() => window.vesperVirtualStatus !== undefined, null,
                                      {timeout: 600000, polling: 500});
    const seconds = (Date.now() - started) / 1000;
    const result = await opened.page.evaluate(() => ({log: window.vesperLog, crc: window.vesperSoundCrc,
                                                       status: window.vesperVirtualStatus}));
    const expected = fs.readFileSync(logFile, 'utf8');
    const lines = expected.split('\n').length - 2;
    check(result.status === 0, `${query}: the run ends with status 0 (${result.status})`);
    check(result.log === expected,
          `${query}: the frame log equals the native capture's, ${lines} frames, in ${seconds.toFixed(1)} s` +
          (result.log === expected ? '' : ` (first difference: ${firstDifference(result.log, expected)})`));
    check(result.crc === crcs[index], `${query}: the sound's CRC-32 ${result.crc} equals the native ${crcs[index]}`);
    await closePage(opened, query);
  }

  // Play, full screen, Escape and "Play again".
  {
    const opened = await openPage('');
    const {page} = opened;
    await page.waitForFunction(() => window.vesperReady === true);
    check(await page.textContent('#play') === 'Play', 'the page offers Play');
    await page.click('#play');
    await page.waitForFunction(() => (window.vesperFrames || 0) > 60, null, {timeout: 60000});
    check(await page.evaluate(() => document.body.classList.contains('playing')), 'Play shows the canvas');
    // The picture lead counts to when the browser shows a frame, which the page learns from it.
    const delay = await page.evaluate(() => window.vesperShow.vesperShowDelayMs);
    check(delay > 0 && delay < 100, `the page learns from the browser when its frames reach the screen (${delay.toFixed(1)} ms after their paint)`);
    const box = await page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return {width: r.width, height: r.height, viewWidth: innerWidth, viewHeight: innerHeight};
    });
    check(Math.abs(box.width / box.height - 4 / 3) < 0.01 &&
          (Math.abs(box.width - box.viewWidth) <= 1 || Math.abs(box.height - box.viewHeight) <= 1),
          `the picture fills the page at 4:3 (${box.width} x ${box.height} in ${box.viewWidth} x ${box.viewHeight})`);
    await page.keyboard.press('f');
    await page.waitForFunction(() => document.fullscreenElement !== null, null, {timeout: 5000}).catch(() => {});
    check(await page.evaluate(() => document.fullscreenElement !== null), 'F turns full screen on');
    await page.keyboard.press('f');
    await page.waitForFunction(() => document.fullscreenElement === null, null, {timeout: 5000}).catch(() => {});
    check(await page.evaluate(() => document.fullscreenElement === null), 'F again turns it off');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.vesperEnded === 1, null, {timeout: 10000}).catch(() => {});
    check(await page.evaluate(() => window.vesperEnded === 1 && window.vesperExitStatus === 0),
          'Escape ends the show with status 0');
    check(await page.textContent('#play') === 'Play again', 'the page then offers "Play again"');
    check(await page.evaluate(() => document.querySelectorAll('[elementtiming]').length === 0),
          'the show leaves no marker of its frames on the page');
    await page.click('#play');
    await page.waitForFunction(() => (window.vesperFrames || 0) > 120, null, {timeout: 60000}).catch(() => {});
    check(await page.evaluate(() => document.body.classList.contains('playing') && window.vesperFrames > 120),
          'Play again plays the show again');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.vesperEnded === 2, null, {timeout: 10000}).catch(() => {});
    await closePage(opened, 'Play, full screen and Escape');
  }

  // ?from: the first scene frame is at the order asked for, and the show plays to its end.
  {
    const opened = await openPage('?from=42&log=1');
    const {page} = opened;
    await page.waitForFunction(() => window.vesperReady === true);
    await page.click('#play');
    await page.waitForFunction(() => window.vesperEnded === 1, null, {timeout: 60000}).catch(() => {});
    const log = await page.evaluate(() => window.vesperLiveLog || '');
    const lines = log.split('\n');
    const first = lines[1] || '';
    check(/^0,[0-9]+,42,0,18,/.test(first), `?from=42 starts at order 42, row 0, in scene 18 ("${first}")`);
    check(await page.evaluate(() => window.vesperExitStatus === 0), '?from=42 plays to the end, status 0');
    // The frame that reaches order 43 is still drawn by scene 18, whose end order it is, but
    // scene 19's first frame takes its place at the paint, so a flash on that row is not late.
    const ending = lines.find((line) => /^[0-9]+,[0-9]+,43,[0-9]+,18,/.test(line)) || '';
    const next = lines[lines.indexOf(ending) + 1] || '';
    const shown = (line) => Number(line.split(',')[7]);
    const takeOvers = await page.evaluate(() => window.vesperShow.vesperTakeOvers || 0);
    check(/,19,/.test(next) && takeOvers === 1 && Math.abs(shown(next) - shown(ending)) < 4,
          `scene 19's first frame takes the place of scene 18's last at its paint (${takeOvers} taken over; ` +
          `"${ending}" then "${next}")`);
    await closePage(opened, '?from');
  }

  // A paced scene's first frame takes the place of the last one of the scene before too
  // (scene 12 after scene 11, at order 24), without waiting out its budget; the frame after
  // it ends on the budget's step after the last one of scene 11.
  {
    const opened = await openPage('?from=23&log=1');
    const {page} = opened;
    await page.waitForFunction(() => window.vesperReady === true);
    await page.click('#play');
    await page.waitForFunction(() => (window.vesperShow?.vesperTakeOvers || 0) >= 1, null, {timeout: 60000}).catch(() => {});
    await page.waitForTimeout(500);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.vesperEnded === 1, null, {timeout: 10000}).catch(() => {});
    const lines = (await page.evaluate(() => window.vesperLiveLog || '')).split('\n');
    const ending = lines.find((line) => /^[0-9]+,[0-9]+,24,[0-9]+,11,/.test(line)) || '';
    const [first, second] = [1, 2].map((step) => lines[lines.indexOf(ending) + step] || '');
    const presented = (line) => Number(line.split(',')[7]);
    // Within 12 ms: drawn at once, with no wait for the paint or the budget (which would make 25);
    // the next one a budget (25 ms, less up to 2 for a paint) after the last of scene 11.
    check(/,12,/.test(first) && /,12,/.test(second) && presented(first) - presented(ending) < 12 &&
          presented(second) - presented(ending) > 18,
          `scene 12's first frame takes the place of scene 11's last at once, the next one a budget after it ` +
          `("${ending}", "${first}", "${second}")`);
    await closePage(opened, 'paced take-over');
  }

  // A dropped datafile is played by the next Play.
  {
    const opened = await openPage('?datafile=missing.dat', ['404']);
    const {page} = opened;
    await page.waitForFunction(() => window.vesperReady === true);
    const bytes = [...datafile];
    await page.evaluate((data) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(data)], 'dropped.dat'));
      window.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
    }, bytes);
    await page.waitForFunction(() => window.vesperDropped === 'dropped.dat', null, {timeout: 10000}).catch(() => {});
    check((await page.textContent('#status')).includes('dropped.dat'), 'a dropped datafile is named on the page');
    await page.click('#play');
    await page.waitForFunction(() => (window.vesperFrames || 0) > 30, null, {timeout: 60000}).catch(() => {});
    check(await page.evaluate(() => (window.vesperFrames || 0) > 30),
          'Play plays the dropped datafile (not the missing one of ?datafile)');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.vesperEnded === 1, null, {timeout: 10000}).catch(() => {});
    await closePage(opened, 'dropped datafile');
  }

  // Bad inputs: one clear sentence on the page, never a hang or a blank page.
  const noWasm = () => { delete window.WebAssembly; };
  const noAudio = () => { delete window.AudioContext; delete window.webkitAudioContext; };
  const cases = [
    ['?datafile=missing.dat', true, /cannot be fetched: HTTP 404/, ['404'], null],
    ['?datafile=bad/not-a-datafile.dat', true, /Invalid Datafile!/, [], null],
    ['?datafile=bad/truncated.dat', true, /.+/, [], null],
    ['?from=99', false, /\?from= takes a pattern order from 0 to 43, not "99"/, [], null],
    ['', false, /cannot run WebAssembly/, [], noWasm],
    ['', false, /no Web Audio/, [], noAudio],
  ];
  for (const [query, click, sentence, allowed, before] of cases) {
    const what = `${query || 'the page'}${before === noWasm ? ' without WebAssembly' : before === noAudio ? ' without Web Audio' : ''}`;
    const opened = await openPage(query, allowed, before);
    const {page} = opened;
    if (click) {
      await page.waitForFunction(() => window.vesperReady === true);
      await page.click('#play');
    }
    await page.waitForFunction(() => window.vesperError !== undefined, null, {timeout: 60000}).catch(() => {});
    const text = await page.evaluate(() => window.vesperError || '');
    const shown = await page.isVisible('#status');
    check(sentence.test(text) && shown, `${what}: the page says "${text}"`);
    await closePage(opened, what);
  }
} catch (error) {
  check(false, `the browser test ran to its end (${error.stack || error})`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, {recursive: true, force: true});
}
process.exit(failures.length === 0 ? 0 : 1);
