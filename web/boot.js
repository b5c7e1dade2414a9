// Runs before the page's modules, and needs none of them: when one of the page's files does not arrive (a
// script, the game's module), the player hears in the page's language that the game cannot load, instead
// of a page that stays silent. Until the page's script has set the language the player chose, the page's
// is the browser's.
(() => {
  const cannotLoad = {
    cs: ['Hru nelze načíst: její soubory se nepodařilo stáhnout celé. Zkontroluj připojení k síti a načti stránku znovu.', 'OK'],
    en: ['The game cannot be loaded: its files did not arrive whole. Check the network connection and load the page again.', 'OK'],
    sk: ['Hru nemožno načítať: jej súbory sa nepodarilo stiahnuť celé. Skontroluj pripojenie k sieti a načítaj stránku znova.', 'OK'],
  };
  const tags = navigator.languages?.length ? navigator.languages : [navigator.language ?? ''];
  document.documentElement.lang = tags.map((tag) => tag.slice(0, 2).toLowerCase())
    .find((code) => code in cannotLoad) ?? 'en';

  let said = false;
  function say() {
    if (said) return;
    said = true;
    const [text, ok] = cannotLoad[document.documentElement.lang] ?? cannotLoad.en;
    document.body.dataset.ready = 'failed';
    // The page's own dialogs, where its script runs; else the message dialog shown here.
    if (globalThis.kalvoPage) {
      globalThis.kalvoPage.message(text);
      return;
    }
    const dialog = document.getElementById('messagedialog');
    const button = document.getElementById('messageok');
    document.getElementById('messagetext').textContent = text;
    button.textContent = ok;
    button.addEventListener('click', () => dialog.close());
    dialog.addEventListener('keydown', (e) => { if (e.key === 'Escape') dialog.close(); });
    dialog.show();
    button.focus();
  }
  globalThis.kalvoCannotLoad = say;
  // A file that does not arrive is told at the window, not where it was asked for. Said once the page has
  // loaded what it could, so that a page whose own script runs says it in its own dialogs.
  let failed = false;
  addEventListener('error', (e) => {
    if (e.target instanceof HTMLScriptElement || (e.target instanceof HTMLLinkElement && e.target.rel === 'modulepreload')) {
      failed = true;
    }
  }, { capture: true });
  addEventListener('load', () => { if (failed && document.body.dataset.ready !== 'true') say(); });
})();
