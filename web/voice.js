// The page's own voice: eSpeak NG in a worker, played by an AudioWorklet in the sound's audio context.
// Loaded the first time the self-voicing mode is on. Tells the game when the text it is waiting for ends.
const voiceFiles = { worker: 'voice-worker.js', worklet: 'voice-worklet.js', data: 'voice-data.tar.gz' };
// A text not heard this long after the voice was ready will not be: the player has stalled (no audio device,
// an output the browser keeps suspended). The game is not kept waiting for it. Once a text sounds, the
// player's own report of its end is awaited, however slow the speech.
const unheardAfterMs = 3000;

export class Voice {
  constructor(sound) {
    this.sound = sound;
    this.worker = null;
    this.node = null;
    this.last = 0;        // the id of the last text handed over
    this.speaking = 0;    // the id of the text whose end the game waits for; 0: none
    this.timer = 0;
    this.failed = null;   // why the voice cannot speak
    this.onended = null;  // told when the text the game waits for has ended
    this.onfailure = null;
    this.onsounding = null; // a measuring aid: told (id, when) as a text's first audible sample leaves the player
    this.ready = null;
    this.values = {};     // speed, pitch and volume as the game last set them; the worker gets them at its start
    this.playing = new Set(); // the texts the player has not reported ended
    sound.busy = () => this.playing.size > 0;
  }

  // Starts the worker, and the player once the worker says at which rate it speaks.
  load() {
    if (this.ready) return this.ready;
    if (typeof Worker === 'undefined' || typeof AudioWorkletNode === 'undefined') {
      // Told once the switch that asked for the voice has done its work, as a voice that fails to load is.
      this.ready = Promise.resolve().then(() => this.fail('this browser runs no worker or audio worklet'));
      return this.ready;
    }
    const channel = new MessageChannel();
    this.worker = new Worker(voiceFiles.worker);
    this.worker.onerror = (event) => this.fail(event.message || voiceFiles.worker);
    const loaded = new Promise((resolve, reject) => {
      this.worker.onmessage = ({ data }) => {
        if (data.type === 'ready') resolve(data.sampleRate);
        else if (data.type === 'error') reject(new Error(data.message));
      };
    });
    this.worker.postMessage({ type: 'init', data: voiceFiles.data, port: channel.port2 }, [channel.port2]);
    this.worker.postMessage({ type: 'set', ...this.values });
    const context = this.sound.makeContext();
    const module = context && context.audioWorklet ? context.audioWorklet.addModule(voiceFiles.worklet)
                                                   : Promise.reject(new Error('AudioWorklet'));
    this.ready = Promise.all([loaded, module])
      .then(([sourceRate]) => this.connect(context, channel.port1, sourceRate))
      .catch((error) => this.fail(error.message));
    return this.ready;
  }

  connect(context, port, sourceRate) {
    this.node = new AudioWorkletNode(context, 'voice-player', {
      numberOfInputs: 0, outputChannelCount: [1], processorOptions: { sourceRate } });
    this.node.port.onmessage = ({ data }) => {
      if (data.type === 'ended') {
        this.playing.delete(data.id);
        this.ended(data.id);
      } else if (data.type === 'sounding') {
        if (data.id === this.speaking) clearTimeout(this.timer);
        if (this.onsounding) this.onsounding(data.id, performance.now());
      }
    };
    this.node.port.postMessage({ type: 'connect', port }, [port]);
    this.node.connect(context.destination);
  }

  fail(message) {
    if (this.failed) return;
    this.failed = message;
    this.playing.clear();
    this.end();
    if (this.onfailure) this.onfailure(message);
  }

  speak(text, lang) {
    if (!this.ready) this.load();
    this.last += 1;
    this.speaking = this.last;
    clearTimeout(this.timer);
    const id = this.last;
    // A voice that failed, or cannot even start, ends the text at once: the game never waits for it.
    if (this.failed || !this.worker) {
      queueMicrotask(() => this.ended(id));
      return;
    }
    this.playing.add(id);
    this.sound.wake();
    this.worker.postMessage({ type: 'speak', id, text, lang });
    this.ready.then(() => {
      if (this.speaking === id) this.timer = setTimeout(() => this.ended(id), unheardAfterMs);
    });
  }

  // Everything queued and playing stops at once; the text the game waits for ends now.
  cancel() {
    if (this.node) this.node.port.postMessage({ type: 'cancel', upTo: this.last });
    if (this.worker) this.worker.postMessage({ type: 'cancel' });
    // A text handed over right after the cancel (the key's answer) is not ended by it.
    const id = this.speaking;
    if (id) queueMicrotask(() => this.ended(id));
  }

  set(values) {
    Object.assign(this.values, values);
    if (this.worker) this.worker.postMessage({ type: 'set', ...values });
  }

  ended(id) {
    if (id === this.speaking) this.end();
  }

  end() {
    clearTimeout(this.timer);
    if (!this.speaking) return;
    this.speaking = 0;
    if (this.onended) this.onended();
  }
}
