// The world editor and world links, in headless Chromium against the native
// programs: a world painted with real clicks and a drag, walked, shared by
// its link and opened in a fresh page that replays the walk, ending on the
// screen the native mazewalk shows in a folder holding that world.map; the
// world's own link and its download, which the data tool finds sound; a
// rule broken with the mouse, the keyboard or a finger shown in words at
// its cell; a broken link named in the page's words, and Start again going
// on without it.
//
//   MAZEWALK_NATIVE=build MAZEWALK_WEB=build-web/site node --test tests/web/editor_test.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { spawnSync } from 'node:child_process';
import { after, describe, test } from 'node:test';
import { countIndexDifferences, pageFile, readPng, runNative, scratch, servedPage, waitEnd, waitMore } from './support.mjs';

const native = path.resolve(process.env.MAZEWALK_NATIVE || 'build');
const site = servedPage();
const folders = [];
after(() => { for (const dir of folders) fs.rmSync(dir, { recursive: true, force: true }); });

function scratchDir(name) {
  const dir = scratch(name);
  folders.push(dir);
  return dir;
}

async function openEditor(query, options = {}) {
  const context = await site.browser.newContext({ viewport: { width: 1280, height: 900 }, ...options });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(site.server.url + 'index.html' + query);
  await page.waitForFunction(() => window.webRun && ['editing', 'failed'].includes(webRun.state), null,
                             { timeout: 30000 });
  return { page, context, errors };
}

// The middle of cell (c, r) of the grid, in the page's CSS pixels.
async function cellPoint(page, c, r) {
  const box = await page.locator('#editorGrid').boundingBox();
  return { x: box.x + (c + 0.5) * box.width / 64, y: box.y + (r + 0.5) * box.height / 64, size: box.width / 64 };
}

const cell = (page, c, r) => page.evaluate(([c, r]) => webEditor.cells[r * 64 + c], [c, r]);
const problems = (page) => page.evaluate(() => webEditor.problems.map((p) => p.text));

function mkdataCheck(file) {
  return spawnSync(path.join(native, 'tools/mkdata'), ['--check', file], { encoding: 'utf8' });
}

// A folder holding the native default world with `map` as its world.map,
// and the native viewer's last screen there under `keys`.
function nativeScreen(map, keys) {
  const dir = scratchDir('world');
  const world = path.join(dir, 'world');
  fs.cpSync(path.join(native, 'data'), world, { recursive: true });
  fs.writeFileSync(path.join(world, 'world.map'), map);
  fs.writeFileSync(path.join(dir, 'walk.keys'), keys);
  const run = runNative(path.join(native, 'bin/mazewalk'), [world], dir, {
    MAZEWALK_KEYS: path.join(dir, 'walk.keys'), MAZEWALK_SCREENSHOT: path.join(dir, 'last.png'),
  });
  assert.equal(run.status, 0, run.stdout + run.stderr);
  return readPng(fs.readFileSync(path.join(dir, 'last.png')));
}

function inflateLink(value) {
  assert.match(value, /^z:[A-Za-z0-9_-]+$/);
  return zlib.inflateRawSync(Buffer.from(value.slice(2), 'base64url'));
}

function mapLink(text) {
  return 'z:' + zlib.deflateRawSync(Buffer.from(text)).toString('base64url');
}

async function hold(page, key, frames) {
  await page.keyboard.down(key);
  await waitMore(page, frames);
  await page.keyboard.up(key);
}

describe('the world editor', () => {
  test('a world painted by clicks and a drag is walked, shared with its walk, and replays to the native screen', async () => {
    const { page, context, errors } = await openEditor('?edit=1&fps=35', {
      permissions: ['clipboard-read', 'clipboard-write'],
    });
    assert.equal(await page.evaluate(() => webRun.state), 'editing');
    assert.deepEqual(await problems(page), [], 'the default maze breaks a rule');
    const before = Buffer.from(await page.evaluate(() => webEditor.text));
    assert.ok(before.equals(fs.readFileSync(path.join(native, 'data/world.map'))), 'not the default world.map');

    // A door across the start gallery, five cells ahead, by a click.
    await page.click('#editorPalette [data-value="6"]');
    const door = await cellPoint(page, 6, 1);
    await page.mouse.click(door.x, door.y);
    assert.equal(await cell(page, 6, 1), 6);
    // The border above the gallery repainted as windows by one drag.
    await page.click('#editorPalette [data-value="16"]');
    const from = await cellPoint(page, 2, 0), to = await cellPoint(page, 12, 0);
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(to.x, to.y, { steps: 3 });   // fewer moves than cells: the line is filled in
    await page.mouse.up();
    for (let c = 2; c <= 12; ++c) assert.equal(await cell(page, c, 0), 16, `cell (${c}, 0)`);
    assert.deepEqual(await problems(page), []);
    const painted = await page.evaluate(() => webEditor.text);
    assert.notEqual(painted, before.toString());
    // The address follows the work.
    await page.waitForFunction(() => new URLSearchParams(location.search).has('map'));

    // Walk it: mazewalk in that world at once, its link in the address.
    await page.click('#editorWalk');
    await page.waitForFunction(() => webRun.state === 'running' && webRun.boundaries >= 2, null, { timeout: 30000 });
    const walking = new URL(page.url());
    assert.equal(walking.searchParams.has('edit'), false);
    assert.equal(inflateLink(walking.searchParams.get('map')).toString(), painted);
    assert.equal((await pageFile(page, '/world.map')).toString(), painted);
    await page.focus('#screen');
    await hold(page, 'ArrowUp', 20);
    await hold(page, 'ArrowRight', 4);
    await hold(page, 'Escape', 2);
    const end = await waitEnd(page);
    assert.equal(end.status, 0);

    // Shared with its walk, opened afresh (touch keys asked for too).
    await page.click('#shareButton');
    await page.waitForFunction(() => /clipboard/.test(document.getElementById('shareNote').textContent));
    const link = new URL(page.url());
    assert.ok(link.searchParams.has('keys') && link.searchParams.has('map'), link.href);
    link.searchParams.set('touch', '1');
    const fresh = await site.browser.newContext({ viewport: { width: 1280, height: 900 } });
    const again = await fresh.newPage();
    const againErrors = [];
    again.on('pageerror', (e) => againErrors.push(e.message));
    await again.goto(link.href.replace(/%3A/g, ':'));
    const replayed = await waitEnd(again);
    assert.equal(replayed.status, 0);
    assert.equal(await again.isVisible('#touch'), true, '?touch=1 with ?map=');
    assert.equal((await pageFile(again, '/world.map')).toString(), painted, 'the link opened another world');
    const shown = readPng(await pageFile(again, '/run/mazewalk.png'));
    assert.ok(shown.pixels.equals(readPng(await pageFile(page, '/run/mazewalk.png')).pixels), 'the replay ended elsewhere');

    // The native viewer in a folder holding that world.map, on the keys
    // the replay played: the same screen.
    const keys = (await pageFile(again, '/run/keys.txt')).toString();
    const ref = nativeScreen(painted, keys);
    const differ = countIndexDifferences(shown, ref);
    assert.equal(differ.differ, 0, `the page's last screen differs from the native one, first at ${differ.first}`);
    // And not the default world's screen: the door is in view.
    const defaultRef = nativeScreen(before, keys);
    assert.notEqual(countIndexDifferences(shown, defaultRef).differ, 0, 'the painting did not change the walk');

    assert.deepEqual([...errors, ...againErrors], []);
    await fresh.close();
    await context.close();
  });

  test('"Share this world" opens the world for anyone; "Download world.map" is the file the data tool finds sound', async () => {
    const { page, context, errors } = await openEditor('?edit=1&seed=12', {
      permissions: ['clipboard-read', 'clipboard-write'],
    });
    // The seed's maze, the one mkdata writes.
    const dir = scratchDir('seed12');
    const made = spawnSync(path.join(native, 'tools/mkdata'), ['--out', path.join(dir, 'w'), '--seed', '12']);
    assert.equal(made.status, 0);
    const seeded = fs.readFileSync(path.join(dir, 'w/world.map')).toString();
    assert.equal(await page.evaluate(() => webEditor.text), seeded);
    await page.click('#editorPalette [data-value="13"]');
    const p = await cellPoint(page, 0, 10);
    await page.mouse.click(p.x, p.y);
    const text = await page.evaluate(() => webEditor.text);
    assert.notEqual(text, seeded);

    await page.click('#editorShare');
    await page.waitForFunction(() => /clipboard/.test(document.getElementById('editorNote').textContent));
    const link = await page.inputValue('#editorLink');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), link);
    const url = new URL(link);
    assert.deepEqual([...url.searchParams.keys()], ['map'], 'the link carries more than the world');
    assert.equal(inflateLink(url.searchParams.get('map')).toString(), text);

    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#editorDownload')]);
    assert.equal(download.suggestedFilename(), 'world.map');
    const file = path.join(dir, 'world.map');
    await download.saveAs(file);
    assert.equal(fs.readFileSync(file).toString(), text);
    const checked = mkdataCheck(file);
    assert.equal(checked.status, 0, checked.stdout);
    assert.equal(checked.stdout, `${file}: sound\n`);

    const fresh = await site.browser.newContext({ viewport: { width: 1280, height: 900 } });
    const other = await fresh.newPage();
    await other.goto(link);
    await other.waitForFunction(() => window.webRun && webRun.state === 'running', null, { timeout: 30000 });
    assert.equal((await pageFile(other, '/world.map')).toString(), text);
    assert.deepEqual(errors, []);
    await fresh.close();
    await context.close();
  });

  test('a broken rule is shown in words at its cell, by mouse, keyboard and finger; Walk it waits for it', async () => {
    const screens = [
      { how: 'mouse', options: {} },
      { how: 'keyboard', options: {} },
      { how: 'finger', options: { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true } },
    ];
    for (const { how, options } of screens) {
      const { page, context, errors } = await openEditor('?edit=1', options);
      // Border cells beside open floor: opened, they break that rule alone.
      const beside = await page.evaluate(() => {
        const c = webEditor.cells;
        let left = 0, top = 0;
        for (let r = 2; r < 63 && !left; ++r) if (c[r * 64 + 1] === 0) left = r;
        for (let x = 2; x < 63 && !top; ++x) if (c[64 + x] === 0 && x > 40) top = x;
        return { left, top };
      });
      let at;
      if (how === 'keyboard') {
        // The cursor starts at the start cell; a step left is the border.
        await page.focus('#editorGrid');
        await page.keyboard.press('ArrowLeft');
        await page.keyboard.press('0');          // open floor
        await page.keyboard.press('Space');
        at = [0, 1];
      } else if (how === 'finger') {
        await page.tap('#editorPalette [data-value="0"]');
        const p = await cellPoint(page, 0, beside.left);
        await page.touchscreen.tap(p.x, p.y);
        at = [0, beside.left];
      } else {
        await page.click('#editorPalette [data-value="0"]');
        const p = await cellPoint(page, beside.top, 0);
        await page.mouse.click(p.x, p.y);
        at = [beside.top, 0];
      }
      const words = `border cell (${at[0]}, ${at[1]}) is open`;
      assert.equal(await cell(page, ...at), 0, how);
      assert.deepEqual(await problems(page), [words], how);
      // The words are over the grid, beside a mark on that very cell.
      const mark = await page.locator(`#editorMarks .mark[data-column="${at[0]}"][data-row="${at[1]}"]`).boundingBox();
      const note = page.locator(`#editorMarks .note[data-column="${at[0]}"][data-row="${at[1]}"]`);
      assert.equal(await note.textContent(), words);
      assert.equal(await note.isVisible(), true);
      const p = await cellPoint(page, ...at);
      assert.ok(Math.abs(mark.x + mark.width / 2 - p.x) < 1 && Math.abs(mark.y + mark.height / 2 - p.y) < 1,
                `${how}: the mark is not on the cell`);
      const noteBox = await note.boundingBox();
      assert.ok(Math.abs(noteBox.y + noteBox.height / 2 - p.y) < noteBox.height + p.size, `${how}: the words are not beside the cell`);
      assert.match(await page.textContent('#editorRules'), /1 rule broken/);
      assert.equal(await page.isDisabled('#editorWalk'), true, how);
      assert.equal(await page.isDisabled('#editorShare'), true, how);
      // Undone, the map keeps the rules again.
      await page.click('#editorUndo');
      assert.deepEqual(await problems(page), [], how);
      assert.equal(await page.locator('#editorMarks .note').count(), 0);
      assert.equal(await page.isDisabled('#editorWalk'), false, how);
      assert.deepEqual(errors, [], how);
      await context.close();
    }
  });

  test('an open cell out of reach and a picture out of sight: each rule at its place', async () => {
    const { page, context, errors } = await openEditor('?edit=1');
    // A wall cell with walls on all four sides, and the doors all brick.
    const hidden = await page.evaluate(() => {
      const c = webEditor.cells;
      for (let i = 0; i < 4096; ++i) if (c[i] === 6) c[i] = 1;
      for (let r = 1; r < 63; ++r)
        for (let x = 1; x < 63; ++x)
          if (c[r * 64 + x] && c[r * 64 + x + 1] && c[r * 64 + x - 1] && c[(r + 1) * 64 + x] && c[(r - 1) * 64 + x])
            return [x, r];
      return null;
    });
    assert.ok(hidden);
    await page.click('#editorPalette [data-value="0"]');
    const p = await cellPoint(page, ...hidden);
    await page.mouse.click(p.x, p.y);
    const words = `open cell (${hidden[0]}, ${hidden[1]}) cannot be reached from (1, 1)`;
    assert.deepEqual(await problems(page), [words, 'wall picture 6 faces no open cell']);
    assert.equal(await page.locator(`#editorMarks .note[data-column="${hidden[0]}"][data-row="${hidden[1]}"]`).textContent(), words);
    // A rule of the whole map has no cell: listed, and the swatch marked.
    assert.equal(await page.locator('#editorMarks .note').count(), 1);
    assert.match(await page.textContent('#editorRules'), /2 rules broken[\s\S]*wall picture 6 faces no open cell/);
    assert.equal(await page.locator('#editorPalette .unseen').count(), 1);
    assert.equal(await page.locator('#editorPalette [data-value="6"].unseen').count(), 1);
    // The listed rule takes the cursor to its cell.
    await page.click(`#editorRules .goTo`);
    assert.match(await page.textContent('#editorCursor'), new RegExp(`cell \\(${hidden[0]}, ${hidden[1]}\\): open floor`));
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('a world link', () => {
  const sound = fs.readFileSync(path.join(native, 'data/world.map')).toString();
  const openBorder = sound.slice(0, 3) + '00' + sound.slice(5);   // (1, 0), above the start
  const cases = [
    ['map=abc', 'map', /^map=abc: not a world link\.\nA world link is map=z: and the compressed world\.map/],
    ['map=z:AAAA', 'map', /^map=z:AAAA: not a compressed world\.map \(the link may have been cut short\)\./],
    [`map=${mapLink('1 2 3\n')}`, 'map', /^map=z:[\w-]+: its world\.map breaks the data tool's rules:\n• holds 3 numbers, not exactly 4096/],
    [`map=${mapLink(openBorder)}`, 'map', /: its world\.map breaks the data tool's rules:\n• border cell \(1, 0\) is open$/],
    [`map=${mapLink(' '.repeat(2 << 20))}`, 'map', /: inflates past 1 MB; a world\.map is about 12 KB\./],
    [`seed=3&map=${mapLink(sound)}`, 'seed', /^seed=3 and map=z:[\w-]+…: a link opens the maze of a seed or a world of its own, not both\.$/],
    ['edit=yes', 'edit', /^edit=yes: expected 1 \(the world editor\)\.$/],
  ];
  for (const [query, param, message] of cases) {
    test(`?${query.slice(0, 40)}: named as ${param}; Start again goes on without it`, async () => {
      const { page, context, errors } = await openEditor(`?${query}&fps=35`);
      await page.waitForFunction(() => webRun.state === 'failed', null, { timeout: 30000 });
      assert.match(await page.textContent('#problem'), message);
      assert.equal(await page.isVisible('#problem'), true);
      assert.equal(await page.evaluate(() => webRun.problem.param), param);
      await Promise.all([page.waitForURL((url) => !url.searchParams.has(param)), page.click('#again')]);
      assert.equal(new URL(page.url()).searchParams.get('fps'), '35');
      await page.waitForFunction(() => window.webRun && webRun.state === 'running', null, { timeout: 30000 });
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  test('a sound world link opens that world in the editor with ?edit=1', async () => {
    const world = sound.slice(0, 15) + '09' + sound.slice(17);   // a bookshelf at (5, 0)
    const { page, context, errors } = await openEditor(`?edit=1&map=${mapLink(world)}`);
    assert.equal(await page.evaluate(() => webRun.state), 'editing');
    assert.equal(await page.evaluate(() => webEditor.text), world);
    assert.equal(await cell(page, 5, 0), 9);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
