// ?seed=N and the "New maze" button in headless Chromium against the data
// tool: the page's world is the file `mkdata --out DIR --seed N` writes,
// and its start screen is, pixel for pixel, a native headless run's on
// that folder; a bad seed is refused naming it.
//
//   MAZEWALK_NATIVE=build MAZEWALK_WEB=build-web/site node --test tests/web/seed_test.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import { describe, test } from 'node:test';
import { canvasPixels, countDifferences, countIndexDifferences, readPng, runNative, scratch, servedPage } from './support.mjs';

const native = path.resolve(process.env.MAZEWALK_NATIVE || 'build');
// Mode 13h five times over, every screen pixel a whole block of the canvas.
const kViewport = { width: 1700, height: 1400 };
// The script drives the clock (no real ticks), so the face too stays the
// start's, in the page as natively: the whole screen compares.
const kStill = '0 ticks 0';

const site = servedPage();

// The data set of `mkdata --seed seed` (the default set without one), and
// the native start screen on it.
function nativeWorld(seed) {
  const dir = scratch(`seed${seed}`);
  const data = path.join(dir, 'data');
  const args = ['--out', data, ...(seed === null ? [] : ['--seed', String(seed)])];
  const made = spawnSync(path.join(native, 'tools/mkdata'), args, { encoding: 'utf8' });
  assert.equal(made.status, 0, made.stderr);
  fs.writeFileSync(path.join(dir, 'still.keys'), kStill + '\n');
  const run = runNative(path.join(native, 'bin/mazewalk'), [], data, {
    MAZEWALK_KEYS: path.join(dir, 'still.keys'), MAZEWALK_SCREENSHOT: path.join(dir, 'start.png'),
  });
  assert.equal(run.status, 0, run.stderr);
  return { map: fs.readFileSync(path.join(data, 'world.map')), screen: readPng(fs.readFileSync(path.join(dir, 'start.png'))) };
}

async function pageFile(page, file) {
  return Buffer.from(await page.evaluate((f) => webRun.readFile(f), file), 'base64');
}

async function waitRunning(page) {
  await page.waitForFunction(() => window.webRun && webRun.state === 'running' && webRun.boundaries >= 2,
                             null, { timeout: 30000 });
}

// The page's world and, after Esc, its screen on the canvas and in its
// PNG, against the native run on mkdata's folder for the same seed.
async function expectNativeWorld(page, seed) {
  const ref = nativeWorld(seed);
  assert.ok((await pageFile(page, '/world.map')).equals(ref.map), `seed ${seed}: world.map differs from mkdata's`);
  await page.focus('#screen');
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => webRun.state === 'ended', null, { timeout: 30000 });
  assert.equal(await page.evaluate(() => webRun.status), 0);
  const shown = await canvasPixels(page, ref.screen.width, ref.screen.height);
  const viaPalette = (i) => ref.screen.palette.subarray(i * 3, i * 3 + 3);
  const onCanvas = countDifferences(shown.rgb, ref.screen, viaPalette);
  assert.equal(onCanvas.differ, 0, `seed ${seed}: the canvas differs from the native start screen, first at ${onCanvas.first}`);
  const saved = countIndexDifferences(readPng(await pageFile(page, '/run/mazewalk.png')), ref.screen);
  assert.equal(saved.differ, 0, `seed ${seed}: the page's PNG differs, first at ${saved.first}`);
  return ref;
}

async function open(query) {
  const context = await site.browser.newContext({ viewport: kViewport });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(site.server.url + 'index.html' + query);
  return { page, context, errors };
}

describe('a maze from a seed', () => {
  const defaultMap = nativeWorld(null).map;
  // 1 is the default maze's own seed; the ends of the range.
  for (const seed of [null, 0, 1, 4294967295]) {
    test(`${seed === null ? 'no seed' : `?seed=${seed}`}: mkdata's world and the native start screen`, async () => {
      const { page, context, errors } = await open(`?fps=35&keys=${encodeURIComponent(kStill)}` +
                                                   (seed === null ? '' : `&seed=${seed}`));
      await waitRunning(page);
      const ref = await expectNativeWorld(page, seed);
      assert.equal(ref.map.equals(defaultMap), seed === null || seed === 1, 'the seed made no other maze');
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  test('"New maze" puts a new seed in the address, and that maze is mkdata\'s', async () => {
    const { page, context, errors } = await open(`?fps=35&seed=7&keys=${encodeURIComponent(kStill)}`);
    await waitRunning(page);
    await Promise.all([page.waitForURL((url) => url.searchParams.get('seed') !== '7'), page.click('#newMaze')]);
    const address = new URL(page.url());
    assert.match(address.searchParams.get('seed'), /^\d+$/);
    assert.equal(address.searchParams.get('keys'), kStill, 'the other settings were not kept');
    await waitRunning(page);
    await expectNativeWorld(page, Number(address.searchParams.get('seed')));
    // The address is the link: opened afresh, it shows the same world.
    const again = await open(address.search);
    await waitRunning(again.page);
    assert.ok((await pageFile(again.page, '/world.map')).equals(await pageFile(page, '/world.map')));
    await again.context.close();
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('"New maze" on patterngen\'s page walks a maze: the program and its options left behind', async () => {
    const { page, context, errors } = await open(`?prog=patterngen&options=5&fps=35&keys=${encodeURIComponent(kStill)}`);
    await page.waitForFunction(() => window.webRun && webRun.state === 'running', null, { timeout: 30000 });
    await Promise.all([page.waitForURL((url) => url.searchParams.has('seed')), page.click('#newMaze')]);
    const address = new URL(page.url());
    assert.equal(address.searchParams.get('prog'), null);
    assert.equal(address.searchParams.get('options'), null);
    assert.equal(address.searchParams.get('fps'), '35', 'the other settings were not kept');
    await waitRunning(page);
    assert.equal(await page.evaluate(() => webRun.prog), 'mazewalk');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a bad seed is refused, naming seed and what it accepts; no program starts', async () => {
    for (const bad of ['abc', '-1', '1.5', '', '4294967296', '12345678901', ' 5', '0x10']) {
      const { page, context, errors } = await open(`?seed=${encodeURIComponent(bad)}`);
      await page.waitForFunction(() => window.webRun && webRun.state === 'failed', null, { timeout: 30000 });
      assert.match(await page.textContent('body'),
                   new RegExp(`seed=${bad.replace(/[.+]/g, '\\$&')}: expected a whole number from 0 to 4294967295`),
                   `seed=${bad}`);
      assert.equal(await page.evaluate(() => webRun.module), null, `seed=${bad}: a program started`);
      assert.deepEqual(errors, []);
      await context.close();
    }
  });
});
