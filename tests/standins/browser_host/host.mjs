// The browser host behind the stand-in runtime's browser mode: one headless
// Chromium, one page per stand-in webview, driven over loopback TCP with the
// stand-in's line format (see ../README.md, "Browser mode").
//   node host.mjs --port-file <file> [--port N] [--site host=folder ...] [--idle-exit seconds]
// http(s) requests never reach a network: a request to a host named with --site
// is answered from that folder, every other one fails as unreachable.
import { createServer } from 'node:net';
import { writeFileSync, readFileSync, mkdtempSync, rmSync, existsSync, statSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join, normalize, extname, dirname } from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { escapeField, parseLine, joinFields } from './line_format.mjs';

const here = dirname(fileURLToPath(import.meta.url));
// playwright-core lives with the page-script tests.
const require = createRequire(join(here, '..', '..', 'js', 'package.json'));
const { chromium } = require('playwright-core');

const options = { portFile: null, port: 0, sites: new Map(), idleExit: 0 };
for (let i = 2; i < process.argv.length; i++) {
  const arg = process.argv[i];
  const value = () => process.argv[++i];
  if (arg === '--port-file') options.portFile = value();
  else if (arg === '--port') options.port = Number(value());
  else if (arg === '--idle-exit') options.idleExit = Number(value());
  else if (arg === '--site') {
    const [host, folder] = value().split(/=(.*)/s);
    options.sites.set(host.toLowerCase(), folder);
  } else {
    console.error(`browser host: unknown argument ${arg}`);
    process.exit(2);
  }
}

const mimeTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.css': 'text/css', '.json': 'application/json', '.png': 'image/png', '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon', '.txt': 'text/plain; charset=utf-8',
};

// The file a site request maps to, never outside the site's folder.
function siteFile(url) {
  const folder = options.sites.get(url.hostname.toLowerCase());
  if (!folder) return null;
  let path = decodeURIComponent(url.pathname);
  if (path.endsWith('/')) path += 'index.html';
  const full = normalize(join(folder, path));
  if (!full.startsWith(normalize(folder + '/'))) return null;
  return existsSync(full) && statSync(full).isFile() ? full : null;
}

function chromiumPath() {
  return execFileSync('which', ['chromium'], { encoding: 'utf8' }).trim();
}

// The page side of window.chrome.webview, installed before any document script.
const bridgeScript = `(() => {
  if (window.top !== window) return;
  const post = window.__zelkorStandinPost;
  delete window.__zelkorStandinPost;
  const target = new EventTarget();
  const send = (message) => {
    if (typeof message === 'string') post('message', message);
    else post('message-json', JSON.stringify(message === undefined ? null : message));
  };
  const webview = {
    postMessage: send,
    postMessageWithAdditionalObjects: (message) => send(message),
    addEventListener: (type, fn, opts) => target.addEventListener(type, fn, opts),
    removeEventListener: (type, fn, opts) => target.removeEventListener(type, fn, opts),
  };
  window.chrome = window.chrome || {};
  Object.defineProperty(window.chrome, 'webview', { value: webview, configurable: false });
  Object.defineProperty(window, '__zelkorStandinDeliver', {
    value: (data) => {
      const event = new MessageEvent('message', { data, source: null });
      target.dispatchEvent(event);
    },
  });
  let title = null;
  const reportTitle = () => {
    if (document.title !== title) {
      title = document.title;
      post('title', title);
    }
  };
  new MutationObserver(reportTitle).observe(document, { subtree: true, childList: true, characterData: true });
  document.addEventListener('DOMContentLoaded', reportTitle);
})();`;

const profile = mkdtempSync(join(tmpdir(), 'zelkor-browser-host-'));
// Popups are the launcher's to decide, so Chromium's own blocker stays out of the way.
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-popup-blocking',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const context = await chromium.launchPersistentContext(profile, {
  executablePath: chromiumPath(), headless: true, args, viewport: { width: 800, height: 600 },
});
const windowsAgent = `Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) ` +
  `Chrome/${context.browser()?.version() ?? '120.0.0.0'} Safari/537.36 Edg/120.0.2210.91`;
const pageStates = new Map(); // playwright page -> page state
await context.exposeBinding('__zelkorStandinPost', ({ page, frame }, kind, text) => {
  const state = pageStates.get(page);
  if (!state || frame !== page.mainFrame()) return;
  if (kind === 'title') state.send('title', String(text));
  else state.send(kind === 'message' ? 'message' : 'message-json', frame.url(), String(text));
});
await context.addInitScript(bridgeScript);

// Downloads bypass the pages' routes (the browser fetches them itself), so the
// browser-wide session serves them from the sites too and names each file by its
// guid in a folder of the host's own; the stand-in copies it where the launcher wants.
const downloadFolder = join(profile, 'downloads');
const browserSession = await context.browser().newBrowserCDPSession();
await browserSession.send('Browser.setDownloadBehavior', {
  behavior: 'allowAndName', downloadPath: downloadFolder, eventsEnabled: true,
});
browserSession.on('Fetch.requestPaused', ({ requestId, request }) => {
  const file = siteFile(new URL(request.url));
  const reply = file
    ? browserSession.send('Fetch.fulfillRequest', {
      requestId, responseCode: 200,
      responseHeaders: [{ name: 'Content-Type', value: mimeTypes[extname(file).toLowerCase()] || 'application/octet-stream' }],
      body: readFileSync(file).toString('base64'),
    })
    : browserSession.send('Fetch.failRequest', { requestId, errorReason: 'AddressUnreachable' });
  reply.catch(() => {});
});
await browserSession.send('Fetch.enable', { patterns: [{ urlPattern: '*' }] });
const downloads = new Map(); // guid -> { state: page state, url, name, sent: last line }
browserSession.on('Browser.downloadWillBegin', ({ frameId, guid, url, suggestedFilename }) => {
  const state = [...pageStates.values()].find((s) => s.frameId === frameId);
  if (state) downloads.set(guid, { state, url, name: suggestedFilename, begun: false, sent: '' });
});
// The stand-in hears of a download once its size is known, as the runtime reports it.
browserSession.on('Browser.downloadProgress', ({ guid, totalBytes, receivedBytes, state, filePath }) => {
  const download = downloads.get(guid);
  if (!download) return;
  if (!download.begun) {
    download.begun = true;
    download.state.send('browser-download-begin', guid, download.url, download.name, String(totalBytes));
  }
  const fields = [String(receivedBytes), String(totalBytes), state, filePath ?? null];
  if (fields.join(' ') === download.sent) return;
  download.sent = fields.join(' ');
  download.state.send('browser-download-progress', guid, ...fields);
  if (state !== 'inProgress') downloads.delete(guid);
});
// The persistent context opens with a blank page of its own; it belongs to nobody.
for (const page of context.pages()) await page.close();

const FAILED_RENDERER = 1;
const WEB_ERROR_CANCELED = 14;
const WEB_ERROR_UNREACHABLE = 6;

class PageState {
  constructor(connection, subject) {
    this.connection = connection;
    this.subject = subject;
    this.queue = Promise.resolve();
    this.lastNavigation = 0;
    this.currentNavigation = 0;
    this.approved = null; // uri the stand-in already allowed, for the request that follows
    this.decisions = new Map(); // navigation id -> resolve(cancel)
    this.visible = true;
    this.userAgent = null;
  }

  send(...fields) {
    this.connection.send([this.subject, ...fields]);
  }

  async open(width, height) {
    this.page = await context.newPage();
    pageStates.set(this.page, this);
    this.cdp = await context.newCDPSession(this.page);
    // Document scripts added through this session run only while it has the Page domain on.
    await this.cdp.send('Page.enable');
    this.frameId = (await this.cdp.send('Page.getFrameTree')).frameTree.frame.id;
    // The page sees the platform the launcher runs on, as it would with the real runtime.
    await this.cdp.send('Emulation.setUserAgentOverride', { userAgent: windowsAgent, platform: 'Win32' });
    await this.page.setViewportSize({ width: Math.max(width, 1), height: Math.max(height, 1) });
    await this.page.route('**/*', (route, request) => this.route(route, request));
    this.page.on('domcontentloaded', () => this.send('content-loading', String(this.currentNavigation), '0'));
    this.page.on('load', () => {
      this.send('source', this.page.url());
      this.send('navigation-completed', String(this.currentNavigation), '1', '0');
    });
    this.page.on('crash', () => this.send('process-failed', String(FAILED_RENDERER)));
    // A page cannot open windows of its own here: the launcher decides, as it does for
    // new-window requests. The request is reported as the page made it (the popup
    // Chromium opens cannot load the app's sites and is closed at once).
    this.cdp.on('Page.windowOpen', ({ url, windowFeatures, userGesture }) => {
      const feature = (name) => {
        const found = (windowFeatures ?? []).find((f) => f.startsWith(name + '='));
        const value = found ? Number.parseInt(found.slice(name.length + 1), 10) : NaN;
        return Number.isFinite(value) && value >= 0 ? String(value) : null;
      };
      const [left, top, width, height] = ['left', 'top', 'width', 'height'].map(feature);
      const pair = (a, b) => (a !== null && b !== null ? [a, b] : ['-', '-']);
      this.send('new-window', url, userGesture ? '1' : '0', ...pair(left, top), ...pair(width, height));
    });
    this.page.on('popup', (popup) => { popup.close().catch(() => {}); });
    this.cdp.on('Page.screencastFrame', ({ data, sessionId }) => {
      this.cdp.send('Page.screencastFrameAck', { sessionId }).catch(() => {});
      if (this.visible) this.send('frame', data);
    });
    await this.cdp.send('Page.startScreencast', { format: 'png', everyNthFrame: 1 });
  }

  // Asks the stand-in; resolves true when the navigation may go on.
  ask(uri, user, redirected) {
    const id = ++this.lastNavigation;
    const kind = '2'; // new document
    return new Promise((resolve) => {
      this.decisions.set(id, resolve);
      this.send('navigation-starting', String(id), uri, user ? '1' : '0', redirected ? '1' : '0', kind);
    }).then((cancel) => {
      if (cancel) {
        this.send('navigation-completed', String(id), '0', String(WEB_ERROR_CANCELED));
        return false;
      }
      this.currentNavigation = id;
      return true;
    });
  }

  decide(id, cancel) {
    const resolve = this.decisions.get(id);
    if (!resolve) return;
    this.decisions.delete(id);
    resolve(cancel);
  }

  async route(route, request) {
    const url = new URL(request.url());
    if (request.isNavigationRequest() && request.frame() === this.page.mainFrame()) {
      const preapproved = this.approved === request.url() && !request.redirectedFrom();
      this.approved = null;
      if (!preapproved && !(await this.ask(request.url(), false, !!request.redirectedFrom()))) {
        await route.abort('aborted').catch(() => {});
        return;
      }
    }
    const file = siteFile(url);
    if (!file) {
      await route.abort('addressunreachable').catch(() => {});
      return;
    }
    const type = mimeTypes[extname(file).toLowerCase()] || 'application/octet-stream';
    await route.fulfill({ status: 200, contentType: type, body: readFileSync(file) }).catch(() => {});
  }

  // Navigate and NavigateToString: asked first; http(s) requests then pass the route unasked.
  async navigate(uri) {
    if (!(await this.ask(uri, false, false))) return;
    if (/^https?:/i.test(uri)) this.approved = uri;
    try {
      await this.page.goto(uri, { waitUntil: 'commit' });
    } catch (error) {
      if (!this.page.isClosed() && !/ERR_ABORTED/.test(String(error)))
        this.send('navigation-completed', String(this.currentNavigation), '0', String(WEB_ERROR_UNREACHABLE));
    }
  }

  async execute(seq, script) {
    try {
      const { result, exceptionDetails } = await this.cdp.send('Runtime.evaluate', {
        expression: script, returnByValue: true, awaitPromise: false,
      });
      const json = exceptionDetails || result.value === undefined ? 'null' : JSON.stringify(result.value);
      this.send('script-done', seq, '0x00000000', json);
    } catch {
      this.send('script-done', seq, '0x80004005', 'null');
    }
  }

  // Runs commands in order; a navigation's wait for its decision never blocks the next ones.
  enqueue(work) {
    this.queue = this.queue.then(work).catch((error) => {
      if (!this.page?.isClosed()) console.error(`browser host: ${this.subject}: ${error.message}`);
    });
  }

  command(verb, f) {
    const page = () => this.page;
    switch (verb) {
      case 'open': return this.enqueue(() => this.open(Number(f[0]) || 800, Number(f[1]) || 600));
      case 'decide': return this.decide(Number(f[0]), f[1] === '1');
      case 'navigate': return this.enqueue(() => { this.navigate(f[0] ?? 'about:blank'); });
      case 'html': {
        const uri = 'data:text/html;charset=utf-8;base64,' + Buffer.from(f[0] ?? '', 'utf8').toString('base64');
        return this.enqueue(() => { this.navigate(uri); });
      }
      case 'add-script':
        return this.enqueue(async () => {
          const { identifier } = await this.cdp.send('Page.addScriptToEvaluateOnNewDocument', { source: f[1] ?? '' });
          (this.scripts ??= new Map()).set(f[0], identifier);
        });
      case 'remove-script':
        return this.enqueue(async () => {
          const identifier = this.scripts?.get(f[0]);
          if (identifier === undefined) return;
          this.scripts.delete(f[0]);
          await this.cdp.send('Page.removeScriptToEvaluateOnNewDocument', { identifier });
        });
      case 'exec': return this.enqueue(() => this.execute(f[0], f[1] ?? ''));
      case 'post-json':
        return this.enqueue(() => page().evaluate(([t]) => window.__zelkorStandinDeliver?.(JSON.parse(t)), [f[0] ?? 'null']));
      case 'post-string':
        return this.enqueue(() => page().evaluate(([t]) => window.__zelkorStandinDeliver?.(t), [f[0] ?? '']));
      case 'viewport': {
        const width = Number(f[0]), height = Number(f[1]);
        if (!(width > 0 && height > 0)) return;
        return this.enqueue(() => page().setViewportSize({ width, height }));
      }
      case 'visible':
        this.visible = f[0] === '1';
        return;
      case 'user-agent':
        return this.enqueue(() => this.cdp.send('Emulation.setUserAgentOverride', { userAgent: f[0] ?? '' }));
      case 'reload': return this.enqueue(() => { page().reload({ waitUntil: 'commit' }).catch(() => {}); });
      case 'mouse': {
        const [action, x, y] = [f[0], Number(f[1]), Number(f[2])];
        const type = { down: 'mousePressed', up: 'mouseReleased', move: 'mouseMoved' }[action];
        if (!type) return;
        return this.enqueue(() => this.cdp.send('Input.dispatchMouseEvent', {
          type, x, y, button: action === 'move' ? 'none' : 'left', clickCount: action === 'move' ? 0 : 1,
        }));
      }
      case 'text': return this.enqueue(() => this.cdp.send('Input.insertText', { text: f[0] ?? '' }));
      case 'key': return this.enqueue(() => page().keyboard.press(f[0] ?? ''));
      case 'download-cancel':
        return browserSession.send('Browser.cancelDownload', { guid: f[0] ?? '' }).catch(() => {});
      case 'crash': return this.enqueue(() => this.cdp.send('Page.crash').catch(() => {}));
      case 'close': return this.enqueue(() => this.close());
      default: console.error(`browser host: unknown command ${verb}`);
    }
  }

  async close() {
    for (const resolve of this.decisions.values()) resolve(true);
    this.decisions.clear();
    if (this.page && !this.page.isClosed()) {
      pageStates.delete(this.page);
      await this.page.close().catch(() => {});
    }
  }
}

let connections = 0;
let idleTimer = null;
function armIdleExit() {
  if (!options.idleExit || connections > 0) return;
  idleTimer = setTimeout(() => shutdown(0), options.idleExit * 1000);
}

const server = createServer((socket) => {
  connections++;
  clearTimeout(idleTimer);
  socket.setNoDelay(true);
  const pages = new Map();
  const connection = {
    send(fields) {
      if (!socket.destroyed) socket.write(joinFields(fields.map(escapeField)) + '\n');
    },
  };
  let pending = '';
  socket.setEncoding('utf8');
  socket.on('data', (chunk) => {
    pending += chunk;
    for (let lf = pending.indexOf('\n'); lf >= 0; lf = pending.indexOf('\n')) {
      const line = pending.slice(0, lf).replace(/\r$/, '');
      pending = pending.slice(lf + 1);
      const fields = parseLine(line);
      if (!fields || fields.length < 2 || !fields[0] || !fields[1]) continue;
      const [subject, verb, ...rest] = fields;
      let state = pages.get(subject);
      if (!state) {
        if (verb !== 'open') continue;
        state = new PageState(connection, subject);
        pages.set(subject, state);
      }
      state.command(verb, rest);
    }
  });
  const gone = () => {
    for (const state of pages.values()) state.close();
    pages.clear();
    if (--connections === 0) armIdleExit();
  };
  socket.once('close', gone);
  socket.on('error', () => {});
});

let stopping = false;
async function shutdown(code) {
  if (stopping) return;
  stopping = true;
  server.close();
  await context.close().catch(() => {});
  rmSync(profile, { recursive: true, force: true });
  process.exit(code);
}
process.on('SIGTERM', () => shutdown(0));
process.on('SIGINT', () => shutdown(0));

server.listen(options.port, '127.0.0.1', () => {
  const { port } = server.address();
  if (options.portFile) writeFileSync(options.portFile, `${port}\n`);
  console.log(`browser host: listening on 127.0.0.1:${port}`);
  armIdleExit();
});
