// The web page in headless Chromium against the native programs: the same
// keys give the same screen, the same report and the same files.
//
//   MAZEWALK_NATIVE=build MAZEWALK_WEB=build-web/site node --test tests/web/web_test.mjs
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import { after, before, describe, test } from 'node:test';
import {
  canvasPixels, countDifferences, countIndexDifferences, launch, readPcx16, readPng, runNative,
  scratch, serve,
} from './support.mjs';

const native = path.resolve(process.env.MAZEWALK_NATIVE || 'build');
const web = path.resolve(process.env.MAZEWALK_WEB || 'build-web/site');
const dataDir = path.join(native, 'data');

// The face beside the view changes with real time (every 37 ticks), which a
// page and a native run spend differently: it is left out of the compare,
// except in a replay of the page's recording, which holds the page's ticks.
const kFace = [266, 133, 50, 45];
// A viewport whose picture area holds mode 13h five times (1600x1200 device
// pixels) and the 640x480 mode twice, so that every screen pixel is a whole
// block of canvas pixels.
const kViewport = { width: 1700, height: 1400 };

// Up held for 30 frames, then Left for 12: the view settles at frame 43.
const kWalk = '# forward, then a turn left\n0 E0 48\n30 E0 C8 E0 4B\n42 E0 CB\n';

let server, browser;

before(async () => {
  server = await serve(web, { '/test/walk.keys': kWalk });
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.close();
});

async function open(query, options = {}) {
  const context = await browser.newContext({ viewport: kViewport, acceptDownloads: true, ...options });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(server.url + 'index.html' + query);
  // An unpaced patterngen can be over before the page is first looked at.
  await page.waitForFunction(() => window.webRun && (webRun.state === 'running' || webRun.state === 'ended'),
                             null, { timeout: 30000 });
  return { page, context, errors };
}

async function waitFrames(page, count) {
  await page.waitForFunction((n) => webRun.boundaries >= n, count, { timeout: 30000 });
}

async function boundaries(page) {
  return page.evaluate(() => webRun.boundaries);
}

async function waitEnd(page) {
  await page.waitForFunction(() => webRun.state === 'ended', null, { timeout: 60000 });
  return page.evaluate(() => ({ status: webRun.status, report: document.getElementById('report').textContent }));
}

async function pageFile(page, file) {
  return Buffer.from(await page.evaluate((f) => webRun.readFile(f), file), 'base64');
}

function framesOf(report) {
  const m = /Frames: (\d+)/.exec(report);
  assert.ok(m, `no frame count in the report:\n${report}`);
  return Number(m[1]);
}

// The final screen as the page shows it and saves it, against a native PNG.
async function compareScreen(page, nativePng, prog, skip) {
  const shown = await canvasPixels(page, nativePng.width, nativePng.height);
  const viaPalette = (i) => nativePng.palette.subarray(i * 3, i * 3 + 3);
  const onCanvas = countDifferences(shown.rgb, nativePng, viaPalette, skip);
  assert.equal(onCanvas.differ, 0, `canvas differs from the native screen, first at ${onCanvas.first}`);
  const saved = readPng(await pageFile(page, `/run/${prog}.png`));
  assert.deepEqual(saved.palette, nativePng.palette, 'the saved palette differs');
  const inFile = countIndexDifferences(saved, nativePng, skip);
  assert.equal(inFile.differ, 0, `the saved PNG differs from the native one, first at ${inFile.first}`);
  return shown;
}

describe('mazewalk in the page', () => {
  test('a key script from ?keys= and a real Esc give the native screen and a report', async () => {
    const dir = scratch('script');
    const keys = path.join(dir, 'walk.keys');
    fs.writeFileSync(keys, kWalk);
    const ref = runNative(path.join(native, 'bin/mazewalk'), [], dataDir,
                          { MAZEWALK_KEYS: keys, MAZEWALK_SCREENSHOT: path.join(dir, 'native.png') });
    assert.equal(ref.status, 0, ref.stderr);
    const nativePng = readPng(fs.readFileSync(path.join(dir, 'native.png')));

    // A high-DPI screen: the canvas keeps its device pixels (a little taller
    // than half kViewport, for the heading and the controls at half the width).
    const { page, context, errors } = await open('?keys=test/walk.keys&fps=35', {
      viewport: { width: kViewport.width / 2, height: 800 }, deviceScaleFactor: 2,
    });
    await waitFrames(page, 46);
    // The Screenshot button: the screen as it stands, the face left out.
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#shot')]);
    assert.equal(download.suggestedFilename(), 'mazewalk.png');
    const button = readPng(fs.readFileSync(await download.path()));
    assert.deepEqual(button.palette, nativePng.palette);
    const fromButton = countIndexDifferences(button, nativePng, [kFace]);
    assert.equal(fromButton.differ, 0, `the button's PNG differs, first at ${fromButton.first}`);
    await page.focus('#screen');
    await page.keyboard.down('Escape');
    await waitFrames(page, (await boundaries(page)) + 2);
    await page.keyboard.up('Escape');
    const end = await waitEnd(page);
    assert.equal(end.status, 0);
    const shown = await compareScreen(page, nativePng, 'mazewalk', [kFace]);
    // 4:3, five device pixels a screen pixel across, on half as many CSS pixels.
    assert.deepEqual([shown.width, shown.height, shown.cssWidth], [1600, 1200, 800]);
    assert.match(end.report, /^Raycasting Performance\n-+\nMemory: \d+k\nFrames: \d+\n Ticks: \d+\nFrame rate: +[\d.]+ f\/s/);
    assert.ok(framesOf(end.report) >= 45);
    assert.match(end.report, /Mazewalk: A raycasting demo for Bytequill\.\n\nWritten by: the Mazewalk developers/);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('held keys, a blur and Esc: the recording replays natively to the same screen', async () => {
    const { page, context, errors } = await open('?fps=35');
    await page.focus('#screen');
    let at = await boundaries(page);
    await page.keyboard.down('ArrowUp');
    await waitFrames(page, at + 20);
    // Focus lost with Up still held: the page releases it.
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    at = await boundaries(page);
    await waitFrames(page, at + 5);
    await page.focus('#screen');
    await page.keyboard.up('ArrowUp');
    await page.keyboard.press('Space');           // kept from the page: no scrolling
    await page.keyboard.down('ArrowRight');
    await waitFrames(page, (await boundaries(page)) + 4);
    await page.keyboard.down('ArrowRight');       // the key repeats: a make code again
    await waitFrames(page, (await boundaries(page)) + 4);
    await page.keyboard.up('ArrowRight');
    await page.keyboard.press('Equal');           // the main row's plus: keypad plus
    // Past the first change of face (37 ticks, two seconds at 35 frames).
    await waitFrames(page, Math.max(90, (await boundaries(page)) + 3));
    await page.keyboard.down('Escape');
    await waitFrames(page, (await boundaries(page)) + 2);
    await page.keyboard.up('Escape');
    const end = await waitEnd(page);
    assert.equal(end.status, 0);
    assert.equal(await page.evaluate(() => window.scrollY), 0, 'the page scrolled');

    const recording = (await pageFile(page, '/run/mazewalk.keys')).toString('latin1');
    // The frame of each byte pair as recorded: Up released once, on the blur
    // (before the Space that followed it), main-row plus as keypad plus.
    const sent = [];
    for (const line of recording.split('\n')) {
      const [frame, ...bytes] = line.split(' ');
      if (/^\d+$/.test(frame) && bytes[0] !== 'ticks')
        for (const b of bytes) sent.push({ frame: Number(frame), byte: b });
    }
    const pairFrames = (pair) => sent.flatMap((e, i) => (i > 0 && `${sent[i - 1].byte} ${e.byte}` === pair) ? [e.frame] : []);
    const single = (byte) => sent.filter((e, i) => e.byte === byte && (i === 0 || sent[i - 1].byte !== 'E0')).map((e) => e.frame);
    assert.equal(pairFrames('E0 48').length, 1, recording);
    assert.equal(pairFrames('E0 C8').length, 1, 'Up released other than once');
    assert.ok(pairFrames('E0 C8')[0] < single('39')[0], 'Up was not released on the blur');
    assert.equal(pairFrames('E0 4D').length, 2, recording);
    assert.equal(pairFrames('E0 CD').length, 1, recording);
    assert.equal(single('4E').length, 1, 'main-row plus did not send keypad plus');
    assert.ok(single('01')[0] < single('81')[0], recording);

    const dir = scratch('replay');
    fs.writeFileSync(path.join(dir, 'page.keys'), recording);
    const ref = runNative(path.join(native, 'bin/mazewalk'), [], dataDir, {
      MAZEWALK_KEYS: path.join(dir, 'page.keys'), MAZEWALK_SCREENSHOT: path.join(dir, 'native.png'),
    });
    assert.equal(ref.status, 0, ref.stderr);
    // The recording holds the page's timer ticks: the face too is the same.
    assert.match(recording, /^\d+ ticks \d+$/m);
    await compareScreen(page, readPng(fs.readFileSync(path.join(dir, 'native.png'))), 'mazewalk', []);
    assert.equal(framesOf(end.report), framesOf(ref.stdout), 'the replay counted other frames');
    assert.deepEqual(errors, []);
    await context.close();
  });
});

// A clip decoded by Pillow (tests/gif_frames.py): its frame count, delays
// and the last frame's picture, 8-bit RGB.
function lastGifFrame(file) {
  const dir = path.dirname(file);
  const script = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'gif_frames.py');
  const run = (...n) => {
    const r = spawnSync('/usr/bin/python3', [script, file, dir, ...n.map(String)], { encoding: 'utf8' });
    assert.equal(r.status, 0, r.stderr);
    return r.stdout;
  };
  const frames = Number(/^frames (\d+)$/m.exec(run())[1]);
  const delays = /^delays (.*)$/m.exec(run(frames - 1))[1].split(' ').map(Number);
  // A binary PPM: "P6\nW H\n255\n", then the pixels.
  const ppm = fs.readFileSync(path.join(dir, `frame_${frames - 1}.ppm`));
  const head = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(ppm.toString('latin1', 0, 32));
  return { frames, delays, width: Number(head[1]), height: Number(head[2]), rgb: ppm.subarray(head[0].length) };
}

// The clip is timed by real time; its frames are the run's, not the
// machine's: both runs are paced (at fps=0 a fast machine draws patterngen
// in a few hundredths of a second, and a clip merges frames shorter than
// 2 cs), so each lasts as long as its pace makes it at least.
describe('?movie=1', () => {
  const cases = [
    // 46 frames at 35 a second before Esc.
    { prog: 'mazewalk', query: '?keys=test/walk.keys&fps=35&movie=1', esc: true, atLeastCs: 125,
      offered: ['mazewalk.png', 'mazewalk.keys', 'mazewalk.gif'] },
    // 480 polls paced at three seconds.
    { prog: 'patterngen', query: '?prog=patterngen&options=5&fps=35&movie=1', esc: false, atLeastCs: 290,
      offered: ['patterngen.png', 'patterngen.keys', 'patterngen.gif', 'eggcartn.pcx'] },
  ];
  for (const c of cases) {
    test(`${c.prog}: a GIF of the run is offered, its last frame the final screen`, async () => {
      const { page, context, errors } = await open(c.query);
      if (c.esc) {
        await waitFrames(page, 46);
        await page.focus('#screen');
        await page.keyboard.press('Escape');
      }
      const end = await waitEnd(page);
      assert.equal(end.status, 0);
      const offered = await page.$$eval('#ended a', (as) => as.map((a) => a.download));
      assert.deepEqual(offered, c.offered);
      const [download] = await Promise.all([page.waitForEvent('download'),
                                            page.click(`#ended a[download="${c.prog}.gif"]`)]);
      const file = path.join(scratch('movie'), `${c.prog}.gif`);
      await download.saveAs(file);
      const clip = lastGifFrame(file);
      const shot = readPng(await pageFile(page, `/run/${c.prog}.png`));
      assert.deepEqual([clip.width, clip.height], [shot.width, shot.height]);
      const viaPalette = (i) => shot.palette.subarray(i * 3, i * 3 + 3);
      const last = countDifferences(clip.rgb, shot, viaPalette);
      assert.equal(last.differ, 0, `the clip's last frame differs from the final screen, first at ${last.first}`);
      // The run is in it: frames before the last, each shown for a while,
      // as long as the pace made the run at least.
      assert.ok(clip.frames > 3, `only ${clip.frames} frames`);
      assert.ok(clip.delays.every((d) => d >= 2), clip.delays.join(' '));
      const length = clip.delays.reduce((a, b) => a + b, 0);
      assert.ok(length >= c.atLeastCs, `the clip lasts ${length} cs`);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});

describe('keys', () => {
  test('the page keeps the program\'s keys from the browser, not the browser\'s shortcuts', async () => {
    const { page, context, errors } = await open('?fps=35');
    const kept = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      canvas.focus();
      const cases = [['ArrowUp'], ['ArrowDown'], ['Space'], ['NumpadAdd'], ['Escape'], ['F11'],
                     ['F5'], ['KeyW', { ctrlKey: true }], ['KeyT', { ctrlKey: true }], ['Tab'],
                     ['MediaPlayPause']];
      const result = {};
      for (const [code, extra] of cases) {
        const down = new KeyboardEvent('keydown', { code, cancelable: true, bubbles: true, ...extra });
        canvas.dispatchEvent(down);
        canvas.dispatchEvent(new KeyboardEvent('keyup', { code, cancelable: true, bubbles: true, ...extra }));
        result[code + (extra ? '+Ctrl' : '')] = down.defaultPrevented;
      }
      return result;
    });
    assert.deepEqual(kept, {
      ArrowUp: true, ArrowDown: true, Space: true, NumpadAdd: true, Escape: true, F11: false,
      F5: false, 'KeyW+Ctrl': false, 'KeyT+Ctrl': false, Tab: false, MediaPlayPause: false,
    });
    await page.keyboard.press('Escape');
    assert.equal((await waitEnd(page)).status, 0);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('the on-screen keys send the keyboard\'s bytes: Up held and let go, then Esc', async () => {
    const { page, context, errors } = await open('?fps=35&touch=1');
    const hold = async (label, frames) => {
      const box = await page.locator(`#touch button[aria-label="${label}"]`).boundingBox();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await page.mouse.down();
      await waitFrames(page, (await boundaries(page)) + frames);
      await page.mouse.up();
    };
    await hold('Up', 10);
    await hold('Esc', 2);
    const end = await waitEnd(page);
    assert.equal(end.status, 0);
    const recording = (await pageFile(page, '/run/mazewalk.keys')).toString('latin1');
    const bytes = recording.split('\n').filter((l) => /^\d+ [0-9A-F]{2}( |$)/.test(l))
      .map((l) => l.split(' ').slice(1).join(' '));
    assert.deepEqual(bytes.join(' '), 'E0 48 E0 C8 01 81', recording);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('patterngen in the page', () => {
  for (const options of ['0', '5']) {
    test(`options ${options}: the native eggcartn.pcx, on the canvas and for download`, async () => {
      const dir = scratch(`pattern${options}`);
      const ref = runNative(path.join(native, 'bin/patterngen'), [options], dir,
                            { MAZEWALK_SCREENSHOT: path.join(dir, 'native.png') });
      assert.equal(ref.status, 0, ref.stdout + ref.stderr);
      const nativePcx = fs.readFileSync(path.join(dir, 'eggcartn.pcx'));
      const picture = readPcx16(nativePcx);

      const { page, context, errors } = await open(`?prog=patterngen&options=${options}&fps=0`);
      const end = await waitEnd(page);
      assert.equal(end.status, 0);
      assert.equal(end.report, "Output in 'eggcartn.pcx'.");
      assert.ok((await pageFile(page, '/eggcartn.pcx')).equals(nativePcx), 'eggcartn.pcx differs');
      await compareScreen(page, { ...picture, palette: readPng(fs.readFileSync(path.join(dir, 'native.png'))).palette },
                          'patterngen', []);
      const offered = await page.$$eval('#ended a', (as) => as.map((a) => a.download));
      assert.deepEqual(offered, ['patterngen.png', 'patterngen.keys', 'eggcartn.pcx']);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});
