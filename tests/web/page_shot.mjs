// A picture of the page as a visitor sees it (docs/web-phone.png and
// docs/web-desktop.png):
//   node tests/web/page_shot.mjs OUT.png [QUERY] [FRAMES] [VIEWPORT]
// serves build-web/site/ (MAZEWALK_WEB), opens the page in headless Chromium,
// and takes the picture once the run has passed FRAMES frames.  VIEWPORT is
// WIDTHxHEIGHT, with "@SCALE" for the device's pixels per CSS pixel and
// "+touch" for a phone's touch screen (default 1100x900).
import path from 'node:path';
import { launch, serve } from './support.mjs';

const [out, given = '', frames = '40', viewport = '1100x900'] = process.argv.slice(2);
// A few steps forward and a turn (an empty QUERY stands for it).
const query = given || 'keys=0 E0 48;18 E0 C8 E0 4D;26 E0 CD';
const m = /^(\d+)x(\d+)(?:@([\d.]+))?(\+touch)?$/.exec(viewport);
if (!out || !m) {
  console.error('usage: node tests/web/page_shot.mjs OUT.png [QUERY] [FRAMES] [WIDTHxHEIGHT[@SCALE][+touch]]');
  process.exit(2);
}
const server = await serve(path.resolve(process.env.MAZEWALK_WEB || 'build-web/site'));
const browser = await launch();
const page = await browser.newPage({
  viewport: { width: Number(m[1]), height: Number(m[2]) }, deviceScaleFactor: Number(m[3] || 1),
  hasTouch: Boolean(m[4]), isMobile: Boolean(m[4]),
});
await page.goto(`${server.url}index.html?${new URLSearchParams(query)}`);
await page.waitForFunction((n) => window.webRun && webRun.boundaries > n, Number(frames), { timeout: 30000 });
await page.screenshot({ path: out });
await browser.close();
server.close();
