// A walk to share, in headless Chromium: a walk made with real key events,
// shared by its link (the address bar and the clipboard hold it), opened in
// a fresh page, ends on the same screen, face included, and the same
// report; short walks go in the link as they are, long ones compressed;
// the link's box shows only once Share is pressed.
//
//   MAZEWALK_NATIVE=build MAZEWALK_WEB=build-web/site node --test tests/web/share_test.mjs
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { openPage, pageFile, servedPage, waitEnd, waitMore } from './support.mjs';

const site = servedPage();

// The final screen: the saved PNG, and the canvas's pixels as a digest.
async function finalScreen(page) {
  const canvas = await page.evaluate(async () => {
    const c = document.getElementById('screen');
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', data));
    return { size: [c.width, c.height], digest: Array.from(digest).join(',') };
  });
  return { canvas, png: await pageFile(page, '/run/mazewalk.png') };
}

// Holds `key` down for `frames` frame boundaries.
async function hold(page, key, frames) {
  await page.keyboard.down(key);
  await waitMore(page, frames);
  await page.keyboard.up(key);
}

describe('Share this walk', () => {
  const walks = [
    // A few seconds: the recording goes in as it is.
    { name: 'a short walk', query: '?fps=35&seed=5', steps: [['ArrowUp', 25], ['ArrowLeft', 6], ['Equal', 2], ['ArrowUp', 40]],
      form: /^\d/ },
    // Past the face's changes, at 20 frames a second: a ticks line nearly
    // every frame, compressed.
    { name: 'a long walk', query: '?fps=20', steps: [['ArrowUp', 60], ['ArrowRight', 10], ['ArrowUp', 60], ['Minus', 2],
                                                    ['ArrowLeft', 14], ['ArrowDown', 30]], form: /^z:[A-Za-z0-9_-]+$/ },
  ];
  for (const walk of walks) {
    test(`${walk.name}: its link opens the same maze and ends on the same screen and report`, async () => {
      const { page, context, errors } = await openPage(site.browser, site.server.url, walk.query, {
        permissions: ['clipboard-read', 'clipboard-write'],
      });
      await page.focus('#screen');
      for (const [key, frames] of walk.steps) await hold(page, key, frames);
      await hold(page, 'Escape', 2);
      const end = await waitEnd(page);
      assert.equal(end.status, 0);
      const made = await finalScreen(page);

      // The link's box shows only once Share has been pressed.
      const boxShown = () => page.evaluate(() => {
        const box = document.getElementById('shareField').getBoundingClientRect();
        return box.width > 0 && box.height > 0;
      });
      assert.equal(await page.isVisible('#shareButton'), true);
      assert.equal(await boxShown(), false, 'the empty link box shows before Share is pressed');
      await page.click('#shareButton');
      await page.waitForFunction(() => /clipboard/.test(document.getElementById('shareNote').textContent));
      assert.equal(await boxShown(), true, 'the link box does not show once Share is pressed');
      const link = page.url();
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), link, 'the clipboard holds another link');
      assert.equal(await page.inputValue('#shareLink'), link);
      const address = new URL(link);
      const original = new URLSearchParams(walk.query);
      for (const [name, value] of original) assert.equal(address.searchParams.get(name), value, `${name} was not kept`);
      assert.match(address.searchParams.get('keys'), walk.form);
      assert.ok(link.length <= 8000, `${link.length} characters`);

      const fresh = await site.browser.newContext({ viewport: { width: 1280, height: 900 } });
      const again = await fresh.newPage();
      const againErrors = [];
      again.on('pageerror', (e) => againErrors.push(e.message));
      await again.goto(link);
      const replayed = await waitEnd(again);
      assert.equal(replayed.status, 0);
      // The same report, but for the free memory, which is the machine's
      // (the replay holds its key script too).
      const withoutMemory = (report) => report.replace(/^Memory: \d+k$/m, 'Memory: -');
      assert.match(end.report, /^Memory: \d+k$/m);
      assert.equal(withoutMemory(replayed.report), withoutMemory(end.report), 'the replay reported otherwise');
      const shown = await finalScreen(again);
      assert.ok(shown.png.equals(made.png), 'the replay\'s last screen (PNG) differs');
      assert.deepEqual(shown.canvas, made.canvas, 'the replay\'s canvas differs');
      if (walk.query.includes('seed'))
        assert.ok((await pageFile(again, '/world.map')).equals(await pageFile(page, '/world.map')), 'another maze');
      // Start again walks afresh, from the address the page was opened with.
      await Promise.all([page.waitForURL((url) => !url.searchParams.has('keys')), page.click('#again')]);
      assert.equal(new URL(page.url()).search, walk.query);
      assert.deepEqual([...errors, ...againErrors], []);
      await fresh.close();
      await context.close();
    });
  }

  test('the link\'s forms: inline up to 1000 characters, compressed past that, none past 8000', async () => {
    const { page, context } = await openPage(site.browser, site.server.url, '?fps=35');
    const r = await page.evaluate(async () => {
      const s = window.mazewalkShare;
      // A script of `length` characters inline: lines "0 1E" (and ';'),
      // then "0" and as many " 1E" as make it up.
      const inlineOf = (length) => {
        let k = 0;
        while ((length - 1 - 3 * k) % 5 !== 0) ++k;
        return Array(((length - 1 - 3 * k) / 5)).fill('0 1E').concat(['0' + ' 1E'.repeat(k)]).join('\n');
      };
      // A link of `length` characters: a setting padded to fill it.
      const base = 'http://127.0.0.1/index.html';
      const linkOf = (length) => s.link(base, [['pad', 'x'.repeat(length - `${base}?pad=&keys=0+E0+48`.length)]], '0 E0 48');
      const short = '# a comment\n0 E0 48\n\n10 E0 C8 01 81\n';
      const long = Array.from({ length: 400 }, (_, i) => `${i} ticks 1`).join('\n') + '\n400 01 81\n';
      // Bytes that do not repeat: past the limit even compressed.
      let seed = 1;
      const noise = Array.from({ length: 6000 }, (_, i) => {
        seed = (seed * 1103515245 + 12345) >>> 0;
        return `${i} ${(seed >>> 24).toString(16).padStart(2, '0').toUpperCase()}`;
      }).join('\n');
      const packed = await s.encode(long);
      return {
        short: await s.encode(short), packed: packed.slice(0, 2), back: await s.decode(packed),
        longInline: s.lines(long).join(';'),
        tooLong: (await s.link('http://127.0.0.1/index.html', [], noise)).tooLong,
        fits: (await s.link('http://127.0.0.1/index.html', [['seed', '5']], long)),
        at1000: await s.encode(inlineOf(1000)), inline1000: s.lines(inlineOf(1000)).join(';'),
        at1001: (await s.encode(inlineOf(1001))).slice(0, 2), inline1001: s.lines(inlineOf(1001)).join(';').length,
        link8000: await linkOf(8000), link8001: await linkOf(8001),
      };
    });
    assert.equal(r.short, '0 E0 48;10 E0 C8 01 81');
    assert.equal(r.packed, 'z:');
    assert.equal(r.back, r.longInline);
    assert.equal(r.tooLong, true);
    assert.equal(r.fits.tooLong, false);
    assert.match(r.fits.url, /^http:\/\/127\.0\.0\.1\/index\.html\?seed=5&keys=z:[A-Za-z0-9_-]+$/);
    // The edges: 1000 characters are still written out, 1001 compressed; a
    // link of 8000 characters is still made, one of 8001 is not.
    assert.equal(r.inline1000.length, 1000);
    assert.equal(r.at1000, r.inline1000);
    assert.equal(r.inline1001, 1001);
    assert.equal(r.at1001, 'z:');
    assert.equal(r.link8000.url.length, 8000);
    assert.equal(r.link8000.tooLong, false);
    assert.equal(r.link8001.url.length, 8001);
    assert.equal(r.link8001.tooLong, true);
    await context.close();
  });

  test('the link leaves out the page\'s own settings: the keys, touch and stats', async () => {
    const { page, context, errors } = await openPage(site.browser, site.server.url,
                                                     '?fps=35&stats=1&touch=1&seed=5&keys=0+E0+48;9+E0+C8');
    await waitMore(page, 12);
    await page.focus('#screen');
    await hold(page, 'Escape', 2);
    assert.equal((await waitEnd(page)).status, 0);
    await page.click('#shareButton');
    await page.waitForFunction(() => /address bar/.test(document.getElementById('shareNote').textContent));
    const address = new URL(page.url());
    assert.deepEqual([...address.searchParams.keys()], ['fps', 'seed', 'keys']);
    assert.match(address.searchParams.get('keys'), /^0 E0 48;(\d+ ticks \d+;)*9 E0 C8;/, 'not the run\'s recording');
    assert.deepEqual(errors, []);
    await context.close();
  });
});
