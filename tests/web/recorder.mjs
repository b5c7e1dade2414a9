// A recorder of what the page's voice plays: an AudioWorklet (recorder-worklet.js) behind the voice's player
// that reports each change between sound and silence as it happens, with the context's frame and the page's time of receipt,
// and the keys' times. Installed into the page by the tests and the benchmark.
export async function installRecorder(page) {
  // The measure below, defined in the page once, here: the page's policy lets no script of its own make a
  // function from text, and a wait's later polls run as the page's own script.
  await page.evaluate((source) => { window.keyToSilence = new Function(`return ${source}`)(); }, keyToSilence.toString());
  await page.evaluate(async () => {
    const voice = kalvoPage.voice;
    await voice.ready;
    const context = voice.node.context;
    // Served beside the site by the tests' server (support.mjs): the page's own policy allows no other script.
    await context.audioWorklet.addModule('/tests/recorder-worklet.js');
    const recorder = new AudioWorkletNode(context, 'kalvo-recorder', { outputChannelCount: [1] });
    window.recorded = { rate: context.sampleRate, outputLatency: context.outputLatency || 0, changes: [], keys: [] };
    recorder.port.onmessage = ({ data }) => recorded.changes.push({ ...data, at: performance.now() });
    voice.node.connect(recorder).connect(context.destination);
    addEventListener('keydown', (e) => recorded.keys.push({ key: e.key, at: e.timeStamp }), { capture: true });
  });
}

// The runs of sound as [first frame, frame after the last], runs closer than gapMs joined.
export function runs({ rate, changes }, gapMs) {
  const gap = (gapMs * rate) / 1000;
  const out = [];
  for (const change of changes) {
    if (change.type === 'sound') {
      if (out.length && out.at(-1)[1] !== null && change.frame - out.at(-1)[1] < gap) out.at(-1)[1] = null;
      else out.push([change.frame, null]);
    } else if (out.length) {
      out.at(-1)[1] = change.frame;
    }
  }
  return out;
}

// From a key (its time) to the moment the voice fell silent for at least quietMs: the first change to
// silence that no sound follows within quietMs, received after the key or still lasting at it (a key that
// lands in a pause of the speech counts 0). A silence with nothing after it counts once it has lasted
// quietMs. Null: none yet.
export function keyToSilence({ rate, changes }, keyAt, quietMs) {
  for (let i = 0; i < changes.length; i++) {
    const change = changes[i];
    const next = changes[i + 1];
    if (change.type !== 'quiet' || (next && next.at < keyAt)) continue;
    const lasted = next ? ((next.frame - change.frame) * 1000) / rate >= quietMs
                        : performance.now() - Math.max(change.at, keyAt) >= quietMs;
    if (lasted) return Math.max(0, change.at - keyAt);
    if (!next) return null;
  }
  return null;
}
