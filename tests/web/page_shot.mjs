// A picture of the page as a visitor sees it (docs/web.png):
//   node tests/web/page_shot.mjs OUT.png [QUERY] [FRAMES]
// serves build-web/ (MAZEWALK_WEB), opens the page in headless Chromium at
// 1100x900, and takes the picture once the run has passed FRAMES frames.
import path from 'node:path';
import { launch, serve } from './support.mjs';

const [out, query = 'touch=1&keys=0 E0 48;18 E0 C8 E0 4D;26 E0 CD', frames = '40'] = process.argv.slice(2);
if (!out) {
  console.error('usage: node tests/web/page_shot.mjs OUT.png [QUERY] [FRAMES]');
  process.exit(2);
}
const server = await serve(path.resolve(process.env.MAZEWALK_WEB || 'build-web'));
const browser = await launch();
const page = await browser.newPage({ viewport: { width: 1100, height: 900 } });
await page.goto(`${server.url}index.html?${new URLSearchParams(query)}`);
await page.waitForFunction((n) => window.webRun && webRun.boundaries > n, Number(frames), { timeout: 30000 });
await page.screenshot({ path: out });
await browser.close();
server.close();
