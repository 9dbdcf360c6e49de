// Loads the launcher's page scripts, as the exact files it embeds, into real
// pages of headless Chromium served from 127.0.0.1, with a recording stand-in
// for the page's way out (window.__invoke or window.chrome.webview).
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const repoRoot = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');

export function script(name) {
  return readFileSync(join(repoRoot, 'scripts', name), 'utf8');
}

// The client shim as the build joins it: the parts in name order, unchanged.
export const shim = readdirSync(join(repoRoot, 'scripts', 'shim'))
  .filter((name) => name.endsWith('.js'))
  .sort()
  .map((name) => script(join('shim', name)))
  .join('');

// The launcher frames the bootstrap file like this for every secondary window.
export function bootstrapFor(id, frameless) {
  return (
    "(() => {if (window.__zelkShim) return; window.__zelkShim = true;window.__ZELK_WIN = '" +
    id + "';window.__ZELK_FRAMELESS = " + (frameless ? 'true' : 'false') + script('bootstrap.js')
  );
}

// window.__invoke that records every request text and answers from
// window.__replies (a value, or a function of the params); methods without a
// reply stay pending, as a runtime that has not answered yet.
export const invokeStandIn = `
  window.__requests = [];
  window.__replies = window.__replies || {};
  window.__invoke = function (text) {
    window.__requests.push(text);
    var request = JSON.parse(text);
    var reply = window.__replies[request.method];
    if (reply === undefined) return new Promise(function () {});
    return Promise.resolve().then(function () {
      return typeof reply === 'function' ? reply(request.params) : reply;
    });
  };`;

// window.chrome.webview recording posted messages, with or without
// postMessageWithAdditionalObjects.
export function webviewStandIn({ additionalObjects = true } = {}) {
  return `
  window.__posted = [];
  window.chrome = window.chrome || {};
  window.chrome.webview = {
    postMessage: function (message) { window.__posted.push({ message: message }); },
  };
  if (${additionalObjects}) {
    window.chrome.webview.postMessageWithAdditionalObjects = function (message, objects) {
      window.__posted.push({
        message: message,
        files: Array.prototype.map.call(objects, function (f) { return f.name; }),
      });
    };
  }`;
}

function chromiumPath() {
  try {
    return execFileSync('which', ['chromium'], { encoding: 'utf8' }).trim();
  } catch {
    throw new Error('chromium is not on PATH (apt-get install -y chromium)');
  }
}

// One browser and one local server per test file. Pages are registered by
// path; the server answers other paths with 404.
export async function startSession() {
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--autoplay-policy=no-user-gesture-required',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // playwright gives every launch a fresh temporary profile folder
  const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args });
  const pages = new Map();
  const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://127.0.0.1').pathname;
    const body = pages.get(path);
    if (body === undefined) {
      response.writeHead(404, { 'content-type': 'text/plain' });
      response.end('not found');
      return;
    }
    response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
    response.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  let counter = 0;

  return {
    origin,
    // Opens a new page whose document scripts are `scripts` in order, as the
    // launcher registers them, and whose body is `html`.
    async open({ scripts = [invokeStandIn, shim], html = '<p>page</p>', clock = false, contextOptions = {} } = {}) {
      const context = await browser.newContext(contextOptions);
      const page = await context.newPage();
      page.on('pageerror', (error) => {
        page.__errors = (page.__errors || []).concat(String(error));
      });
      // A paused fake clock: page time moves only when a test runs it forward.
      if (clock) {
        await page.clock.install({ time: 0 });
        await page.clock.pauseAt(1000);
      }
      for (const text of scripts) await page.addInitScript(text);
      const path = `/p${++counter}`;
      pages.set(path, `<!doctype html><html><head><title>t</title></head><body>${html}</body></html>`);
      await page.goto(origin + path);
      return page;
    },
    async close() {
      await browser.close();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

// Sets replies before the shim runs (an init script placed ahead of it).
export function replies(source) {
  return `window.__replies = ${source};`;
}

export async function requests(page) {
  return page.evaluate(() => window.__requests.slice());
}

// Waits until the page has sent a request of `method`; returns its parsed form.
export async function waitForRequest(page, method, { timeout = 10000 } = {}) {
  try {
    const handle = await page.waitForFunction(
      (m) => window.__requests.map((t) => JSON.parse(t)).find((r) => r.method === m),
      method,
      { timeout }
    );
    return handle.jsonValue();
  } catch (e) {
    const sent = await requests(page).catch(() => []);
    throw new Error(`no "${method}" request within ${timeout} ms; sent: ${sent.join(' | ')}`);
  }
}
