// The web edition's figures, measured where the player meets them, in headless Chromium on this machine:
// what a first visit transfers and how soon the game is playable; key → print in the log region and
// key → tone start in the Web Audio graph, for keys sent through the browser's input; the renderer's
// processor while the page waits. Usage: node bench/web.mjs [SITE]
import { readFileSync, readdirSync } from 'node:fs';
import { key, launch, openGame, serve, settled, waitForLine } from '../tests/web/support.mjs';

const site = process.argv[2];
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor((sorted.length - 1) / 2)] : NaN;
};
const ms = (value) => `${value.toFixed(1)} ms`;
const server = await serve(site);
const browser = await launch();

// A first visit, ten times over, each in a fresh context with nothing cached: the bytes that crossed the
// network (compressed, as served) and the time from the request to the game ready for keys.
async function firstVisits(times = 10) {
  const bytes = [];
  const ready = [];
  for (let i = 0; i < times; i++) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const session = await page.createCDPSession();
    await session.send('Network.enable');
    let total = 0;
    session.on('Network.loadingFinished', (event) => { total += event.encodedDataLength; });
    await page.goto(`${server.url}?nosw`);
    await page.waitForSelector('body[data-ready="true"]');
    // The page marks the moment it is ready; its clock starts when the page was requested.
    ready.push(await page.evaluate(() => performance.getEntriesByName('kalvo-ready')[0].startTime));
    bytes.push(total);
    await context.close();
  }
  return { bytes: median(bytes), ready: median(ready) };
}

// The renderer processes' processor time over a window, as a share of one core.
function rendererTicks() {
  let ticks = 0;
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    let cmdline;
    try { cmdline = readFileSync(`/proc/${pid}/cmdline`, 'utf8'); } catch { continue; }
    if (!cmdline.includes('--type=renderer') || !cmdline.includes('kalvo-chromium-')) continue;
    const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
    ticks += Number(fields[11]) + Number(fields[12]); // utime, stime
  }
  return ticks;
}
const ticksPerSecond = 100;
async function processorShare(seconds = 10) {
  const before = rendererTicks();
  const start = Date.now();
  await new Promise((done) => setTimeout(done, seconds * 1000));
  return ((rendererTicks() - before) / ticksPerSecond) / ((Date.now() - start) / 1000) * 100;
}

const visit = await firstVisits();

const page = await openGame(browser, server.url, { query: 'nosw&pause=0&seed=1' });
const idleMenu = await processorShare();
// The page notes, for each key, the key event's time and the first print and tone after it.
await page.evaluate(() => {
  globalThis.marks = [];
  document.getElementById('game').addEventListener('keydown', (e) => {
    globalThis.marks.push({ key: e.key, at: e.timeStamp, print: null, frame: null, tone: null });
  }, { capture: true });
  new MutationObserver(() => {
    const mark = globalThis.marks.at(-1);
    if (!mark || mark.print !== null) return;
    mark.print = performance.now();
    requestAnimationFrame(() => { mark.frame = performance.now(); });
  }).observe(document.getElementById('log'), { childList: true });
  kalvoPage.sound.onstart = (name, when) => {
    const mark = globalThis.marks.at(-1);
    if (!mark || mark.tone !== null) return;
    const context = kalvoPage.sound.context;
    // The source's start in the graph, on the page's clock: now, plus how far ahead of the graph's
    // current time it was scheduled. (The device's output latency comes after the graph.)
    mark.tone = performance.now() + (when - context.currentTime) * 1000;
    globalThis.outputLatency = (context.baseLatency + (context.outputLatency || 0)) * 1000;
  };
});
await key(page, 's', 'Control');
await waitForLine(page, /^Začínáš$|^Začínám$/, 90000);
await settled(page);
const idleGame = await processorShare();

// Fifty arrow keys, each answered by the card under the cursor.
await page.evaluate(() => { globalThis.marks = []; });
for (let i = 0; i < 50; i++) {
  await key(page, i % 2 ? 'ArrowLeft' : 'ArrowRight');
  await settled(page);
}
const arrows = await page.evaluate(() => globalThis.marks.filter((m) => m.print !== null));
// Cards laid with Enter, each answered with the lay's tones.
await page.evaluate(() => { globalThis.marks = []; });
for (let i = 0; i < 50; i++) {
  await key(page, 'Enter');
  await settled(page);
  const last = await page.$eval('#log p:last-child', (p) => p.textContent);
  if (/Tuto kartu/.test(last)) await key(page, 'ArrowRight');
  if (/Chceš si poslechnout/.test(last)) break;
  await settled(page);
}
const lays = await page.evaluate(() => globalThis.marks.filter((m) => m.key === 'Enter' && m.tone !== null));

console.log('Web edition, headless Chromium on this machine');
console.log(`  first visit, transferred (compressed), median of 10:   ${(visit.bytes / 1024).toFixed(0)} KiB   (goal ≤ 1536 KiB)`);
console.log(`  request → game ready for keys, median of 10:           ${ms(visit.ready)}   (goal ≤ 1000 ms)`);
console.log(`  key → print in the log region, median of ${arrows.length}:          ${ms(median(arrows.map((m) => m.print - m.at)))}   (goal ≤ 16 ms)`);
console.log(`  key → the frame that shows it, median of ${arrows.length}:          ${ms(median(arrows.map((m) => m.frame - m.at)))}`);
console.log(`  key → tone start in the Web Audio graph, median of ${lays.length}: ${ms(median(lays.map((m) => m.tone - m.at)))}   (goal ≤ 10 ms)`);
console.log(`  (the audio device's latency after the graph:               ${ms(await page.evaluate(() => globalThis.outputLatency))})`);
console.log(`  renderer's processor, idle at the menu (10 s):         ${idleMenu.toFixed(2)} % of a core   (goal ≤ 1 %)`);
console.log(`  renderer's processor, waiting for a key in a game:     ${idleGame.toFixed(2)} % of a core   (goal ≤ 1 %)`);
await browser.close();
await server.stop();
