// The page's own voice: eSpeak NG in a worker, played by an AudioWorklet in the sound's audio context.
// Loaded the first time the self-voicing mode is on. Tells the game when the text it is waiting for ends.
const voiceFiles = { worker: 'voice-worker.js', worklet: 'voice-worklet.js', data: 'voice-data.tar.gz' };
// A text whose end never comes (no audio device, a player that stalled) ends after the time the slowest
// speech would take, so that the game never waits for good.
const deadline = (text) => 1500 + 150 * text.length;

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
    this.playing = new Set(); // the texts the player has not reported ended
    sound.busy = () => this.playing.size > 0;
  }

  // Starts the worker at once and the player as soon as an audio context exists.
  load() {
    if (this.ready) return this.ready;
    const channel = new MessageChannel();
    this.worker = new Worker(voiceFiles.worker);
    this.worker.onerror = (event) => this.fail(event.message || voiceFiles.worker);
    const loaded = new Promise((resolve, reject) => {
      this.worker.onmessage = ({ data }) => {
        if (data.type === 'ready') resolve();
        else if (data.type === 'error') reject(new Error(data.message));
      };
    });
    this.worker.postMessage({ type: 'init', data: voiceFiles.data, port: channel.port2 }, [channel.port2]);
    this.ready = Promise.all([loaded, this.connect(channel.port1)]).catch((error) => this.fail(error.message));
    return this.ready;
  }

  async connect(port) {
    const context = this.sound.context || this.sound.makeContext();
    if (!context || !context.audioWorklet) throw new Error('AudioWorklet');
    await context.audioWorklet.addModule(voiceFiles.worklet);
    this.node = new AudioWorkletNode(context, 'voice-player', {
      numberOfInputs: 0, outputChannelCount: [1], processorOptions: { sourceRate: 22050 } });
    this.node.port.onmessage = ({ data }) => {
      if (data.type === 'ended') {
        this.playing.delete(data.id);
        this.ended(data.id);
      }
      else if (data.type === 'sounding' && this.onsounding) this.onsounding(data.id, performance.now());
    };
    this.node.port.postMessage({ type: 'connect', port }, [port]);
    this.node.connect(context.destination);
  }

  fail(message) {
    if (this.failed) return;
    this.failed = message;
    this.end();
    if (this.onfailure) this.onfailure(message);
  }

  speak(text, lang) {
    this.last += 1;
    this.speaking = this.last;
    clearTimeout(this.timer);
    if (this.failed) {
      queueMicrotask(() => this.ended(this.last));
      return;
    }
    const id = this.last;
    this.playing.add(id);
    this.sound.wake();
    this.worker.postMessage({ type: 'speak', id, text, lang });
    // Counted from when the voice is ready: loading it is no sign of a stalled player.
    this.ready.then(() => {
      if (this.speaking === id) this.timer = setTimeout(() => { this.playing.delete(id); this.ended(id); }, deadline(text));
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
