// The README's pictures of the page at a phone's size (412 × 915 CSS
// pixels, density 2.625, touch), in landscape (a run) and portrait (the
// "turn your phone" hint): scripts/web.sh first, then
//   node tools/web/screenshots.mjs build/web-test build/web docs/screenshots
import fs from 'fs';
import http from 'http';
import path from 'path';

const [puppeteerDir, webDir, outDir] = process.argv.slice(2).map(p => path.resolve(p));
const { default: puppeteer } = await import(path.join(puppeteerDir, 'node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js'));
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = http.createServer((req, res) => {
  let name = new URL(req.url, 'http://x').pathname;
  if (name === '/') name = '/index.html';
  const file = path.join(webDir, name);
  if (!file.startsWith(webDir) || !fs.existsSync(file)) { res.writeHead(404); return res.end(); }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  res.end(fs.readFileSync(file));
});
await new Promise(r => server.listen(0, '127.0.0.1', r));
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox', '--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio'] });
try {
  for (const [name, width, height, query] of [['web-phone-landscape.png', 915, 412, '?scene=Jogo&seed=4'],
                                              ['web-phone-portrait.png', 412, 915, '']]) {
    const page = await browser.newPage();
    await page.setViewport({ width, height, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true });
    await page.goto(base + query);
    await page.waitForFunction('document.getElementById("status").style.display === "none"', { timeout: 120000 });
    await new Promise(r => setTimeout(r, 6000));
    await page.screenshot({ path: path.join(outDir, name) });
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
}
