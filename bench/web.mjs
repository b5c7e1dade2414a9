// The web edition's figures, measured where the player meets them, in headless Chromium on this machine:
// what a first visit transfers and how soon the game is playable; key → print in the log region and
// key → tone start in the Web Audio graph, for keys sent through the browser's input; the renderer's
// processor while the page waits; the page's own voice: what switching it on transfers, key → first audible
// sample of the answer and key → silence at the voice's output, beside the desktop's sentences; and on a
// phone as Chromium emulates one (a slow processor and network, touch): first and repeat visit → ready,
// tap → its answer in the log.
// Usage: node bench/web.mjs [SITE] [--phone] (--phone: the phone's figures alone)
import { readFileSync, readdirSync } from 'node:fs';
import { installRecorder } from '../tests/web/recorder.mjs';
import { key, launch, openGame, serve, settled, waitForLine } from '../tests/web/support.mjs';

const site = process.argv.slice(2).find((arg) => !arg.startsWith('--'));
const phoneOnly = process.argv.includes('--phone');
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor((sorted.length - 1) / 2)] : NaN;
};
const ms = (value) => `${value.toFixed(1)} ms`;
// Keys as a quick player's come, one after another's answer by this much: the page holds an answer that
// comes within the log's gap of the one before (screen readers take entries close together out of order).
const playerPaceMs = 150;
const pace = () => new Promise((done) => setTimeout(done, playerPaceMs));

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
    if (!cmdline.includes('--type=renderer') || !cmdline.includes(browser.profile)) continue;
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

// Chromium's phone profile: the processor slowed four times and "Slow 4G" (150 ms round trip, 1.6 Mbit/s
// down), a phone's screen and touch.
const phoneProfile = {
  cpuSlowdown: 4,
  network: { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 },
  viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
};
async function phonePage(context) {
  const page = await context.newPage();
  await page.setViewport(phoneProfile.viewport);
  const session = await page.createCDPSession();
  await session.send('Emulation.setCPUThrottlingRate', { rate: phoneProfile.cpuSlowdown });
  await session.send('Network.enable');
  await session.send('Network.emulateNetworkConditions', phoneProfile.network);
  return page;
}
const readyAt = (page) => page.evaluate(() => performance.getEntriesByName('kalvo-ready')[0].startTime);

// On the phone: a first visit (nothing cached, the page's offline worker installing), a repeat visit (the
// worker serving), each from the request to the game ready for keys; then taps in a game, each from the
// finger's lifting to the answer in the log region.
async function phoneFigures(times = 5) {
  const first = [];
  const repeat = [];
  const taps = [];
  for (let i = 0; i < times; i++) {
    const context = await browser.createBrowserContext();
    const page = await phonePage(context);
    await page.goto(`${server.url}`);
    await page.waitForSelector('body[data-ready="true"]');
    first.push(await readyAt(page));
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    await page.reload();
    await page.waitForSelector('body[data-ready="true"]');
    repeat.push(await readyAt(page));
    if (i === 0) {
      await page.evaluate(() => {
        globalThis.taps = [];
        addEventListener('pointerup', (e) => globalThis.taps.push({ at: e.timeStamp, answer: null }), { capture: true });
        new MutationObserver(() => {
          const tap = globalThis.taps.at(-1);
          if (tap && tap.answer === null) tap.answer = performance.now();
        }).observe(document.getElementById('log'), { childList: true, subtree: true });
      });
      await page.tap('#moves button[data-label="start"]');
      await page.waitForFunction(() => /^Začínáš$|^Začínám$/.test([...document.querySelectorAll('#log .print')].at(-1)?.textContent ?? ''),
                                 { timeout: 90000 });
      await settled(page);
      await page.evaluate(() => { globalThis.taps = []; });
      for (let n = 0; n < 20; n++) {
        await page.tap(`#moves button[data-label="${n % 2 ? 'card' : 'pile'}"]`);
        await settled(page);
        await pace();
      }
      taps.push(...(await page.evaluate(() => globalThis.taps.filter((t) => t.answer !== null).map((t) => t.answer - t.at))));
    }
    await context.close();
  }
  return { first: median(first), repeat: median(repeat), tap: median(taps), taps: taps.length, times };
}

const phone = await phoneFigures();
function printPhone() {
  console.log('On a phone: Chromium\'s phone profile (processor ×4 slower, "Slow 4G": 150 ms, 1.6 Mbit/s; touch, 390×844)');
  console.log(`  first visit → game ready, median of ${phone.times}:                ${ms(phone.first)}   (goal ≤ 1500 ms)`);
  console.log(`  repeat visit → game ready, median of ${phone.times}:               ${ms(phone.repeat)}   (goal ≤ 300 ms)`);
  console.log(`  tap → its answer in the log region, median of ${phone.taps}:      ${ms(phone.tap)}   (goal ≤ 50 ms)`);
}
if (phoneOnly) {
  printPhone();
  await browser.close();
  await server.stop();
  process.exit(0);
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
  await pace();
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

const toneLatency = await page.evaluate(() => globalThis.outputLatency);
await page.close();

// The page's own voice, in a fresh context: nothing of it on a first visit, then switched on with Ctrl+R.
const voiceFiles = /^\/(espeak\.js|espeak\.wasm|voice-data\.tar\.gz|voice-worker\.js|voice-worklet\.js)$/;
const voiceContext = await browser.createBrowserContext();
const visitFrom = server.sent.length;
const voicePage = await openGame(voiceContext, server.url, { query: 'nosw&pause=0&seed=1' });
const voiceOnFirstVisit = server.sent.slice(visitFrom).filter(([path]) => voiceFiles.test(path)).length;
const switchFrom = server.sent.length;
await key(voicePage, 'r', 'Control');
await voicePage.waitForFunction(() => kalvoPage.voice.ready !== null);
await voicePage.evaluate(() => kalvoPage.voice.ready);
// The server notes a response once it is sent; the last may still be on its way to this process.
while (!server.sent.slice(switchFrom).some(([path]) => path === '/voice-data.tar.gz')) await new Promise((done) => setTimeout(done, 50));
const voiceBytes = server.sent.slice(switchFrom).filter(([path]) => voiceFiles.test(path))
  .reduce((sum, [, bytes]) => sum + bytes, 0);
await installRecorder(voicePage);
await voicePage.waitForFunction(() => kalvoPage.voice.speaking === 0);
const idleVoice = await processorShare();
const outputLatency = await voicePage.evaluate(() => recorded.outputLatency * 1000);

// The desktop benchmark's sentences, each said by a key's handler as the desktop's key says its answer.
const sentences = ['Karetní hra', 'deset', 'Začínáš', 'kluk', 'Jsi na kraji', 'šedesát'];
await voicePage.evaluate((sentences) => {
  globalThis.sentenceKeys = 0;
  document.getElementById('game').addEventListener('keydown', (e) => {
    if (e.key !== 'F9') return;
    // The page's own key: the game's key rules would silence the sentence again.
    e.stopImmediatePropagation();
    e.preventDefault();
    kalvoPage.api.stopspeech();
    kalvoPage.api.say(sentences[globalThis.sentenceKeys++ % sentences.length]);
  }, { capture: true });
}, sentences);
const firstSound = () => voicePage.evaluate(() => {
  const key = recorded.keys.at(-1);
  return recorded.changes.find((c) => c.type === 'sound' && c.at >= key.at)?.at - key.at;
});
const sentenceOnsets = sentences.map(() => []);
for (let i = 0; i < 60; i++) {
  await voicePage.keyboard.press('F9');
  await voicePage.waitForFunction(() => kalvoPage.voice.speaking === 0, { polling: 10 });
  await voicePage.waitForFunction(() => recorded.changes.at(-1).type === 'quiet');
  sentenceOnsets[i % sentences.length].push(await firstSound());
}
// The same after the output has rested (its context suspended after a second without sound).
const restedOnsets = [];
for (let i = 0; i < 12; i++) {
  await voicePage.waitForFunction(() => kalvoPage.sound.context.state === 'suspended', { polling: 50 });
  await voicePage.keyboard.press('F9');
  await voicePage.waitForFunction(() => kalvoPage.voice.speaking === 0, { polling: 10 });
  await voicePage.waitForFunction(() => recorded.changes.at(-1).type === 'quiet');
  restedOnsets.push(await firstSound());
}
// Key → silence: Shift, which the game answers with nothing, 100 ms into a sentence without a pause.
const silences = [];
for (let i = 0; i < 20; i++) {
  await voicePage.evaluate(() => kalvoPage.api.say('Karetní hra Kalvo šedesát rozdává karty hráči i počítači a hraje dokud někdo neprohraje'));
  await voicePage.waitForFunction(() => recorded.changes.at(-1)?.type === 'sound' && performance.now() - recorded.changes.at(-1).at > 100, { polling: 5 });
  await voicePage.keyboard.press('Shift');
  const cut = await voicePage.waitForFunction(() => keyToSilence(recorded, recorded.keys.at(-1).at, 100), { polling: 20 });
  silences.push(await cut.jsonValue());
}
// In a game: the card told ("k"), answered by the game through its print and the voice.
await key(voicePage, 's', 'Control');
await voicePage.waitForFunction(() => /^Začínáš$|^Začínám$/.test(document.querySelector('#log p:last-child')?.textContent ?? ''), { timeout: 90000 });
const quietGame = () => voicePage.waitForFunction(() => kalvoPage.waitingForPlayer() && kalvoPage.voice.speaking === 0 &&
  recorded.changes.at(-1).type === 'quiet', { timeout: 60000, polling: 10 });
await quietGame();
// Six seconds: at about eight the game's clock warns the slow player, aloud.
const idleVoiceGame = await processorShare(6);
const cardOnsets = [];
for (let i = 0; i < 50; i++) {
  await key(voicePage, 'k');
  await quietGame();
  cardOnsets.push(await firstSound());
}
await voiceContext.close();

console.log('Web edition, headless Chromium on this machine');
console.log(`  first visit, transferred (compressed), median of 10:   ${(visit.bytes / 1024).toFixed(0)} KiB   (goal ≤ 1536 KiB)`);
console.log(`  request → game ready for keys, median of 10:           ${ms(visit.ready)}   (goal ≤ 1000 ms)`);
console.log(`  key → print in the log region, median of ${arrows.length}:          ${ms(median(arrows.map((m) => m.print - m.at)))}   (goal ≤ 16 ms)`);
console.log(`  key → the frame that shows it, median of ${arrows.length}:          ${ms(median(arrows.map((m) => m.frame - m.at)))}`);
console.log(`  key → tone start in the Web Audio graph, median of ${lays.length}: ${ms(median(lays.map((m) => m.tone - m.at)))}   (goal ≤ 10 ms)`);
console.log(`  (the audio device's latency after the graph:               ${ms(toneLatency)})`);
console.log(`  renderer's processor, idle at the menu (10 s):         ${idleMenu.toFixed(2)} % of a core   (goal ≤ 1 %)`);
console.log(`  renderer's processor, waiting for a key in a game:     ${idleGame.toFixed(2)} % of a core   (goal ≤ 1 %)`);
console.log('The page\'s own voice (eSpeak NG in a worker, an AudioWorklet player)');
console.log(`  voice files fetched on a first visit:                  ${voiceOnFirstVisit}`);
console.log(`  switched on, transferred (compressed):                 ${(voiceBytes / 1024).toFixed(0)} KiB   (goal ≤ 2048 KiB)`);
console.log(`  key → first audible sample leaving the player, each of the desktop benchmark's sentences, median of 10:`);
sentences.forEach((sentence, i) => console.log(`      ${sentence.padEnd(14)} ${ms(median(sentenceOnsets[i]))}`));
const allOnsets = sentenceOnsets.flat();
console.log(`    all ${allOnsets.length}: median ${ms(median(allOnsets))}, max ${ms(Math.max(...allOnsets))}; + the context's output latency ${ms(outputLatency)}: ${ms(median(allOnsets) + outputLatency)}   (goal ≤ 30 ms)`);
console.log(`    after the output rested, median of ${restedOnsets.length}: ${ms(median(restedOnsets))}, max ${ms(Math.max(...restedOnsets))}; + output latency: ${ms(median(restedOnsets) + outputLatency)}`);
console.log(`  in a game, "k" → the card's first audible sample, median of ${cardOnsets.length}: ${ms(median(cardOnsets))}; + output latency: ${ms(median(cardOnsets) + outputLatency)}   (goal ≤ 30 ms)`);
console.log(`  key → silence at the voice's output, median of ${silences.length}: ${ms(median(silences))}, max ${ms(Math.max(...silences))}   (goal ≤ 10 ms)`);
console.log(`  renderer's processor, voice loaded, at the menu (10 s): ${idleVoice.toFixed(2)} %; waiting in a game (6 s): ${idleVoiceGame.toFixed(2)} % of a core`);
printPhone();
await browser.close();
await server.stop();
