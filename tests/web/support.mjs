// What the web edition's browser tests share: the site's server, Debian's chromium driven by
// puppeteer-core, and the game's page seen as a player's screen reader sees it.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before } from 'node:test';
import puppeteer from 'puppeteer-core';

const top = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const site = resolve(process.env.KALVO_SITE || join(top, 'build-web/site'));

// The flags a closed network and a root user need, as the machine's notes say.
export const chromiumFlags = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--autoplay-policy=no-user-gesture-required'];

// The site on a free port of localhost; stop() ends the server. sent: [path, bytes] of every response,
// compressed as it crossed the network.
export async function serve(folder = site) {
  const child = spawn(process.execPath, [join(top, 'tools/serve.mjs'), folder, '0'],
                      { stdio: ['ignore', 'pipe', 'inherit'],
                        env: { ...process.env, KALVO_SERVE_LOG: '1', KALVO_SERVE_TESTS: dirname(fileURLToPath(import.meta.url)) } });
  const sent = [];
  const url = await new Promise((done, fail) => {
    let text = '';
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const found = /http:\/\/localhost:\d+\//.exec(text);
      if (found) done(found[0]);
      const lines = text.split('\n');
      text = lines.pop();
      for (const line of lines) {
        const [word, path, bytes] = line.split(' ');
        if (word === 'sent') sent.push([path, Number(bytes)]);
      }
    });
    child.on('exit', (code) => fail(new Error(`the server ended (${code})`)));
  });
  return {
    url,
    sent,
    stop: () => new Promise((done) => {
      if (child.exitCode !== null || child.signalCode !== null) return done();
      child.once('exit', () => done());
      child.kill();
    }),
  };
}

// A test file's site, browser and folder of its own files, made before its tests and gone after them.
export function testBench(name) {
  const bench = {};
  before(async () => {
    bench.server = await serve();
    bench.browser = await launch();
    bench.folder = mkdtempSync(join(tmpdir(), `kalvo-${name}-`));
  });
  after(async () => {
    await bench.browser?.close();
    await bench.server?.stop();
    if (bench.folder) rmSync(bench.folder, { recursive: true, force: true });
  });
  return bench;
}

// A browser whose player reads Czech first (the page's language on a first visit follows the browser's).
export async function launch({ languages = 'cs,en' } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'kalvo-chromium-'));
  mkdirSync(join(profile, 'Default'));
  writeFileSync(join(profile, 'Default/Preferences'), JSON.stringify({ intl: { accept_languages: languages } }));
  const browser = await puppeteer.launch({ executablePath: process.env.KALVO_CHROMIUM || '/usr/bin/chromium',
                                           headless: true, userDataDir: profile, args: chromiumFlags });
  browser.profile = profile; // its processes carry it: the benchmark counts this browser's alone
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// Opens the page and waits until the game is ready for keys. The page's own failures fail the test.
// languages: the browser's languages as its player set them (a first visit's language follows them).
export async function openGame(browser, url, { query = 'nosw&pause=0', settings = null, languages = null } = {}) {
  const page = await browser.newPage();
  if (languages !== null) {
    const session = await page.createCDPSession();
    await session.send('Emulation.setUserAgentOverride', { userAgent: await page.browser().userAgent(),
                                                            acceptLanguage: languages });
  }
  page.failures = [];
  page.on('pageerror', (error) => page.failures.push(error.message));
  if (settings !== null) {
    await page.evaluateOnNewDocument((text) => {
      if (localStorage.getItem('kalvo.ini') === null) localStorage.setItem('kalvo.ini', text);
    }, settings);
  }
  await page.goto(`${url}?${query}`);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 30000 });
  await page.focus('#game');
  return page;
}

export async function reopen(page) {
  await page.reload();
  await page.waitForSelector('body[data-ready="true"]', { timeout: 30000 });
  await page.focus('#game');
}

// Every print the page holds, in order: the quiet history's (which stands after the live log, for the
// player who swipes) and the live log's.
export const logLines = (page) => page.evaluate(() =>
  ['#history', '#log'].flatMap((box) => [...document.querySelectorAll(`${box} .print`)]).map((line) => line.textContent));
// Every entry the page holds, in order, each the prints of one moment joined by line breaks.
export const logEntries = (page) => page.evaluate(() => ['#history', '#log'].flatMap((box) => [...document.querySelectorAll(`${box} p`)])
  .map((entry) => [...entry.querySelectorAll('.print')].map((line) => line.textContent).join('\n')));
export const screenLines = (page) => page.evaluate(() =>
  (kalvoPage.screenText || '').split('\n').slice(0, -1).map((line) => line.replace(/\s+$/, '')));
export const lastLine = async (page) => (await logLines(page)).at(-1) ?? '';

// Waits until the game waits for the player with nothing of its own under way (no tone, no pause).
export async function settled(page, timeout = 60000) {
  await page.waitForFunction(() => kalvoPage.waitingForPlayer(), { timeout, polling: 50 });
}

export async function key(page, name, modifier = null) {
  if (modifier) await page.keyboard.down(modifier);
  await page.keyboard.press(name);
  if (modifier) await page.keyboard.up(modifier);
}

// Waits until the log region's last line matches.
export async function waitForLine(page, pattern, timeout = 60000) {
  await page.waitForFunction((source) => {
    const last = [...document.querySelectorAll('#log .print')].at(-1);
    return !!last && new RegExp(source).test(last.textContent);
  }, { timeout, polling: 50 }, pattern.source);
}

// A memory image as the desktop writes it: 64 KiB, with the sinking levels given.
export const complevel = 44500;
export const playerlevel = 44501;
export function memoryImage(computer = 0, player = 0) {
  const image = new Uint8Array(65536);
  image[complevel] = computer;
  image[playerlevel] = player;
  return image;
}

// Plays the game that waits for the player's first move to its end, and answers its questions: no replay,
// no further game, and `keep` at the question whether to keep the levels ('a' keeps them, 'n' erases them).
// Czech, as the page speaks in these tests. press: how a key reaches the game (a finger taps its button).
export async function playToEnd(page, keep = 'a', press = (name) => key(page, name)) {
  const last = async () => (await logLines(page)).at(-1) ?? '';
  let tries = 0;
  for (let move = 0; move < 200 && !/^Chceš si přehrát/.test(await last()); move++) {
    // The game's refusals of a card: the next one is tried, then the one after it, and so on.
    if (/^Tuto kartu|^Tato karta/.test(await last())) {
      tries++;
      // Each key once the game has taken the one before (it holds one key at a time, as the desktop's does).
      for (let i = 0; i < tries; i++) {
        await press('ArrowRight');
        await settled(page);
      }
    } else {
      tries = 0;
    }
    await press('Enter');
    await settled(page);
  }
  if (!/^Chceš si přehrát/.test(await last())) throw new Error(`the game did not end: ${await last()}`);
  await press('n');
  await waitForLine(page, /^Chceš pokračovat ve hře\?$/);
  await press('n');
  await waitForLine(page, /^Chceš ponechat v paměti stav ponoření\?$/);
  await press(keep);
  // The page may say something of its own after the game's last word (whether the levels stay for good).
  await page.waitForFunction(() => {
    const lines = ['#history', '#log'].flatMap((box) => [...document.querySelectorAll(`${box} .print`)]).map((line) => line.textContent);
    return lines.slice(lines.lastIndexOf('Chceš ponechat v paměti stav ponoření?')).includes('hotovo');
  }, { timeout: 60000, polling: 50 });
}

// Starts a game and waits until it waits for the player's first move.
export async function startGame(page) {
  await key(page, 's', 'Control');
  await waitForLine(page, /^Začínáš$|^Začínám$/, 90000);
  await settled(page);
}

// The levels the page keeps in the browser's storage: [computer, player], or null for none.
export async function storedLevels(page) {
  return page.evaluate((a, b) => {
    const kept = localStorage.getItem('kalvo.ram');
    if (kept === null) return null;
    const image = Uint8Array.from(atob(kept), (c) => c.charCodeAt(0));
    return [image[a], image[b]];
  }, complevel, playerlevel);
}
