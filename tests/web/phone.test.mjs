// The game on a phone, a small phone and a tablet, as a player who taps plays it: no key reaches the page,
// every move is a button's. What the taps make the game print is what the same keys make it print.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { test } from 'node:test';
import { key, logLines, openGame, playToEnd, settled, startGame, testBench, waitForLine } from './support.mjs';

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const bench = testBench('phone');

const touch = { isMobile: true, hasTouch: true };
const devices = [
  { name: 'a phone held upright', viewport: { width: 390, height: 844, deviceScaleFactor: 3, ...touch } },
  { name: 'a small phone', viewport: { width: 320, height: 640, deviceScaleFactor: 2, ...touch } },
  { name: 'a tablet in landscape', viewport: { width: 1180, height: 820, deviceScaleFactor: 2, ...touch } },
];
// The smallest target a finger finds, in CSS pixels.
const touchTarget = 44;
// The keys the game's moves take, and the buttons that give them.
const buttonOf = { ArrowRight: 'next', Enter: 'lay', s: 'pile', a: 'yes', n: 'no' };
// Before the game is played out: every other button of the game's, and the key (with Shift or not) that
// the same answer comes from.
// (It ends on the first card, where the game began.)
const tour = [['card', 'k'], ['value', 'h'], ['last', 'ArrowRight', 'Shift'], ['previous', 'ArrowLeft'],
              ['first', 'ArrowLeft', 'Shift'], ['mylevel', 'j'], ['yourlevel', 't'], ['legend', 'p']];
const query = 'nosw&pause=0&seed=1&silent';

// Opens the page on the device, with every key event the page receives counted.
async function openOn(device) {
  const context = await bench.browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(device.viewport);
  await page.evaluateOnNewDocument(() => {
    window.keyEvents = [];
    window.clicks = 0;
    addEventListener('click', () => clicks++, { capture: true });
    for (const type of ['keydown', 'keyup', 'keypress']) addEventListener(type, (e) => keyEvents.push(`${type} ${e.key}`), { capture: true });
  });
  page.failures = [];
  page.on('pageerror', (error) => page.failures.push(error.message));
  await page.goto(`${bench.server.url}?${query}`);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 30000 });
  page.context = context;
  return page;
}

// A tap, and its click handled (a browser makes the click after the finger has lifted, in its own time).
async function tapButton(page, label) {
  const before = await page.evaluate(() => window.clicks);
  await page.tap(`#moves button[data-label="${label}"]`);
  await page.waitForFunction((n) => window.clicks > n, {}, before);
}

// Up to the game's last word: the page may add a word of its own after it (whether the levels stay). The
// inaudible mark of an entry equal to the one before is left out: which prints share an entry is timing.
const gamePrints = async (page) => {
  const lines = (await logLines(page)).map((line) => line.replace(/\u00a0$/, ''));
  return lines.slice(0, lines.lastIndexOf('hotovo') + 1);
};

// The same game played with the keys, on a computer: what the taps must make the game print.
let keyboardGame = null;
async function playedWithKeys() {
  if (keyboardGame) return keyboardGame;
  const context = await bench.browser.createBrowserContext();
  const page = await openGame(context, bench.server.url, { query });
  await startGame(page);
  await key(page, 's');
  await settled(page);
  for (const [, name, modifier] of tour) {
    await key(page, name, modifier);
    await settled(page);
  }
  await playToEnd(page);
  keyboardGame = await gamePrints(page);
  await context.close();
  return keyboardGame;
}

for (const device of devices) {
  test(`by taps alone on ${device.name}: a game started, the pile asked, played to its end and its questions answered`, async () => {
    const expected = await playedWithKeys();
    const page = await openOn(device);
    try {
      await tapButton(page, 'start');
      await waitForLine(page, /^Začínáš$|^Začínám$/, 90000);
      await settled(page);
      // The tapped button keeps the focus, and the answer comes into the live log.
      await tapButton(page, buttonOf.s);
      await settled(page);
      assert.equal(await page.evaluate(() => document.activeElement.dataset.label), 'pile');
      assert.match(await page.$eval('#log p:last-child', (entry) => entry.textContent), /^\d+$/, 'the pile\'s total, in the live log');
      for (const [label] of tour) {
        await tapButton(page, label);
        await settled(page);
      }
      await playToEnd(page, 'a', (name) => tapButton(page, buttonOf[name]));
      assert.deepEqual(await gamePrints(page), expected, 'the prints of the game played by taps');
      assert.deepEqual(await page.evaluate(() => window.keyEvents), [], 'key events the page received');
      // Every button a finger's target; nothing wider than the screen.
      const small = await page.$$eval('button', (buttons, least) => buttons
        .filter((b) => b.offsetParent !== null)
        .map((b) => [b.dataset.label ?? b.id, b.getBoundingClientRect()])
        .filter(([, box]) => box.width < least || box.height < least)
        .map(([name, box]) => `${name} ${Math.round(box.width)}×${Math.round(box.height)}`), touchTarget);
      assert.deepEqual(small, [], 'buttons smaller than a finger');
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= document.documentElement.clientWidth),
                'the page scrolls sideways');
      assert.deepEqual(page.failures, []);
    } finally {
      await page.context.close();
    }
  });
}

// The game's buttons as a screen reader is handed them: [name, available] in order.
async function movesAsHeard(page) {
  const tree = await page.accessibility.snapshot({ interestingOnly: false });
  const find = (node) => (node.role === 'toolbar' ? node : (node.children ?? []).map(find).find(Boolean));
  return (find(tree)?.children ?? []).filter((n) => n.role === 'button').map((n) => [n.name, !n.disabled]);
}

async function axeViolations(page) {
  await page.evaluate(axeSource);
  const result = await page.evaluate(() => axe.run(document, { resultTypes: ['violations'] }));
  return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

test('on a phone: zoom allowed, the moves available as the game stands, axe-core clean on the page, in a game and in each dialog opened and closed by taps', async () => {
  const page = await openOn(devices[0]);
  try {
    const viewport = await page.$eval('meta[name="viewport"]', (meta) => meta.content);
    assert.doesNotMatch(viewport, /user-scalable\s*=\s*(no|0)|maximum-scale\s*=\s*[0-4](\.\d*)?\b/, 'the viewport stops zooming');
    assert.deepEqual(await axeViolations(page), [], 'the first page');
    // Between games the start alone is available; in a game every move but the start. All are named.
    const between = await movesAsHeard(page);
    assert.equal(between.length, 16, 'the game\'s buttons');
    assert.deepEqual(between.filter(([name]) => !name.trim()), [], 'buttons without a name');
    assert.deepEqual(between.filter(([, available]) => available).map(([name]) => name), ['Spustit hru']);
    const dialogs = [['language', 'languagedialog', 'languagecancel'], ['sounds', 'soundsdialog', 'soundscancel'],
                     ['voice', 'voicedialog', 'voicecancel'], ['help', 'helpdialog', 'helpclose'],
                     ['about', 'aboutdialog', 'aboutclose']];
    for (const [opener, dialog, close] of dialogs) {
      await page.tap(`#${opener}`);
      await page.waitForSelector(`#${dialog}[open]`);
      assert.deepEqual(await axeViolations(page), [], dialog);
      await page.tap(`#${close}`);
      await page.waitForSelector(`#${dialog}:not([open])`);
    }
    await tapButton(page, 'start');
    await waitForLine(page, /^Začínáš$|^Začínám$/, 90000);
    await settled(page);
    assert.deepEqual(await axeViolations(page), [], 'in a game');
    assert.deepEqual((await movesAsHeard(page)).filter(([, available]) => !available).map(([name]) => name), ['Spustit hru']);
    // The game's own windows: the search's question and the screen.
    for (const [button, dialog, close] of [['find', 'inputdialog', 'inputcancel'], ['review', 'reviewdialog', 'reviewclose']]) {
      await tapButton(page, button);
      await page.waitForSelector(`#${dialog}[open]`);
      assert.deepEqual(await axeViolations(page), [], dialog);
      await page.tap(`#${close}`);
      await page.waitForSelector(`#${dialog}:not([open])`);
      await settled(page);
    }
    assert.deepEqual(await page.evaluate(() => window.keyEvents), [], 'key events the page received');
    assert.deepEqual(page.failures, []);
  } finally {
    await page.context.close();
  }
});
