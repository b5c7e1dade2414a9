// The game's prints as the player's screen reader meets them: the prints of one moment (everything the
// game printed before it gave the browser back) become one entry of a live log, their lines kept, so that
// a screen reader announces them as one text, whole and in order. Entries separate in time reach it one
// after another: with several appended at once Chromium handed them over out of order and Firefox said
// only the last. The live log keeps the newest entries, a dozen; older ones move to a quiet history (a
// screen reader that reads a whole log again, as Safari's has, reads those few). An entry leaves the live
// log only long after it came, so that no screen reader still about to say it finds it gone.

// An entry follows the one before after at least this long; prints meanwhile join it. Long enough for a
// browser to hand each entry over by itself, short enough to go unnoticed after a key.
export const entryGapMs = 100;
// The page keeps this many prints; older ones leave it (the screen keeps the game's last 24 lines).
const printLimit = 400;
// The live log keeps this many entries; an entry leaves it this many entries later (at least as many
// times entryGapMs after it came).
const liveEntries = 12;

export class GameLog {
  // live: the log region a screen reader watches; history: where entries already heard are kept, quiet.
  constructor(live, history) {
    this.live = live;
    this.history = history;
    this.pending = [];
    this.timer = 0;
    this.held = false;
    this.lastAppend = -Infinity;
    this.lastPrint = '';
    this.lang = 'cs';
    this.onentry = null; // a testing and measuring aid: told the texts of every entry as it is appended
  }

  print(text) {
    this.pending.push(text);
    this.lastPrint = text;
    this.schedule();
  }

  schedule() {
    if (!this.timer && !this.held && this.pending.length) {
      // After the game's current turn (its prints of this moment come in one task), and not before the gap.
      const wait = Math.max(0, this.lastAppend + entryGapMs - performance.now());
      this.timer = setTimeout(() => this.flush(), wait);
    }
  }

  // Whether prints are waiting to be appended.
  busy() { return this.pending.length > 0; }

  // While a dialog is open nothing is appended (it would be said over the dialog, or hidden with the page
  // behind it): what the player's last key brought waits for the way back.
  hold(held) {
    this.held = held;
    if (held) {
      clearTimeout(this.timer);
      this.timer = 0;
    } else {
      this.schedule();
    }
  }

  flush() {
    clearTimeout(this.timer);
    this.timer = 0;
    if (!this.pending.length) return;
    const texts = this.pending.splice(0);
    const entry = this.entry(texts);
    // A screen reader may take an entry equal to the one before for a repeated event and drop it (Orca
    // does): a no-break space, which nobody hears, tells them apart.
    const last = this.live.lastElementChild ?? this.history.lastElementChild;
    if (last && last.textContent === entry.textContent) entry.lastElementChild.append('\u00a0');
    this.live.append(entry);
    while (this.live.childElementCount > liveEntries) this.history.append(this.live.firstElementChild);
    this.lastAppend = performance.now();
    this.trim();
    if (this.onentry) this.onentry(texts);
  }

  entry(texts) {
    const entry = document.createElement('p');
    // The voice a screen reader picks is the language's of the time of the print.
    entry.lang = this.lang;
    texts.forEach((text, i) => {
      if (i) entry.append(document.createElement('br'));
      const line = document.createElement('span');
      line.className = 'print';
      line.textContent = text;
      entry.append(line);
    });
    return entry;
  }

  // The prints not yet announced go to the quiet history instead (the input dialog says them itself, as
  // its question); returns their texts.
  takePending() {
    clearTimeout(this.timer);
    this.timer = 0;
    const texts = this.pending.splice(0);
    if (texts.length) this.history.append(this.entry(texts));
    return texts;
  }

  // What the live log holds moves to the quiet history: a dialog hides the page from the screen reader,
  // and the page that comes back would be announced again, every entry of it.
  quiet() {
    this.history.append(...this.live.childNodes);
  }

  trim() {
    let prints = this.history.querySelectorAll('.print').length + this.live.querySelectorAll('.print').length;
    for (const box of [this.history, this.live]) {
      while (prints > printLimit && box.firstElementChild) {
        prints -= box.firstElementChild.querySelectorAll('.print').length;
        box.firstElementChild.remove();
      }
    }
  }
}
