// Reads the game's page in a browser started elsewhere (the Orca test's, in the virtual display) through
// its DevTools port: waits until the game waits for the player, or prints the log region's lines.
// Usage: node pagecontrol.mjs PORT settled|log [SECONDS]
import puppeteer from 'puppeteer-core';

const [port, command, seconds = '90'] = process.argv.slice(2);
const browser = await puppeteer.connect({ browserURL: `http://127.0.0.1:${port}`, defaultViewport: null });
try {
  const pages = await browser.pages();
  const page = pages.find((p) => p.url().startsWith('http://localhost')) ?? pages[0];
  if (command === 'settled') {
    await page.waitForFunction(() => globalThis.kalvoPage?.waitingForPlayer(), { timeout: Number(seconds) * 1000, polling: 50 });
  } else if (command === 'log') {
    const lines = await page.$$eval('#game .print', (ps) => ps.map((p) => p.textContent.replace(/\u00a0$/, '')));
    for (const line of lines) console.log(line);
  } else {
    throw new Error(`unknown command ${command}`);
  }
} finally {
  browser.disconnect();
}
