// Gamepads in headless Chromium, through a test double of
// navigator.getGamepads (a pad of the standard layout whose buttons and
// axes the test sets): the d-pad and the left stick walk and turn, the
// shoulders are keypad minus and plus, Start is Esc, and the program gets
// the same bytes as from the same keys on the keyboard.
//
//   MAZEWALK_NATIVE=build MAZEWALK_WEB=build-web/site node --test tests/web/gamepad_test.mjs
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { openPage, pageFile, scriptBytes, servedPage, waitEnd, waitMore } from './support.mjs';

const site = servedPage();

// window.testPad.set({button: pressed}, [x, y]) changes the pad;
// window.testPad.plug(connected) shows it to the page or takes it away, as
// a browser does at a pad's first press and when it goes (with its event).
// `plugged`: shown from the start.
function installPad({ mapping, plugged = true }) {
  const button = (on) => ({ pressed: on, touched: on, value: on ? 1 : 0 });
  const pad = { id: 'test pad', index: 1, connected: true, mapping, timestamp: 0,
                buttons: Array.from({ length: 17 }, () => button(false)), axes: [0, 0, 0, 0] };
  // seen: the page's frame boundaries when it first read the pad after
  // each change.
  let changed = false;
  window.testPad = {
    seen: [],
    set(buttons, axes) {
      for (const [i, on] of Object.entries(buttons)) pad.buttons[i] = button(on);
      if (axes) pad.axes = [...axes, 0, 0];
      pad.timestamp += 1;
      changed = true;
    },
    plug(connected) {
      plugged = connected;
      pad.connected = connected;
      window.dispatchEvent(new Event(connected ? 'gamepadconnected' : 'gamepaddisconnected'));
    },
  };
  const read = () => {
    if (changed && plugged) {
      changed = false;
      window.testPad.seen.push(window.webRun ? webRun.boundaries : -1);
    }
    return [null, plugged ? pad : null, null, null];
  };
  Object.defineProperty(Navigator.prototype, 'getGamepads', { value: read, configurable: true });
}

// Standard layout: 4 left shoulder, 5 right shoulder, 9 Start, 12-15 the
// d-pad's up, down, left, right.  Each step: the pad's change, the frames
// it is held, and the same on the keyboard (key, down or up).
const kSteps = [
  [{ 12: true }, null, 8, [['ArrowUp', 'down']]],
  // The stick holds Up too: letting go of the d-pad releases nothing yet.
  [{}, [0, -0.9], 3, []],
  [{ 12: false }, null, 3, []],
  [{}, [0, -0.3], 3, []],                            // between the dead zone's edges: still held
  [{}, [0, -0.2], 3, [['ArrowUp', 'up']]],           // back inside the dead zone
  [{}, [-0.3, 0], 3, []],                            // not far enough out to press
  [{}, [-0.8, 0], 5, [['ArrowLeft', 'down']]],
  [{}, [0, 0], 3, [['ArrowLeft', 'up']]],
  [{ 15: true }, null, 4, [['ArrowRight', 'down']]],
  [{ 15: false }, null, 3, [['ArrowRight', 'up']]],
  [{}, [0, 0.7], 4, [['ArrowDown', 'down']]],
  [{}, [0, 0], 3, [['ArrowDown', 'up']]],
  [{ 5: true }, null, 2, [['NumpadAdd', 'down']]],
  [{ 5: false }, null, 2, [['NumpadAdd', 'up']]],
  [{ 4: true }, null, 2, [['NumpadSubtract', 'down']]],
  [{ 4: false }, null, 2, [['NumpadSubtract', 'up']]],
  [{ 9: true }, null, 2, [['Escape', 'down']]],
  [{ 9: false }, null, 0, [['Escape', 'up']]],        // mazewalk ends on Esc's release
];

async function recorded(page) {
  const end = await waitEnd(page);
  assert.equal(end.status, 0);
  return scriptBytes((await pageFile(page, '/run/mazewalk.keys')).toString('latin1'));
}

test('a gamepad walks, turns, scales and ends as the same keys do', async () => {
  const pad = await openPage(site.browser, site.server.url, '?fps=35', {});
  await pad.context.addInitScript(installPad, { mapping: 'standard' });
  await pad.page.reload();
  await pad.page.waitForFunction(() => window.webRun && webRun.state === 'running', null, { timeout: 30000 });
  for (const [buttons, axes, frames] of kSteps) {
    await pad.page.evaluate(([b, a]) => window.testPad.set(b, a), [buttons, axes]);
    await waitMore(pad.page, frames);
  }
  const fromPad = await recorded(pad.page);

  const keys = await openPage(site.browser, site.server.url, '?fps=35', {});
  await keys.page.focus('#screen');
  for (const [, , frames, presses] of kSteps) {
    for (const [key, way] of presses) await (way === 'down' ? keys.page.keyboard.down(key) : keys.page.keyboard.up(key));
    await waitMore(keys.page, frames);
  }
  const fromKeys = await recorded(keys.page);

  assert.equal(fromPad, 'E0 48 E0 C8 E0 4B E0 CB E0 4D E0 CD E0 50 E0 D0 4E CE 4A CA 01 81');
  assert.equal(fromPad, fromKeys);
  assert.deepEqual([...pad.errors, ...keys.errors], []);
  await pad.context.close();
  await keys.context.close();
});

test('a pad of another layout: its stick walks, its buttons (numbered otherwise) are left alone', async () => {
  const { page, context, errors } = await openPage(site.browser, site.server.url, '?fps=35', {});
  await context.addInitScript(installPad, { mapping: '' });
  await page.reload();
  await page.waitForFunction(() => window.webRun && webRun.state === 'running', null, { timeout: 30000 });
  for (const [buttons, axes, frames] of [[{ 9: true, 12: true, 4: true }, null, 4], [{}, [0, -0.9], 6], [{}, [0, 0], 3]]) {
    await page.evaluate(([b, a]) => window.testPad.set(b, a), [buttons, axes]);
    await waitMore(page, frames);
  }
  await page.click('#stop');
  // End run closes as the window's close does, with Esc.
  assert.equal(await recorded(page), 'E0 48 E0 C8 01 81');
  assert.deepEqual(errors, []);
  await context.close();
});

test('a pad that comes after the page has started is heard, and one that goes lets go of its keys', async () => {
  const { page, context, errors } = await openPage(site.browser, site.server.url, '?fps=35', {});
  await context.addInitScript(installPad, { mapping: 'standard', plugged: false });
  await page.reload();
  await page.waitForFunction(() => window.webRun && webRun.state === 'running', null, { timeout: 30000 });
  await page.evaluate(() => window.testPad.set({ 12: true }));   // pressed, but not shown yet
  await waitMore(page, 4);
  await page.evaluate(() => window.testPad.plug(true));
  await waitMore(page, 4);
  await page.evaluate(() => window.testPad.set({ 12: false, 15: true }));
  await waitMore(page, 4);
  await page.evaluate(() => window.testPad.plug(false));          // gone with Right held
  await waitMore(page, 4);
  await page.click('#stop');
  assert.equal(await recorded(page), 'E0 48 E0 C8 E0 4D E0 CD 01 81');
  assert.deepEqual(errors, []);
  await context.close();
});

// A press and a release of the pad reach the program at the boundary under
// way when the page read them (it reads the pads while the boundary waits),
// as the keyboard's do: each recorded at the frame the page had counted up
// to then, however long the test took between them.
test('a pad\'s press and release reach the program in the frame they were read in', async () => {
  const { page, context, errors } = await openPage(site.browser, site.server.url, '?fps=35', {});
  await context.addInitScript(installPad, { mapping: 'standard' });
  await page.reload();
  await page.waitForFunction(() => window.webRun && webRun.state === 'running', null, { timeout: 30000 });
  for (const [buttons, frames] of [[{ 12: true }, 6], [{ 12: false }, 3], [{ 15: true }, 1], [{ 15: false }, 4]]) {
    await page.evaluate((b) => window.testPad.set(b), buttons);
    await waitMore(page, frames);
  }
  await page.click('#stop');
  const end = await waitEnd(page);
  assert.equal(end.status, 0);
  const seen = await page.evaluate(() => window.testPad.seen);
  const lines = (await pageFile(page, '/run/mazewalk.keys')).toString('latin1').split('\n')
    .filter((l) => /^\d+ E0/.test(l));
  // Changes the page read at one frame share its line.
  const expected = [];
  ['E0 48', 'E0 C8', 'E0 4D', 'E0 CD'].forEach((bytes, i) => {
    if (i > 0 && seen[i] === seen[i - 1]) expected[expected.length - 1] += ` ${bytes}`;
    else expected.push(`${seen[i]} ${bytes}`);
  });
  assert.deepEqual(lines, expected);
  assert.deepEqual(errors, []);
  await context.close();
});
