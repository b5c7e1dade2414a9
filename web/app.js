// The web edition's page: wires the game module's edges to the page's log region, screen, dialogs, sound
// and storage. The game, its keys and its texts are the module's; this file only shows and passes on.
// The module itself is loaded once the page stands: named, in the player's language, able to say why the
// game cannot start.
import { Dialogs } from './dialogs.js';
import { GameLog } from './gamelog.js';
import { Sound } from './sound.js';
import { keys as stored, Store } from './storage.js';
import { stringsFor } from './strings.js';
import { languages, texts } from './texts.js';
import { Voice } from './voice.js';

const $ = (id) => document.getElementById(id);
const home = '/home/kalvo';
// The game's clock ticks every 20 ms.
const tickMs = 20;
// A player who left the game area for the menu in a game hears after this long how to come back.
const awayNoticeMs = 1000;
const params = new URLSearchParams(location.search);

const setting = { zemlonsounds: 0, sndvolume: 1, braillekeys: 2, verbose: 3 };
// The voice dialog's track bars, as the module numbers them.
const voiceBars = [['voicespeed', 0], ['voicepitch', 1], ['voicevolume', 2]];

// The Windows virtual-key codes the game's key rules know, by the physical key (braille chords are
// physical places on the keyboard, whatever its layout).
function virtualKeyOf(code, key) {
  let m;
  // The number pad's keys with NumLock off are arrows and the like: their meaning counts.
  if (code.startsWith('Numpad') && !/^[0-9]$/.test(key)) code = key;
  if ((m = /^Key([A-Z])$/.exec(code))) return m[1].charCodeAt(0);
  if ((m = /^(?:Digit|Numpad)([0-9])$/.exec(code))) return 48 + Number(m[1]);
  if ((m = /^F([0-9]+)$/.exec(code))) return 111 + Number(m[1]);
  const table = { Backspace: 8, Tab: 9, Enter: 13, NumpadEnter: 13, ShiftLeft: 16, ShiftRight: 16,
                  ControlLeft: 17, ControlRight: 17, AltLeft: 18, AltRight: 18, Escape: 27, Space: 32,
                  PageUp: 33, PageDown: 34, End: 35, Home: 36, ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39,
                  ArrowDown: 40, Insert: 45, Delete: 46 };
  return table[code] ?? 255;
}

// The interface language of a first visit: the first of the browser's languages the game speaks (the
// module's rule names it), English where it speaks none.
function browserLanguage() {
  const tags = navigator.languages?.length ? navigator.languages : [navigator.language ?? ''];
  return tags.find((tag) => languages.some(({ code }) => new RegExp(`^${code}(-|$)`, 'i').test(tag))) ?? 'en';
}
// The language the player chose, as the stored settings say it (the settings file's own format: its
// [environment] section's language, a language's base), for the page's words before the game's module has
// loaded; null where none was chosen or it cannot be read.
function chosenLanguage(settings) {
  const section = /^\s*\[environment\][^\n]*\n([^[]*)/im.exec(settings ?? '')?.[1] ?? '';
  const base = Number(/^\s*language\s*=\s*(\d+)/im.exec(section)?.[1]);
  return languages.find((language) => language.base === base)?.code ?? null;
}
const codeOf = (tag) => tag.slice(0, 2).toLowerCase();
// The menu's buttons a game makes wait for its end (as the desktop greys its items out).
const betweenGameControls = ['start', 'language', 'sounds', 'voice', 'upload'];

// A key as the menu's shortcuts are named: "ctrl+s", "f1".
const shortcutName = (e) => `${e.ctrlKey ? 'ctrl+' : ''}${e.key.toLowerCase()}`;

// The line of a text field that holds its caret.
function lineAt(field) {
  const from = field.value.lastIndexOf('\n', field.selectionStart - 1) + 1;
  const to = field.value.indexOf('\n', from);
  return field.value.slice(from, to < 0 ? undefined : to);
}

function base64(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text);
}
function unbase64(text) {
  return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
}
const caption = (text) => text.replace('&', '');

class Page {
  constructor() {
    this.store = new Store();
    this.frozen = new Set();  // stored keys not to be written over (what could not be kept aside)
    this.sound = new Sound();
    this.voice = new Voice(this.sound);
    this.wake = null;
    this.wakeTimer = 0;
    this.pending = false;
    this.clockTimer = 0;
    this.noteTimerId = 0;
    this.heldEvent = false;
    this.afterDialogs = [];
    this.log = new GameLog($('log'), $('history'));
    this.game = $('game');
    this.onprint = null;     // a testing and measuring aid: told every print
    // While a dialog is open the game stands still, as behind the desktop's modal windows.
    this.dialogs = new Dialogs($('page'), $('backdrop'));
    this.dialogs.onfirstopen = () => {
      if (this.api) this.holdClock(true);
      this.api?.keyslost();
      this.log.hold(true);
      this.log.quiet();
    };
    this.dialogs.onlastclose = (back) => {
      if (!back) this.game.focus();
      this.log.hold(false);
      if (this.api) this.holdClock(false);
      for (const work of this.afterDialogs.splice(0)) work();
      if (this.heldEvent) {
        this.heldEvent = false;
        this.event();
      }
    };
    // Named and answering before the module is there: a failure to load it is said in a dialog that closes.
    for (const [button, dialog] of [['messageok', 'messagedialog'], ['helpclose', 'helpdialog'],
                                    ['aboutclose', 'aboutdialog'], ['reviewclose', 'reviewdialog']]) {
      $(button).addEventListener('click', () => $(dialog).close());
    }
    this.applyLanguage(chosenLanguage(this.store.get(stored.settings)) ?? codeOf(browserLanguage()));
  }

  get modal() { return this.dialogs.count; }

  // The module's edges (web/kalvoweb.cpp calls these as Module.kalvo.*).
  // Nothing the page does for the module may throw back into it: an exception would cross the module's
  // frames without unwinding them, and leave it as if inside a key's handler for good. A failure is said
  // instead, and the module goes on.
  edges() {
    const safe = (work) => (...args) => {
      try {
        const result = work(...args);
        // A wait's promise that fails is a failure said, and the wait over.
        return result instanceof Promise ? result.catch((failure) => this.failed(failure)) : result;
      } catch (failure) {
        this.failed(failure);
        return undefined;
      }
    };
    const guarded = (target) => {
      const wrapped = new Map();
      return new Proxy(target, {
        get: (object, name) => {
          const value = object[name];
          if (typeof value !== 'function') return value;
          // Made once for each of the object's functions, as they are read on every tone and wait.
          if (wrapped.get(name)?.of !== value) wrapped.set(name, { of: value, call: safe(value.bind(object)) });
          return wrapped.get(name).call;
        },
      });
    };
    return guarded({
      print: (text) => this.print(text),
      screen: (text) => this.showScreen(text),
      nextEvent: (ms) => this.nextEvent(ms),
      sleep: (ms) => this.sleep(ms),
      askLine: (title) => this.askLine(title),
      // The program's own failures are in its words, English: the player hears that something failed, in
      // theirs, and the words go to the console for whoever looks into it.
      report: (failure) => this.failed(failure),
      fatal: (failure) => this.failed(failure, true),
      message: (text) => this.message(text),
      clock: (on) => this.setClock(on),
      noteTimer: (ms) => this.setNoteTimer(ms),
      openReview: (key, text) => this.openReview(key, text),
      seed: () => this.seed(),
      saved: (path) => this.keep(path),
      sound: guarded(this.sound),
      voice: guarded(this.voice),
    });
  }

  async load() {
    const bank = fetch('sounds.dat').then((r) => (r.ok ? r.arrayBuffer() : null)).catch(() => null);
    const module = await import('./kalvo.js')
      .then(({ default: createKalvo }) => createKalvo({ kalvo: this.edges(), printErr: (text) => console.warn(text),
                                                         onAbort: (why) => { if (this.api) this.failed(why, true); } }));
    this.m = module;
    // Without its tones the game still plays, as on the desktop; with a bank cut short, without the tones
    // it lacks.
    let soundProblem = null;
    if (!this.sound.available()) soundProblem = this.s.noAudio;
    else {
      try {
        const bytes = await bank;
        if (!bytes) soundProblem = this.s.noSound;
        else if (!this.sound.load(bytes)) soundProblem = this.s.partialSound;
      } catch (failure) {
        console.warn(failure);
        soundProblem = this.s.noSound;
      }
    }
    // The module's own exports, called directly: while the game waits (suspended by ASYNCIFY), ccall would
    // hand back a promise and free its stack only when the game resumes. Texts cross as pointers.
    const text = (f) => (...args) => module.UTF8ToString(f(...args));
    // A text handed to the module, in memory of its own for the call.
    const withText = (f) => (value, ...args) => {
      const size = module.lengthBytesUTF8(value) + 1;
      const pointer = module._malloc(size);
      module.stringToUTF8(value, pointer, size);
      try { return f(pointer, ...args); } finally { module._free(pointer); }
    };
    this.api = {
      init: withText(module._kalvo_init),
      keydown: module._kalvo_keydown,
      keyup: module._kalvo_keyup,
      keyslost: module._kalvo_keyslost,
      tap: module._kalvo_tap,
      chord: text(module._kalvo_chord),
      ticks: module._kalvo_ticks,
      clockmatters: module._kalvo_clockmatters,
      ticksuntilmatters: module._kalvo_ticksuntilmatters,
      notetimer: module._kalvo_notetimer,
      language: module._kalvo_language,
      languagecode: text(module._kalvo_languagecode),
      setlanguage: module._kalvo_setlanguage,
      setting: module._kalvo_setting,
      setsounds: module._kalvo_setsounds,
      volumeposition: module._kalvo_volumeposition,
      volumeatposition: module._kalvo_volumeatposition,
      setbraillekeys: module._kalvo_setbraillekeys,
      setverbose: module._kalvo_setverbose,
      loadimage: module._kalvo_loadimage,
      save: module._kalvo_save,
      nosound: module._kalvo_nosound,
      running: module._kalvo_running,
      version: text(module._kalvo_version),
      ramsize: module._kalvo_ramsize,
      setpausecap: module._kalvo_setpausecap,
      screenreader: module._kalvo_screenreader,
      setscreenreader: module._kalvo_setscreenreader,
      setreaderbeside: module._kalvo_setreaderbeside,
      reloadsettings: module._kalvo_reloadsettings,
      narrateswindows: module._kalvo_narrateswindows,
      say: withText(module._kalvo_say),
      stopspeech: module._kalvo_stopspeech,
      echo: withText(module._kalvo_echo),
      voiceevent: module._kalvo_voiceevent,
      reviewkeydown: module._kalvo_reviewkeydown,
      reviewkeyup: module._kalvo_reviewkeyup,
      reviewclosed: module._kalvo_reviewclosed,
      voices: text(module._kalvo_voices),
      voiceselected: module._kalvo_voiceselected,
      choosevoice: module._kalvo_choosevoice,
      voicebar: text(module._kalvo_voicebar),
      setvoicebar: module._kalvo_setvoicebar,
      keepvoice: module._kalvo_keepvoice,
      restorevoice: module._kalvo_restorevoice,
    };
    // The text the game waits for has ended: the game goes on.
    this.voice.onended = () => {
      this.api.voiceevent(0);
      this.event();
    };
    this.api.mergeimage = (image) => {
      const size = image ? image.length : 0;
      const pointer = size ? module._malloc(size) : 0;
      if (size) module.HEAPU8.set(image, pointer);
      try {
        const merged = module._kalvo_mergeimage(pointer, size);
        return module.HEAPU8.slice(merged, merged + this.api.ramsize());
      } finally {
        if (size) module._free(pointer);
      }
    };
    this.voice.onfailure = (why) => {
      // Without its voice the page hands the speech back to the screen reader for this visit, and says so;
      // the player's choice stays for a visit where the voice can start.
      console.warn('the page\'s voice:', why);
      if (!this.api.screenreader()) this.setScreenReaderMode(true, false);
      this.message(this.s.noVoice);
    };
    const problems = this.restoreFiles();
    // A testing aid, as the desktop's KALVO_TEST_PAUSE_MS: caps the game's pauses.
    if (params.has('pause')) this.api.setpausecap(Number(params.get('pause')));
    // A testing aid for tests whose game's sound does not matter: it plays without its tones, as without a
    // sound device (a tone takes its time, the whole of it).
    if (params.has('silent')) this.api.nosound();
    this.api.init(browserLanguage());
    this.api.setreaderbeside(this.store.get(stored.readerBeside) === '1' ? 1 : 0);
    // A player who chose the page's voice hears it from the first key on.
    if (!this.api.screenreader()) this.voice.load();
    this.showSpeechMode();
    this.version = this.api.version();
    this.applyLanguage(this.api.languagecode());
    if (soundProblem) {
      this.api.nosound();
      this.message(soundProblem);
    }
    if (!this.store.usable) this.message(this.s.storageOff);
    for (const problem of problems) this.message(this.s[problem]);
    this.followOtherTabs();
    this.wire();
    document.body.dataset.ready = 'true';
    performance.mark('kalvo-ready');
  }

  // The stored memory image and settings go where the module reads them. What it cannot use is kept aside
  // in the browser, said once, and the game starts without it (and saves afresh). Returns the names of
  // the words to say, in the language the game then starts in.
  restoreFiles() {
    const FS = this.m.FS;
    FS.mkdirTree(home);
    for (const [key, file] of [[stored.ram, 'ram.dat'], [stored.settings, 'kalvo.ini']]) {
      const kept = this.store.get(key);
      if (kept === null) continue;
      try {
        FS.writeFile(`${home}/${file}`, key === stored.ram ? unbase64(kept) : kept);
      } catch {
        // Not even base64: nothing the module could read.
        FS.writeFile(`${home}/${file}`, new Uint8Array(0));
      }
    }
    const unusable = this.m._kalvo_checkstored();
    const problems = [];
    // What cannot be kept aside (the storage is full) is not written over either.
    this.frozen = new Set();
    for (const [bit, key, problem] of [[1, stored.settings, 'damagedSettings'], [2, stored.ram, 'damagedStore']]) {
      if (!(unusable & bit)) continue;
      if (!this.store.putAside(key)) this.frozen.add(key);
      problems.push(problem);
    }
    return problems;
  }

  // Another tab of the page stored the levels or the settings: this one takes them, so that its next save
  // builds on them. The levels between games only (a game's save merges them by its own change); the
  // settings at once, their language between games.
  followOtherTabs() {
    this.store.watch(stored.ram, () => this.takeStored());
    this.store.watch(stored.settings, () => this.takeStored());
    // A page brought back from the browser's cache of pages heard nothing meanwhile.
    addEventListener('pageshow', (e) => { if (e.persisted) this.takeStored(); });
  }

  takeStored() {
    if (!this.api) return;
    try {
      const settings = this.store.get(stored.settings);
      if (settings !== null && !this.frozen.has(stored.settings)) {
        const language = this.api.language();
        this.m.FS.writeFile(`${home}/kalvo.ini`, settings);
        this.api.reloadsettings();
        if (this.api.language() !== language) this.applyLanguage(this.api.languagecode());
        this.showSwitches();
      }
      const image = this.store.get(stored.ram);
      const bytes = image === null ? null : unbase64(image);
      if (bytes?.length === this.api.ramsize() && !this.api.running() && !this.frozen.has(stored.ram)) {
        this.m.FS.writeFile(`${home}/ram.dat`, bytes);
        this.api.loadimage();
      }
    } catch (failure) {
      console.warn('what another tab stored:', failure);
    }
  }

  // A file the module wrote (the memory image after a level, the settings) is kept in the browser; the
  // image merged with the stored one, which another tab may have written meanwhile, unless the player
  // replaces the levels with a file of theirs.
  keep(path, { replace = false } = {}) {
    const FS = this.m.FS;
    let kept;
    if (this.frozen.has(path.endsWith('/ram.dat') ? stored.ram : stored.settings)) return;
    if (path.endsWith('/ram.dat') && replace) {
      kept = this.store.set(stored.ram, base64(FS.readFile(path)));
    } else if (path.endsWith('/ram.dat')) {
      const current = this.store.get(stored.ram);
      let image = null;
      try { image = current === null ? null : unbase64(current); } catch { /* none to merge with */ }
      kept = this.store.set(stored.ram, base64(this.api.mergeimage(image)));
      this.levelKept = true;
    } else if (path.endsWith('/kalvo.ini')) {
      kept = this.store.set(stored.settings, FS.readFile(path, { encoding: 'utf8' }));
    } else {
      return;
    }
    // Said once: a storage that takes nothing was said at the start.
    if (!kept && this.store.usable && !this.storageWarned) {
      this.storageWarned = true;
      this.message(this.s.storageFull);
    }
  }

  // A failure the program reports in its own words; fatal: the module has ended, and only a new load of the
  // page brings the game back.
  failed(failure, fatal = false) {
    console.warn('kalvo:', failure);
    this.message(fatal ? this.s.fatalFault : this.s.gameFault);
  }

  // Asks the browser not to clear the levels when space runs short. Firefox puts the question to its
  // player, so it is asked only once the player has ended a game that kept a level, by their own key, never
  // as the page loads or in the middle of a game's last words.
  askToKeepForGood() {
    if (this.keepAsked || !this.levelKept || !navigator.storage?.persist || navigator.userActivation?.isActive === false) return;
    this.keepAsked = true;
    navigator.storage.persisted().then((kept) => kept || navigator.storage.persist()).then((kept) => {
      // Said once in this browser: whether the levels stay for good, or want a ram.dat file now and then.
      if (this.store.get(stored.keepTold) !== null) return;
      this.store.set(stored.keepTold, kept ? '1' : '0');
      this.announce(kept ? this.s.keptForGood : this.s.notKeptForGood);
    }).catch(() => {});
  }

  seed() {
    if (params.has('seed')) return Number(params.get('seed'));
    const [a, b] = crypto.getRandomValues(new Uint32Array(2));
    return a * 2 ** 21 + (b >>> 11);
  }

  // The prints reach the log region a moment at a time (gamelog.js).
  print(text) {
    this.log.print(text);
    if (this.onprint) this.onprint(text);
  }

  // Words of the page's own (a switch's new state, a refused file): said as the program's texts are.
  announce(text) { this.api.say(text); }

  // In the self-voicing mode the log stays on the page but is no live region: the screen reader would
  // speak every print a second time.
  setLogLive(live) {
    const log = $('log');
    if (live) {
      log.setAttribute('role', 'log');
      log.setAttribute('aria-live', 'polite');
    } else {
      log.removeAttribute('role');
      log.setAttribute('aria-live', 'off');
    }
  }

  showSpeechMode() {
    const screenReader = this.api.screenreader() !== 0;
    this.setLogLive(screenReader);
    $('screenreader').setAttribute('aria-pressed', String(screenReader));
  }

  selfVoicing() { return !!this.api && this.api.screenreader() === 0; }
  // The page's voice reads the dialogs, the review and the typed line: in its mode, and where no screen
  // reader runs beside it (which would read them too).
  voicesWindows() { return !!this.api && this.api.narrateswindows() !== 0; }

  setScreenReaderMode(on, store = true) {
    if (!on) this.voice.load();
    // The log changes first: the switch's new state is said in the new mode only.
    this.setLogLive(on);
    this.api.setscreenreader(on ? 1 : 0, store ? 1 : 0);
    this.showSpeechMode();
  }

  toggleScreenReader() {
    this.setScreenReaderMode(this.api.screenreader() === 0);
  }

  showScreen(text) {
    this.screenText = text;
    if (this.screenFrame) return;
    this.screenFrame = requestAnimationFrame(() => {
      this.screenFrame = 0;
      $('screen').textContent = this.screenText.replace(/\s+$/, '');
    });
  }

  // The module waits for the page's next event (a key, a tick, a timer, a dialog closed).
  nextEvent(ms) {
    if (this.pending) {
      this.pending = false;
      return Promise.resolve();
    }
    return new Promise((resolve) => {
      this.wake = resolve;
      if (ms >= 0) this.wakeTimer = setTimeout(() => this.event(), ms);
    });
  }

  event() {
    // While a dialog is open the game stands still, as behind the desktop's modal windows: what it would
    // print now would go to a log the screen reader cannot reach.
    if (this.modal) {
      this.heldEvent = true;
      return;
    }
    const wake = this.wake;
    if (!wake) {
      this.pending = true;
      return;
    }
    this.wake = null;
    clearTimeout(this.wakeTimer);
    this.wakeTimer = 0;
    wake();
  }

  // The game's 20 ms clock. No timer fires every tick: the ticks of the time that passed are counted
  // when a key comes and at the next tick the waiting game acts on, for which a single timer is set.
  setClock(on) {
    clearTimeout(this.clockTimer);
    this.clockOn = on;
    this.clockFrom = performance.now();
    this.clockCounted = 0;
    if (on) this.planClock();
  }

  // Brings the clock up to date; true when it reached a tick the game acts on.
  catchUpClock() {
    if (!this.clockOn || this.modal || this.away) return false;
    const due = Math.floor((performance.now() - this.clockFrom) / tickMs) - this.clockCounted;
    if (due <= 0) return false;
    const counted = this.api.ticks(due);
    this.clockCounted += counted;
    return counted < due || this.api.clockmatters() !== 0;
  }

  planClock() {
    clearTimeout(this.clockTimer);
    if (!this.clockOn || this.modal || this.away) return;
    const at = this.clockFrom + (this.clockCounted + this.api.ticksuntilmatters()) * tickMs;
    this.clockTimer = setTimeout(() => {
      if (this.catchUpClock()) this.event();
      this.planClock();
    }, Math.max(0, at - performance.now()));
  }

  // A dialog stops the clock; closed, the clock goes on from where it stood.
  holdClock(held) {
    if (held) {
      // A tick the game acts on, reached just now, wakes it once the dialog has closed.
      if (this.catchUpClock()) this.heldEvent = true;
      clearTimeout(this.clockTimer);
    } else if (this.clockOn && !this.away) {
      this.clockFrom = performance.now();
      this.clockCounted = 0;
      this.planClock();
    }
  }

  setNoteTimer(ms) {
    clearTimeout(this.noteTimerId);
    this.noteTimerId = 0;
    if (ms < 0) return;
    this.noteTimerId = setTimeout(() => {
      this.noteTimerId = 0;
      this.api.notetimer();
      this.event();
    }, ms);
  }

  // A pause of the game; one that ends while a dialog is open lasts until the dialog closes.
  sleep(ms) {
    return new Promise((resolve) => setTimeout(() => this.whenNoDialog(resolve), ms));
  }

  whenNoDialog(work) {
    if (this.modal) this.afterDialogs.push(work);
    else work();
  }

  // A testing aid: the module waits for the player (a key, an answer) with nothing of its own under way,
  // and every print is in the log region.
  waitingForPlayer() {
    const waits = !this.api?.running() || (this.wake !== null && this.wakeTimer === 0 && this.noteTimerId === 0) ||
      this.inputOpen === true;
    return waits && !this.log.busy();
  }

  // The modal dialogs (dialogs.js): the game's clock stands still while one is open, and the focus comes
  // back to where it was when it closes.
  openDialog(dialog, focus) {
    this.opening = true;
    const closed = this.dialogs.show(dialog, focus);
    this.opening = false;
    if (this.voicesWindows() && !dialog.dataset.ownVoice && !dialog.dataset.quietOpen) this.sayDialog(dialog, focus);
    return closed;
  }

  // The self-voicing mode says a dialog as the desktop's dialogs say themselves: its title (a message box:
  // its text) and the control that has the focus; then each control the focus reaches, each change.
  sayDialog(dialog, focus) {
    this.api.stopspeech();
    const texts = [];
    const named = (attribute) => (dialog.getAttribute(attribute) || '').split(/\s+/)
      .map((id) => $(id)?.textContent.trim()).filter(Boolean).join(' ');
    if (dialog.getAttribute('role') !== 'alertdialog') texts.push(named('aria-labelledby'));
    texts.push(named('aria-describedby'));
    if (focus) texts.push(this.describe(focus));
    for (const text of texts) if (text) this.api.say(text);
  }

  describe(control) {
    const label = () => (control.labels?.[0]?.textContent ?? control.getAttribute('aria-label') ?? '').trim();
    if (control.type === 'checkbox') return `${label()} ${caption(this.texts[control.checked ? 'checked' : 'notchecked'])}`;
    if (control.type === 'radio') return label();
    if (control.type === 'range') return `${label()} ${control.value}`;
    if (control.tagName === 'SELECT') return `${label()} ${control.selectedOptions[0]?.textContent ?? ''}`;
    if (control.tagName === 'INPUT') return `${label()} ${control.value}`;
    if (control.tagName === 'BUTTON') return control.textContent.trim();
    if (control.tagName === 'TEXTAREA') return lineAt(control);
    return control.innerText.trim();
  }

  wireDialogVoice() {
    document.addEventListener('focusin', (e) => {
      const dialog = e.target.closest('dialog[open]');
      if (this.opening || !dialog || dialog.dataset.ownVoice || !this.voicesWindows()) return;
      this.api.stopspeech();
      this.api.say(this.describe(e.target));
    });
    document.addEventListener('input', (e) => {
      const dialog = e.target.closest('dialog[open]');
      if (!dialog || !this.voicesWindows()) return;
      if (e.target.type === 'checkbox' || e.target.type === 'range') {
        this.api.stopspeech();
        this.api.say(e.target.type === 'range' ? e.target.value : this.describe(e.target));
      } else if (e.target.type === 'text' && e.data) {
        // The typed character's echo, as the desktop's input line says it.
        this.echo([...e.data].pop());
      }
    });
    // The keys' help is read a line at a time.
    $('helptext').addEventListener('keyup', (e) => {
      if (!this.voicesWindows() || !['ArrowUp', 'ArrowDown', 'PageUp', 'PageDown', 'Home', 'End'].includes(e.key)) return;
      this.api.stopspeech();
      this.api.say(lineAt(e.target));
    });
    $('helptext').addEventListener('beforeinput', (e) => e.preventDefault());
    // The caret's character in a text field, after a move.
    $('inputline').addEventListener('keyup', (e) => {
      if (!this.voicesWindows() || !['ArrowLeft', 'ArrowRight', 'Home', 'End'].includes(e.key)) return;
      const field = e.target;
      const at = field.selectionStart;
      if (at < field.value.length) this.echo(field.value[at]);
    });
  }

  echo(character) {
    this.api.stopspeech();
    this.api.echo(character);
  }

  // The review says its lines, words and characters in the self-voicing mode (a screen reader reads the
  // text field itself).
  wireReviewVoice() {
    const area = $('reviewtext');
    const caret = () => {
      const before = area.value.slice(0, area.selectionStart);
      const line = before.split('\n').length - 1;
      return [line, before.length - before.lastIndexOf('\n') - 1];
    };
    area.addEventListener('keydown', (e) => {
      if (e.key === this.reviewOpener && !e.repeat) this.reviewOpener = null;
      if (!this.voicesWindows() || e.repeat) return;
      this.api.reviewkeydown(virtualKeyOf(e.code, e.key), ...caret());
    });
    area.addEventListener('keyup', (e) => {
      if (e.key === this.reviewOpener) {
        this.reviewOpener = null;
        return;
      }
      if (!this.voicesWindows()) return;
      this.api.reviewkeyup(virtualKeyOf(e.code, e.key), e.ctrlKey ? 1 : 0, ...caret());
    });
  }

  // The track bars as the module has them.
  showVoiceBars() {
    for (const [id, which] of voiceBars) {
      const [min, max, position] = this.api.voicebar(which).split(' ').map(Number);
      Object.assign($(id), { min, max, value: position });
    }
  }

  async chooseVoice() {
    const list = $('voicelist');
    list.replaceChildren(...this.api.voices().trim().split('\n').map((name, i) =>
      Object.assign(document.createElement('option'), { value: String(i), textContent: name })));
    list.selectedIndex = this.api.voiceselected();
    this.showVoiceBars();
    const beside = this.store.get(stored.readerBeside) === '1';
    $('readerbeside').checked = beside;
    const answer = await this.openDialog($('voicedialog'), list);
    if (answer === 'ok') {
      if ($('readerbeside').checked !== beside) {
        this.api.setreaderbeside($('readerbeside').checked ? 1 : 0);
        this.store.set(stored.readerBeside, $('readerbeside').checked ? '1' : '0');
      }
      this.api.keepvoice();
      this.api.say(this.texts.voiceselected);
    } else {
      this.api.restorevoice();
    }
  }

  wireVoiceDialog() {
    $('voicelist').addEventListener('change', () => {
      this.api.stopspeech();
      this.api.choosevoice($('voicelist').selectedIndex);
      this.showVoiceBars();
      if (this.voicesWindows()) this.api.say($('voicelist').selectedOptions[0]?.textContent ?? '');
    });
    for (const [id, which] of voiceBars) {
      // Changed before the value is said, so that it is said at the new speed, pitch and volume.
      $(id).addEventListener('input', () => this.api.setvoicebar(which, Number($(id).value)), { capture: true });
    }
  }

  async askLine(title) {
    $('inputtitle').textContent = title;
    // The game asks its question just before the dialog opens: the dialog carries it as its name, so that
    // the screen reader says it as the dialog opens, and the log keeps it quiet (it would be said twice, or
    // cut off by the dialog).
    const question = this.log.takePending().join('\n') || this.log.lastPrint;
    $('inputquestion').textContent = question || title;
    $('inputline').value = '';
    $('inputdialog').returnValue = '';
    this.inputOpen = true;
    const answer = await this.openDialog($('inputdialog'), $('inputline'));
    this.inputOpen = false;
    return answer === 'ok' ? $('inputline').value : null;
  }

  // Messages are shown one after another, each in its own alert; one already waiting is not said twice (a
  // failure that repeats at every tick would fill the page with them).
  message(text) {
    this.messages = this.messages || [];
    if (this.messages.includes(text)) return;
    this.messages.push(text);
    if (this.messages.length === 1) this.showMessage();
  }

  showMessage() {
    $('messagetext').textContent = this.messages[0];
    this.openDialog($('messagedialog'), $('messageok')).then(() => {
      this.messages.shift();
      if (this.messages.length) this.showMessage();
    });
  }

  // The keys' help, read from its first line.
  showKeys() {
    $('helptext').setSelectionRange(0, 0);
    $('helptext').scrollTop = 0;
    return this.openDialog($('helpdialog'), $('helptext'));
  }

  // Up or Down in a game opens the screen for reading with the screen reader's own keys; Escape closes it.
  openReview(openingKey, text) {
    const area = $('reviewtext');
    // The key that opened the review is still down: its release is no key of the review's.
    this.reviewOpener = { 38: 'ArrowUp', 40: 'ArrowDown' }[openingKey] ?? null;
    area.value = text;
    this.openDialog($('reviewdialog'), area).then(() => this.api.reviewclosed());
    // The caret starts on the last line (Up) or the first (Down), as the desktop's review does.
    const at = openingKey === 40 ? 0 : area.value.lastIndexOf('\n') + 1;
    area.setSelectionRange(at, at);
    return true;
  }

  // The page's captions in the interface language: the program's texts (texts.js) and the page's own
  // (strings.js); before the module has loaded, in the browser's language.
  applyLanguage(code) {
    this.texts = texts[code] ?? texts.en;
    const t = (name) => caption(this.texts[name]);
    this.s = stringsFor(code);
    document.documentElement.lang = code;
    this.log.lang = code;
    document.title = this.s.title;
    $('start').textContent = `${t('startitem')} (Ctrl+S)`;
    $('language').textContent = `${t('environmentitem')} (Ctrl+E)`;
    $('sounds').textContent = `${t('soundsitem')} (Ctrl+D)`;
    $('braillekeys').textContent = `${t('braillekeyboard')} (Ctrl+B)`;
    $('screenreader').textContent = `${t('screenreaderitem')} (Ctrl+R)`;
    $('voice').textContent = `${t('voiceitem')} (Ctrl+H)`;
    $('voicetitle').textContent = t('voicetitle');
    $('voiceslabel').textContent = t('voiceslabel');
    $('voicespeedlabel').textContent = t('speedlabel');
    $('voicepitchlabel').textContent = t('pitchlabel');
    $('voicevolumelabel').textContent = t('volumelabel');
    $('voiceok').textContent = t('choosevoice');
    $('voicecancel').textContent = t('cancel');
    $('verbose').textContent = t('verboseitem');
    $('download').textContent = this.s.download;
    $('upload').textContent = this.s.upload;
    $('help').textContent = `${this.s.help} (F1)`;
    $('about').textContent = t('aboutitem');
    this.game.setAttribute('aria-label', this.s.gameLabel);
    $('moves').setAttribute('aria-label', this.s.movesLabel);
    for (const button of $('moves').querySelectorAll('button')) button.textContent = this.s.moves[button.dataset.label];
    $('earlierheading').textContent = this.s.earlier;
    $('gamehint').textContent = this.s.hint;
    $('readerbesidelabel').textContent = this.s.readerBeside;
    $('screenheading').textContent = t('screentitle');
    $('reviewtitle').textContent = t('screentitle');
    $('inputtitle').textContent = t('inputtitle');
    $('inputok').textContent = t('ok');
    $('inputcancel').textContent = t('cancel');
    $('languagetitle').textContent = t('environmenttitle');
    $('languagelegend').textContent = t('languagegroup');
    $('languageok').textContent = t('ok');
    $('languagecancel').textContent = t('cancel');
    $('soundstitle').textContent = t('soundstitle');
    $('zemlonsoundslabel').textContent = t('zemlonsounds');
    $('soundvolumelabel').textContent = t('soundvolume');
    $('soundsok').textContent = t('ok');
    $('soundscancel').textContent = t('cancel');
    $('helptitle').textContent = this.s.help;
    $('menu').setAttribute('aria-label', this.s.menuLabel);
    $('messagetitle').textContent = $('title').textContent;
    $('messageok').textContent = t('ok');
    $('helpclose').textContent = t('close');
    $('reviewclose').textContent = t('close');
    $('abouttitle').textContent = t('abouttitle');
    $('abouttext').textContent = `kalvo, ${t('version')} ${this.version ?? ''}. ${this.s.hint}`;
    $('aboutclose').textContent = t('close');
    $('helptext').value = this.s.helpText.map(([keys, what]) => `${keys}: ${what}`).join('\n');
    if (this.api) this.showSwitches();
  }

  showSwitches() {
    $('braillekeys').setAttribute('aria-pressed', String(this.api.setting(setting.braillekeys) !== 0));
    $('verbose').setAttribute('aria-pressed', String(this.api.setting(setting.verbose) !== 0));
  }

  // focusGame: a key's start gives the game area the keys; a tap leaves the focus on the button tapped, where
  // a phone's screen reader keeps speaking what the game says (a focus moving would cut it off).
  async start(focusGame = true) {
    this.sound.unlock();
    if (this.api.running()) return;
    // As on the desktop, the language, the sounds and the voice are chosen between games.
    // Between games this tab takes what other tabs stored while its game ran.
    this.takeStored();
    for (const id of betweenGameControls) $(id).disabled = true;
    // How to start a game is no news in one: coming back to the game area says its name alone.
    this.game.removeAttribute('aria-describedby');
    this.showMoves(true);
    if (focusGame) this.game.focus();
    try {
      await this.m.ccall('kalvo_start', null, [], [], { async: true });
    } finally {
      for (const id of betweenGameControls) $(id).disabled = false;
      this.game.setAttribute('aria-describedby', 'gamehint');
      this.showMoves(false);
      this.setClock(false);
      this.backInGame();
      this.takeStored();
      this.askToKeepForGood();
    }
  }

  // The game's buttons in a game, the start between games: the others say they are unavailable (and are,
  // to a tap), but stay where they are.
  showMoves(inGame) {
    const buttons = [...$('moves').querySelectorAll('button')];
    for (const button of buttons) {
      const available = (button.dataset.label === 'start') !== inGame;
      if (available) button.removeAttribute('aria-disabled');
      else button.setAttribute('aria-disabled', 'true');
    }
    // The Tab key's stop on an available button: the start between games, the first move in a game.
    const stop = buttons.find((button) => button.tabIndex === 0);
    if (stop?.getAttribute('aria-disabled') === 'true') {
      stop.tabIndex = -1;
      buttons.find((button) => !button.hasAttribute('aria-disabled')).tabIndex = 0;
    }
  }

  // A tap on one of the game's buttons: its key, down and up, through the keyboard's road.
  // The key rules take it as the keyboard's key, except that a letter types itself with the braille
  // keyboard's chords on too (a button is no dot).
  tap(button) {
    if (!this.api || this.modal || button.getAttribute('aria-disabled') === 'true') return;
    // A player who taps is in the game, wherever a browser leaves the focus after a tap.
    this.backInGame();
    if (button.dataset.label === 'start') {
      this.start(false);
      return;
    }
    const { code, key = code } = button.dataset;
    this.catchUpClock();
    this.sound.unlock();
    this.api.tap(virtualKeyOf(code, key), button.dataset.shift === 'true' ? 1 : 0,
                 [...key].length === 1 ? key.codePointAt(0) : 0);
    this.event();
    this.planClock();
  }

  // The game's buttons take one stop of the Tab key (the one used last); the arrows go along them.
  wireMoves() {
    const moves = $('moves');
    const buttons = [...moves.querySelectorAll('button')];
    buttons.forEach((button, i) => { button.tabIndex = i === 0 ? 0 : -1; });
    this.showMoves(false);
    moves.addEventListener('click', (e) => {
      const button = e.target.closest('button');
      if (!button) return;
      // The tapped button keeps the focus (Safari gives none to a tapped button): nothing moves, so nothing
      // cuts short what a phone's screen reader says of the answer.
      if (document.activeElement !== button) button.focus();
      this.tap(button);
    });
    moves.addEventListener('focusin', (e) => {
      for (const button of buttons) button.tabIndex = button === e.target ? 0 : -1;
      this.backInGame();
    });
    moves.addEventListener('keydown', (e) => {
      if (e.ctrlKey || e.altKey || e.metaKey || e.shiftKey) return;
      const at = buttons.indexOf(document.activeElement);
      const to = { ArrowRight: at + 1, ArrowDown: at + 1, ArrowLeft: at - 1, ArrowUp: at - 1, Home: 0,
                   End: buttons.length - 1 }[e.key];
      if (to === undefined || at < 0) return;
      e.preventDefault();
      e.stopPropagation();
      buttons[(to + buttons.length) % buttons.length].focus();
    });
  }

  toggleBrailleKeys() {
    const on = this.api.setting(setting.braillekeys) === 0;
    this.api.setbraillekeys(on ? 1 : 0);
    this.showSwitches();
    this.announce(on ? this.s.braillekeysOn : this.s.braillekeysOff);
  }

  toggleVerbose() {
    const on = this.api.setting(setting.verbose) === 0;
    this.api.setverbose(on ? 1 : 0);
    this.showSwitches();
    this.announce(on ? this.s.verboseOn : this.s.verboseOff);
  }

  async chooseLanguage() {
    const choices = $('languagechoices');
    choices.replaceChildren();
    const current = this.api.language();
    for (const { base, name } of languages) {
      const label = document.createElement('label');
      const radio = Object.assign(document.createElement('input'), { type: 'radio', name: 'language', value: base,
                                                                     checked: base === current });
      label.append(radio, ` ${name}`);
      const row = document.createElement('p');
      row.append(label);
      choices.append(row);
    }
    $('languagedialog').returnValue = '';
    const answer = await this.openDialog($('languagedialog'), choices.querySelector('input:checked'));
    const chosen = choices.querySelector('input:checked');
    if (answer === 'ok' && chosen && Number(chosen.value) !== current) {
      this.api.setlanguage(Number(chosen.value));
      this.applyLanguage(this.api.languagecode());
    }
  }

  async chooseSounds() {
    $('zemlonsounds').checked = this.api.setting(setting.zemlonsounds) !== 0;
    $('soundvolume').value = String(this.api.volumeposition(this.api.setting(setting.sndvolume)));
    $('soundsdialog').returnValue = '';
    const answer = await this.openDialog($('soundsdialog'), $('zemlonsounds'));
    if (answer === 'ok') {
      this.api.setsounds($('zemlonsounds').checked ? 1 : 0, this.api.volumeatposition(Number($('soundvolume').value)));
    }
  }

  download() {
    const FS = this.m.FS;
    const path = `${home}/ram.dat`;
    const bytes = FS.analyzePath(path).exists ? FS.readFile(path) : new Uint8Array(this.api.ramsize());
    const link = Object.assign(document.createElement('a'), {
      href: URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' })), download: 'ram.dat' });
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
  }

  // A memory image the player chose: the desktop's format exactly, or nothing changes.
  async upload(file) {
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch {
      this.message(this.s.refusedRead);
      return;
    }
    const expected = this.api.ramsize();
    if (bytes.length !== expected) {
      this.message(this.s.refusedSize(bytes.length, expected));
      return;
    }
    if (this.api.running()) {
      this.message(this.s.refusedRunning);
      return;
    }
    const path = `${home}/ram.dat`;
    const FS = this.m.FS;
    const before = FS.analyzePath(path).exists ? FS.readFile(path) : null;
    FS.writeFile(path, bytes);
    if (this.api.loadimage()) {
      this.keep(path, { replace: true });
      this.announce(this.s.loaded);
    } else if (before) {
      FS.writeFile(path, before);
    }
  }

  wire() {
    // Behind an open dialog the page takes nothing (a screen reader's own click on it included).
    $('page').addEventListener('click', (e) => {
      if (!this.modal) return;
      e.preventDefault();
      e.stopImmediatePropagation();
    }, { capture: true });
    $('start').addEventListener('click', () => this.start());
    this.wireMoves();
    $('language').addEventListener('click', () => this.chooseLanguage());
    $('sounds').addEventListener('click', () => this.chooseSounds());
    $('braillekeys').addEventListener('click', () => this.toggleBrailleKeys());
    $('screenreader').addEventListener('click', () => this.toggleScreenReader());
    $('voice').addEventListener('click', () => this.chooseVoice());
    this.wireDialogVoice();
    this.wireReviewVoice();
    this.wireVoiceDialog();
    $('verbose').addEventListener('click', () => this.toggleVerbose());
    $('download').addEventListener('click', () => this.download());
    $('upload').addEventListener('click', () => $('uploadfile').click());
    $('uploadfile').addEventListener('change', (e) => {
      const [file] = e.target.files;
      e.target.value = '';
      if (file) this.upload(file);
    });
    this.wireChords($('inputline'));
    $('help').addEventListener('click', () => this.showKeys());
    $('about').addEventListener('click', () => this.openDialog($('aboutdialog'), $('aboutclose')));
    // The review is read, not edited: Escape closes it, the screen reader's keys read it. Nothing typed,
    // pasted or cut changes it.
    $('reviewdialog').addEventListener('keydown', (e) => e.stopPropagation());
    $('reviewtext').addEventListener('beforeinput', (e) => e.preventDefault());

    document.addEventListener('keydown', (e) => this.shortcut(e));
    // In a dialog any key silences the page's voice first, as on the desktop; what the key does is said then.
    addEventListener('keydown', (e) => {
      if (this.modal && this.selfVoicing() && !e.repeat) this.api.stopspeech();
    }, { capture: true });
    // Tab goes round the game area and the menu: the focus never leaves for the browser's own controls,
    // from where a screen reader would come back to the page in its browse mode.
    $('page').addEventListener('keydown', (e) => {
      if (e.key !== 'Tab' || e.ctrlKey || e.altKey || e.metaKey || this.modal) return;
      const stops = [this.game, ...[...$('moves').querySelectorAll('button')].filter((b) => b.tabIndex === 0),
                     ...[...$('menu').querySelectorAll('button')].filter((b) => !b.disabled)];
      const at = stops.indexOf(document.activeElement);
      const edge = e.shiftKey ? 0 : stops.length - 1;
      if (at !== edge) return;
      e.preventDefault();
      stops[e.shiftKey ? stops.length - 1 : 0].focus();
    });
    this.game.addEventListener('keydown', (e) => this.key(e, true));
    this.game.addEventListener('keyup', (e) => this.key(e, false));
    this.game.addEventListener('blur', () => this.api.keyslost());
    this.game.addEventListener('focusout', (e) => this.leaveGame(e));
    $('moves').addEventListener('focusout', (e) => this.leaveGame(e));
    this.game.addEventListener('focusin', () => this.backInGame());
    // What the module keeps between moves is kept when the page goes away, too.
    addEventListener('pagehide', () => this.api.save());
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden') this.api.save();
      // Back from the background: a phone suspends the page's sound meanwhile (where it cannot resume
      // without a tap, the next tap does).
      else this.sound.unlock();
    });
    addEventListener('pageshow', () => this.sound.unlock());
    // A message said while the page loaded keeps the focus until the player has closed it.
    if (!this.modal) this.game.focus();
  }

  // The focus left the game area in a game (the menu, another window), not for a dialog of the page's: the
  // game's clock stands still until the player is back, so that the game does not end by the player's
  // slowness while their keys go elsewhere, and the player hears how to come back. (A screen reader may
  // also keep keys for itself in browse mode; the way back to the game area puts it into focus mode.)
  leaveGame(e) {
    if (!this.api?.running() || this.opening || this.modal || this.away) return;
    if (e.relatedTarget && (this.game.contains(e.relatedTarget) || $('moves').contains(e.relatedTarget))) return;
    this.away = true;
    this.holdClock(true);
    // Within the page only (words said to a window in the background reach nobody), and to a player still
    // away after a moment: one passing through the menu on the way back hears nothing of it.
    if (e.relatedTarget) this.awayNotice = setTimeout(() => this.announce(this.s.away), awayNoticeMs);
  }

  backInGame() {
    clearTimeout(this.awayNotice);
    if (!this.away) return;
    this.away = false;
    if (!this.modal) this.holdClock(false);
  }

  // With the braille keyboard on, F D S J K L and the space bar type chords in a text field too: a chord
  // types its cell's text when its first key is released, as in the game area.
  wireChords(field) {
    const dotOf = { KeyF: 1, KeyD: 2, KeyS: 3, KeyJ: 4, KeyK: 5, KeyL: 6, Space: 0 };
    const held = new Set();
    let chord = null;
    field.addEventListener('keydown', (e) => {
      if (!this.api.setting(setting.braillekeys) || e.ctrlKey || e.altKey || e.metaKey || !(e.code in dotOf)) return;
      e.preventDefault();
      held.add(e.code);
      const dots = [...held].reduce((bits, code) => (dotOf[code] ? bits | (1 << (dotOf[code] - 1)) : bits), 0);
      chord = dots || (held.has('Space') ? 0 : null);
    });
    field.addEventListener('blur', () => {
      held.clear();
      chord = null;
    });
    field.addEventListener('keyup', (e) => {
      if (!held.delete(e.code)) return;
      e.preventDefault();
      if (chord === null) return;
      const typed = this.api.chord(chord);
      chord = null;
      if (typed) field.setRangeText(typed, field.selectionStart, field.selectionEnd, 'end');
    });
  }

  // The menu's shortcuts by their name (shortcutName).
  shortcuts() {
    // As on the desktop, whose menus have them greyed out in a game; here the player hears why.
    const between = (work) => () => (this.api.running() ? this.announce(this.s.betweenGames) : work());
    return { 'ctrl+s': () => this.start(), 'ctrl+e': between(() => this.chooseLanguage()),
             'ctrl+d': between(() => this.chooseSounds()), 'ctrl+b': () => this.toggleBrailleKeys(),
             'ctrl+r': () => this.toggleScreenReader(), 'ctrl+h': between(() => this.chooseVoice()),
             f1: () => this.showKeys() };
  }

  // The menus' shortcuts, wherever the focus is outside a dialog.
  shortcut(e) {
    if (this.modal || e.altKey || e.metaKey) return;
    // Escape outside the game area, and a letter typed on the menu in a game, lead back to the game.
    if (document.activeElement !== this.game) {
      if (e.key === 'Escape') {
        e.preventDefault();
        this.game.focus();
        return;
      }
      if (this.api.running() && !e.ctrlKey && [...e.key].length === 1 && /\p{L}/u.test(e.key) &&
          ($('menu').contains(document.activeElement) || $('moves').contains(document.activeElement))) {
        this.game.focus();
        this.key(e, true);
        return;
      }
    }
    const action = this.shortcuts()[shortcutName(e)];
    if (!action) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    this.sound.unlock();
    action();
  }

  // The game area's keys go to the game's key rules, as the desktop's main window passes them on.
  key(e, down) {
    // A shortcut is the menu's; Control or Meta alone is a key of the game's, which silences the speech.
    if ((e.ctrlKey || e.metaKey) && !['Control', 'Meta'].includes(e.key)) return;
    if (e.key === 'Tab') return;
    e.preventDefault();
    // The clock is brought up to date before the game sees the key, as if it had ticked all along.
    this.catchUpClock();
    if (down) {
      this.sound.unlock();
      if (e.repeat) return;
      const character = [...e.key].length === 1 ? e.key.codePointAt(0) : 0;
      this.api.keydown(virtualKeyOf(e.code, e.key), e.shiftKey ? 1 : 0, e.altKey ? 1 : 0, character);
    } else {
      this.api.keyup(virtualKeyOf(e.code, e.key));
    }
    this.event();
    this.planClock();
  }
}

// The game area takes the focus at once, before the module has loaded: see index.html. The menu's
// shortcuts are the page's from the start, so that one pressed while loading opens nothing of the browser's.
$('game').focus();
// On the window and before anything else: a dialog that keeps its keys to itself (the review) does not let
// Ctrl+R through to reload the page.
addEventListener('keydown', (e) => {
  if (!e.altKey && !e.metaKey && shortcutName(e) in page.shortcuts()) e.preventDefault();
}, { capture: true });
const page = new Page();
globalThis.kalvoPage = page;
const loaded = page.load().catch((failure) => {
  // The engine's words (a missing or broken file) are for the console; the player hears what happened.
  console.warn('kalvo:', failure);
  document.body.dataset.ready = 'failed';
  globalThis.kalvoCannotLoad();
});
// The offline copy is fetched once the game is ready: on a slow network it would share the line with the
// files the first screen waits for.
if ('serviceWorker' in navigator && location.protocol !== 'file:' && !params.has('nosw')) {
  // A new build's worker took over from the one this page came with: the player hears that the next
  // load brings it.
  const before = navigator.serviceWorker.controller;
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (before && page.api) page.announce(page.s.updated);
  });
  loaded.then(() => navigator.serviceWorker.register('sw.js')).catch(() => {});
}
