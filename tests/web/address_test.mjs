// The page's own words, in headless Chromium: each bad parameter of the
// address named as the address names it, with what it accepts (never the
// native variable), one given twice refused by its name, and "Start again"
// going on without it; a compressed ?keys= that inflates past its bound
// refused; ?keys= of another site refused without asking it, and a redirect
// there not followed; timings only with ?stats=1; the status line asking
// for a click only while the picture lacks the keys; the link to the
// source only where the build names it.
//
//   MAZEWALK_NATIVE=build MAZEWALK_WEB=build-web/site node --test tests/web/address_test.mjs
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import http from 'node:http';
import { after, before, describe, test } from 'node:test';
import zlib from 'node:zlib';
import { launch, openPage, sendFile, serve, waitEnd } from './support.mjs';

const web = path.resolve(process.env.MAZEWALK_WEB || 'build-web/site');
const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
// One byte past the 64 MB a fetched key script may be.
const kLongScript = '#'.repeat(64 * 1024 * 1024) + '\n';
// Line 4 goes back in time.
const kBadScript = '0 E0 48\n# a comment\n3 E0 C8\n2 E0 4B\n';

let server, browser;
before(async () => {
  server = await serve(web, { '/test/bad.keys': kBadScript, '/test/long.keys': kLongScript });
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.close();
});

const kForm = 'A key script is lines of FRAME BYTE… (a frame count, then the keyboard\'s bytes in two ' +
  'hexadecimal digits each, e.g. 0 E0 48), split by ; or newlines; # starts a comment.';
const kPort = /127\.0\.0\.1:\d+/.source;
const kTakes = '\\?keys= takes the script itself or the path of a key script on this page\'s own site\\.';
// A link that inflates to 100 MB of lines (past the 64 MB a script may be)
// from about 135,000 characters.
const kInflatesPast = 'z:' + zlib.deflateRawSync(Buffer.alloc(100 << 20, '0;'), { level: 9 }).toString('base64url');

// query (another setting kept beside it, touch=0 or stats=0), the parameter named,
// the message, and whether the program ran (and ended with status 2).
const kBad = [
  ['prog=doom', 'prog', /^prog=doom: expected mazewalk or patterngen\.$/, false],
  ['prog=copybench', 'prog', /^prog=copybench: expected mazewalk or patterngen \(copybench measures the machine it runs on, so it has no page\)\.$/, false],
  ['prog=patterngen&options=abc', 'options', /^options=abc: expected patterngen's option bits, a whole number from 0 to 15 \(1 wrap, 2 ramp, 4 double period, 8 amplify, added up\)\.$/, false],
  ['prog=patterngen&options=16', 'options', /^options=16: expected patterngen's option bits/, false],
  ['seed=x', 'seed', /^seed=x: expected a whole number from 0 to 4294967295\.$/, false],
  ['fps=abc', 'fps', /^fps=abc: expected a whole number of frames per second from 0 to 1000 \(0 unpaced\)\.$/, true],
  ['fps=1001', 'fps', /^fps=1001: expected a whole number of frames per second from 0 to 1000/, true],
  ['keys=hello', 'keys', new RegExp(`^keys=hello: no key script at http://${kPort}/hello \\(404 Not Found\\)\\.\\n` +
                                    `${escape(kForm)}\\n${kTakes}$`), false],
  ['keys=0 E0 48;5 ZZ', 'keys', new RegExp(`^keys: line 2 "5 ZZ": 'ZZ' is not a byte of two hexadecimal digits\\.\\n${escape(kForm)}$`), true],
  ['keys=test/long.keys', 'keys', new RegExp(`^keys=test/long\\.keys: the key script at http://${kPort}/test/long\\.keys is longer than 64 MB\\.$`), false],
  ['keys=test/bad.keys', 'keys', /^keys=test\/bad\.keys: line 4 "2 E0 4B": frame 2 comes before frame 3\.\nA key script is lines of FRAME BYTE/, true],
  ['keys=http://127.0.0.1:1/walk.keys', 'keys', new RegExp('^keys=http://127\\.0\\.0\\.1:1/walk\\.keys: a key script is fetched ' +
    'only from this page\'s own site, by a path \\(such as walks/hall\\.keys\\), and this names http://127\\.0\\.0\\.1:1; ' +
    `it was not asked\\.\\n${kTakes}$`), false],
  ['keys=data:text/plain,0 48', 'keys', /^keys=data:text\/plain,0 48: a key script is fetched only from this page's own site, by a path \(such as walks\/hall\.keys\), and this names data:;/, false],
  [`keys=${kInflatesPast}`, 'keys', /^keys=z:.{35}…: a compressed key script longer than 64 MB once inflated \(a walk that long is shared by its recording, not by a link\)\.$/, false],
  ['keys=z:AAAA', 'keys', /^keys=z:AAAA: not a compressed key script \(the link may have been cut short\)\.$/, false],
  ['touch=2', 'touch', /^touch=2: expected 1 \(the on-screen keys on any screen\) or 0 \(none, also on a touch screen\)\.$/, false],
  ['movie=yes', 'movie', /^movie=yes: expected 1 \(the run as an animated GIF, offered when it ends\) or 0 \(none\)\.$/, false],
  ['stats=maybe', 'stats', /^stats=maybe: expected 1 \(the timings\) or 0 \(none\)\.$/, false],
  ['fps=1&fps=abc', 'fps', /^fps=1, fps=abc: \?fps= is given 2 times; the address takes it once\.$/, false],
  ['seed=1&seed=2&seed=3', 'seed', /^seed=1, seed=2, seed=3: \?seed= is given 3 times; the address takes it once\.$/, false],
];

function escape(text) {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

describe('a bad parameter', () => {
  for (const [query, param, message, ran] of kBad) {
    const title = query.length > 60 ? query.slice(0, 57) + '…' : query;
    test(`?${title}: named as ${param}, with what it takes; Start again goes on without it`, async () => {
      // Another setting kept beside it, which Start again must keep.
      const [kept, keptValue] = param === 'touch' ? ['stats', '0'] : ['touch', '0'];
      const search = '?' + query.split('&').map((p) => p.replace(/=(.*)/, (m, v) => '=' + encodeURIComponent(v)))
        .join('&') + `&${kept}=${keptValue}`;
      const { page, context, errors } = await openPage(browser, server.url, search);
      if (ran) assert.equal((await waitEnd(page)).status, 2);
      else await page.waitForFunction(() => webRun.state === 'failed', null, { timeout: 30000 });
      const shown = await page.evaluate(() => ({
        problem: document.getElementById('problem').textContent,
        visible: !document.getElementById('problem').hidden && !document.getElementById('ended').hidden,
        status: document.getElementById('status').textContent,
        body: document.body.innerText,
        started: webRun.module !== null,
        share: !document.getElementById('share').hidden,
      }));
      assert.match(shown.problem, message);
      assert.ok(shown.visible, 'the message is not shown');
      assert.equal(shown.status, `not started: ?${param}= is wrong`);
      assert.doesNotMatch(shown.body, /MAZEWALK_|status 2/, 'the native words show');
      assert.equal(shown.started, ran);
      assert.equal(shown.share, false, 'a walk was offered for sharing');

      await Promise.all([page.waitForURL((url) => !url.searchParams.has(param)), page.click('#again')]);
      const address = new URL(page.url());
      assert.equal(address.searchParams.get(kept), keptValue, 'Start again dropped the other settings');
      await page.waitForFunction(() => window.webRun && (webRun.state === 'running' || webRun.state === 'ended'),
                                 null, { timeout: 30000 });
      assert.equal(await page.evaluate(() => webRun.problem ?? null), null);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});

// Addresses at the edges of what they take: each runs, as the program it
// names, to its end.
const kGood = [
  // patterngen's highest option bits.
  ['prog=patterngen&options=15&fps=0', 'patterngen', null],
  // prog given empty: the page's first program.
  ['prog=&keys=0+01+81', 'mazewalk', null],
  // A script whose first line starts with a space (a '+' in the address).
  ['keys=+0+E0+48;3+E0+C8;5+01+81', 'mazewalk', /^0 E0 48\n/m],
];

describe('a good parameter at its edge', () => {
  for (const [query, prog, recorded] of kGood) {
    test(`?${query}: runs ${prog} to its end`, async () => {
      const { page, context, errors } = await openPage(browser, server.url, `?${query}`);
      const end = await waitEnd(page);
      assert.equal(end.status, 0, end.report);
      assert.equal(await page.evaluate(() => webRun.prog), prog);
      assert.equal(await page.evaluate(() => document.getElementById('problem').hidden), true);
      if (recorded) {
        const keys = Buffer.from(await page.evaluate(() => webRun.readFile('/run/mazewalk.keys')), 'base64');
        assert.match(keys.toString('latin1'), recorded, 'the script was not played');
      }
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});

// A server of another site that counts what it is asked, and would let the
// page read its answer (CORS): the page must never ask it.
async function otherSite() {
  const site = { asked: [] };
  site.server = http.createServer((request, response) => {
    site.asked.push(request.url);
    response.writeHead(200, { 'Content-Type': 'text/plain', 'Access-Control-Allow-Origin': '*' });
    response.end('0 E0 48\n');
  });
  await new Promise((resolve) => site.server.listen(0, '127.0.0.1', resolve));
  site.host = `127.0.0.1:${site.server.address().port}`;
  return site;
}

describe('?keys= of another site', () => {
  test('an address of another site, however written, or this one\'s written out whole, is refused and never asked', async () => {
    const other = await otherSite();
    try {
      const written = [`http://${other.host}/walk.keys`, `//${other.host}/walk.keys`, `/\\${other.host}/walk.keys`,
                       ` http://${other.host}/walk.keys`, `${server.url}test/bad.keys`];
      for (const keys of written) {
        const { page, context } = await openPage(browser, server.url, `?keys=${encodeURIComponent(keys)}&touch=0`);
        await page.waitForFunction(() => webRun.state === 'failed', null, { timeout: 30000 });
        const problem = await page.evaluate(() => document.getElementById('problem').textContent);
        assert.ok(problem.startsWith(`keys=${keys}: a key script is fetched only from this page's own site`), problem);
        await context.close();
      }
      assert.deepEqual(other.asked, [], 'the other site was asked');
    } finally {
      other.server.close();
    }
  });

  test('a path of the page\'s own site that sends the page on to another site is not followed there', async () => {
    const other = await otherSite();
    const site = http.createServer((request, response) => {
      if (request.url === '/hop.keys') {
        response.writeHead(302, { Location: `http://${other.host}/walk.keys` });
        response.end();
        return;
      }
      const where = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
      sendFile(response, path.join(web, where.endsWith('/') ? where + 'index.html' : where));
    });
    await new Promise((resolve) => site.listen(0, '127.0.0.1', resolve));
    try {
      const { page, context } = await openPage(browser, `http://127.0.0.1:${site.address().port}/`, '?keys=hop.keys&touch=0');
      await page.waitForFunction(() => webRun.state === 'failed', null, { timeout: 30000 });
      const problem = await page.evaluate(() => document.getElementById('problem').textContent);
      assert.match(problem, /^keys=hop\.keys: the key script at http:\/\/127\.0\.0\.1:\d+\/hop\.keys cannot be fetched \(no answer, or it is sent on to another site\)\.$/);
      assert.deepEqual(other.asked, [], 'the other site was asked');
      await context.close();
    } finally {
      site.close();
      other.server.close();
    }
  });
});

describe('the page\'s words', () => {
  test('timings only with ?stats=1', async () => {
    for (const [query, shown] of [['', false], ['&stats=1', true]]) {
      const { page, context } = await openPage(browser, server.url, `?fps=0&keys=${encodeURIComponent('30 01 81')}${query}`);
      await waitEnd(page);
      const stats = await page.evaluate(() => ({
        hidden: document.getElementById('stats').hidden, text: document.getElementById('stats').textContent,
        body: document.body.innerText,
      }));
      assert.equal(!stats.hidden, shown, query);
      if (shown) assert.match(stats.text, /^mazewalk: \d+ frame boundaries; program \d+ µs a frame, showing \d+ µs; first frame at \d+ ms$/);
      else assert.doesNotMatch(stats.body, /µs|frame boundaries/);
      await context.close();
    }
  });

  test('the status line asks for a click on the picture only while it has not got the keys', async () => {
    const { page, context, errors } = await openPage(browser, server.url, '?fps=35&touch=0');
    const status = () => page.evaluate(() => document.getElementById('status').textContent);
    const said = (text) => page.waitForFunction((t) => document.getElementById('status').textContent === t, text);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    assert.equal(await status(), 'mazewalk running');
    await page.focus('#newMaze');
    await said('mazewalk running: click the picture for the keys');
    await page.click('#screen');
    await said('mazewalk running');
    await page.keyboard.press('Escape');
    await waitEnd(page);
    assert.equal(await status(), 'mazewalk ended');
    assert.deepEqual(errors, []);
    await context.close();

    // On a touch screen the keys are on the screen: no click asked for.
    const phone = await openPage(browser, server.url, '?fps=35', {
      viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
    await phone.page.evaluate(() => document.activeElement.blur());
    await phone.page.waitForFunction(() => document.getElementById('status').textContent === 'mazewalk running');
    await phone.context.close();
  });

  test('a heading, what this is, the keys, copybench without a build step; no source link unless built with one', async () => {
    const { page, context } = await openPage(browser, server.url, '?fps=35');
    const text = await page.evaluate(() => ({
      h1: document.querySelector('h1').textContent, what: document.getElementById('what').textContent,
      body: document.body.innerText, source: document.getElementById('source'),
    }));
    assert.equal(text.h1, 'Mazewalk');
    assert.match(text.what, /^Two DOS-era programs, a ray-cast maze walk and a shading pattern/);
    assert.match(text.body, /Up, Down\s+step forward, back\s+Left, Right\s+turn by 6 degrees/);
    assert.match(text.body, /F\s+full screen and back/);
    assert.match(text.body, /copybench, the third program, times/);
    assert.doesNotMatch(text.body, /build\/bin|run .*on Linux|@MAZEWALK/);
    assert.equal(text.source, null, 'a source link with no MAZEWALK_WEB_SOURCE_URL');
    await context.close();
  });

  test('MAZEWALK_WEB_SOURCE_URL: the link, escaped; none when empty; only http and https', () => {
    const cases = [
      ['', true, ''],
      ['https://example.org/mazewalk', true, ' <a id="source" href="https://example.org/mazewalk">The source.</a>'],
      ['http://example.org/m?a=1&b="<2>"', true, ' <a id="source" href="http://example.org/m?a=1&amp;b=&quot;&lt;2&gt;&quot;">The source.</a>'],
      ['javascript:alert(1)', false, /MAZEWALK_WEB_SOURCE_URL=javascript:alert\(1\): expected an http:\/\/ or\s+https:\/\/ address/],
      ['https://example.org/a b', false, /expected an http/],
    ];
    for (const [url, ok, expected] of cases) {
      const r = spawnSync('cmake', [`-DURL=${url}`, '-P', path.join(repo, 'web/source_link.cmake')], { encoding: 'utf8' });
      assert.equal(r.status === 0, ok, `${url}: ${r.stderr}`);
      if (ok) assert.equal(r.stderr, expected + '\n', url);
      else assert.match(r.stderr, expected, url);
    }
    // The page as built has the place filled (with nothing here).
    assert.doesNotMatch(fs.readFileSync(path.join(web, 'index.html'), 'utf8'), /@MAZEWALK/);
  });
});
