// The game's page with a real Orca, in Chromium or Firefox ESR, played as a player plays: real keys through
// the X server (xdotool), each once Orca has said the answer to the one before. What Orca said comes from
// its debug file; what the page printed, and whether the game waits for the player, from the browser.
// Run by orca_page.sh, which starts the display, the window manager, Orca and the speech service.
// Usage: node orca.mjs CASE SITE BROWSER ORCA_LOG     CASE: dialogs | game; BROWSER: chromium | firefox
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { closeSync, mkdirSync, mkdtempSync, openSync, readSync, rmSync, statSync, watch, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';
import { chromiumFlags, serve } from './support.mjs';

const [caseName, site, browserName, orcaLogPath] = process.argv.slice(2);
let browserWindow = null; // the browser's X window
// What the game says to a card it will not lay: the player tries the next one.
const refusals = ['Tuto kartu teď nemůžeš použít.', 'Tuto kartu na tu nemůžeš dát.'];
const seconds = (n) => n * 1000;

// What Orca said, from its debug file: each SPEECH OUTPUT entry's text, its lines joined by line breaks.
class OrcaLog {
  constructor(path) {
    this.path = path;
    this.read = 0;
    this.pending = '';
    this.said = [];   // every text said since the log was opened, in order
  }

  update() {
    const size = statSync(this.path).size;
    if (size <= this.read) return;
    const file = openSync(this.path, 'r');
    const bytes = Buffer.alloc(size - this.read);
    readSync(file, bytes, 0, bytes.length, this.read);
    closeSync(file);
    this.read = size;
    // Only whole lines: the last may still be being written.
    const text = this.pending + bytes.toString('utf8');
    const end = text.lastIndexOf('\n') + 1;
    this.pending = text.slice(end);
    let entry = null;
    for (const line of text.slice(0, end).split('\n')) {
      const start = /^\S+ - SPEECH OUTPUT: '(.*)$/.exec(line);
      if (start) entry = [start[1]];
      else if (entry && /^ {10,}/.test(line)) entry.push(line.replace(/^ +/, ''));
      else entry = null;
      if (!entry) continue;
      const joined = entry.join('\n');
      const closed = /^([\s\S]*)' ?\{'established': (?:True|False)\}$/.exec(joined);
      if (closed) {
        this.said.push(closed[1]);
        entry = null;
      }
    }
  }

  // A mark: what is said after it is looked for.
  mark() {
    this.update();
    return this.said.length;
  }

  since(mark) {
    this.update();
    return this.said.slice(mark);
  }

  // Waits until Orca has said a text the test accepts, after the mark; looked for again whenever Orca
  // writes to its debug file.
  async waitFor(accept, mark, what, timeout = seconds(20)) {
    const found = () => this.since(mark).some(accept);
    if (found()) return;
    await new Promise((resolve, reject) => {
      const watcher = watch(this.path, () => {
        if (!found()) return;
        clearTimeout(timer);
        watcher.close();
        resolve();
      });
      const timer = setTimeout(() => {
        watcher.close();
        found() ? resolve() : reject(new Error(`Orca never said ${what}; it said: ${JSON.stringify(this.since(mark))}`));
      }, timeout);
    });
  }
}

// Keys as a player's, through the X server to the focused window.
function press(...keys) {
  execFileSync('xdotool', ['key', '--delay', '60', ...keys]);
}

// The browser opens the page itself, as from a link: its content has the focus, not the address bar.
async function launchBrowser(url) {
  const profile = mkdtempSync(join(tmpdir(), `kalvo-orca-${browserName}-`));
  let browser;
  if (browserName === 'firefox') {
    browser = await puppeteer.launch({
      browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: false, userDataDir: profile,
      args: ['--width=1000', '--height=700', url],
      // The accessibility bridge on, and the window's focus real (the test mode pretends it).
      env: { ...process.env, GNOME_ACCESSIBILITY: '1', MOZ_ENABLE_WAYLAND: '0' },
      extraPrefsFirefox: { 'focusmanager.testmode': false, 'intl.accept_languages': 'cs,en',
                           'browser.shell.checkDefaultBrowser': false },
    });
  } else {
    // A player who reads Czech first.
    mkdirSync(join(profile, 'Default'));
    writeFileSync(join(profile, 'Default/Preferences'), JSON.stringify({ intl: { accept_languages: 'cs,en' } }));
    browser = await puppeteer.launch({
      executablePath: '/usr/lib/chromium/chromium', headless: false, userDataDir: profile,
      ignoreDefaultArgs: ['--enable-automation'],
      args: [...chromiumFlags, '--force-renderer-accessibility', '--window-position=0,0', '--window-size=1000,700',
             '--disable-features=PaintHolding', url],
    });
  }
  browser.profile = profile;
  // The window takes the keys, as the window manager gives them to a window the player brings up.
  const window = execFileSync('xdotool', ['search', '--sync', '--onlyvisible', '--pid', String(browser.process().pid)],
                              { encoding: 'utf8', timeout: seconds(30) }).trim().split('\n')[0];
  execFileSync('xdotool', ['windowactivate', '--sync', window], { timeout: seconds(10) });
  browserWindow = window;
  const page = await (await browser.waitForTarget((target) => target.url() === url, { timeout: seconds(30) })).page();
  await page.waitForSelector('body[data-ready="true"]', { timeout: seconds(30) });
  return { browser, page };
}

const server = await serve(site);
const orca = new OrcaLog(orcaLogPath);
const start = orca.mark();
const { browser, page } = await launchBrowser(`${server.url}?nosw&pause=0&seed=1`);
const failures = [];
page.on('pageerror', (error) => failures.push(error.message));

// The page's own view: whether the game waits for the player with every print in the log, and the log's
// entries, each as a screen reader is handed it.
const settled = () => page.waitForFunction(() => kalvoPage.waitingForPlayer(), { timeout: seconds(60), polling: 50 });
// (The quiet history stands after the live log in the page, for the player who swipes.)
const entries = () => page.evaluate(() => ['#history', '#log'].flatMap((box) => [...document.querySelectorAll(`${box} p[lang]`)])
  .map((p) => [...p.querySelectorAll('.print')].map((line) => line.textContent.replace(/\u00a0$/, '')).join('\n').trim()));
const prints = () => page.evaluate(() => ['#history', '#log'].flatMap((box) => [...document.querySelectorAll(`${box} .print`)])
  .map((line) => line.textContent.replace(/\u00a0$/, '')));
const dialogOpen = (open) => page.waitForFunction((want) => (kalvoPage.modal > 0) === want, { timeout: seconds(10) }, open);
const focused = () => page.evaluate(() => document.activeElement?.id ?? '');

try {
  // Orca meets the page in focus mode, the game area focused.
  await orca.waitFor((text) => text === 'Focus mode', start, '"Focus mode" as the page loaded', seconds(30));
  assert.equal(await focused(), 'game');
  if (caseName === 'dialogs') await dialogs();
  else await wholeGame();
  assert.deepEqual(failures, [], 'the page reported errors');
  console.log(`${browserName}: passed. Orca said:`);
  for (const text of orca.since(start)) console.log(`  ${text.replace(/\n/g, ' / ')}`);
} catch (failure) {
  console.error(`${browserName}: FAILED: ${failure.message}`);
  console.error('Orca said:');
  for (const text of orca.since(start)) console.error(`  ${text.replace(/\n/g, ' / ')}`);
  console.error('The page printed:', JSON.stringify(await prints().catch(() => [])));
  process.exitCode = 1;
} finally {
  await browser.close();
  rmSync(browser.profile, { recursive: true, force: true });
  await server.stop();
}

// A key whose answer the game prints: pressed once the game waits, and heard out, every entry of the answer
// said by Orca, in order. Returns the entries of the answer.
async function answer(key) {
  await settled();
  const before = (await entries()).length;
  const mark = orca.mark();
  press(key);
  await page.waitForFunction((n) => document.querySelectorAll('#history p[lang], #log p[lang]').length > n, { timeout: seconds(20) }, before);
  await settled();
  const answers = (await entries()).slice(before);
  await orca.waitFor((text) => text === answers.at(-1), mark, JSON.stringify(answers.at(-1)));
  assertInOrder(orca.since(mark), answers, `the answer to ${key}`);
  return answers;
}

// Waits until the page has printed what it prints now and Orca has said the last of it (the words a
// player waits for before the next key), where anything came after the first `from` entries.
async function heardOut(from) {
  await settled();
  const all = await entries();
  if (all.length > from) await orca.waitFor((text) => text === all.at(-1), 0, JSON.stringify(all.at(-1)));
}

// Starts a game and waits until it waits for the player's first move.
async function startGame() {
  press('ctrl+s');
  await page.waitForFunction(() => /^(Začínáš|Začínám)$/.test([...document.querySelectorAll('#log .print')].at(-1)?.textContent ?? ''),
                             { timeout: seconds(90), polling: 100 });
  await settled();
}

// Every entry said once, in the order printed, among Orca's other words (key echo, focus, modes).
function assertInOrder(said, printed, what) {
  const heard = said.filter((text) => printed.includes(text));
  assert.deepEqual(heard, printed, `${what}: Orca's order differs from the log's`);
}

// The pile's total, asked with "s": the game must have the key, and Orca say the answer.
async function pileTotal(after) {
  const [total] = await answer('s');
  assert.match(total, /^\d+$/, `the pile's total after ${after}`);
}

async function dialogs() {
  // Between games: the language dialog, its title and chosen language said, closed with Enter (OK).
  let mark = orca.mark();
  press('ctrl+e');
  await dialogOpen(true);
  await orca.waitFor((text) => /dialog$/.test(text), mark, 'the language dialog\'s title');
  await orca.waitFor((text) => /Čeština|radio button/.test(text), mark, 'the chosen language');
  press('Return');
  await dialogOpen(false);
  assert.equal(await focused(), 'game');
  await startGame();
  await pileTotal('Ctrl+E, Enter');

  // Ctrl+D in a game (heard: between games), Tab past the game's buttons to the menu (heard: the game
  // waits), Escape back.
  await answer('ctrl+d');
  mark = orca.mark();
  press('Tab');
  await page.waitForFunction(() => document.activeElement?.closest('#moves') !== null);
  press('Tab');
  await page.waitForFunction(() => document.activeElement?.closest('#menu') !== null);
  await orca.waitFor((text) => /Escape/.test(text), mark, 'how to come back to the game');
  press('Escape');
  await page.waitForFunction(() => document.activeElement?.id === 'game');
  await pileTotal('Ctrl+D, Tab, Escape');

  // The keys' help: its title said, read line by line, closed with Escape.
  mark = orca.mark();
  press('F1');
  await dialogOpen(true);
  await orca.waitFor((text) => /^Klávesy/.test(text), mark, 'the keys\' title');
  press('Down');
  await orca.waitFor((text) => /^Šipka vlevo/.test(text), mark, 'the help\'s second line');
  press('Escape');
  await dialogOpen(false);
  await pileTotal('F1, Escape');

  // Tab to the game's buttons (heard: the button), and Shift+Tab back; Shift+Tab from the game goes round
  // to the menu's end, not to the browser's controls, and Tab comes back.
  mark = orca.mark();
  press('Tab');
  await page.waitForFunction(() => document.activeElement?.closest('#moves') !== null);
  const button = await page.evaluate(() => document.activeElement.textContent);
  await orca.waitFor((text) => text.includes(button), mark, 'the game\'s button');
  press('shift+Tab');
  await page.waitForFunction(() => document.activeElement?.id === 'game');
  await pileTotal('Tab, Shift+Tab');
  press('shift+Tab');
  await page.waitForFunction(() => document.activeElement?.id === 'about');
  press('Tab');
  await page.waitForFunction(() => document.activeElement?.id === 'game');
  await pileTotal('Shift+Tab, Tab');

  // Another window and back, as a player switches to another program and returns.
  const other = spawn('xlogo', [], { stdio: 'ignore' });
  try {
    // xlogo names its window, but not its process.
    const logo = execFileSync('xdotool', ['search', '--sync', '--onlyvisible', '--class', 'xlogo'],
                              { encoding: 'utf8', timeout: seconds(30) }).trim().split('\n')[0];
    execFileSync('xdotool', ['windowactivate', '--sync', logo], { timeout: seconds(10) });
    await page.waitForFunction(() => !document.hasFocus());
    const back = orca.mark();
    execFileSync('xdotool', ['windowactivate', '--sync', browserWindow], { timeout: seconds(10) });
    await page.waitForFunction(() => document.hasFocus() && document.activeElement?.id === 'game');
    // Orca has taken the window back, and the game area in focus mode, before the player's next key: one
    // typed sooner reaches neither (the browser's window itself is still taking the focus back).
    await orca.waitFor((text) => text === 'Focus mode', back, '"Focus mode" on the way back to the window');
  } finally {
    other.kill();
  }
  await pileTotal('another window and back');

  // The screen review, closed with Escape.
  press('Up');
  await dialogOpen(true);
  press('Escape');
  await dialogOpen(false);
  await pileTotal('Up, Escape');

  // The letters' legend: eight prints, one entry, said whole and in order.
  const [legend] = await answer('p');
  assert.equal(legend.split('\n').length, 8, `the legend: ${legend}`);

  // The search: the question said as the dialog opens, before any typing; after Enter nothing earlier is
  // read again, only the answer.
  mark = orca.mark();
  press('v');
  await dialogOpen(true);
  await orca.waitFor((text) => /Kterou kartu chceš vyhodit/.test(text), mark, 'the search\'s question');
  press('k', 'l', 'u', 'k');
  await page.waitForFunction(() => document.getElementById('inputline').value === 'kluk');
  const typed = orca.mark();
  const printedBefore = (await entries()).length;
  press('Return');
  await dialogOpen(false);
  await settled();
  const answers = (await entries()).slice(printedBefore);
  assert.ok(answers.length > 0, 'the search answered');
  await orca.waitFor((text) => text === answers.at(-1), typed, JSON.stringify(answers.at(-1)));
  // After Enter only the answer and Orca's own words: the keys' echo (a key's name and a blank), its mode,
  // and the game area the focus returns to, by its name.
  const orcasOwn = (text) => / $/.test(text) || text === 'Focus mode' || /^Hra Kalvo 60 embedded\.?$/.test(text);
  const unexpected = orca.since(typed).filter((text) => !answers.includes(text) && !orcasOwn(text));
  assert.deepEqual(unexpected, [], 'words other than the answer after Enter');
  assertInOrder(orca.since(typed), answers, 'the search\'s answer');
  await pileTotal('the search');
}

// A whole game, a dialog now and then between the moves; at its end every entry of the log must have been
// said by Orca once, in the order printed.
async function wholeGame() {
  // Between games: the voice dialog, its title said, closed with Escape; the game's keys are the game's
  // after it, or the game below never ends.
  const dialogMark = orca.mark();
  press('ctrl+h');
  await dialogOpen(true);
  await orca.waitFor((text) => /dialog$/.test(text), dialogMark, 'the voice dialog\'s title');
  press('Escape');
  await dialogOpen(false);
  const mark = orca.mark();
  await startGame();
  const last = async () => (await prints()).at(-1) ?? '';
  const interludes = [['F1', 'Escape'], ['Up', 'Escape'], ['Tab', 'shift+Tab']];
  let tries = 0;
  for (let move = 0; move < 150 && !/^Chceš si přehrát/.test(await last()); move++) {
    if (refusals.includes(await last())) {
      tries++;
      for (let i = 0; i < tries; i++) await answer('Right');
    } else {
      tries = 0;
    }
    if (move % 4 === 3) {
      const [open, close] = interludes[(move / 4 | 0) % interludes.length];
      const before = (await entries()).length;
      press(open);
      await page.waitForFunction(() => document.activeElement?.id !== 'game');
      await heardOut(before);
      press(close);
      await page.waitForFunction(() => document.activeElement?.id === 'game' && kalvoPage.modal === 0);
    }
    await answer('Return');
  }
  assert.match(await last(), /^Chceš si přehrát/, 'the game did not end');
  for (const key of ['n', 'n', 'a']) await answer(key);
  const printed = await entries();
  assert.ok(printed.length > 20, `a whole game printed only ${printed.length} entries`);
  assertInOrder(orca.since(mark), printed, 'the whole game');
}
