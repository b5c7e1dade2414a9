// The page's own voice: the self-voicing mode switched by Ctrl+R and remembered, every print of a played game
// heard (recorded at the voice's output), a key cutting the speech at once, and the log region silent for
// screen readers meanwhile.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { mkdtempSync, readdirSync, rmSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { installRecorder, runs } from './recorder.mjs';
import { key, launch, openGame, reopen, serve, site } from './support.mjs';

let server;
let browser;
before(async () => {
  server = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

// Every text the page hands its voice, and when each first sounded.
async function listen(page) {
  await page.evaluate(() => {
    window.heard = { texts: [], sounding: new Set(), prints: [], ends: new Map() };
    const voice = kalvoPage.voice;
    const speak = voice.speak.bind(voice);
    voice.speak = (text, lang) => { speak(text, lang); heard.texts.push({ id: voice.last, text, lang, at: performance.now() }); };
    const end = voice.end.bind(voice);
    voice.end = () => { if (voice.speaking) heard.ends.set(voice.speaking, performance.now()); end(); };
    voice.onsounding = (id) => heard.sounding.add(id);
    kalvoPage.onprint = (text) => heard.prints.push(text);
  });
}

// The game waits for a key, its speech is over and the player has played it out.
async function quiet(page) {
  await page.waitForFunction(() => kalvoPage.waitingForPlayer() && kalvoPage.voice.speaking === 0 &&
    heard.texts.every((t) => heard.sounding.has(t.id) || !/\p{L}|\p{N}/u.test(t.text)), { timeout: 60000, polling: 20 });
}

// The live regions of the page as a screen reader gets them, with their text.
async function liveRegions(page) {
  const session = await page.createCDPSession();
  const { nodes } = await session.send('Accessibility.getFullAXTree');
  await session.detach();
  const live = (node) => (node.properties || []).some((p) => p.name === 'live' && p.value.value !== 'off');
  return nodes.filter(live).map((node) => node.role?.value);
}

test('a first visit leaves speech to the screen reader; Ctrl+R switches to the page voice and back, remembered', async () => {
  const voiceData = () => server.sent.filter(([path]) => path === '/voice-data.tar.gz').length;
  const page = await openGame(browser, server.url);
  try {
    assert.equal(voiceData(), 0, 'the voice is fetched only when it is switched on');
    assert.deepEqual(await page.$eval('#log', (log) => [log.getAttribute('role'), log.getAttribute('aria-live')]), ['log', 'polite']);
    assert.equal(await page.evaluate(() => kalvoPage.voice.worker), null, 'no voice is loaded for a screen reader user');
    await page.evaluate(() => { window.stayed = true; });
    await key(page, 'KeyR', 'Control');
    await page.waitForFunction(() => kalvoPage.voice.ready !== null);
    await page.evaluate(() => kalvoPage.voice.ready);
    assert.equal(await page.evaluate(() => kalvoPage.voice.failed), null);
    assert.equal(voiceData(), 1);
    assert.deepEqual(await page.$eval('#log', (log) => [log.getAttribute('role'), log.getAttribute('aria-live')]), [null, 'off']);
    assert.equal(await page.$eval('#screenreader', (b) => b.getAttribute('aria-pressed')), 'false');
    assert.equal(await page.evaluate(() => window.stayed), true, 'Ctrl+R did not reload the page');
    await reopen(page);
    assert.equal(await page.evaluate(() => kalvoPage.api.screenreader()), 0, 'the choice is remembered');
    assert.deepEqual(await liveRegions(page), []);
    await key(page, 'KeyR', 'Control');
    assert.deepEqual(await page.$eval('#log', (log) => [log.getAttribute('role'), log.getAttribute('aria-live')]), ['log', 'polite']);
    assert.deepEqual(page.failures, []);
  } finally {
    await page.close();
  }
});

test('in the self-voicing mode every print of a game is heard, and the log is no live region', async (t) => {
  // A browser context of its own: the stored settings of the test before do not reach it.
  const context = await browser.createBrowserContext();
  const page = await openGame(context, server.url, { query: 'nosw&pause=0&seed=11', settings: '[access]\nscreenreader=0\n' });
  try {
    await page.evaluate(() => kalvoPage.voice.ready);
    await installRecorder(page);
    await listen(page);
    await key(page, 'KeyS', 'Control');
    await quiet(page);
    // Turns: the card told, a move along the hand, a card laid (or refused), the pile asked for.
    for (const name of ['KeyK', 'ArrowRight', 'KeyK', 'Enter', 'KeyS', 'ArrowLeft', 'KeyK']) {
      await key(page, name);
      await quiet(page);
    }
    const { texts, prints, sounding, record, ends } = await page.evaluate(() =>
      ({ ...heard, sounding: [...heard.sounding], ends: [...heard.ends], record: recorded }));
    const sounds = runs(record, 100);
    const soundMs = sounds.reduce((sum, [start, end]) => sum + ((end ?? start) - start), 0) * 1000 / record.rate;
    const printed = prints.map((text) => text.trim()).filter(Boolean);
    t.diagnostic(`${printed.length} prints, ${Math.round(soundMs)} ms of sound: ${printed.join(' | ')}`);
    assert.ok(printed.length >= 8, `a game was played: ${JSON.stringify(printed)}`);
    assert.deepEqual(texts.map((t) => t.text.trim()), printed, 'each print went to the voice, once, in order');
    for (const t of texts) {
      if (/\p{L}|\p{N}/u.test(t.text)) assert.ok(sounding.includes(t.id), `"${t.text}" was heard`);
    }
    // As on the desktop, the game goes on only once a print has been said (or a key cut it).
    const endOf = new Map(ends);
    for (let i = 0; i + 1 < texts.length; i++) {
      assert.ok(endOf.has(texts[i].id) && texts[i + 1].at >= endOf.get(texts[i].id),
        `"${texts[i + 1].text}" waited for "${texts[i].text}" to end`);
    }
    // The shortest print, a number, takes a third of a second to say.
    assert.ok(soundMs >= 200 * printed.length, `${Math.round(soundMs)} ms of sound for ${printed.length} prints`);
    assert.deepEqual(await liveRegions(page), [], 'no live region for the screen reader');
    assert.deepEqual(page.failures, []);
  } finally {
    await context.close();
  }
});

// The figure (key → silence, median of several) is the benchmark's (bench/web.mjs); here every key must
// silence the text, which would go on for seconds, far sooner than a text's own pause.
const cutLimitMs = 100;

test('a key cuts the speech at once', async (t) => {
  const context = await browser.createBrowserContext();
  const page = await openGame(context, server.url, { settings: '[access]\nscreenreader=0\n' });
  try {
    await page.evaluate(() => kalvoPage.voice.ready);
    await installRecorder(page);
    await listen(page);
    const cuts = [];
    // The speech is cut 100 ms into a text that has no pause of its own.
    const text = 'Karetní hra Kalvo šedesát rozdává karty hráči i počítači a hraje s nimi dokud někdo neprohraje';
    for (let i = 0; i < 9; i++) {
      await page.evaluate((text) => kalvoPage.api.say(text), text);
      const id = await page.evaluate(() => kalvoPage.voice.last);
      await page.waitForFunction((id) => heard.sounding.has(id), { polling: 5 }, id);
      await page.waitForFunction(() => recorded.changes.at(-1).type === 'sound' &&
        performance.now() - recorded.changes.at(-1).at > 100, { polling: 5 });
      // Shift or Control alone, keys the game answers with nothing but silence.
      await page.keyboard.press(i % 2 ? 'Control' : 'Shift');
      await page.waitForFunction(() => kalvoPage.voice.speaking === 0).catch(async (failure) => {
        // What the page was doing, for the one who looks into a key that silenced nothing.
        const state = await page.evaluate(() => ({ speaking: kalvoPage.voice.speaking, last: kalvoPage.voice.last,
          focus: document.activeElement?.id, messages: kalvoPage.messages, keys: recorded.keys.slice(-2) }));
        throw new Error(`${failure.message}: ${JSON.stringify(state)}`);
      });
      // (The recorder put keyToSilence into the page.)
      const cut = await page.waitForFunction(() => keyToSilence(recorded, recorded.keys.at(-1).at, 100),
                                             { polling: 20, timeout: 10000 }).catch(async (failure) => {
        // What the output did around the key, for the one who looks into a silence never heard.
        const state = await page.evaluate(() => ({ keys: recorded.keys.slice(-2), changes: recorded.changes.slice(-6),
          context: kalvoPage.voice.node.context.state, speaking: kalvoPage.voice.speaking }));
        throw new Error(`${failure.message}: ${JSON.stringify(state)}`);
      });
      cuts.push(await cut.jsonValue());
    }
    cuts.sort((a, b) => a - b);
    t.diagnostic(`key → silence at the voice's output: ${cuts.map((c) => c.toFixed(1)).join(', ')} ms`);
    assert.ok(cuts.at(-1) < cutLimitMs, `key → silence ${cuts.map((c) => c.toFixed(1)).join(', ')} ms`);
    assert.deepEqual(page.failures, []);
  } finally {
    await context.close();
  }
});

test('the page voice says the dialogs and the review as the desktop program does', async () => {
  const context = await browser.createBrowserContext();
  const page = await openGame(context, server.url, { query: 'nosw&pause=0&seed=3', settings: '[access]\nscreenreader=0\n' });
  try {
    await page.evaluate(() => kalvoPage.voice.ready);
    await listen(page);
    const said = async (action) => {
      const from = await page.evaluate(() => heard.texts.length);
      await action();
      return page.evaluate((from) => heard.texts.slice(from).map((t) => t.text), from);
    };
    // The voice dialog: its title and the voice; a voice chosen; a track bar and its value, set at once.
    assert.deepEqual(await said(async () => {
      await key(page, 'KeyH', 'Control');
      await page.waitForSelector('#voicedialog[open]');
    }), ['Nastavení hlasu', 'Hlasy Czech']);
    assert.deepEqual(await said(() => key(page, 'ArrowDown')), ['English (Great Britain)']);
    assert.deepEqual(await said(() => key(page, 'Tab')), ['Rychlost 175']);
    assert.deepEqual(await said(() => key(page, 'ArrowRight')), ['176']);
    // Cancelled: the stored voice and speed come back.
    await key(page, 'Escape');
    await page.waitForSelector('#voicedialog:not([open])');
    // The dialog's close event, which restores the voice, comes a task after the dialog has closed.
    await page.waitForFunction(() => kalvoPage.api.voicebar(0) === '80 450 175');
    assert.equal(await page.evaluate(() => kalvoPage.api.voiceselected()), 0);
    // The review: its title, a line, a character, and its end when it closes.
    await key(page, 'KeyS', 'Control');
    await page.waitForFunction(() => heard.texts.some((t) => t.text === 'Rozdávám.'), { timeout: 60000 });
    await page.waitForFunction(() => kalvoPage.waitingForPlayer() && kalvoPage.voice.speaking === 0, { timeout: 90000 });
    const lines = await page.evaluate(() => kalvoPage.screenText.split('\n').map((l) => l.trimEnd()).filter(Boolean));
    assert.deepEqual(await said(async () => {
      await key(page, 'ArrowUp');
      await page.waitForSelector('#reviewdialog[open]');
    }), ['Obrazovka']);
    assert.deepEqual(await said(() => key(page, 'ArrowUp')), [lines.at(-2)]);
    assert.deepEqual(await said(() => key(page, 'Home')), [lines.at(-2)[0]]);
    // Up to the top and past it: the edge's click sounds from the key's handler, which can hold no wait.
    for (let i = 0; i < 26; i++) await key(page, 'ArrowUp');
    assert.equal(await page.$('#messagedialog[open]'), null, 'no failure was reported');
    // The page's shortcuts stay the page's in the review: Ctrl+R reloads nothing.
    await page.evaluate(() => addEventListener('keydown', (e) => {
      if (e.key === 'r') window.reloadKept = e.defaultPrevented;
    }, { capture: true }));
    await key(page, 'KeyR', 'Control');
    assert.equal(await page.evaluate(() => window.reloadKept), true);
    // Its end is said once the dialog has closed, a task later: waited for.
    assert.deepEqual(await said(async () => {
      const from = await page.evaluate(() => heard.texts.length);
      await key(page, 'Escape');
      await page.waitForSelector('#reviewdialog:not([open])');
      await page.waitForFunction((from) => heard.texts.length > from, {}, from);
    }), ['konec obrazovky']);
    assert.deepEqual(page.failures, []);
  } finally {
    await context.close();
  }
});

test('with a screen reader named beside it the page voice keeps to the game: dialogs and the review are the reader\'s', async () => {
  const context = await browser.createBrowserContext();
  const game = await openGame(context, server.url, { query: 'nosw&pause=0&seed=3', settings: '[access]\nscreenreader=0\n' });
  try {
    await game.evaluate(() => localStorage.setItem('kalvo.readerbeside', '1'));
    await reopen(game);
    await game.evaluate(() => kalvoPage.voice.ready);
    await listen(game);
    await key(game, 'KeyH', 'Control');
    await game.waitForSelector('#voicedialog[open]');
    assert.equal(await game.$eval('#readerbeside', (box) => box.checked), true, 'the choice is shown');
    await key(game, 'ArrowDown');
    await key(game, 'Tab');
    await key(game, 'Escape');
    await game.waitForSelector('#voicedialog:not([open])');
    await key(game, 'KeyS', 'Control');
    await game.waitForFunction(() => heard.texts.some((t) => t.text === 'Rozdávám.'), { timeout: 60000 });
    await game.waitForFunction(() => kalvoPage.waitingForPlayer() && kalvoPage.voice.speaking === 0, { timeout: 90000 });
    const from = await game.evaluate(() => heard.texts.length);
    await key(game, 'ArrowUp');
    await game.waitForSelector('#reviewdialog[open]');
    await key(game, 'ArrowUp');
    await key(game, 'Escape');
    await game.waitForSelector('#reviewdialog:not([open])');
    await key(game, 'KeyS');
    await game.waitForFunction((n) => heard.texts.length > n, {}, from);
    await quiet(game);
    const texts = await game.evaluate(() => heard.texts.map((t) => t.text));
    assert.ok(!texts.some((text) => /Nastavení hlasu|English|Rychlost|Obrazovka|konec obrazovky/.test(text)),
              `the voice read a window: ${JSON.stringify(texts)}`);
    assert.match(texts.at(-1), /^\d+$/, 'the pile\'s total is the voice\'s');
  } finally {
    await context.close();
  }
});

test('a voice that cannot start hands the speech to the screen reader for the visit and says why', async () => {
  // The site without its voice data, as a player offline before the voice was ever fetched meets it.
  const folder = mkdtempSync(join(tmpdir(), 'kalvo-novoice-'));
  for (const name of readdirSync(site)) if (name !== 'voice-data.tar.gz') symlinkSync(join(site, name), join(folder, name));
  const bare = await serve(folder);
  const context = await browser.createBrowserContext();
  try {
    const page = await openGame(context, bare.url, { settings: '[access]\nscreenreader=0\n' });
    await page.waitForSelector('#messagedialog[open]');
    assert.match(await page.$eval('#messagetext', (p) => p.textContent), /^Vlastní hlas hry nelze spustit/);
    assert.equal(await page.evaluate(() => kalvoPage.api.screenreader()), 1);
    assert.deepEqual(await page.$eval('#log', (log) => [log.getAttribute('role'), log.getAttribute('aria-live')]), ['log', 'polite']);
    assert.match(await page.evaluate(() => localStorage.getItem('kalvo.ini')), /screenreader=0/, 'the choice is kept');
  } finally {
    await context.close();
    await bare.stop();
    rmSync(folder, { recursive: true, force: true });
  }
});
