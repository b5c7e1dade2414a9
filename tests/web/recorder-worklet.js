// The recorder's audio-thread half (see recorder.mjs): reports each change between sound and silence at the
// voice's output. Silence is 2 ms without a sample above -60 dBFS: a waveform crosses zero inside a word too.
class Recorder extends AudioWorkletProcessor {
  constructor() {
    super();
    this.loud = false;
    this.last = 0;
    this.quiet = Math.round(0.002 * sampleRate);
  }

  process(inputs, outputs) {
    const input = inputs[0][0];
    outputs[0][0].fill(0);
    for (let i = 0; i < 128; i++) {
      const frame = currentFrame + i;
      if (input && Math.abs(input[i]) > 1e-3) {
        if (!this.loud) this.port.postMessage({ type: 'sound', frame });
        this.loud = true;
        this.last = frame;
      } else if (this.loud && frame - this.last >= this.quiet) {
        this.port.postMessage({ type: 'quiet', frame: this.last + 1 });
        this.loud = false;
      }
    }
    return true;
  }
}
registerProcessor('kalvo-recorder', Recorder);
