// What the page costs its users, against the native build (figures, not a
// test):
//   - the program's time per frame of mazewalk unpaced in the page (the time
//     between two frame boundaries, the browser's own time excluded), beside
//     the native bench_frame figure and a native headless run of the same keys;
//   - the page's weight (what a first visit fetches) and its time to the
//     first frame;
//   - the clip's cost (?movie=1): the same runs with a clip, interleaved
//     with those without, the program time per frame of both.
//
//   MAZEWALK_NATIVE=build MAZEWALK_WEB=build-web node tests/web/measure.mjs
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { spawnSync } from 'node:child_process';
import { launch, runNative, scratch, serve } from './support.mjs';

const native = path.resolve(process.env.MAZEWALK_NATIVE || 'build');
const web = path.resolve(process.env.MAZEWALK_WEB || 'build-web');
const kFrames = 3000;
// Walks, turns, and walks on: the same frames in the page and natively.
const kWalk = [
  '0 E0 48', '400 E0 C8 E0 4D', '430 E0 CD E0 48', '900 E0 C8 E0 4B', '960 E0 CB E0 48',
  '1500 E0 C8 E0 4D', '1530 E0 CD E0 48', `${kFrames} E0 C8`,
].join(';');

const server = await serve(web);
const browser = await launch();
const runs = [], clipRuns = [];
for (let i = 0; i < 6; ++i) {
  const clip = i % 2 === 1;
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  await page.goto(`${server.url}index.html?fps=0&keys=${encodeURIComponent(kWalk)}${clip ? '&movie=1' : ''}`);
  await page.waitForFunction((n) => window.webRun && webRun.boundaries > n, kFrames, { timeout: 120000, polling: 50 });
  await page.focus('#screen');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => webRun.state === 'ended', null, { timeout: 60000 });
  (clip ? clipRuns : runs).push(await page.evaluate(() => ({
    frames: webRun.frames, workMs: webRun.workMs, presents: webRun.presents,
    presentMs: webRun.presentMs, firstFrameMs: webRun.firstFrameMs,
  })));
  await context.close();
}
await browser.close();
server.close();

const bestOf = (list) => list.reduce((a, b) => (a.workMs / a.frames <= b.workMs / b.frames ? a : b));
const best = bestOf(runs);
const pageUs = best.workMs * 1000 / best.frames;
const clipBest = bestOf(clipRuns);
const clipUs = clipBest.workMs * 1000 / clipBest.frames;
const presentUs = best.presentMs * 1000 / best.presents;

// Native: bench_frame's maze frame, and the same key script headless.
let benchUs = null;
const bench = path.join(native, 'bench/bench_frame');
if (fs.existsSync(bench)) {
  const out = spawnSync(bench, ['--benchmark_filter=BM_FrameMaze', '--benchmark_format=json'], { encoding: 'utf8' });
  const json = JSON.parse(out.stdout);
  benchUs = json.benchmarks[0].frame_ns / 1000;
}
const dir = scratch('measure');
fs.writeFileSync(path.join(dir, 'walk.keys'), kWalk.replace(/;/g, '\n') + '\n');
fs.writeFileSync(path.join(dir, 'none.keys'), '0 E0 C8\n');
// The run's wall time less that of a run of one frame (start-up, loading).
function timed(keys) {
  let bestMs = Infinity, out = null;
  for (let i = 0; i < 5; ++i) {
    const start = process.hrtime.bigint();
    out = runNative(path.join(native, 'bin/mazewalk'), [], path.join(native, 'data'), { MAZEWALK_KEYS: keys });
    bestMs = Math.min(bestMs, Number(process.hrtime.bigint() - start) / 1e6);
  }
  return { ms: bestMs, frames: Number(/Frames: (\d+)/.exec(out.stdout)[1]) };
}
const walk = timed(path.join(dir, 'walk.keys'));
const none = timed(path.join(dir, 'none.keys'));
const frames = walk.frames;
const nativeRunUs = (walk.ms - none.ms) * 1000 / (walk.frames - none.frames);

const files = ['index.html', 'page.js', 'page.css', 'mazewalk.js', 'mazewalk.wasm', 'mazewalk.data'];
let bytes = 0, gzipped = 0;
for (const f of files) {
  const data = fs.readFileSync(path.join(web, f));
  bytes += data.length;
  gzipped += zlib.gzipSync(data, { level: 9 }).length;
}
const kb = (n) => (n / 1024).toFixed(0) + ' KiB';
console.log(`mazewalk frame in the page, unpaced: ${pageUs.toFixed(0)} us of program time (best of ${runs.length} runs of ${best.frames} frames)`);
console.log(`  showing a frame on the canvas: ${presentUs.toFixed(0)} us (${best.presents} shown)`);
if (benchUs !== null)
  console.log(`  native bench_frame (BM_FrameMaze): ${benchUs.toFixed(1)} us; page / native = ${(pageUs / benchUs).toFixed(2)}`);
console.log(`  native headless run of the same keys: ${nativeRunUs.toFixed(1)} us a frame (${frames} frames); page / native = ${(pageUs / nativeRunUs).toFixed(2)}`);
console.log(`page weight (mazewalk): ${kb(bytes)} (${kb(gzipped)} gzipped): ${files.map((f) => `${f} ${kb(fs.statSync(path.join(web, f)).size)}`).join(', ')}`);
console.log(`time to first frame from a local server: ${runs.map((r) => r.firstFrameMs.toFixed(0)).join(', ')} ms`);
console.log(`with a clip (?movie=1): ${clipUs.toFixed(0)} us a frame; the clip adds ${(clipUs - pageUs).toFixed(0)} us, ` +
            `with / without = ${(clipUs / pageUs).toFixed(2)} (best of ${clipRuns.length} runs each, interleaved)`);
