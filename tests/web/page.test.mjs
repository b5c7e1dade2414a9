// The page as a screen reader and a player's browser meet it: what its accessibility tree holds, what
// axe-core finds, the levels file in and out, the keys of the game area, and play without the network.
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { test } from 'node:test';
import { entryGapMs } from '../../web/gamelog.js';
import { complevel, key, launch, logEntries, logLines, memoryImage, openGame, playerlevel, playToEnd, reopen,
         serve, settled, startGame, testBench, waitForLine } from './support.mjs';

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const bench = testBench('web');

// Every test starts with the browser's storage empty: a first visit.
async function firstVisit(options) {
  const context = await bench.browser.createBrowserContext();
  const page = await openGame(context, bench.server.url, options);
  page.context = context;
  return page;
}

async function axeViolations(page) {
  await page.evaluate(axeSource);
  const result = await page.evaluate(() => axe.run(document, { resultTypes: ['violations'] }));
  return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

function findAll(node, test, found = []) {
  if (test(node)) found.push(node);
  for (const child of node.children || []) findAll(child, test, found);
  return found;
}

test('the accessibility tree: the game an application region in the page\'s, its log unnamed, every control named', async () => {
  const page = await firstVisit();
  const tree = await page.accessibility.snapshot({ interestingOnly: false });
  assert.equal(tree.name, 'Kalvo 60, karetní hra', 'the page names the game, in the browser\'s language');
  const [app, game] = findAll(tree, (n) => n.role === 'application');
  assert.equal(app?.name, 'Kalvo 60');
  assert.equal(game?.name, 'Hra Kalvo 60');
  assert.ok(findAll(app, (n) => n === game).length === 1, 'the game area lies in the page\'s application region');
  assert.ok(game.focused || (await page.evaluate(() => document.activeElement.id)) === 'game', 'the game has the focus');
  // A named log has its name said before every print by Firefox's screen reader.
  const [log] = findAll(game, (n) => n.role === 'log');
  assert.equal(log?.name ?? '', '', 'the log region lies in the game area, without a name');
  const controls = findAll(tree, (n) => ['button', 'checkbox', 'radio', 'slider', 'textbox'].includes(n.role));
  assert.ok(controls.length >= 9, `only ${controls.length} controls`);
  assert.deepEqual(controls.filter((n) => !n.name?.trim()).map((n) => n.role), [], 'controls without a name');
  const live = await page.$eval('#log', (log) => [log.getAttribute('role'), log.getAttribute('aria-live')]);
  assert.deepEqual(live, ['log', 'polite']);
  await page.context.close();
});

test('axe-core finds no violation: at the start, in a game, in each dialog', async () => {
  const page = await firstVisit({ query: 'nosw&pause=0&seed=1' });
  assert.deepEqual(await axeViolations(page), [], 'the first page');
  for (const [shortcut, dialog] of [['e', '#languagedialog'], ['d', '#soundsdialog'], ['h', '#voicedialog']]) {
    await key(page, shortcut, 'Control');
    await page.waitForSelector(`${dialog}[open]`);
    assert.deepEqual(await axeViolations(page), [], dialog);
    await key(page, 'Escape');
    await page.waitForSelector(`${dialog}:not([open])`);
  }
  await key(page, 'F1');
  await page.waitForSelector('#helpdialog[open]');
  assert.deepEqual(await axeViolations(page), [], 'the keys');
  await key(page, 'Escape');
  await page.waitForFunction(() => kalvoPage.modal === 0 && document.activeElement.id === 'game');
  await key(page, 's', 'Control');
  await waitForLine(page, /^Začínáš$|^Začínám$/, 90000);
  await settled(page);
  assert.deepEqual(await axeViolations(page), [], 'in a game');
  // The search letter opens the game's input dialog.
  await key(page, 'v');
  await page.waitForSelector('#inputdialog[open]');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'inputline', 'the field has the focus');
  // The question the game asked just before is the dialog's name, said as it opens, and not in the live log.
  const dialogNode = findAll(await page.accessibility.snapshot(), (n) => n.role === 'dialog')[0];
  assert.match(dialogNode?.name ?? '', /^Kterou kartu chceš vyhodit/);
  assert.equal(await page.$eval('#log', (log) => log.textContent), '', 'the live log is empty while a dialog is open');
  assert.deepEqual(await axeViolations(page), [], 'the input dialog');
  await page.keyboard.type('kluk');
  await key(page, 'Enter');
  await page.waitForSelector('#inputdialog:not([open])');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'game', 'the focus is back in the game');
  assert.deepEqual(page.failures, []);
  await page.context.close();
});

test('a first visit speaks the first of the browser\'s languages the game has, English where it has none; kept', async () => {
  for (const [languages, lang, start] of [['cs-CZ,en', 'cs', /^Spustit/], ['sk-SK,cs', 'sk', /^Spusti/],
                                          ['de-DE,cs', 'cs', /^Spustit/], ['de-DE,fr', 'en', /^Start/],
                                          ['en-GB,sk', 'en', /^Start/]]) {
    const page = await firstVisit({ languages });
    assert.equal(await page.evaluate(() => document.documentElement.lang), lang, languages);
    assert.match(await page.$eval('#start', (b) => b.textContent), start, languages);
    // Chosen once: the next visit keeps it, whatever the browser says then.
    const session = await page.createCDPSession();
    await session.send('Emulation.setUserAgentOverride', { userAgent: await bench.browser.userAgent(), acceptLanguage: 'fr' });
    await reopen(page);
    assert.equal(await page.evaluate(() => document.documentElement.lang), lang, `${languages}, visited again`);
    await page.context.close();
  }
});

test('the prints of one moment are one entry, in the language of their time; entries come a moment apart', async () => {
  const page = await firstVisit({ query: 'nosw&pause=0&seed=1' });
  await page.evaluate(() => {
    globalThis.appended = [];
    new MutationObserver(() => globalThis.appended.push(performance.now()))
      .observe(document.getElementById('log'), { childList: true });
  });
  await key(page, 's', 'Control');
  await waitForLine(page, /^Začínáš$|^Začínám$/, 90000);
  await settled(page);
  const before = (await logEntries(page)).length;
  await key(page, 'p');
  await settled(page);
  const legend = (await logEntries(page)).slice(before);
  assert.equal(legend.length, 1, `the letters' legend came as ${legend.length} entries`);
  assert.equal(legend[0].split('\n').length, 8);
  assert.deepEqual(await page.$$eval('#log p', (ps) => [...new Set(ps.map((p) => p.lang))]), ['cs']);
  const times = await page.evaluate(() => globalThis.appended);
  const gaps = times.slice(1).map((at, i) => at - times[i]);
  // A timer may fire a fraction of a millisecond early.
  assert.ok(gaps.every((gap) => gap >= entryGapMs - 1), `entries closer than the gap: ${gaps.map(Math.round)}`);
  // An answer still waiting for its moment when a dialog opens waits for the way back: nothing is added
  // to the log behind the dialog.
  await key(page, 's');
  await key(page, 's');
  await key(page, 'F1');
  await page.waitForSelector('#helpdialog[open]');
  await page.waitForFunction(() => !kalvoPage.log.timer);
  assert.equal(await page.$eval('#log', (log) => log.textContent), '', 'the live log while the dialog is open');
  await key(page, 'Escape');
  await page.waitForFunction(() => !kalvoPage.log.busy());
  assert.match((await logLines(page)).at(-1), /^\d+$/, 'the answer, after the dialog');
  await page.context.close();
});

test('persistent storage is asked for once a game that kept a level has ended, never as the page loads', async () => {
  const context = await bench.browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(() => {
    window.asked = 0;
    navigator.storage.persisted = () => Promise.resolve(false);
    navigator.storage.persist = () => { window.asked++; return Promise.resolve(false); };
  });
  await page.goto(`${bench.server.url}?nosw&pause=0&seed=1&silent`);
  await page.waitForSelector('body[data-ready="true"]');
  await page.focus('#game');
  await startGame(page);
  assert.equal(await page.evaluate(() => window.asked), 0, 'asked before the player kept anything');
  await playToEnd(page);
  await page.waitForFunction(() => window.asked === 1);
  await context.close();
});

test('a dialog keeps the focus: Tab goes round, Escape closes it and the focus comes back', async () => {
  const page = await firstVisit();
  await key(page, 'd', 'Control');
  await page.waitForSelector('#soundsdialog[open]');
  const stops = [];
  for (let i = 0; i < 4; i++) {
    await key(page, 'Tab');
    stops.push(await page.evaluate(() => document.activeElement.id));
  }
  assert.deepEqual(stops, ['soundvolume', 'soundsok', 'soundscancel', 'zemlonsounds']);
  await key(page, 'Tab', 'Shift');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'soundscancel');
  await key(page, 'Escape');
  await page.waitForSelector('#soundsdialog:not([open])');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'game');
  // Opened from the menu, it gives the focus back to the menu's button.
  await page.focus('#about');
  await key(page, 'Enter');
  await page.waitForSelector('#aboutdialog[open]');
  await key(page, 'Escape');
  await page.waitForSelector('#aboutdialog:not([open])');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'about');
  await page.context.close();
});

test('the screen review: Up opens the screen on its last line, Escape closes it and the game has the keys', async () => {
  const page = await firstVisit({ query: 'nosw&pause=0&seed=1' });
  await key(page, 's', 'Control');
  await waitForLine(page, /^Začínáš$|^Začínám$/, 90000);
  await settled(page);
  await key(page, 'ArrowUp');
  await page.waitForSelector('#reviewdialog[open]');
  const review = await page.$eval('#reviewtext', (area) => ({
    focused: document.activeElement === area,
    line: area.value.slice(area.value.lastIndexOf('\n', area.selectionStart - 1) + 1).split('\n')[0],
    padded: area.value.split('\n').some((line) => / $/.test(line)),
  }));
  assert.deepEqual(review, { focused: true, line: (await logLines(page)).at(-1), padded: false });
  // Its caret walks the lines; what is typed changes nothing.
  const before = await page.$eval('#reviewtext', (area) => [area.value, area.selectionStart]);
  await key(page, 'ArrowUp');
  await key(page, 'x');
  await key(page, 'Backspace');
  const after = await page.$eval('#reviewtext', (area) => [area.value, area.selectionStart]);
  assert.equal(after[0], before[0]);
  assert.ok(after[1] < before[1], `the caret went up: ${before[1]} → ${after[1]}`);
  const prints = (await logLines(page)).length;
  await key(page, 'Escape');
  await page.waitForSelector('#reviewdialog:not([open])');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'game');
  // The screen reader announces the way back by itself: the page prints nothing of its own.
  await key(page, 's');
  await settled(page);
  assert.match((await logLines(page)).slice(prints).join('|'), /^\d+$/, 'the pile\'s total, and only that');
  await page.context.close();
});

test('in a game the menu holds the clock: the way back is said, Escape and a letter lead back to the game', async () => {
  const page = await firstVisit({ query: 'nosw&pause=0&seed=1' });
  await key(page, 's', 'Control');
  await waitForLine(page, /^Začínáš$/, 90000);
  await settled(page);
  // Past the game's buttons to the menu.
  await key(page, 'Tab');
  await key(page, 'Tab');
  await waitForLine(page, /Escape\.$/, 5000);
  // Longer than the 8 s the warning needs.
  await new Promise((done) => setTimeout(done, 9000));
  assert.ok(!(await logLines(page)).includes('Nějak dlouho ti to trvá'), 'a warning while the player was on the menu');
  await key(page, 'Escape');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'game');
  // A letter typed on the menu is the game's.
  await key(page, 'Tab');
  await key(page, 'Tab');
  await key(page, 's');
  await settled(page);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'game');
  assert.match((await logLines(page)).at(-1), /^\d+$/, 'the pile\'s total');
  // Ctrl+E in a game says why nothing opens.
  await key(page, 'e', 'Control');
  await waitForLine(page, /^Jazyk, zvuky a hlas se volí mezi hrami\.$/);
  await page.context.close();
});

test('the game\'s clock: a dialog stops it, and without a key the warning comes after some 8 s', async () => {
  const page = await firstVisit({ query: 'nosw&pause=0&seed=1' });
  await key(page, 's', 'Control');
  await waitForLine(page, /^Začínáš$/, 90000);
  await settled(page);
  await key(page, 'F1');
  await page.waitForSelector('#helpdialog[open]');
  // Longer than the 8 s the warning needs: the clock stood still meanwhile.
  await new Promise((done) => setTimeout(done, 9000));
  await key(page, 'Escape');
  await page.waitForSelector('#helpdialog:not([open])');
  assert.equal((await logLines(page)).at(-1), 'Začínáš', 'a warning while the keys window was open');
  const closed = Date.now();
  await waitForLine(page, /^Nějak dlouho ti to trvá$/, 15000);
  const waited = Date.now() - closed;
  assert.ok(waited > 7500, `the warning came ${waited} ms after the dialog closed`);
  await page.context.close();
});

test('a key cuts the sounding chord of the deal short, as on the desktop', async () => {
  const page = await firstVisit({ query: 'nosw&pause=0&seed=1' });
  await page.evaluate(() => {
    globalThis.stops = [];
    const stop = kalvoPage.sound.stop.bind(kalvoPage.sound);
    kalvoPage.sound.stop = (name, finish) => {
      globalThis.stops.push({ name, finish, playing: kalvoPage.sound.isPlaying(name) });
      stop(name, finish);
    };
  });
  await key(page, 's', 'Control');
  await waitForLine(page, /^Rozdávám\.$/, 30000);
  // A key while a chord of the dealing tune sounds: the chord stops then, not at its time. (A chord may
  // end by itself between the look and the key; then the next one is tried.)
  let cut = [];
  for (let attempt = 0; attempt < 5 && cut.length === 0; attempt++) {
    await page.waitForFunction(() => [...kalvoPage.sound.playing.values()].some((set) => set.size > 0), { polling: 5 });
    await page.evaluate(() => { globalThis.stops = []; });
    await key(page, 'Shift');
    await page.waitForFunction(() => globalThis.stops.length > 0);
    cut = await page.evaluate(() => globalThis.stops.filter((s) => !s.finish && s.playing).map((s) => s.name));
  }
  assert.ok(cut.length > 0, 'no key cut a sounding chord');
  await page.context.close();
});

test('the game stands still while a dialog is open: the deal waits behind the keys window', async () => {
  const page = await firstVisit({ query: 'nosw&pause=0&seed=1' });
  await page.evaluate(() => {
    globalThis.started = 0;
    kalvoPage.sound.onstart = () => { globalThis.started++; };
  });
  await key(page, 's', 'Control');
  await waitForLine(page, /^Rozdávám\.$/, 30000);
  await page.waitForFunction(() => globalThis.started > 0);
  await key(page, 'F1');
  await page.waitForSelector('#helpdialog[open]');
  const before = await page.evaluate(() => [globalThis.started, document.querySelectorAll('#log p').length]);
  // The dealing tune starts several chords a second; none may start while the window is open.
  await new Promise((done) => setTimeout(done, 2000));
  assert.deepEqual(await page.evaluate(() => [globalThis.started, document.querySelectorAll('#log p').length]), before);
  await key(page, 'Escape');
  await page.waitForFunction((count) => globalThis.started > count, {}, before[0]);
  await page.context.close();
});

// A chord on F D S J K L: its keys pressed together, released in turn.
async function chord(page, ...keys) {
  for (const k of keys) await page.keyboard.down(k);
  for (const k of keys) await page.keyboard.up(k);
}

test('braille chords: the search typed as chords, in the game area and in the input dialog', async () => {
  const page = await firstVisit({ query: 'nosw&pause=0&seed=1', settings: '[keyboard]\r\nbraillekeys=1\r\n' });
  assert.equal(await page.$eval('#braillekeys', (b) => b.getAttribute('aria-pressed')), 'true');
  await key(page, 's', 'Control');
  await waitForLine(page, /^Začínáš$|^Začínám$/, 90000);
  await settled(page);
  await chord(page, 'f', 'd', 's', 'l'); // v: the search
  await page.waitForSelector('#inputdialog[open]');
  await chord(page, 'f', 's'); // k
  await chord(page, 'f', 'd', 's'); // l
  await chord(page, 'f', 's', 'l'); // u
  await chord(page, 'f', 's');
  assert.equal(await page.$eval('#inputline', (field) => field.value), 'kluk');
  await key(page, 'Enter');
  await settled(page);
  assert.ok((await logLines(page)).some((line) => line.startsWith('Kterou kartu chceš vyhodit')), 'the search asked');
  await page.context.close();
});

async function download(page) {
  const target = mkdtempSync(join(bench.folder, 'download-'));
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: target,
                                                      browserContextId: page.browserContext().id });
  await page.click('#download');
  const file = join(target, 'ram.dat');
  for (let waited = 0; !existsSync(file) && waited < 10000; waited += 50)
    await new Promise((done) => setTimeout(done, 50));
  return readFileSync(file);
}

async function upload(page, bytes, name = 'ram.dat') {
  const file = join(bench.folder, name);
  writeFileSync(file, bytes);
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#upload')]);
  await chooser.accept([file]);
}

test('ram.dat: loaded, kept through a reload, saved back byte for byte; the game finds its levels', async () => {
  const page = await firstVisit();
  const image = memoryImage(6, 2);
  image[1000] = 77;
  await upload(page, image);
  await waitForLine(page, /^Úrovně nahrány ze souboru\.$/);
  await reopen(page);
  assert.deepEqual(new Uint8Array(await download(page)), image, 'the downloaded image');
  await key(page, 's', 'Control');
  await waitForLine(page, /^Chceš ponechat v paměti stav ponoření\?$/, 90000);
  await key(page, 'n');
  await waitForLine(page, /^hotovo$/);
  await reopen(page);
  const kept = new Uint8Array(await download(page));
  assert.deepEqual([kept[complevel], kept[playerlevel], kept[1000]], [0, 0, 77], 'the erased levels, kept');
  await page.context.close();
});

test('a damaged ram.dat is refused with a message, and the levels stay', async () => {
  const page = await firstVisit();
  await upload(page, memoryImage(3, 1));
  await waitForLine(page, /^Úrovně nahrány ze souboru\.$/);
  for (const [name, bytes] of [['short.dat', new Uint8Array(1000)], ['empty.dat', new Uint8Array(0)],
                               ['long.dat', new Uint8Array(65537)]]) {
    await upload(page, bytes, name);
    await page.waitForSelector('#messagedialog[open]');
    const message = await page.$eval('#messagetext', (m) => m.textContent);
    assert.match(message, new RegExp(`má ${bytes.length} bajtů.*Úrovně zůstaly beze změny`), name);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'messageok', 'the message has the focus');
    await key(page, 'Enter');
    await page.waitForSelector('#messagedialog:not([open])');
  }
  const kept = new Uint8Array(await download(page));
  assert.deepEqual([kept[complevel], kept[playerlevel]], [3, 1]);
  await page.context.close();
});

test('the settings are kept: a language and a volume chosen stay after a reload, captions follow at once', async () => {
  const page = await firstVisit();
  await key(page, 'e', 'Control');
  await page.waitForSelector('#languagedialog[open]');
  await page.click('#languagechoices input[value="2000"]');
  await page.click('#languageok');
  await page.waitForFunction(() => document.documentElement.lang === 'en');
  assert.match(await page.$eval('#start', (b) => b.textContent), /^Start/);
  // The volume on the desktop's scale: slider position 74 is -26 dB, stored as -2600.
  await key(page, 'd', 'Control');
  await page.waitForSelector('#soundsdialog[open]');
  await page.$eval('#soundvolume', (slider) => { slider.value = '74'; });
  await page.click('#soundsok');
  await page.waitForSelector('#soundsdialog:not([open])');
  await reopen(page);
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
  assert.match(await page.evaluate(() => localStorage.getItem('kalvo.ini')), /sndvolume=-2600/);
  await key(page, 'd', 'Control');
  await page.waitForSelector('#soundsdialog[open]');
  assert.equal(await page.$eval('#soundvolume', (slider) => slider.value), '74');
  assert.match(await page.evaluate(() => localStorage.getItem('kalvo.ini')), /\[environment\]\r?\nlanguage=2000/);
  await page.context.close();
});

test('offline: after one visit the page loads and plays with the server stopped', async () => {
  const own = await serve();
  const offline = await launch();
  try {
    const page = await offline.newPage();
    await page.goto(`${own.url}?pause=0`);
    await page.waitForSelector('body[data-ready="true"]', { timeout: 30000 });
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null ||
                                     navigator.serviceWorker.ready.then(() => true), { timeout: 30000 });
    await page.evaluate(() => navigator.serviceWorker.ready);
    // Every file of the site is in the cache before the server goes.
    await page.waitForFunction(async () => {
      const names = (await caches.keys()).filter((name) => name.startsWith('kalvo-'));
      return names.length === 1 && (await (await caches.open(names[0])).keys()).length >= 11;
    }, { timeout: 30000 });
    await own.stop();
    await reopen(page);
    await key(page, 's', 'Control');
    await waitForLine(page, /^Rozdávám\.$/, 30000);
  } finally {
    await offline.close();
    await own.stop();
  }
});
