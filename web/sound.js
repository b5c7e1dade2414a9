// The game's tones and sounds through Web Audio, from the desktop's own sound bank (sounds.dat: a tar
// archive whose members NAME.wav are the items). The runtime asks by name, as it asks the desktop's device.

const blockSize = 512;
// The audio output rests (its context suspended) after this long without a tone or speech: a running output
// keeps the audio thread waking every few milliseconds. A key wakes it at once.
const restAfterMs = 1000;

// The members of a tar archive as {name, bytes}; `cut` is set on the list when the archive ends before its
// end-of-archive block (a download cut short): the members before the cut are whole.
export function readTar(buffer) {
  const bytes = new Uint8Array(buffer);
  const members = [];
  members.cut = true;
  const text = (from, length) => {
    let end = from;
    while (end < from + length && bytes[end] !== 0) end++;
    return new TextDecoder('latin1').decode(bytes.subarray(from, end));
  };
  for (let at = 0; at + blockSize <= bytes.length;) {
    const name = text(at, 100);
    if (!name) {
      members.cut = false;
      break;
    }
    const size = parseInt(text(at + 124, 12).trim() || '0', 8);
    const type = String.fromCharCode(bytes[at + 156] || 48);
    const start = at + blockSize;
    if (!Number.isFinite(size)) throw new Error(`${name}: no tar member`);
    // A member that runs past the end was cut off with the rest.
    if (start + size > bytes.length) break;
    if (type === '0') members.push({ name, bytes: bytes.subarray(start, start + size) });
    at = start + Math.ceil(size / blockSize) * blockSize;
  }
  return members;
}

// A 16-bit PCM WAV file as {rate, channels: [Float32Array…]}.
export function readWave(bytes, where) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const tag = (at) => String.fromCharCode(...bytes.subarray(at, at + 4));
  if (bytes.length < 12 || tag(0) !== 'RIFF' || tag(8) !== 'WAVE') throw new Error(`${where}: not a WAV file`);
  let format = null;
  for (let at = 12; at + 8 <= bytes.length;) {
    const id = tag(at);
    const size = view.getUint32(at + 4, true);
    const body = at + 8;
    if (id === 'fmt ') {
      format = { code: view.getUint16(body, true), channels: view.getUint16(body + 2, true),
                 rate: view.getUint32(body + 4, true), bits: view.getUint16(body + 14, true) };
    } else if (id === 'data') {
      if (!format || format.code !== 1 || format.bits !== 16 || format.channels < 1 || format.channels > 2)
        throw new Error(`${where}: not 16-bit PCM`);
      const frames = Math.floor(Math.min(size, bytes.length - body) / (2 * format.channels));
      const channels = Array.from({ length: format.channels }, () => new Float32Array(frames));
      for (let i = 0; i < frames; i++)
        for (let c = 0; c < format.channels; c++)
          channels[c][i] = view.getInt16(body + 2 * (i * format.channels + c), true) / 32768;
      return { rate: format.rate, channels };
    }
    at = body + size + (size & 1);
  }
  throw new Error(`${where}: no sound data`);
}

export class Sound {
  constructor() {
    this.context = null;
    this.waves = new Map();   // name → {rate, channels}
    this.buffers = new Map(); // name → AudioBuffer, made once a context exists
    this.playing = new Map(); // name → Set of sources not yet ended
    this.chordTime = 0;
    this.onstart = null;      // a testing and measuring aid: told (name, when) at every start
    this.busy = () => false;  // whether someone else (the voice) is still sounding
    this.resting = false;
    this.restTimer = 0;
    this.partial = false;     // the bank was cut short: what it lacks is silence
  }

  // Whether the browser can play sound at all.
  available() { return !!(globalThis.AudioContext || globalThis.webkitAudioContext); }

  // Takes the bank's items; false when the bank was cut short (the items it lacks are then played as
  // silence, so that the game goes on). Throws for what is no bank.
  load(buffer) {
    const members = readTar(buffer);
    for (const member of members) {
      if (!member.name.endsWith('.wav')) continue;
      const name = member.name.replace(/^.*\//, '').slice(0, -4);
      this.waves.set(name, readWave(member.bytes, `sounds.dat: ${member.name}`));
    }
    if (this.waves.size === 0) throw new Error('sounds.dat holds no sound');
    this.partial = members.cut;
    return !members.cut;
  }

  // An AudioContext may start only after a gesture of the player's: the first key or click calls this.
  unlock() {
    if (!this.makeContext()) return;
    // On a phone, sound for playing: the ringer's silent switch does not mute the game.
    if (navigator.audioSession && navigator.audioSession.type !== 'playback') navigator.audioSession.type = 'playback';
    this.resting = false;
    // Suspended, or 'interrupted' (iOS, after a call or the background): the tap brings it back.
    if (this.context.state !== 'running' && this.context.state !== 'closed') this.context.resume();
    this.planRest();
  }

  // The context, made if there is none yet (it stays suspended until a key or click unlocks it). Its
  // latency is the smallest the device allows: every key's answer waits for it.
  makeContext() {
    if (!this.context) {
      const Context = globalThis.AudioContext || globalThis.webkitAudioContext;
      if (!Context) return null;
      this.context = new Context({ latencyHint: 0 });
    }
    return this.context;
  }

  // Something is about to sound: a resting output goes again.
  wake() {
    if (!this.context) return;
    if (this.resting) {
      this.resting = false;
      this.context.resume();
    }
    this.planRest();
  }

  planRest() {
    clearTimeout(this.restTimer);
    this.restTimer = setTimeout(() => {
      if (this.context.state !== 'running') return;
      if ([...this.playing.values()].some((set) => set.size > 0) || this.busy()) {
        this.planRest();
        return;
      }
      this.resting = true;
      this.context.suspend();
    }, restAfterMs);
  }

  has(name) { return this.partial || this.waves.has(name); }

  buffer(name) {
    let buffer = this.buffers.get(name);
    if (!buffer) {
      const wave = this.waves.get(name);
      buffer = new AudioBuffer({ length: wave.channels[0].length, numberOfChannels: wave.channels.length,
                                 sampleRate: wave.rate });
      wave.channels.forEach((data, c) => buffer.copyToChannel(data, c));
      this.buffers.set(name, buffer);
    }
    return buffer;
  }

  // The items of one chord start at one moment.
  beginChord() { this.chordTime = this.context ? this.context.currentTime : 0; }

  play(name, looped, rate, gain, lengthMs) {
    if (!this.context || !this.waves.has(name)) return;
    this.wake();
    const buffer = this.buffer(name);
    const source = new AudioBufferSourceNode(this.context, { buffer, loop: looped });
    if (rate > 0) source.playbackRate.value = rate / buffer.sampleRate;
    const volume = new GainNode(this.context, { gain });
    source.connect(volume).connect(this.context.destination);
    const when = Math.max(this.chordTime, this.context.currentTime);
    source.start(when);
    source.measured = looped && lengthMs > 0;
    if (source.measured) source.stop(when + lengthMs / 1000);
    let set = this.playing.get(name);
    if (!set) this.playing.set(name, (set = new Set()));
    set.add(source);
    source.onended = () => { set.delete(source); volume.disconnect(); };
    if (this.onstart) this.onstart(name, when, lengthMs);
  }

  isPlaying(name) {
    const set = this.playing.get(name);
    return !!set && set.size > 0;
  }

  // finish: the item's time is up; instances measured out to their length end by themselves.
  stop(name, finish) {
    const set = this.playing.get(name);
    if (!set || !this.context) return;
    for (const source of set) {
      if (finish && source.loop === true && source.measured) continue;
      try { source.stop(); } catch { /* not started or already stopped */ }
    }
  }
}
