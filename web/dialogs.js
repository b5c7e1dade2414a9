// The page's modal dialogs, as a screen reader follows them. Each is a <dialog aria-modal="true"> inside
// the page's application region, shown in place (not in the browser's top layer): Orca then announces the
// dialog's title and its focused control as the focus enters it, and stays in focus mode on the way back
// to the game; a top-layer dialog left the application in the accessibility tree, and Orca, coming back
// from it, neither spoke nor left browse mode. Nor is the page behind made inert: taken out of the
// accessibility tree as the focus entered the dialog, it let Orca land on the dialog's heading first, and
// the title went unsaid. A backdrop takes the pointer instead, the focus stays inside the open dialog (Tab
// and Shift+Tab go round), Escape closes it, and the focus returns where it was.

// Open dialogs lie over the backdrop (style.css gives it 5), the one opened last on top.
const dialogLayer = 10;
const focusable = 'button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), ' +
  'textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

export class Dialogs {
  // page: what the dialogs cover; backdrop: covers it for the pointer and dims it for the eye.
  constructor(page, backdrop) {
    this.page = page;
    this.backdrop = backdrop;
    this.open = [];          // the open dialogs, the topmost last
    this.onfirstopen = null; // told before the first dialog opens
    this.onlastclose = null; // told after the last one has closed
    addEventListener('keydown', (e) => this.key(e), { capture: true });
  }

  get count() { return this.open.length; }
  top() { return this.open.at(-1) ?? null; }

  // Opens the dialog with the focus on `focus` (or its first control); resolves to its returnValue once it
  // has closed.
  show(dialog, focus, returnTo = document.activeElement) {
    if (this.open.length === 0) {
      if (this.onfirstopen) this.onfirstopen();
      this.backdrop.hidden = false;
    }
    dialog.returnValue = '';
    dialog.style.zIndex = String(dialogLayer + this.open.length);
    this.open.push(dialog);
    // The browser focuses a dialog's control as it shows it: the one meant, so that the focus moves once
    // (a screen reader would start on the first control, and be cut off by a second move).
    const first = focus ?? this.controls(dialog)[0];
    first?.setAttribute('autofocus', '');
    dialog.show();
    first?.removeAttribute('autofocus');
    if (first && document.activeElement !== first) first.focus();
    return new Promise((resolve) => {
      dialog.addEventListener('close', () => {
        this.open.splice(this.open.indexOf(dialog), 1);
        if (this.open.length === 0) this.backdrop.hidden = true;
        // The focus goes back where it was, if that is still there to take it.
        const under = this.top() ?? this.page;
        const back = returnTo && returnTo !== document.body && returnTo.isConnected && under.contains(returnTo) ? returnTo : null;
        if (back) back.focus();
        else if (this.top()) this.controls(this.top())[0]?.focus();
        if (this.open.length === 0 && this.onlastclose) this.onlastclose(back);
        resolve(dialog.returnValue);
      }, { once: true });
    });
  }

  // The dialog's stops of the Tab key, in order: of a group of radio buttons only the chosen one.
  controls(dialog) {
    return [...dialog.querySelectorAll(focusable)].filter((c) =>
      c.type !== 'radio' || c.checked || !dialog.querySelector(`input[type="radio"][name="${c.name}"]:checked`));
  }

  key(e) {
    const dialog = this.top();
    if (!dialog) return;
    if (e.key === 'Escape' && !e.repeat) {
      e.preventDefault();
      e.stopImmediatePropagation();
      dialog.close('');
    } else if (e.key === 'Tab' && !e.altKey && !e.ctrlKey && !e.metaKey) {
      const controls = this.controls(dialog);
      if (!controls.length) {
        e.preventDefault();
        return;
      }
      const at = controls.indexOf(document.activeElement);
      const next = e.shiftKey ? (at <= 0 ? controls.length - 1 : at - 1) : (at + 1) % controls.length;
      // Within the dialog the browser moves the focus itself; only at its ends does it go round.
      if (at === -1 || (e.shiftKey && at === 0) || (!e.shiftKey && at === controls.length - 1)) {
        e.preventDefault();
        controls[next].focus();
      }
    }
  }
}
