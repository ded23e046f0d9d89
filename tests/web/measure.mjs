// The page benchmark: what the page costs its users, each figure against a
// floor measured in the same run, interleaved with it, as min/median/max
// (figures, not a test):
//   - first frame: from navigation to the first picture on the canvas, a
//     first visit (a fresh browser context, nothing cached), against a
//     static page with a canvas of the same size that draws one picture of
//     the screen's size and nothing else; and the page's first frame less
//     the end of its last fetch (what starting costs beyond fetching); each
//     from a settled machine, the page and its floor first in turn;
//   - frame: the wall time of a frame of mazewalk unpaced in the page, from
//     its first frame boundary to its last (showing the screen and the
//     browser's own time included), against the native program headless on
//     the same keys (its run's wall time less that of a one-frame run, per
//     frame), and in a window on a display of its own (Xvfb), which shows
//     unpaced frames as often as the page does; beside it the program's own
//     time a frame and the time to show one;
//   - the clip (?movie=1): a shorter walk with a clip and without, their frame;
//   - the page's weight: what a first visit fetches.
//
//   make bench-web, or: MAZEWALK_NATIVE=build MAZEWALK_WEB=build-web/site node tests/web/measure.mjs [ROUNDS]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { spawn } from 'node:child_process';
import { launch, runNative, scratch, serve } from './support.mjs';

const native = path.resolve(process.env.MAZEWALK_NATIVE || 'build');
const web = path.resolve(process.env.MAZEWALK_WEB || 'build-web/site');
const kRounds = Number(process.argv[2] || 7);
const kViewport = { width: 1280, height: 900 };
// Walks, turns, and walks on, `laps` times 3000 frames; Esc at the end:
// the same frames in the page and natively.  The frame is measured on ten
// laps, about a second of the page's time: the first tenth of a second
// after its first frame is still the page's own loading (its scripts'
// last work, its layout, its first paints), which belongs to the first
// frame's figure, not to every frame's.  The clip's cost is measured on one.
function walk(laps) {
  const lines = ['0 E0 48'];
  for (let lap = 0; lap < laps; ++lap) {
    const at = (f) => lap * 3000 + f;
    lines.push(`${at(400)} E0 C8 E0 4D`, `${at(430)} E0 CD E0 48`, `${at(900)} E0 C8 E0 4B`,
               `${at(960)} E0 CB E0 48`, `${at(1500)} E0 C8 E0 4D`, `${at(1530)} E0 CD E0 48`);
  }
  lines.push(`${laps * 3000} E0 C8 01 81`);
  return lines.join(';');
}
const kWalk = walk(10);
const kClipWalk = walk(1);

// The floor of the first frame: the screen's picture (a pattern of its
// size), put on a canvas of the page's canvas size, nothing fetched but the
// page itself.
const kStatic = `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>a canvas</title></head>
<body style="margin:0;background:#111"><canvas id="screen"></canvas>
<script>
const q = new URLSearchParams(location.search);
const canvas = document.getElementById('screen');
canvas.width = Number(q.get('w'));
canvas.height = Number(q.get('h'));
const picture = new ImageData(320, 200);
for (let i = 0; i < picture.data.length; i += 4) {
  picture.data[i] = i & 255; picture.data[i + 1] = (i >> 8) & 255; picture.data[i + 2] = 99; picture.data[i + 3] = 255;
}
const source = document.createElement('canvas');
source.width = 320;
source.height = 200;
source.getContext('2d').putImageData(picture, 0, 0);
const ctx = canvas.getContext('2d');
ctx.imageSmoothingEnabled = false;
ctx.drawImage(source, 0, 0, canvas.width, canvas.height);
window.firstFrameMs = performance.now();
</script></body></html>
`;

const stats = (list) => {
  const s = [...list].sort((a, b) => a - b);
  return { min: s[0], median: s[Math.floor(s.length / 2)], max: s[s.length - 1] };
};
const fmt = (list, digits = 2, unit = '') => {
  const { min, median, max } = stats(list);
  return `${min.toFixed(digits)}/${median.toFixed(digits)}/${max.toFixed(digits)}${unit}`;
};

const dir = scratch('measure');
fs.writeFileSync(path.join(dir, 'static.html'), kStatic);
fs.writeFileSync(path.join(dir, 'walk.keys'), kWalk.replace(/;/g, '\n') + '\n');
fs.writeFileSync(path.join(dir, 'none.keys'), '0 01 81\n');

const server = await serve(web);
const staticServer = await serve(dir);
const browser = await launch();

async function fresh(url) {
  const context = await browser.newContext({ viewport: kViewport });
  const page = await context.newPage();
  await page.goto(url);
  return { page, context };
}

// A first visit of the page: its first frame, the end of its last fetch
// before it, its canvas size.
async function pageStart() {
  const { page, context } = await fresh(`${server.url}index.html?fps=35`);
  await page.waitForFunction(() => window.webRun && webRun.firstFrameMs !== null, null, { timeout: 60000 });
  const r = await page.evaluate(() => {
    const first = webRun.firstFrameMs;
    const ends = performance.getEntriesByType('resource').filter((e) => e.startTime < first).map((e) => e.responseEnd);
    ends.push(performance.getEntriesByType('navigation')[0].responseEnd);
    const canvas = document.getElementById('screen');
    return { first, fetched: Math.max(...ends), width: canvas.width, height: canvas.height };
  });
  await context.close();
  return r;
}

async function staticStart(width, height) {
  const { page, context } = await fresh(`${staticServer.url}static.html?w=${width}&h=${height}`);
  await page.waitForFunction(() => window.firstFrameMs !== undefined, null, { timeout: 60000 });
  const first = await page.evaluate(() => window.firstFrameMs);
  await context.close();
  return first;
}

// The walk unpaced in the page: wall and program time a frame, the cost of
// showing one.
async function pageWalk(keys, clip) {
  const { page, context } = await fresh(`${server.url}index.html?fps=0&keys=${encodeURIComponent(keys)}${clip ? '&movie=1' : ''}`);
  await page.waitForFunction(() => window.webRun && webRun.state === 'ended', null, { timeout: 180000, polling: 100 });
  const r = await page.evaluate(() => ({ ...webRun, module: null, output: null }));
  await context.close();
  if (r.status !== 0) throw new Error(`the page's run ended with status ${r.status}`);
  return { wallUs: r.wallMs * 1000 / r.frames, workUs: r.workMs * 1000 / r.frames,
           presentUs: r.presentMs * 1000 / r.presents, frames: r.frames };
}

// A display of its own for the native window (Xvfb picks a free one).
async function startXvfb() {
  const child = spawn('Xvfb', ['-displayfd', '1', '-nolisten', 'tcp', '-screen', '0', '1280x1024x24'],
                      { stdio: ['ignore', 'pipe', 'ignore'] });
  const number = await new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve(text.trim());
    });
    child.on('error', reject);
    child.on('exit', () => reject(new Error('Xvfb ended before naming its display')));
  });
  return { display: `:${number}`, stop: () => child.kill() };
}

// The same keys natively, headless and in a window unpaced (shown at most
// sixty times a second, as the page shows them): the run's wall time less
// a one-frame run's, per frame (start-up and loading left out).
function nativeWalk(env = {}) {
  const once = (keys) => {
    const start = process.hrtime.bigint();
    const out = runNative(path.join(native, 'bin/mazewalk'), [], path.join(native, 'data'), { MAZEWALK_KEYS: keys, ...env });
    const ms = Number(process.hrtime.bigint() - start) / 1e6;
    if (out.status !== 0) throw new Error(`native mazewalk: status ${out.status}: ${out.stderr}`);
    return { ms, frames: Number(/Frames: (\d+)/.exec(out.stdout)[1]) };
  };
  // The fastest of three of each: the start-up of a run varies the most.
  const best = (keys) => [0, 1, 2].map(() => once(keys)).reduce((a, b) => (a.ms <= b.ms ? a : b));
  const walk = best(path.join(dir, 'walk.keys'));
  const none = best(path.join(dir, 'none.keys'));
  return { us: (walk.ms - none.ms) * 1000 / (walk.frames - none.frames), frames: walk.frames };
}

const xvfb = await startXvfb();
const windowEnv = { MAZEWALK_VIDEO: 'window', MAZEWALK_FPS: '0', DISPLAY: xvfb.display, HOME: dir,
                    XDG_CONFIG_HOME: dir, XDG_STATE_HOME: dir, XDG_CACHE_HOME: dir, XDG_DATA_HOME: dir };
const starts = [], statics = [], walks = [], shorts = [], clips = [], natives = [], windows = [];
// Each start from a quiet machine: the runs before it (a clip, a window)
// leave the browser and the display busy for a while after they end.
const settle = () => new Promise((resolve) => setTimeout(resolve, 500));
const first = await pageStart();   // the server's and the browser's own first time, not counted
for (let i = 0; i < kRounds; ++i) {
  // The page and its floor in turn, each first every other round.
  let p, floor;
  await settle();
  if (i % 2 === 0) {
    p = await pageStart();
    await settle();
    floor = await staticStart(first.width, first.height);
  } else {
    floor = await staticStart(first.width, first.height);
    await settle();
    p = await pageStart();
  }
  starts.push(p);
  statics.push(floor);
  walks.push(await pageWalk(kWalk, false));
  natives.push(nativeWalk());
  windows.push(nativeWalk(windowEnv));
  shorts.push(await pageWalk(kClipWalk, false));
  clips.push(await pageWalk(kClipWalk, true));
}
await browser.close();
xvfb.stop();
server.close();
staticServer.close();

const firsts = starts.map((s) => s.first);
console.log(`first frame, first visit from a local server, ${kRounds} rounds interleaved (min/median/max), ` +
            `canvas ${starts[0].width}x${starts[0].height} in ${kViewport.width}x${kViewport.height}:`);
console.log(`  page ${fmt(firsts, 0, ' ms')}, static canvas page ${fmt(statics, 0, ' ms')}; ` +
            `page / static = ${fmt(firsts.map((f, i) => f / statics[i]))}`);
console.log(`  page's first frame less the end of its last fetch: ${fmt(starts.map((s) => s.first - s.fetched), 0, ' ms')} ` +
            `(last fetch ended at ${fmt(starts.map((s) => s.fetched), 0, ' ms')})`);
console.log(`mazewalk frame unpaced, wall time, ${kRounds} rounds interleaved (min/median/max), ${walks[0].frames} frames a run:`);
console.log(`  page ${fmt(walks.map((w) => w.wallUs), 0, ' us')}, native headless ${fmt(natives.map((n) => n.us), 0, ' us')}; ` +
            `page / native = ${fmt(walks.map((w, i) => w.wallUs / natives[i].us))}`);
console.log(`  native in a window (Xvfb, shown at most 60 times a second as the page does) ${fmt(windows.map((n) => n.us), 0, ' us')}; ` +
            `page / native window = ${fmt(walks.map((w, i) => w.wallUs / windows[i].us))}`);
console.log(`  of the page's frame: the program ${fmt(walks.map((w) => w.workUs), 0, ' us')} ` +
            `(/ native = ${fmt(walks.map((w, i) => w.workUs / natives[i].us))}), showing one ${fmt(walks.map((w) => w.presentUs), 0, ' us')}`);
console.log(`  with a clip (?movie=1), on one lap of ${clips[0].frames} frames: ${fmt(clips.map((c) => c.wallUs), 0, ' us')}, ` +
            `without ${fmt(shorts.map((c) => c.wallUs), 0, ' us')}; with / without = ${fmt(clips.map((c, i) => c.wallUs / shorts[i].wallUs))}`);

// Every file the page names (scripts, styles, preloads), and the page.
const named = fs.readFileSync(path.join(web, 'index.html'), 'utf8').matchAll(/(?:src|href)="([\w.]+)"/g);
const files = ['index.html', ...new Set(Array.from(named, (m) => m[1]))];
let bytes = 0, gzipped = 0;
for (const f of files) {
  const data = fs.readFileSync(path.join(web, f));
  bytes += data.length;
  gzipped += zlib.gzipSync(data, { level: 9 }).length;
}
const kb = (n) => (n / 1024).toFixed(0) + ' KiB';
console.log(`page weight (mazewalk): ${kb(bytes)} (${kb(gzipped)} gzipped): ` +
            files.map((f) => `${f} ${kb(fs.statSync(path.join(web, f)).size)}`).join(', '));
