// The page's folder (build-web/site/, what `make web` leaves for a web
// host): it holds only the page's files, every one of them named by the
// page or asked for by it when it runs mazewalk, patterngen or a maze from
// a seed, and nothing it asks for is missing; its icon is the desktop icon
// the data tool draws, named by the page and by its web app manifest at
// the sizes the pictures have.
//
//   MAZEWALK_NATIVE=build MAZEWALK_WEB=build-web/site node --test tests/web/site_test.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { openPage, servedPage, waitMore } from './support.mjs';

const web = path.resolve(process.env.MAZEWALK_WEB || 'build-web/site');
const native = path.resolve(process.env.MAZEWALK_NATIVE || 'build');
const site = servedPage();

function pngSize(file) {
  const bytes = fs.readFileSync(file);
  assert.equal(bytes.readUInt32BE(0), 0x89504e47, `${file} is no PNG`);
  return `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}`;
}

test('the folder holds only the page\'s files, and all of them', async () => {
  const entries = fs.readdirSync(web, { withFileTypes: true });
  assert.deepEqual(entries.filter((e) => !e.isFile()).map((e) => e.name), [], 'a folder in the page\'s folder');
  const held = entries.map((e) => e.name).sort();

  // What the page names, and what the manifest names.
  const html = fs.readFileSync(path.join(web, 'index.html'), 'utf8');
  const named = new Set([...html.matchAll(/<(?:script|link)\b[^>]*\b(?:src|href)="([^"]+)"/g)].map((m) => m[1]));
  const manifest = JSON.parse(fs.readFileSync(path.join(web, 'manifest.webmanifest'), 'utf8'));
  for (const icon of manifest.icons) named.add(icon.src);

  // What it asks for when it runs.
  const asked = new Set(['index.html']);
  const missing = [];
  for (const query of ['?fps=35', '?fps=35&prog=patterngen', '?fps=35&seed=12']) {
    const { page, context, errors } = await openPage(site.browser, site.server.url, query);
    page.on('response', (r) => {
      const where = new URL(r.url());
      if (where.origin + '/' !== site.server.url) return;
      asked.add(where.pathname.slice(1));
      if (r.status() !== 200) missing.push(`${where.pathname}: ${r.status()}`);
    });
    await page.reload();
    await page.waitForFunction(() => window.webRun && webRun.state === 'running', null, { timeout: 30000 });
    await waitMore(page, 2);
    assert.deepEqual(errors, []);
    await context.close();
  }
  assert.deepEqual(missing, [], 'the page asks for files its folder lacks');
  const wanted = [...new Set([...named, ...asked])].sort();
  assert.deepEqual(held, wanted, 'the folder holds other files than the page\'s');
});

test('the icon is the desktop icon, named by the page and the manifest at its sizes', async () => {
  const html = fs.readFileSync(path.join(web, 'index.html'), 'utf8');
  const manifest = JSON.parse(fs.readFileSync(path.join(web, 'manifest.webmanifest'), 'utf8'));
  assert.equal(manifest.short_name, 'Mazewalk');
  assert.match(manifest.start_url, /index\.html$/);
  const desktop = { '48x48': 'mazewalk-48.png', '64x64': 'mazewalk-64.png', '128x128': 'mazewalk.png',
                    '256x256': 'mazewalk-256.png' };
  assert.deepEqual(manifest.icons.map((i) => i.sizes).sort(), Object.keys(desktop).sort());
  for (const icon of manifest.icons) {
    assert.equal(icon.type, 'image/png');
    assert.equal(pngSize(path.join(web, icon.src)), icon.sizes, icon.src);
    assert.ok(fs.readFileSync(path.join(web, icon.src)).equals(fs.readFileSync(path.join(native, 'desktop', desktop[icon.sizes]))),
              `${icon.src} is not the desktop icon of ${icon.sizes}`);
  }
  for (const m of html.matchAll(/<link rel="icon" type="image\/png" sizes="(\d+x\d+)" href="([^"]+)">/g))
    assert.equal(pngSize(path.join(web, m[2])), m[1], m[2]);
  assert.match(html, /<link rel="icon" [^>]*href="icon-64\.png">/);
  assert.match(html, /<link rel="manifest" href="manifest\.webmanifest">/);
  assert.doesNotMatch(html, /href="data:/, 'an empty icon is still named');

  // The browser reads the manifest the page names.
  const { page, context } = await openPage(site.browser, site.server.url, '?fps=35');
  const read = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="manifest"]');
    const response = await fetch(link.href);
    return { ok: response.ok, json: await response.json() };
  });
  assert.ok(read.ok);
  assert.equal(read.json.name, manifest.name);
  await context.close();
});
