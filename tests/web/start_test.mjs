// The page's start in headless Chromium: the program's script, its module
// and its data are asked for together, each once, and the module is served
// and compiled as WebAssembly.  A server that answers none of the three
// before it has been asked for all of them shows it: a page that fetched
// one after another would wait for ever.
//
//   MAZEWALK_WEB=build-web/site node --test tests/web/start_test.mjs
import assert from 'node:assert/strict';
import http from 'node:http';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launch, sendFile } from './support.mjs';

const web = path.resolve(process.env.MAZEWALK_WEB || 'build-web/site');

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

// Serves the page; the files of `held` are answered only once every one of
// them has been asked for (or after `patience` ms, to fail rather than hang).
async function holdingServer(held, patience) {
  const asked = [];
  const waiting = [];
  let released = false;
  const release = () => {
    released = true;
    for (const send of waiting.splice(0)) send();
  };
  const timer = setTimeout(release, patience);
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, 'http://127.0.0.1').pathname.slice(1) || 'index.html';
    asked.push({ name, releasedBefore: released });
    const file = path.join(web, path.basename(name));
    const send = () => sendFile(response, file);
    if (!held.includes(name) || released) {
      send();
      return;
    }
    waiting.push(send);
    if (held.every((h) => asked.some((a) => a.name === h))) release();
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`, asked,
    close: () => { clearTimeout(timer); server.close(); },
  };
}

for (const c of [
  { query: '?fps=35', held: ['mazewalk.js', 'mazewalk.wasm', 'mazewalk.data'] },
  { query: '?fps=35&prog=patterngen', held: ['patterngen.js', 'patterngen.wasm'] },
  { query: '?fps=35&seed=12', held: ['mazewalk.js', 'mazewalk.wasm', 'mazewalk.data', 'mazegen.js', 'mazegen.wasm'] },
]) {
  test(`${c.query}: ${c.held.join(', ')} asked for together, each once, and compiled as they arrive`, async () => {
    const server = await holdingServer(c.held, 5000);
    const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
    // What the module goes through: the streaming compile of a response.
    await context.addInitScript(() => {
      window.streamed = [];
      const compile = WebAssembly.compileStreaming;
      WebAssembly.compileStreaming = (source) => {
        const compiled = compile.call(WebAssembly, source);
        Promise.resolve(source).then((r) => window.streamed.push(new URL(r.url).pathname.slice(1)));
        return compiled;
      };
    });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(server.url + 'index.html' + c.query);
    await page.waitForFunction(() => window.webRun && webRun.firstFrameMs !== null, null, { timeout: 30000 });
    const late = server.asked.filter((a) => c.held.includes(a.name) && a.releasedBefore).map((a) => a.name);
    assert.deepEqual(late, [], `asked for only after the others were held for 5 s: ${late.join(', ')}`);
    for (const name of c.held)
      assert.equal(server.asked.filter((a) => a.name === name).length, 1, `${name} asked for other than once`);
    const wasm = c.held.filter((n) => n.endsWith('.wasm'));
    assert.deepEqual((await page.evaluate(() => window.streamed)).sort(), wasm.sort());
    assert.deepEqual(errors, []);
    await context.close();
    server.close();
  });
}
