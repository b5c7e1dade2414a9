// The browser's storage as the page uses it: the memory image (base64) and the settings file as the desktop
// writes them, and the page's own small choices. Nothing here throws: a browser may block the storage (its
// very getter throws), refuse a write (full, private mode) or have none; the page then plays without it.

export const keys = { ram: 'kalvo.ram', settings: 'kalvo.ini', readerBeside: 'kalvo.readerbeside',
                      keepTold: 'kalvo.keeptold' };
// A stored value that could not be used is kept under its key with this ending (then .2, .3 …), never
// written over; this many are kept at most.
const asideSuffix = '.damaged';
const asideKept = 9;

export class Store {
  constructor() {
    this.area = null;
    try {
      this.area = globalThis.localStorage ?? null;
      // A storage that takes nothing is no storage: the player hears so at once, not after a game.
      this.area?.setItem('kalvo.probe', '1');
      this.area?.removeItem('kalvo.probe');
      this.usable = this.area !== null;
    } catch {
      this.usable = false;
    }
  }

  get(key) {
    try { return this.area?.getItem(key) ?? null; } catch { return null; }
  }

  // Whether the value was stored.
  set(key, value) {
    try {
      if (!this.area) return false;
      this.area.setItem(key, value);
      return true;
    } catch {
      return false;
    }
  }

  // The stored value moves aside, beside any moved there before. Where it cannot be copied (the storage is
  // full), it stays where it is: returns whether it moved.
  putAside(key) {
    const value = this.get(key);
    if (value === null) return true;
    for (let n = 1; n <= asideKept; n++) {
      const aside = key + asideSuffix + (n > 1 ? `.${n}` : '');
      if (this.get(aside) !== null) continue;
      if (!this.set(aside, value)) return false;
      try {
        this.area.removeItem(key);
        return true;
      } catch {
        return false;
      }
    }
    return false;
  }

  // Tells the handler the new value whenever another tab of the page stores the key.
  watch(key, handler) {
    addEventListener('storage', (event) => {
      if (event.key === key && event.newValue !== null && event.storageArea === this.area) handler(event.newValue);
    });
  }
}
