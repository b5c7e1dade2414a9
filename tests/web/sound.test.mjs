// The page's tones, rendered by the browser's own Web Audio: each sounds for its asked length, a chord's
// items start together, and a stop cuts a tone at once. Rendered offline, so the samples are exact.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launch, serve } from './support.mjs';

let server;
let browser;
let page;
before(async () => {
  server = await serve();
  browser = await launch();
  page = await browser.newPage();
  await page.goto(`${server.url}?nosw`);
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

const rate = 48000;

// Plays the items into an offline context and returns the runs of sound: [start, end] in ms.
async function render(items, cutAtMs = null) {
  return page.evaluate(async (items, cutAtMs, rate) => {
    const { Sound } = await import('./sound.js');
    const sound = new Sound();
    sound.load(await (await fetch('sounds.dat')).arrayBuffer());
    const context = new OfflineAudioContext(1, rate, rate);
    sound.context = context;
    sound.beginChord();
    for (const [name, hz, lengthMs] of items) sound.play(name, true, 64 * hz, 1, lengthMs);
    if (cutAtMs !== null) {
      context.suspend(cutAtMs / 1000).then(() => {
        for (const [name] of items) sound.stop(name, false);
        context.resume();
      });
    }
    const data = (await context.startRendering()).getChannelData(0);
    // A run of sound ends where no sample is heard for 2 ms.
    const runs = [];
    const quiet = rate / 500;
    let start = -1;
    let last = -1;
    for (let i = 0; i < data.length; i++) {
      if (Math.abs(data[i]) < 1e-4) continue;
      if (start < 0 || i - last > quiet) {
        if (start >= 0) runs.push([start, last + 1]);
        start = i;
      }
      last = i;
    }
    if (start >= 0) runs.push([start, last + 1]);
    return runs.map(([a, b]) => [(a * 1000) / rate, (b * 1000) / rate]);
  }, items, cutAtMs, rate);
}

const tolerance = 5;

test('a tone sounds for its asked length', async () => {
  for (const lengthMs of [37, 120, 400]) {
    const runs = await render([['snd13', 440, lengthMs]]);
    assert.equal(runs.length, 1, `one run for ${lengthMs} ms: ${JSON.stringify(runs)}`);
    const [[start, end]] = runs;
    assert.ok(start < tolerance, `starts at ${start} ms`);
    assert.ok(Math.abs(end - start - lengthMs) <= tolerance, `${lengthMs} ms asked, ${end - start} ms heard`);
  }
});

test('the items of a chord start and end together', async () => {
  const runs = await render([['snd13', 440, 200], ['snd23', 550, 200], ['snd33', 660, 200]]);
  assert.equal(runs.length, 1, JSON.stringify(runs));
  assert.ok(Math.abs(runs[0][1] - runs[0][0] - 200) <= tolerance, JSON.stringify(runs));
});

test('a stop cuts a tone short at once', async () => {
  const runs = await render([['snd13', 440, 500]], 100);
  assert.equal(runs.length, 1, JSON.stringify(runs));
  assert.ok(Math.abs(runs[0][1] - 100) <= tolerance, `cut at 100 ms, heard until ${runs[0][1]} ms`);
});
