// A whole game in the browser, played with keys: every print reaches the log region, in order, once; the
// level it leaves survives a reload.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { complevel, key, launch, lastLine, logLines, openGame, playerlevel, reopen, screenLines, serve,
         settled, waitForLine } from './support.mjs';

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

// The game's screen scrolls; snapshots taken after each answer are joined where they overlap (the last
// line may have grown since).
function joinScreens(history, snapshot) {
  const shown = [...snapshot];
  while (shown.length && shown.at(-1) === '') shown.pop();
  for (let k = Math.min(history.length, shown.length); k > 0; k--) {
    const tail = history.slice(history.length - k);
    const same = tail.every((line, i) => (i === k - 1 ? shown[i].startsWith(line) : shown[i] === line));
    if (same) return history.slice(0, history.length - k).concat(shown);
  }
  return history.concat(shown);
}

// Spacing aside (the log carries each print as printed; the screen breaks lines): the same characters.
const letters = (text) => text.replace(/[\s.,;?]/g, '');

test('a whole game: every print in the log region, in order, once; the level kept after a reload', async () => {
  const page = await openGame(browser, server.url, { query: 'nosw&pause=0&seed=1',
                                                     settings: '[environment]\r\nlanguage=2000\r\n' });
  let history = [];
  const snapshot = async () => { history = joinScreens(history, await screenLines(page)); };

  await key(page, 's', 'Control');
  await waitForLine(page, /^You start$|^I start$/, 90000);
  await settled(page);
  await snapshot();
  const replay = 'Do you want to hear a replay of the game just finished?';
  let tries = 0;
  for (let move = 0; move < 150 && (await lastLine(page)) !== replay; move++) {
    switch (await lastLine(page)) {
    case 'You cannot play this card now.':
      tries++;
      for (let i = 0; i < tries; i++) await key(page, 'ArrowRight');
      break;
    case "This card can't be played on that.":
      await key(page, 'ArrowRight');
      break;
    default:
      tries = 0;
    }
    await key(page, 'Enter');
    await settled(page);
    await snapshot();
  }
  assert.equal(await lastLine(page), replay, 'the game did not end');
  await key(page, 'n');
  await waitForLine(page, /^Do you want to play on\?$/);
  await key(page, 'n');
  await waitForLine(page, /^Do you want to keep our mud levels in memory\?$/);
  await key(page, 'y');
  await waitForLine(page, /^ready$/);
  await snapshot();

  const log = await logLines(page);
  assert.ok(log.length > 40, `a whole game prints more than ${log.length} lines`);
  assert.equal(letters(log.join('')), letters(history.join('')), 'the log region differs from the screen');
  assert.deepEqual(page.failures, []);

  // The loser sank one level; the page keeps it through a reload, and the game finds it there.
  const levels = () => page.evaluate((a, b) => {
    const image = kalvoPage.m.FS.readFile('/home/kalvo/ram.dat');
    return image[a] + image[b];
  }, complevel, playerlevel);
  assert.equal(await levels(), 1);
  await reopen(page);
  assert.equal(await levels(), 1);
  assert.deepEqual(await logLines(page), [], 'a reloaded page starts with an empty log');
  await page.close();
});
