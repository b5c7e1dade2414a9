// What the page says when a part of it is missing or broken (the game's module, its script, the sound bank,
// Web Audio, workers): a message in the page's language, closed by Enter, and where the game can run, a
// game. And the page's Content-Security-Policy: stated, sent, and nothing the page does breaks it.
import assert from 'node:assert/strict';
import { copyFileSync, mkdtempSync, readdirSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { key, launch, serve, site, startGame } from './support.mjs';

const query = 'nosw&pause=0&seed=1&silent';
let browser;
const folders = [];
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
  for (const folder of folders) rmSync(folder, { recursive: true, force: true });
});

// The site with one file changed: left out (null) or replaced by the bytes given.
function siteWith(name, bytes) {
  const folder = mkdtempSync(join(tmpdir(), 'kalvo-broken-'));
  folders.push(folder);
  for (const file of readdirSync(site)) {
    if (file === name) continue;
    if (file === 'index.html') copyFileSync(join(site, file), join(folder, file));
    else symlinkSync(join(site, file), join(folder, file));
  }
  if (bytes) writeFileSync(join(folder, name), bytes);
  return folder;
}

// Opens the page (a first visit) in a browser lacking what `lack` takes away; returns the page once it has
// loaded or failed, with every message it showed and every policy it broke.
async function visit(url, lack = null, search = query) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.context = context;
  page.failures = [];
  page.on('pageerror', (error) => page.failures.push(error.message));
  await page.evaluateOnNewDocument(() => {
    window.violations = [];
    document.addEventListener('securitypolicyviolation', (e) => window.violations.push(`${e.violatedDirective} ${e.blockedURI}`));
  });
  if (lack) await page.evaluateOnNewDocument(lack);
  await page.goto(`${url}?${search}`);
  await page.waitForSelector('body[data-ready]', { timeout: 30000 });
  return page;
}

// The message now shown: its text; Enter closes it.
async function message(page) {
  await page.waitForSelector('#messagedialog[open]');
  const text = await page.$eval('#messagetext', (p) => p.textContent);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'messageok');
  await key(page, 'Enter');
  await page.waitForSelector('#messagedialog:not([open])');
  return text;
}

// Every control on the page is named, in the page's language.
async function named(page) {
  return page.$$eval('button, input, select, textarea', (controls) =>
    controls.filter((c) => !c.hidden && c.type !== 'file' && !c.labels?.[0]?.textContent.trim() &&
                           !c.textContent.trim() && !c.getAttribute('aria-label') && !c.getAttribute('aria-labelledby'))
      .map((c) => c.id));
}

for (const [what, file, bytes] of [
  ['kalvo.wasm missing', 'kalvo.wasm', null],
  ['kalvo.wasm cut short', 'kalvo.wasm', () => readFileSync(join(site, 'kalvo.wasm')).subarray(0, 100000)],
  ['kalvo.js missing', 'kalvo.js', null],
]) {
  test(`${what}: the page says in its language that the game cannot load, every control named`, async () => {
    const server = await serve(siteWith(file, bytes && bytes()));
    try {
      const page = await visit(server.url);
      assert.equal(await page.evaluate(() => document.body.dataset.ready), 'failed');
      assert.match(await message(page), /^Hru nelze načíst/);
      assert.deepEqual(await named(page), [], 'controls without a name');
      assert.equal(await page.$eval('#start', (b) => b.textContent), 'Spustit (Ctrl+S)');
      await page.context.close();
    } finally {
      await server.stop();
    }
  });
}

test('a sound bank cut short: said, and the game plays without the sounds it lacks', async () => {
  const bank = readFileSync(join(site, 'sounds.dat'));
  const server = await serve(siteWith('sounds.dat', bank.subarray(0, Math.floor(bank.length * 0.6) + 100)));
  try {
    // With its tones: the deal's tune asks for the items the bank lacks.
    const page = await visit(server.url, null, 'nosw&pause=0&seed=1');
    assert.match(await message(page), /^Zvuky hry se nenačetly celé/);
    await startGame(page);
    assert.deepEqual(page.failures, []);
    assert.equal(await page.$('#messagedialog[open]'), null, 'a failure was reported in the game');
    await page.context.close();
  } finally {
    await server.stop();
  }
});

for (const [what, lack, said, then] of [
  ['no Web Audio', () => { delete window.AudioContext; delete window.webkitAudioContext; },
   /^Tento prohlížeč neumí přehrávat zvuky/, null],
  // The voice is wanted only when the player switches it on.
  ['no Worker', () => { delete window.Worker; }, null, async (page) => {
    await key(page, 'r', 'Control');
    assert.match(await message(page), /^Vlastní hlas hry nelze spustit/);
    assert.equal(await page.$eval('#screenreader', (b) => b.getAttribute('aria-pressed')), 'true');
  }],
]) {
  test(`${what}: said in the page's language, and the game plays`, async () => {
    const server = await serve();
    try {
      // With its tones asked for, which are what Web Audio would play.
      const page = await visit(server.url, lack, 'nosw&pause=0&seed=1');
      if (said) assert.match(await message(page), said);
      if (then) await then(page);
      await startGame(page);
      assert.deepEqual(page.failures, []);
      await page.context.close();
    } finally {
      await server.stop();
    }
  });
}

test('the Content-Security-Policy: stated by the page, sent by the server, broken by nothing the page does', async () => {
  const server = await serve();
  try {
    const response = await fetch(server.url);
    const sent = response.headers.get('content-security-policy');
    assert.match(sent ?? '', /script-src 'self' 'wasm-unsafe-eval'/);
    const page = await visit(server.url);
    // The server says what the page says, and what only a header can: that no other site frames it.
    assert.equal(sent, `${await page.$eval('meta[http-equiv="Content-Security-Policy"]', (m) => m.content)}; frame-ancestors 'none'`);
    await startGame(page);
    // The page's voice: its worker, its WebAssembly and its worklet.
    await key(page, 'r', 'Control');
    await page.waitForFunction(() => kalvoPage.voice.node !== null, { timeout: 30000 });
    assert.equal(await page.evaluate(() => kalvoPage.voice.failed), null);
    assert.deepEqual(await page.evaluate(() => window.violations), []);
    assert.deepEqual(page.failures, []);
    await page.context.close();
  } finally {
    await server.stop();
  }
});
