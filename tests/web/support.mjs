// What the web tests share: a static file server for the page, headless
// Chromium (Debian's binary, driven by playwright-core), native runs of the
// programs, and readers for the PNG and PCX files they leave.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';

const kTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.txt': 'text/plain',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};

// Serves `root` on 127.0.0.1 (a free port), and `extra` (URL path -> text)
// beside it, taking addresses as long as a browser sends (up to 2 MB).
// Resolves to {url, close}.
export async function serve(root, extra = {}) {
  const server = http.createServer({ maxHeaderSize: 4 << 20 }, (request, response) => {
    const where = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    if (where in extra) {
      response.writeHead(200, { 'Content-Type': 'text/plain' });
      response.end(extra[where]);
      return;
    }
    const file = path.join(root, path.normalize(where.endsWith('/') ? where + 'index.html' : where));
    if (!file.startsWith(root)) {
      response.writeHead(403);
      response.end();
      return;
    }
    sendFile(response, file);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

// Answers with the file and its type, or 404.
export function sendFile(response, file) {
  fs.readFile(file, (error, data) => {
    if (error) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' });
    response.end(data);
  });
}

// Debian's chromium: MAZEWALK_CHROMIUM, else the first on PATH.
export function chromiumPath() {
  if (process.env.MAZEWALK_CHROMIUM) return process.env.MAZEWALK_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch { /* next */ }
    }
  }
  throw new Error('no chromium on PATH (set MAZEWALK_CHROMIUM to its path)');
}

export async function launch() {
  return chromium.launch({ executablePath: chromiumPath(), args: ['--no-sandbox'] });
}

// The page's folder (MAZEWALK_WEB, else build-web/site) served, and a browser, for
// the tests of one file: started before them, closed after them.
export function servedPage() {
  const site = { server: null, browser: null };
  before(async () => {
    site.server = await serve(path.resolve(process.env.MAZEWALK_WEB || 'build-web/site'));
    site.browser = await launch();
  });
  after(async () => {
    await site.browser?.close();
    site.server?.close();
  });
  return site;
}

// A fresh folder under the temporary directory (TMPDIR, else the
// system's), removed with everything in it as the process ends, whether its
// tests passed or failed; with MAZEWALK_KEEP_TEST_FILES=1 a failed run's
// folders are kept and named on standard error.
const scratchFolders = [];
process.on('exit', (code) => {
  const keep = process.env.MAZEWALK_KEEP_TEST_FILES === '1' && (code !== 0 || process.exitCode);
  for (const dir of scratchFolders) {
    if (keep) console.error(`kept the failed test's files in ${dir}`);
    else fs.rmSync(dir, { recursive: true, force: true });
  }
});

export function scratch(name) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), `mazewalk-web-${name}-`));
  scratchFolders.push(dir);
  return dir;
}

// Runs a native program headless; resolves {status, stdout, stderr}.
export function runNative(program, args, cwd, env) {
  const result = spawnSync(program, args, {
    cwd, encoding: 'utf8', timeout: 60000,
    env: { ...process.env, MAZEWALK_VIDEO: 'headless', MAZEWALK_FPS: '', ...env },
  });
  if (result.error) throw result.error;
  return { status: result.status, stdout: result.stdout, stderr: result.stderr };
}

// ---- pictures --------------------------------------------------------------

// An 8-bit indexed PNG: {width, height, pixels, palette (rgb triples)}.
export function readPng(bytes) {
  if (bytes.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let at = 8;
  let width = 0, height = 0, palette = null;
  const data = [];
  while (at < bytes.length) {
    const size = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + size);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 3 || body[12] !== 0) throw new Error('not 8-bit indexed, not interlaced');
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + size;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const pixels = Buffer.alloc(width * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (width + 1)];
    const row = raw.subarray(y * (width + 1) + 1, (y + 1) * (width + 1));
    for (let x = 0; x < width; ++x) {
      const a = x > 0 ? pixels[y * width + x - 1] : 0;
      const b = y > 0 ? pixels[(y - 1) * width + x] : 0;
      const c = x > 0 && y > 0 ? pixels[(y - 1) * width + x - 1] : 0;
      let v = row[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * width + x] = v & 0xff;
    }
  }
  return { width, height, pixels, palette };
}

// A four-plane, one-bit-a-plane PCX: {width, height, pixels (0..15)}.
export function readPcx16(bytes) {
  const width = bytes.readUInt16LE(8) - bytes.readUInt16LE(4) + 1;
  const height = bytes.readUInt16LE(10) - bytes.readUInt16LE(6) + 1;
  const planes = bytes[65], perLine = bytes.readUInt16LE(66);
  if (bytes[3] !== 1 || planes !== 4) throw new Error('not a four-plane PCX');
  const line = Buffer.alloc(planes * perLine);
  const pixels = Buffer.alloc(width * height);
  let at = 128;
  for (let y = 0; y < height; ++y) {
    for (let n = 0; n < line.length;) {
      let count = 1, value = bytes[at++];
      if ((value & 0xc0) === 0xc0) {
        count = value & 0x3f;
        value = bytes[at++];
      }
      while (count-- > 0 && n < line.length) line[n++] = value;
    }
    for (let x = 0; x < width; ++x) {
      let index = 0;
      for (let p = 0; p < planes; ++p)
        if (line[p * perLine + (x >> 3)] & (0x80 >> (x & 7))) index |= 1 << p;
      pixels[y * width + x] = index;
    }
  }
  return { width, height, pixels };
}

// The page's canvas sampled at the centre of each screen pixel: rgb bytes,
// width x height.  Fails unless the canvas is a whole multiple of the screen.
export async function canvasPixels(page, width, height) {
  const sample = await page.evaluate(([w, h]) => {
    const canvas = document.getElementById('screen');
    if (canvas.width % w !== 0 || canvas.height % h !== 0)
      return { error: `canvas ${canvas.width}x${canvas.height} is no whole multiple of ${w}x${h}` };
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const kx = canvas.width / w, ky = canvas.height / h;
    let text = '';
    for (let y = 0; y < h; ++y) {
      const cy = Math.floor((y + 0.5) * ky);
      for (let x = 0; x < w; ++x) {
        const i = (cy * canvas.width + Math.floor((x + 0.5) * kx)) * 4;
        text += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
      }
    }
    return { rgb: btoa(text), cssWidth: canvas.getBoundingClientRect().width, width: canvas.width,
             height: canvas.height };
  }, [width, height]);
  if (sample.error) throw new Error(sample.error);
  return { ...sample, rgb: Buffer.from(sample.rgb, 'base64') };
}

// How many pixels of `rgb` differ from the indexed picture through
// `colour(index)`, outside the rectangles of `skip` ([x, y, w, h]).
export function countDifferences(rgb, picture, colour, skip = []) {
  let differ = 0, first = null;
  for (let y = 0; y < picture.height; ++y) {
    for (let x = 0; x < picture.width; ++x) {
      if (skip.some(([sx, sy, sw, sh]) => x >= sx && x < sx + sw && y >= sy && y < sy + sh)) continue;
      const c = colour(picture.pixels[y * picture.width + x]);
      const i = (y * picture.width + x) * 3;
      if (rgb[i] !== c[0] || rgb[i + 1] !== c[1] || rgb[i + 2] !== c[2]) {
        if (first === null) first = `(${x}, ${y}): page ${rgb[i]},${rgb[i + 1]},${rgb[i + 2]}, native ${Array.from(c).join(',')}`;
        ++differ;
      }
    }
  }
  return { differ, first };
}

// A picture's indices compared with another's, outside `skip`.
export function countIndexDifferences(a, b, skip = []) {
  if (a.width !== b.width || a.height !== b.height) return { differ: -1, first: 'sizes differ' };
  const rgb = Buffer.alloc(a.width * a.height * 3);
  for (let i = 0; i < a.pixels.length; ++i) rgb[i * 3] = a.pixels[i];
  return countDifferences(rgb, b, (v) => [v, 0, 0], skip);
}

// ---- the page --------------------------------------------------------------

// Opens the page at `url` + `query` in a context of its own; resolves to
// {page, context, errors} once a run is under way, over, or refused.
export async function openPage(browser, url, query, options = {}) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 }, ...options });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url + 'index.html' + query);
  await page.waitForFunction(() => window.webRun && ['running', 'ended', 'failed'].includes(webRun.state),
                             null, { timeout: 30000 });
  return { page, context, errors };
}

export async function waitBoundaries(page, count) {
  await page.waitForFunction((n) => webRun.boundaries >= n, count, { timeout: 30000 });
}

// Waits `frames` frame boundaries from now.
export async function waitMore(page, frames) {
  await waitBoundaries(page, (await page.evaluate(() => webRun.boundaries)) + frames);
}

export async function waitEnd(page) {
  await page.waitForFunction(() => webRun.state === 'ended', null, { timeout: 60000 });
  return page.evaluate(() => ({ status: webRun.status, report: document.getElementById('report').textContent }));
}

// A file of the run's file system.
export async function pageFile(page, file) {
  return Buffer.from(await page.evaluate((f) => webRun.readFile(f), file), 'base64');
}

// The bytes of a key script's lines, in order, as one string ("E0 48 ..."):
// its ticks lines and comments left out.
export function scriptBytes(script) {
  return script.split('\n').map((l) => l.replace(/#.*/, '').trim().split(/\s+/))
    .filter((w) => /^\d+$/.test(w[0]) && w.length > 1 && w[1] !== 'ticks')
    .flatMap((w) => w.slice(1)).join(' ');
}
