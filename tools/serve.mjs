// Serves a folder of static files on localhost, compressed as a static host would: the web edition's
// `make web`, and the browser tests' server. Usage: node tools/serve.mjs FOLDER [PORT]; port 0 takes a free
// one. The first line printed names the address.
import { createServer } from 'node:http';
import { readdir, readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { promisify } from 'node:util';
import { brotliCompress, brotliCompressSync, constants, gzipSync } from 'node:zlib';

const folder = resolve(process.argv[2] || '.');
const port = Number(process.argv[3] || 8060);
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm', '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json', '.json': 'application/json', '.dat': 'application/octet-stream',
  '.png': 'image/png',
};
// Each file as the browser takes it, compressed once: brotli at its best, as a static host precompresses.
const compressed = new Map();
const brotliOptions = (body) => ({ params: { [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
                                             [constants.BROTLI_PARAM_SIZE_HINT]: body.length } });
function compress(body, encoding) {
  return encoding === 'br' ? brotliCompressSync(body, brotliOptions(body)) : gzipSync(body, { level: 9 });
}
// KALVO_SERVE_TESTS: a folder served under /tests/ beside the site (the browser tests' instruments).
const testsFolder = process.env.KALVO_SERVE_TESTS ? resolve(process.env.KALVO_SERVE_TESTS) : null;
// The site's own Content-Security-Policy, as its page states it, sent as a header as well (a header also
// covers the workers, which a page's meta tag does not reach).
const policy = await readFile(join(folder, 'index.html'), 'utf8')
  .then((page) => /http-equiv="Content-Security-Policy" content="([^"]*)"/.exec(page)?.[1] ?? null).catch(() => null);
const safety = { 'X-Content-Type-Options': 'nosniff', 'Referrer-Policy': 'no-referrer',
                 // What a meta tag cannot say: no other site frames the page.
                 ...(policy ? { 'Content-Security-Policy': `${policy}; frame-ancestors 'none'` } : {}) };

const server = createServer(async (request, response) => {
  try {
    let path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    if (path.endsWith('/')) path += 'index.html';
    // The tests' own instruments come from their folder, under /tests/, from the site's origin.
    const [root, within] = testsFolder && path.startsWith('/tests/') ? [testsFolder, path.slice(6)] : [folder, path];
    const file = normalize(join(root, within));
    if (file !== root && !file.startsWith(root + sep)) throw Object.assign(new Error(), { code: 'ENOENT' });
    const info = await stat(file);
    if (!info.isFile()) throw Object.assign(new Error(), { code: 'ENOENT' });
    let body = await readFile(file);
    const headers = { 'Content-Type': types[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache',
                      ...safety };
    // Brotli where the browser takes it, as static hosts serve it; gzip otherwise.
    const accepted = request.headers['accept-encoding'] || '';
    const encoding = /\bbr\b/.test(accepted) ? 'br' : /\bgzip\b/.test(accepted) ? 'gzip' : null;
    if (encoding) {
      const key = `${file}:${info.mtimeMs}:${encoding}`;
      if (!compressed.has(key)) compressed.set(key, compress(body, encoding));
      body = compressed.get(key);
      headers['Content-Encoding'] = encoding;
      headers.Vary = 'Accept-Encoding';
    }
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : body);
    // What crossed the network, for the benchmark (workers' requests reach no page's network log).
    if (process.env.KALVO_SERVE_LOG) console.log(`sent ${path} ${body.length}`);
  } catch (failure) {
    response.writeHead(failure.code === 'ENOENT' ? 404 : 500, { 'Content-Type': 'text/plain' });
    response.end(failure.code === 'ENOENT' ? 'Not found\n' : 'Server error\n');
  }
});
// The site's files compressed before the first visit, as a host serves them: no visit waits for brotli.
const brotliAsync = promisify(brotliCompress);
await Promise.all((await readdir(folder, { withFileTypes: true }).catch(() => [])).filter((entry) => entry.isFile())
  .map(async ({ name }) => {
    const file = join(folder, name);
    const [body, info] = await Promise.all([readFile(file), stat(file)]);
    compressed.set(`${file}:${info.mtimeMs}:br`, await brotliAsync(body, brotliOptions(body)));
    compressed.set(`${file}:${info.mtimeMs}:gzip`, gzipSync(body, { level: 9 }));
  })).catch(() => {});
server.listen(port, '127.0.0.1', () => console.log(`Serving ${folder} on http://localhost:${server.address().port}/`));
