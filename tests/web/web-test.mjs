// The browser test (scripts/web-test.sh): Debian's Chromium, headless,
// opens build/web from a local server on 127.0.0.1 and plays scripted runs
// passed in the page's address; each run's console output (the report) is
// compared with the desktop headless program's run of the same script.
//   node web-test.mjs PUPPETEER_DIR WEB_DIR HEADLESS_PROGRAM WORK_DIR
// Prints one line per check and "N passed, M failed"; exits 1 on a failure.
import fs from 'fs';
import http from 'http';
import path from 'path';
import zlib from 'zlib';
import { execFileSync } from 'child_process';

const [puppeteerDir, webDir, program, work] = process.argv.slice(2);
const { default: puppeteer } = await import(path.join(puppeteerDir, 'node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js'));
fs.mkdirSync(work, { recursive: true });

let passed = 0, failed = 0;
function check(ok, what, detail = '') {
  if (ok) passed++; else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${ok || !detail ? '' : ': ' + detail}`);
}

// The folder over HTTP on 127.0.0.1, on a port the system chooses.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = http.createServer((req, res) => {
  const file = path.join(webDir, decodeURIComponent(new URL(req.url, 'http://x').pathname));
  if (!file.startsWith(path.resolve(webDir)) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
    const index = path.join(webDir, 'index.html');
    if (new URL(req.url, 'http://x').pathname === '/') {
      res.writeHead(200, { 'Content-Type': 'text/html' });
      return res.end(fs.readFileSync(index));
    }
    res.writeHead(404);
    return res.end();
  }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  res.end(fs.readFileSync(file));
});
await new Promise(r => server.listen(0, '127.0.0.1', r));
const base = `http://127.0.0.1:${server.address().port}/`;

// The headless program's run of a script: its report, parsed.
function headless(script, dataDir) {
  const file = path.join(work, 'script.txt');
  fs.writeFileSync(file, script);
  const out = execFileSync(program, ['--headless', '--data-dir', dataDir, '--script', file, '--report']);
  return JSON.parse(out.toString());
}

// The page's run of a script: its exit code, its report and a screenshot.
async function inPage(page, script, shot) {
  const lines = [];
  const listen = m => lines.push(m.text());
  page.on('console', listen);
  await page.goto(base + '?script=' + encodeURIComponent(script));
  // Real time: the page's frames come from requestAnimationFrame.
  await page.waitForFunction('window.runfireExitCode !== undefined', { timeout: 300000, polling: 200 });
  const exitCode = await page.evaluate('window.runfireExitCode');
  if (shot) await page.screenshot({ path: shot });
  page.off('console', listen);
  const text = lines.join('\n');
  const start = text.indexOf('{'), end = text.lastIndexOf('}');
  let report = null;
  try { report = JSON.parse(text.slice(start, end + 1)); } catch (e) { }
  return { exitCode, report, errors: lines.filter(l => l.startsWith('runfire:') && !l.startsWith('runfire: exit')) };
}

// RGBA pixels of an 8-bit RGB or RGBA PNG (what Chromium writes).
function pixels(file) {
  const png = fs.readFileSync(file);
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < png.length) {
    const len = png.readUInt32BE(pos), type = png.toString('ascii', pos + 4, pos + 8);
    const data = png.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') { width = data.readUInt32BE(0); height = data.readUInt32BE(4); channels = data[9] === 6 ? 4 : 3; }
    if (type === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, out = Buffer.alloc(width * height * 4), prev = Buffer.alloc(stride), row = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const v = raw[y * (stride + 1) + 1 + x], a = x >= channels ? row[x - channels] : 0, b = prev[x], c = x >= channels ? prev[x - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      row[x] = (v + [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][f]) & 255;
    }
    for (let x = 0; x < width; x++) for (let k = 0; k < 4; k++) out[(y * width + x) * 4 + k] = k < channels ? row[x * channels + k] : 255;
    row.copy(prev);
  }
  return { width, height, data: out };
}

const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox', '--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio'],
});
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1920, height: 1080, deviceScaleFactor: 1 });

  // 1. A bot's run, recorded by the headless program (a checksum every
  //    second), replays in the page: every checksum and the report agree.
  const rec = path.join(work, 'bot.record');
  const desk = path.join(work, 'desktop-data'), recData = path.join(work, 'record-data');
  fs.rmSync(desk, { recursive: true, force: true });
  fs.rmSync(recData, { recursive: true, force: true });
  execFileSync(program, ['--headless', '--scene', 'Jogo', '--seed', '7', '--seconds', '10', '--bot',
    '--data-dir', recData, '--record', rec]);
  const record = fs.readFileSync(rec, 'utf8');
  check(/checksum [0-9a-f]{16}/.test(record), 'the headless program recorded checksums');
  const want = headless(record, desk);
  const shot = path.join(work, 'replay.png');
  const got = await inPage(page, record, shot);
  check(got.exitCode === 0, 'the replay runs to its end in the browser with every checksum equal',
    `exit ${got.exitCode}: ${got.errors.join(' | ')}`);
  check(got.report && JSON.stringify(got.report) === JSON.stringify(want), 'the browser\'s report equals the headless program\'s',
    got.report ? JSON.stringify(got.report).slice(0, 300) + ' vs ' + JSON.stringify(want).slice(0, 300) : 'no report');
  check(want.prefs && Object.keys(want.prefs).length > 0, 'the run saved progress', JSON.stringify(want.prefs));

  // 2. The picture: the game fills the canvas (not black, many colours).
  const img = pixels(shot);
  let lit = 0;
  const colours = new Set();
  for (let i = 0; i < img.data.length; i += 4 * 7) {
    const r = img.data[i], g = img.data[i + 1], b = img.data[i + 2];
    if (r + g + b > 60) lit++;
    colours.add((r << 16) | (g << 8) | b);
  }
  check(lit / (img.data.length / 28) > 0.8 && colours.size > 50, 'the screenshot shows the game',
    `${Math.round(100 * lit / (img.data.length / 28))}% lit, ${colours.size} colours`);

  // 3. The progress survives a reload: a second run in the same browser
  //    starts from what the first saved, as the headless program's second
  //    run on the first one's data folder does.
  const again = '# runfire replay\n# seed 3\n# scene Menu\n0.5 checksum 0000000000000000\n';
  const later = '0.2 press Jump\n0.3 release Jump\n';
  const wantLater = headless(later, desk);
  const gotLater = await inPage(page, later, null);
  check(gotLater.exitCode === 0 && JSON.stringify(gotLater.report.prefs) === JSON.stringify(wantLater.prefs),
    'after a reload the page reads the progress it saved to IndexedDB',
    JSON.stringify(gotLater.report && gotLater.report.prefs) + ' vs ' + JSON.stringify(wantLater.prefs));

  // 4. A replay that differs is caught in the browser as on the desktop.
  const wrong = await inPage(page, again, null);
  check(wrong.exitCode === 3 && wrong.errors.some(l => l.includes('differs from the record at second 0.5')),
    'a checksum that differs ends the page\'s run with exit code 3', `exit ${wrong.exitCode}`);
} finally {
  await browser.close();
  server.close();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
