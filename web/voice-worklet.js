// The audio thread's side of the page's voice: plays the chunks the voice worker sends straight to it,
// resampled from the voice's rate to the context's.
//   page → player: {type:'connect', port}   the worker's end of a channel
//                  {type:'cancel', upTo}    silence now; chunks of texts up to that id that come later are dropped
//   player → page: {type:'sounding', id}    the text's first sample that is heard left the player
//                  {type:'ended', id}       the text's last sample was played (or the text was cancelled)
// A cancel drops the queued audio at once: no fade, since a key's answer comes right after.
const audible = 1e-3;

class VoicePlayer extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.step = options.processorOptions.sourceRate / sampleRate;
    this.queue = [];       // Float32Array chunks and {end: id} marks, in playing order
    this.position = 0;     // the read position in queue[0], fractional
    this.minId = 0;        // chunks of older texts came too late for a cancel
    this.heard = -1;       // the last text whose first audible sample was reported
    this.ids = [];         // the text of each chunk in the queue
    this.port.onmessage = ({ data }) => this.command(data);
  }

  command(message) {
    if (message.type === 'connect') {
      message.port.onmessage = ({ data }) => this.command(data);
    } else if (message.type === 'pcm') {
      if (message.id >= this.minId) this.push(message.samples, message.id);
    } else if (message.type === 'end') {
      if (message.id >= this.minId) this.push({ end: message.id }, message.id);
      else this.port.postMessage({ type: 'ended', id: message.id });
    } else if (message.type === 'cancel') {
      // Texts newer than the cancel (a key's answer whose audio came first) stay.
      this.minId = message.upTo + 1;
      const kept = [];
      const keptIds = [];
      this.queue.forEach((item, i) => {
        if (this.ids[i] > message.upTo) {
          kept.push(item);
          keptIds.push(this.ids[i]);
        } else if (!(item instanceof Float32Array)) {
          this.port.postMessage({ type: 'ended', id: item.end });
        }
      });
      if (!kept.length || this.ids[0] !== keptIds[0]) this.position = 0;
      this.queue = kept;
      this.ids = keptIds;
    }
  }

  push(item, id) {
    this.queue.push(item);
    this.ids.push(id);
  }

  // The sample at index k of the current chunk; k may run one past it, into the next chunk.
  sample(k) {
    const chunk = this.queue[0];
    if (k < chunk.length) return chunk[k];
    const next = this.queue[1];
    return next instanceof Float32Array ? next[0] : 0;
  }

  process(inputs, outputs) {
    const output = outputs[0][0];
    for (let i = 0; i < output.length; i++) {
      while (this.queue.length && !(this.queue[0] instanceof Float32Array)) {
        this.port.postMessage({ type: 'ended', id: this.queue.shift().end });
        this.ids.shift();
      }
      const chunk = this.queue[0];
      if (!chunk) { output.fill(0, i); break; }
      const k = Math.floor(this.position);
      const f = this.position - k;
      const value = this.sample(k) * (1 - f) + this.sample(k + 1) * f;
      output[i] = value;
      if (this.heard !== this.ids[0] && Math.abs(value) > audible) {
        this.heard = this.ids[0];
        this.port.postMessage({ type: 'sounding', id: this.heard });
      }
      this.position += this.step;
      if (this.position >= chunk.length) {
        this.position -= chunk.length;
        this.queue.shift();
        this.ids.shift();
      }
    }
    return true;
  }
}
registerProcessor('voice-player', VoicePlayer);
