// The levels and settings the page keeps in the browser, as a player meets them: the page open in two tabs,
// a browser that keeps nothing, and stored data that cannot be read. Games play without their tones here
// (?silent), which only makes them quicker.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { complevel, key, memoryImage, openGame, playerlevel, playToEnd, reopen, startGame, storedLevels, testBench,
         waitForLine } from './support.mjs';

const query = 'nosw&pause=0&seed=1&silent';
const bench = testBench('storage');

// Two tabs of one browser, sharing its storage: B's game runs while A plays one to its end and keeps
// the level it lost.
async function twoTabsOneGameEach() {
  const context = await bench.browser.createBrowserContext();
  const a = await openGame(context, bench.server.url, { query });
  const b = await openGame(context, bench.server.url, { query });
  await b.bringToFront();
  await startGame(b);
  await a.bringToFront();
  await startGame(a);
  await playToEnd(a);
  assert.deepEqual(await storedLevels(a), [0, 1], 'A lost once');
  return { context, a, b };
}

// Counts the page's messages as they open, from the page's first moment on.
async function countMessages(page) {
  await page.evaluateOnNewDocument(() => {
    window.messages = [];
    new MutationObserver((changes) => {
      for (const change of changes) {
        if (change.target.id === 'messagedialog' && change.target.open) {
          window.messages.push(document.getElementById('messagetext').textContent);
        }
      }
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ['open'] });
  });
}

async function closeMessage(page) {
  await page.waitForSelector('#messagedialog[open]');
  await key(page, 'Enter');
  await page.waitForSelector('#messagedialog:not([open])');
}

test('two tabs: each keeps a lost level, one while the other plays, and both levels are stored', async () => {
  const { context, a, b } = await twoTabsOneGameEach();
  await b.bringToFront();
  await playToEnd(b);
  assert.deepEqual(await storedLevels(b), [0, 2], 'B lost once too');
  // Its game over, B plays on from what is stored, not from its own older copy.
  const ownLevel = (page) => page.evaluate((cell) => kalvoPage.m.FS.readFile('/home/kalvo/ram.dat')[cell], playerlevel);
  await b.waitForFunction((cell) => kalvoPage.m.FS.readFile('/home/kalvo/ram.dat')[cell] === 2, {}, playerlevel);
  assert.equal(await ownLevel(b), 2);
  // Between games a tab takes the levels another tab stored: A's next game knows of B's.
  await a.bringToFront();
  await a.waitForFunction((cell) => kalvoPage.m.FS.readFile('/home/kalvo/ram.dat')[cell] === 2, {}, playerlevel);
  await reopen(a);
  assert.deepEqual(await storedLevels(a), [0, 2]);
  await context.close();
});

test('an older tab closed in the middle of a game leaves the newer levels', async () => {
  const { context, a, b } = await twoTabsOneGameEach();
  // Closing saves what the tab's game holds (its record is stored), but its levels are older: they stay
  // unstored.
  const before = await a.evaluate(() => localStorage.getItem('kalvo.ram'));
  await b.close();
  assert.notEqual(await a.evaluate(() => localStorage.getItem('kalvo.ram')), before, 'the closed tab saved nothing');
  assert.deepEqual(await storedLevels(a), [0, 1]);
  await context.close();
});

test('levels loaded from a file replace the stored ones, and stay after a reload', async () => {
  const context = await bench.browser.createBrowserContext();
  const page = await openGame(context, bench.server.url, { query });
  await startGame(page);
  await playToEnd(page);
  assert.deepEqual(await storedLevels(page), [0, 1]);
  const file = join(bench.folder, 'loaded.dat');
  writeFileSync(file, memoryImage(3, 1));
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#upload')]);
  await chooser.accept([file]);
  await waitForLine(page, /^Úrovně nahrány ze souboru\.$/);
  assert.deepEqual(await storedLevels(page), [3, 1]);
  await reopen(page);
  assert.deepEqual(await storedLevels(page), [3, 1]);
  assert.equal(await page.evaluate((cell) => kalvoPage.m.FS.readFile('/home/kalvo/ram.dat')[cell], complevel), 3);
  await context.close();
});

test('two tabs: a language chosen in one survives the other\'s settings save, and reaches it', async () => {
  const context = await bench.browser.createBrowserContext();
  const a = await openGame(context, bench.server.url, { query });
  const b = await openGame(context, bench.server.url, { query });
  await a.bringToFront();
  await key(a, 'e', 'Control');
  await a.waitForSelector('#languagedialog[open]');
  await a.click('#languagechoices input[value="2000"]');
  await a.click('#languageok');
  await a.waitForFunction(() => document.documentElement.lang === 'en');
  await b.bringToFront();
  await b.waitForFunction(() => document.documentElement.lang === 'en');
  await b.click('#verbose');
  await b.waitForFunction(() => /verbose=1/.test(localStorage.getItem('kalvo.ini')));
  assert.match(await b.evaluate(() => localStorage.getItem('kalvo.ini')), /\[environment\]\r?\nlanguage=2000/);
  await reopen(a);
  assert.equal(await a.evaluate(() => document.documentElement.lang), 'en');
  await context.close();
});

// Storage a browser refuses, as each refuses it: the page loads and plays, and says so once.
for (const [name, refuse] of [
  ['the storage blocked (every call throws)', () => {
    for (const method of ['getItem', 'setItem', 'removeItem']) {
      Storage.prototype[method] = () => { throw new DOMException('The operation is insecure.', 'SecurityError'); };
    }
  }],
  ['setItem throwing (storage full)', () => {
    Storage.prototype.setItem = () => { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
  }],
  ['the localStorage getter throwing', () => {
    Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('Access is denied.', 'SecurityError'); } });
  }],
]) {
  test(`a first visit with ${name}: one message, a game played to its end, a second one started`, async () => {
    const context = await bench.browser.createBrowserContext();
    const page = await context.newPage();
    page.failures = [];
    page.on('pageerror', (error) => page.failures.push(error.message));
    await page.evaluateOnNewDocument(refuse);
    await countMessages(page);
    await page.goto(`${bench.server.url}?${query}`);
    await page.waitForSelector('body[data-ready="true"]', { timeout: 30000 });
    await closeMessage(page);
    await startGame(page);
    await playToEnd(page);
    await startGame(page);
    const messages = await page.evaluate(() => window.messages);
    assert.equal(messages.length, 1, JSON.stringify(messages));
    assert.match(messages[0], /^Prohlížeč této stránce nedovolí nic ukládat/);
    assert.deepEqual(page.failures, []);
    await context.close();
  });
}

test('a damaged stored image: said once, kept aside; a valid file loaded, a kept level is stored and stays', async () => {
  const context = await bench.browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(() => {
    if (localStorage.getItem('kalvo.ram') === null && !sessionStorage.getItem('seeded')) {
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('kalvo.ram', btoa('x'.repeat(1000)));
    }
  });
  await countMessages(page);
  await page.goto(`${bench.server.url}?${query}`);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 30000 });
  await closeMessage(page);
  assert.match((await page.evaluate(() => window.messages))[0], /^Úrovně uložené v prohlížeči nelze přečíst/);
  const file = join(bench.folder, 'ram.dat');
  writeFileSync(file, memoryImage(3, 2));
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#upload')]);
  await chooser.accept([file]);
  await waitForLine(page, /^Úrovně nahrány ze souboru\.$/);
  await page.focus('#game');
  await startGame(page);
  await playToEnd(page);
  assert.deepEqual(await storedLevels(page), [3, 3], 'the player sank from the loaded level 2');
  await reopen(page);
  assert.deepEqual(await storedLevels(page), [3, 3]);
  assert.deepEqual(await page.evaluate(() => window.messages), [], 'the damaged image is said once only');
  assert.equal(await page.evaluate(() => atob(localStorage.getItem('kalvo.ram.damaged'))), 'x'.repeat(1000),
               'the damaged image is kept aside');
  await context.close();
});

test('damaged stored settings: said once in the page\'s language; a language chosen survives a reload', async () => {
  const context = await bench.browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(() => {
    if (!sessionStorage.getItem('seeded')) {
      sessionStorage.setItem('seeded', '1');
      // Far larger than any settings file: no settings file at all.
      localStorage.setItem('kalvo.ini', '[environment]\r\nlanguage=2000\r\n'.repeat(20000));
    }
  });
  await countMessages(page);
  await page.goto(`${bench.server.url}?${query}`);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 30000 });
  await closeMessage(page);
  const [message] = await page.evaluate(() => window.messages);
  assert.match(message, /^Nastavení uložená v prohlížeči nelze přečíst/);
  await key(page, 'e', 'Control');
  await page.waitForSelector('#languagedialog[open]');
  await page.click('#languagechoices input[value="3000"]');
  await page.click('#languageok');
  await page.waitForFunction(() => document.documentElement.lang === 'sk');
  await reopen(page);
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'sk');
  assert.deepEqual(await page.evaluate(() => window.messages), []);
  await context.close();
});
