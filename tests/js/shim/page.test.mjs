// Page start-up, window ids, the bootstrap of secondary windows, drag regions
// and resize grips.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  bootstrapFor, invokeStandIn, replies, requests, script, shim, startSession, webviewStandIn, waitForRequest,
} from './harness.mjs';

let session;

before(async () => {
  session = await startSession();
});

after(async () => {
  await session?.close();
});

const methodsOf = (texts) => texts.map((t) => JSON.parse(t).method);

// The page counts the mouseups it sees. A press's mousedown listeners have all
// run once its mouseup has arrived, so a test waits for that count rather than
// trusting when the browser acknowledges the input.
const mouseUpCounter = `
  window.__mouseUps = 0;
  window.addEventListener('mouseup', function () { window.__mouseUps += 1; }, true);`;

async function mouseUpsReach(page, count) {
  await page.waitForFunction((n) => window.__mouseUps >= n, count, { timeout: 10000 });
}

// Presses and releases a button at a point and waits until the page has seen it.
async function press(page, x, y, button = 'left') {
  const seen = await page.evaluate(() => window.__mouseUps);
  await page.mouse.move(x, y);
  await page.mouse.down({ button });
  await page.mouse.up({ button });
  await mouseUpsReach(page, seen + 1);
}

test('every document load fetches the verdicts and says hello once', async () => {
  const page = await session.open();
  await waitForRequest(page, 'client.hello');
  assert.deepEqual(methodsOf(await requests(page)), ['client.capabilities', 'client.hello']);
  await page.reload();
  await waitForRequest(page, 'client.hello');
  assert.deepEqual(methodsOf(await requests(page)), ['client.capabilities', 'client.hello']);
  await page.context().close();
});

test('zelk.win.id is read at each access and cannot be assigned', async () => {
  const plain = await session.open();
  const main = await session.open({ scripts: [invokeStandIn, script('main_window_id.js'), shim] });
  assert.equal(await plain.evaluate(() => zelk.win.id), 'main');
  assert.deepEqual(await main.evaluate(() => {
    const first = zelk.win.id;
    (0, eval)("zelk.win.id = 'other'");
    const assigned = zelk.win.id;
    window.__ZELK_WIN = 'w7';
    return [first, assigned, zelk.win.id];
  }), ['main', 'main', 'w7']);
  await plain.context().close();
  await main.context().close();
});

test('secondary windows number their calls and settle them through __zelkResolve', async () => {
  const page = await session.open({
    scripts: [webviewStandIn(), bootstrapFor('w2', false), shim],
  });
  await page.waitForFunction(() => window.__posted.length >= 3, null, { timeout: 10000 });
  const result = await page.evaluate(async () => {
    const settle = (p) => p.then((v) => ({ resolved: v }), (e) => ({ rejected: e }));
    const start = window.__posted.map((p) => p.message);
    const calls = [zelk.log('a'), zelk.store.get('k'), zelk.quit(), zelk.theme.get()].map(settle);
    const posted = window.__posted.slice(start.length).map((p) => p.message);
    window.__zelkResolve(4, true, '{"a":1}');
    window.__zelkResolve(5, false, '"nope"');
    window.__zelkResolve(6, true, 'not json');
    window.__zelkResolve(99, true, '1');
    window.__zelkResolve(4, false, '2');
    window.__zelkResolve('7', 1, '[7]');
    return { id: zelk.win.id, frameless: window.__ZELK_FRAMELESS, start, posted, outcomes: await Promise.all(calls) };
  });
  assert.equal(result.id, 'w2');
  assert.equal(result.frameless, false);
  assert.deepEqual(result.start.map((m) => m.slice(0, m.indexOf(':'))), ['1', '2', '3']);
  assert.deepEqual(result.start.map((m) => JSON.parse(m.slice(m.indexOf(':') + 1)).method),
    ['client.capabilities', 'client.hello', 'win.getState']);
  assert.deepEqual(result.posted, [
    '4:{"method":"log","params":{"msg":"a"}}',
    '5:{"method":"store.get","params":{"key":"k"}}',
    '6:{"method":"quit"}',
    '7:{"method":"theme.get"}',
  ]);
  assert.deepEqual(result.outcomes, [{ resolved: { a: 1 } }, { rejected: 'nope' }, { resolved: null }, { resolved: [7] }]);

  // the guard keeps the first initialisation of the document
  const again = await page.evaluate((text) => {
    (0, eval)(text);
    zelk.log('b');
    return { id: zelk.win.id, last: window.__posted[window.__posted.length - 1].message };
  }, bootstrapFor('w9', true));
  assert.deepEqual(again, { id: 'w2', last: '8:{"method":"log","params":{"msg":"b"}}' });
  await page.context().close();
});

test('drag regions start a drag, or zoom on a double click, outside controls', async () => {
  const html = `
    <div data-zelk-drag style="width:600px;padding:10px;background:#ddd">
      <span id="title">Title</span>
      <button id="button"><b id="inbutton">B</b></button>
      <a id="link" href="#x">L</a>
      <input id="input" value="i">
      <textarea id="textarea">t</textarea>
      <select id="select"><option>o</option></select>
      <span id="editable" contenteditable>e</span>
      <span id="nodrag" data-zelk-nodrag><i id="innodrag">n</i></span>
    </div>
    <p id="outside">outside</p>`;
  const page = await session.open({ html, scripts: [mouseUpCounter, invokeStandIn, shim] });
  // [element, action, calls expected]
  const cases = [
    ['#title', 'click', ['win.startDrag']],
    ['#title', 'dblclick', ['win.startDrag', 'win.zoom']],
    ['#title', 'right', []],
    ['#button', 'click', []],
    ['#inbutton', 'dblclick', []],
    ['#link', 'click', []],
    ['#input', 'click', []],
    ['#textarea', 'click', []],
    ['#select', 'click', []],
    ['#editable', 'click', []],
    ['#innodrag', 'click', []],
    ['#outside', 'dblclick', []],
  ];
  for (const [selector, action, expected] of cases) {
    const seen = await page.evaluate(() => {
      window.__requests.length = 0;
      return window.__mouseUps;
    });
    if (action === 'dblclick') await page.dblclick(selector);
    else if (action === 'right') await page.click(selector, { button: 'right' });
    else await page.click(selector);
    await mouseUpsReach(page, seen + (action === 'dblclick' ? 2 : 1));
    const sent = methodsOf(await requests(page)).filter((m) => m === 'win.startDrag' || m === 'win.zoom');
    assert.deepEqual(sent, expected, `${action} on ${selector}`);
    await page.keyboard.press('Escape');
  }
  await page.context().close();
});

async function framelessPage({ state, html = '<p>content</p>', frameless = true }) {
  return session.open({
    html,
    scripts: [
      replies(`{ 'win.getState': function () { window.__stateAnswered = true; return ${JSON.stringify(state)}; } }`),
      invokeStandIn,
      mouseUpCounter,
      `window.__ZELK_FRAMELESS = ${frameless};`,
      shim,
    ],
  });
}

async function gripsAfterState(page) {
  await page.waitForFunction(() => window.__stateAnswered === true, null, { timeout: 10000 });
  return page.evaluate(() => document.querySelectorAll('[id="__zelkGrips"]').length);
}

test('resize grips are mounted only for frameless resizable windows', async () => {
  const cases = [
    ['frameless, resizable unset', { state: { chrome: { frame: false } } }, 1],
    ['frameless, resizable', { state: { chrome: { frame: false }, resizable: true } }, 1],
    ['framed', { state: { chrome: { frame: true }, resizable: true } }, 0],
    ['no chrome member', { state: { resizable: true } }, 0],
    ['not resizable', { state: { chrome: { frame: false }, resizable: false } }, 0],
    ['body opts out', { state: { chrome: { frame: false } }, html: '<script>document.body.setAttribute("data-zelk-noresize", "")</script>' }, 0],
    ['html opts out', { state: { chrome: { frame: false } }, html: '<script>document.documentElement.setAttribute("data-zelk-noresize", "")</script>' }, 0],
    ['page has its own #__zelkGrips', { state: { chrome: { frame: false } }, html: '<div id="__zelkGrips">mine</div>' }, 1],
  ];
  for (const [name, options, expected] of cases) {
    const page = await framelessPage(options);
    assert.equal(await gripsAfterState(page), expected, name);
    if (name.startsWith('page has')) {
      assert.equal(await page.evaluate(() => document.getElementById('__zelkGrips').textContent), 'mine');
    }
    await page.context().close();
  }

  const main = await session.open({ scripts: [invokeStandIn, shim] });
  await waitForRequest(main, 'client.hello');
  assert.ok(!methodsOf(await requests(main)).includes('win.getState'), 'the main window asks for no state');
  await main.context().close();
});

test('the grips are eight strips that start a resize from their edge', async () => {
  const page = await framelessPage({ state: { chrome: { frame: false } } });
  await gripsAfterState(page);
  const layout = await page.evaluate(() => {
    const box = document.getElementById('__zelkGrips');
    const style = getComputedStyle(box);
    return {
      box: [style.position, style.zIndex, style.pointerEvents, box.offsetWidth === innerWidth, box.offsetHeight === innerHeight],
      strips: Array.from(box.children).map((s) => {
        const r = s.getBoundingClientRect();
        const cs = getComputedStyle(s);
        return [s.getAttribute('data-edge'), cs.cursor, cs.pointerEvents,
          Math.round(r.left), Math.round(r.top), Math.round(r.width), Math.round(r.height)];
      }),
      size: [innerWidth, innerHeight],
    };
  });
  const [w, h] = layout.size;
  assert.deepEqual(layout.box, ['fixed', '2147483647', 'none', true, true]);
  assert.deepEqual(layout.strips, [
    ['nw', 'nwse-resize', 'auto', 0, 0, 5, 5],
    ['ne', 'nesw-resize', 'auto', w - 5, 0, 5, 5],
    ['sw', 'nesw-resize', 'auto', 0, h - 5, 5, 5],
    ['se', 'nwse-resize', 'auto', w - 5, h - 5, 5, 5],
    ['n', 'ns-resize', 'auto', 5, 0, w - 10, 5],
    ['s', 'ns-resize', 'auto', 5, h - 5, w - 10, 5],
    ['w', 'ew-resize', 'auto', 0, 5, 5, h - 10],
    ['e', 'ew-resize', 'auto', w - 5, 5, 5, h - 10],
  ]);

  await page.evaluate(() => {
    window.__pageSaw = [];
    window.addEventListener('mousedown', (e) => window.__pageSaw.push(e.defaultPrevented));
    window.__requests.length = 0;
  });
  const points = { nw: [2, 2], se: [w - 2, h - 2], n: [w / 2, 2], e: [w - 2, h / 2] };
  for (const [x, y] of Object.values(points)) await press(page, x, y);
  await press(page, w / 2, h - 2, 'right');
  const after = await page.evaluate(() => ({ sent: window.__requests.slice(), pageSaw: window.__pageSaw }));
  assert.deepEqual(after.sent, ['nw', 'se', 'n', 'e'].map((edge) =>
    `{"method":"win.startResize","params":{"edge":"${edge}"}}`));
  // left presses stop at the strip; the right press reaches the page
  assert.deepEqual(after.pageSaw, [false]);
  await page.context().close();
});

test('with the whole page a drag region, a grip only resizes and the rest still drags', async () => {
  // [element carrying data-zelk-drag, point, calls expected]
  const cases = [];
  for (const holder of ['body', 'documentElement']) {
    cases.push([holder, 'nw grip', () => [2, 2], ['win.startResize']]);
    cases.push([holder, 's grip', (w, h) => [w / 2, h - 2], ['win.startResize']]);
    cases.push([holder, 'middle', (w, h) => [w / 2, h / 2], ['win.startDrag']]);
  }
  for (const [holder, where, point, expected] of cases) {
    const page = await framelessPage({
      state: { chrome: { frame: false } },
      html: '<style>html, body { margin: 0; height: 100% }</style>' +
        `<script>document.${holder}.setAttribute('data-zelk-drag', '')</script><p>content</p>`,
    });
    assert.equal(await gripsAfterState(page), 1);
    const [w, h] = await page.evaluate(() => [innerWidth, innerHeight]);
    await page.evaluate(() => {
      window.__requests.length = 0;
    });
    await press(page, ...point(w, h));
    const sent = methodsOf(await requests(page)).filter((m) => m === 'win.startDrag' || m === 'win.startResize');
    assert.deepEqual(sent, expected, `${where} with data-zelk-drag on ${holder}`);
    await page.context().close();
  }
});

test('in the main window calls travel through the engine binding and its replies', async () => {
  // The engine's document scripts and its bind script for "__invoke", in the launcher's order.
  const bindScript = "(function() {\n  'use strict';\n  var methods = [\"__invoke\"];\n" +
    '  methods.forEach(function(name) {\n    window.__webview__.onBind(name);\n  });\n})()';
  const page = await session.open({
    scripts: [webviewStandIn(), script('engine/post_function.js'), script('engine/engine_object.js'), bindScript,
      script('main_window_id.js'), shim],
  });
  await page.waitForFunction(() => window.__posted.length >= 2, null, { timeout: 10000 });
  const result = await page.evaluate(async () => {
    const start = window.__posted.map((p) => JSON.parse(p.message));
    const promise = zelk.store.get('k');
    const posted = JSON.parse(window.__posted[window.__posted.length - 1].message);
    window.__webview__.onReply(posted.id, 0, '{"v":3}');
    const failing = zelk.quit().then(() => 'resolved', (e) => e);
    const quit = JSON.parse(window.__posted[window.__posted.length - 1].message);
    window.__webview__.onReply(quit.id, 1, '"denied"');
    return { start, posted, value: await promise, failed: await failing, id: zelk.win.id };
  });
  assert.deepEqual(result.start.map((m) => [m.method, JSON.parse(m.params[0]).method]),
    [['__invoke', 'client.capabilities'], ['__invoke', 'client.hello']]);
  assert.match(result.posted.id, /^[0-9a-f]{32}$/);
  assert.deepEqual(result.posted.params, ['{"method":"store.get","params":{"key":"k"}}']);
  assert.deepEqual([result.value, result.failed, result.id], [{ v: 3 }, 'denied', 'main']);
  await page.context().close();
});
