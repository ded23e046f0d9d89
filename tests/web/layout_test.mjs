// The page on every screen, in headless Chromium: on phones either way up
// and on a desktop nothing scrolls sideways (running, ended, refused), every
// on-screen key is inside the screen and at least 44 CSS pixels, the
// picture is 4:3 in device pixels and takes the phone's width (or, held
// across, its height); full screen by button and by the page's key F,
// which the program never gets, its close button clear of the picture;
// every control reached by Tab and named.
//
//   MAZEWALK_NATIVE=build MAZEWALK_WEB=build-web/site node --test tests/web/layout_test.mjs
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { openPage, pageFile, scriptBytes, servedPage, waitEnd, waitMore } from './support.mjs';

const site = servedPage();

const kScreens = [
  { name: 'a small phone upright', width: 320, height: 568, scale: 2, touch: true, picture: 'width' },
  { name: 'a phone upright', width: 390, height: 844, scale: 3, touch: true, picture: 'width' },
  { name: 'a phone held across', width: 844, height: 390, scale: 3, touch: true, picture: 'height' },
  { name: 'a desktop', width: 1280, height: 900, scale: 1, touch: false, picture: 'whole' },
];

function contextOptions(screen) {
  return {
    viewport: { width: screen.width, height: screen.height }, deviceScaleFactor: screen.scale,
    hasTouch: screen.touch, isMobile: screen.touch,
  };
}

// What the layout looks like now, in CSS pixels of the viewport.
async function measure(page) {
  return page.evaluate(() => {
    const box = (e) => {
      const r = e.getBoundingClientRect();
      return { left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width, height: r.height };
    };
    const canvas = document.getElementById('screen');
    const touch = document.getElementById('touch');
    return {
      width: document.documentElement.clientWidth, height: window.innerHeight,
      scrollWidth: document.documentElement.scrollWidth, scale: window.devicePixelRatio,
      keys: touch.hidden ? [] : [...touch.querySelectorAll('button')].map((b) => ({ label: b.getAttribute('aria-label'), ...box(b) })),
      canvas: { ...box(canvas), pixels: [canvas.width, canvas.height], rendering: getComputedStyle(canvas).imageRendering },
      stage: box(document.getElementById('stage')),
    };
  });
}

function noSidewaysScroll(m, when) {
  assert.ok(m.scrollWidth <= m.width, `${when}: the page is ${m.scrollWidth} px wide on a ${m.width} px screen`);
}

describe('layout', () => {
  for (const screen of kScreens) {
    test(`${screen.name} (${screen.width}x${screen.height}): fits, keys inside and big enough, the picture`, async () => {
      const { page, context, errors } = await openPage(site.browser, site.server.url, `?fps=35${screen.touch ? '' : '&touch=1'}`,
                                                       contextOptions(screen));
      await waitMore(page, 3);
      const m = await measure(page);
      noSidewaysScroll(m, 'running');

      assert.deepEqual(m.keys.map((k) => k.label), ['Up', 'Left', 'Down', 'Right', 'Keypad minus', 'Keypad plus', 'Esc']);
      for (const k of m.keys) {
        assert.ok(k.left >= 0 && k.right <= m.width && k.top >= 0 && k.bottom <= m.height,
                  `${k.label} at ${k.left},${k.top}-${k.right},${k.bottom}: not inside ${m.width}x${m.height}`);
        assert.ok(k.width >= 44 && k.height >= 44, `${k.label} is ${k.width}x${k.height}`);
      }

      const c = m.canvas;
      const [pw, ph] = c.pixels;
      assert.equal(c.rendering, 'pixelated');
      assert.ok(Math.abs(pw * 3 - ph * 4) <= 4, `the picture is ${pw}x${ph}, not 4:3`);
      assert.ok(Math.abs(c.width * m.scale - pw) < 0.5 && Math.abs(c.height * m.scale - ph) < 0.5,
                `the canvas has ${pw}x${ph} pixels shown on ${c.width}x${c.height} CSS pixels at ${m.scale}`);
      assert.ok(c.left >= 0 && c.right <= m.width, 'the picture is wider than the screen');
      if (screen.picture === 'width') {
        assert.ok(Math.abs(c.width - m.width) <= 1, `the picture is ${c.width} px wide on ${m.width}`);
      } else if (screen.picture === 'height') {
        assert.ok(Math.abs(c.height - m.height) <= 1 && Math.abs(c.top) <= 1,
                  `the picture is ${c.height} px tall at ${c.top} on a ${m.height} px screen`);
      } else {
        // Every pixel the same size: the largest whole factor of 320x240.
        const k = pw / 320;
        assert.ok(Number.isInteger(k) && ph === 240 * k, `${pw}x${ph} is no whole factor`);
        const room = [m.stage.width * m.scale, m.stage.height * m.scale];
        assert.ok(320 * (k + 1) > room[0] || 240 * (k + 1) > room[1], `${k + 1} times would fit ${room}`);
      }

      // Ended, the report and its controls over the picture: still no
      // sideways scroll.
      await page.focus('#screen');
      await page.keyboard.press('Escape');
      assert.equal((await waitEnd(page)).status, 0);
      noSidewaysScroll(await measure(page), 'ended');
      await page.click('#shareButton');
      await page.waitForFunction(() => !document.getElementById('shareField').hidden);
      noSidewaysScroll(await measure(page), 'with the link shown');
      assert.deepEqual(errors, []);

      // Refused, with a long message.
      await page.goto(`${site.server.url}index.html?keys=${'no-such-script-'.repeat(8)}.keys`);
      await page.waitForFunction(() => window.webRun && webRun.state === 'failed', null, { timeout: 30000 });
      noSidewaysScroll(await measure(page), 'refused');
      await context.close();
    });
  }
});

describe('full screen and the keyboard', () => {
  test('F and the button go full screen and back; the program never gets F', async () => {
    const { page, context, errors } = await openPage(site.browser, site.server.url, '?fps=35');
    await waitMore(page, 3);
    const before = (await measure(page)).canvas;
    const full = () => page.evaluate(() => [document.fullscreenElement?.id ?? null,
                                            document.getElementById('full').getAttribute('aria-pressed')]);
    await page.focus('#screen');
    // The button's state follows the browser's fullscreenchange event, which
    // comes after the element is set: waited for too.
    const settled = (on) => page.waitForFunction((want) => (document.fullscreenElement !== null) === want &&
      document.getElementById('full').getAttribute('aria-pressed') === String(want), on);
    await page.keyboard.press('KeyF');
    await settled(true);
    assert.deepEqual(await full(), ['app', 'true']);
    await waitMore(page, 2);
    assert.ok((await measure(page)).canvas.height >= before.height, 'the picture shrank in full screen');
    await page.keyboard.press('KeyF');
    await settled(false);
    assert.deepEqual(await full(), [null, 'false']);
    await page.click('#full');
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await page.click('#leaveFull');
    await page.waitForFunction(() => document.fullscreenElement === null);
    await page.focus('#screen');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Escape');
    assert.equal((await waitEnd(page)).status, 0);
    const recording = (await pageFile(page, '/run/mazewalk.keys')).toString('latin1');
    // F would be 21 (released A1): only the arrow and Esc came.
    assert.equal(scriptBytes(recording), 'E0 48 E0 C8 01 81', recording);
    assert.deepEqual(errors, []);
    await context.close();
  });

  // The button that leaves full screen: on the screen, big enough, and
  // clear of the picture, on a phone either way up and on a desktop.
  for (const screen of kScreens.filter((s) => s.name !== 'a small phone upright')) {
    test(`${screen.name} (${screen.width}x${screen.height}): in full screen the close button is clear of the picture`, async () => {
      const { page, context, errors } = await openPage(site.browser, site.server.url, '?fps=35', contextOptions(screen));
      await waitMore(page, 3);
      await page.click('#full');
      await page.waitForFunction(() => document.fullscreenElement !== null && !document.getElementById('leaveFull').hidden);
      await waitMore(page, 3);
      const m = await page.evaluate(() => {
        const box = (id) => {
          const r = document.getElementById(id).getBoundingClientRect();
          return { left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width, height: r.height };
        };
        return { button: box('leaveFull'), canvas: box('screen'), width: window.innerWidth, height: window.innerHeight,
                 keys: [...document.querySelectorAll('#touch:not([hidden]) button')].map((b) => b.getBoundingClientRect()) };
      });
      const b = m.button, c = m.canvas;
      const apart = (p, q) => p.right <= q.left || q.right <= p.left || p.bottom <= q.top || q.bottom <= p.top;
      assert.ok(b.left >= 0 && b.right <= m.width && b.top >= 0 && b.bottom <= m.height,
                `the button at ${b.left},${b.top}-${b.right},${b.bottom} is not on the ${m.width}x${m.height} screen`);
      assert.ok(b.width >= 44 && b.height >= 44, `the button is ${b.width}x${b.height}`);
      assert.ok(c.height >= m.height * 0.3, `the picture is ${c.width}x${c.height}: not laid out for full screen`);
      assert.ok(apart(b, c), `the button at ${b.left},${b.top}-${b.right},${b.bottom} covers the picture at ` +
                             `${c.left},${c.top}-${c.right},${c.bottom}`);
      for (const k of m.keys) assert.ok(apart(b, k), 'the button covers an on-screen key');
      await page.click('#leaveFull');
      await page.waitForFunction(() => document.fullscreenElement === null);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  test('every control is reached with Tab and has a name', async () => {
    const { page, context, errors } = await openPage(site.browser, site.server.url, '?fps=35&touch=1');
    await waitMore(page, 2);
    await page.evaluate(() => document.activeElement.blur());
    const reached = [];
    for (let i = 0; i < 40; ++i) {
      await page.keyboard.press('Tab');
      const at = await page.evaluate(() => {
        const e = document.activeElement;
        if (!e || e === document.body) return null;
        const label = e.labels && e.labels.length ? e.labels[0].textContent : '';
        const name = (e.getAttribute('aria-label') || label || e.textContent || e.title || '').trim();
        return { id: e.id || e.getAttribute('aria-label') || e.value, name };
      });
      if (at === null) continue;
      if (reached.some((r) => r.id === at.id)) break;
      reached.push(at);
    }
    const ids = reached.map((r) => r.id);
    for (const id of ['mazewalk', 'run', 'shot', 'newMaze', 'stop', 'touchToggle', 'full', 'screen', 'Up', 'Left',
                      'Down', 'Right', 'Keypad minus', 'Keypad plus', 'Esc'])
      assert.ok(ids.includes(id), `Tab never reaches ${id}: ${ids.join(', ')}`);
    for (const r of reached) assert.notEqual(r.name, '', `${r.id} has no name`);
    // A touch key worked from the keyboard is a short press.
    await page.focus('#touch button[aria-label="Esc"]');
    await page.keyboard.press('Enter');
    assert.equal((await waitEnd(page)).status, 0);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
