'use strict';
// The page's own voice, off the page's thread: eSpeak NG (WebAssembly) synthesises here, and every chunk of
// samples goes straight to the player in the audio thread the moment eSpeak has made it.
//
// In:  {type:'init', data, port}   data: the voice data archive's address; port: the player's end
//      {type:'speak', id, text, lang}   id rises with every text; lang 'cs', 'en' or 'sk'
//      {type:'set', rate, pitch, volume}   words a minute 80..450, pitch 0..100, volume 0..100
//      {type:'cancel'}   drops every text not yet synthesised (a long text goes a sentence at a time)
// Out, to the player: {type:'pcm', id, samples (Float32Array at the voice's rate)}, {type:'end', id}
// Out, to the page: {type:'ready', sampleRate}, {type:'error', message}

importScripts('espeak.js');

const root = '/voice';
// The length of the chunks eSpeak hands over; it makes none shorter than 49 ms.
const chunkMs = 50;
// Texts longer than this are synthesised a sentence at a time, so that a cancel is seen between them.
const splitLength = 200;
let engine = null;
let out = null;
let voice = '';
const wanted = { rate: 175, pitch: 50, volume: 100 };
const applied = {};
const queue = [];
let utterance = 0;
let leading = false;

// One task per sentence, so that a cancel that comes meanwhile is seen before the next. A MessageChannel
// turn is not held back as a timer is.
const turn = new MessageChannel();
let scheduled = false;
turn.port1.onmessage = () => { scheduled = false; speakNext(); };
const schedule = () => { if (!scheduled && queue.length && engine) { scheduled = true; turn.port2.postMessage(0); } };

onmessage = ({ data: message }) => {
  switch (message.type) {
    case 'init':
      out = message.port;
      start(message.data).catch((error) => postMessage({ type: 'error', message: String(error && error.message || error) }));
      break;
    case 'speak': queue.push(...sentences(message)); schedule(); break;
    case 'set': for (const key of ['rate', 'pitch', 'volume']) if (key in message) wanted[key] = message[key]; break;
    case 'cancel':
      // The ends of the dropped texts still go out: the player reports each text's end once.
      for (const part of queue.splice(0)) if (part.last) out.postMessage({ type: 'end', id: part.id });
      break;
  }
};

async function start(data) {
  const archive = fetch(data).then((response) => {
    if (!response.ok) throw new Error(`${data}: ${response.status}`);
    // The archive is gzipped by the build, whatever the server does.
    return new Response(response.body.pipeThrough(new DecompressionStream('gzip'))).arrayBuffer();
  });
  const module = await createEspeak({ onChunk: deliver });
  for (const [name, bytes] of untar(new Uint8Array(await archive))) {
    module.FS.mkdirTree(`${root}/${name.replace(/\/[^/]*$/, '')}`);
    module.FS.writeFile(`${root}/${name}`, bytes);
  }
  engine = module;
  check(call('kv_init', root, chunkMs), 'init');
  // Fresh WebAssembly code runs several times slower at first: one short text, thrown away, makes the
  // player's first one quick.
  utterance = -1;
  say('cs', 'Karta 18.');
  postMessage({ type: 'ready', sampleRate: module._kv_sample_rate() });
  schedule();
}

function sentences({ id, text, lang }) {
  // Only a full stop, ! or ? before a capital or a digit cuts, so abbreviations stay whole.
  const parts = text.length > splitLength ? text.split(/(?<=[.!?])\s+(?=[\p{Lu}\p{N}])/u) : [text];
  return parts.map((part, i) => ({ id, lang, text: part, first: i === 0, last: i === parts.length - 1 }));
}

function speakNext() {
  const part = queue.shift();
  if (!part) return;
  utterance = part.id;
  leading = part.first;
  try {
    // Each sentence but the last ends with the sentence pause, so the rhythm is the whole text's.
    say(part.lang, part.text, !part.last);
  } catch (error) {
    postMessage({ type: 'error', message: String(error && error.message || error) });
  }
  if (part.last) out.postMessage({ type: 'end', id: part.id });
  schedule();
}

function say(lang, text, endPause = false) {
  if (lang !== voice) { check(call('kv_set_voice', lang), `voice ${lang}`); voice = lang; }
  for (const key of ['rate', 'pitch', 'volume']) {
    if (applied[key] !== wanted[key]) engine[`_kv_set_${key}`]((applied[key] = wanted[key]));
  }
  check(call('kv_synth', text, endPause ? 1 : 0), 'synth');
}

// Called by eSpeak, inside kv_synth, for each buffer it has filled.
function deliver(pointer, count) {
  if (utterance < 0) return 0;
  let source = engine.HEAP16.subarray(pointer >> 1, (pointer >> 1) + count);
  // eSpeak opens a text that starts with a stop (k, t, p) with 49 ms of exact zeros: only a delay.
  if (leading) {
    const start = source.findIndex((sample) => sample !== 0);
    if (start < 0) return 0;
    source = source.subarray(start);
    leading = false;
  }
  const samples = new Float32Array(source.length);
  for (let i = 0; i < source.length; i++) samples[i] = source[i] / 32768;
  out.postMessage({ type: 'pcm', id: utterance, samples }, [samples.buffer]);
  return 0;
}

function call(name, text, ...rest) {
  const size = engine.lengthBytesUTF8(text) + 1;
  const pointer = engine._malloc(size);
  engine.stringToUTF8(text, pointer, size);
  try { return engine[`_${name}`](pointer, ...rest); } finally { engine._free(pointer); }
}

function check(status, what) {
  if (status !== 0) throw new Error(`eSpeak NG ${what}: status 0x${(status >>> 0).toString(16)}`);
}

// The archive's members as [name, bytes]; it holds regular files only.
function untar(bytes) {
  const text = (from, length) => new TextDecoder().decode(bytes.subarray(from, from + length)).replace(/\0.*$/s, '');
  const files = [];
  for (let at = 0; at + 512 <= bytes.length && bytes[at] !== 0;) {
    const size = parseInt(text(at + 124, 12).trim(), 8) || 0;
    const prefix = text(at + 345, 155);
    const name = (prefix ? `${prefix}/` : '') + text(at, 100);
    const type = text(at + 156, 1);
    if (type === '0' || type === '') files.push([name, bytes.slice(at + 512, at + 512 + size)]);
    at += 512 + Math.ceil(size / 512) * 512;
  }
  return files;
}
