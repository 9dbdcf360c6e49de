// The engine's two document scripts in a real page, with a small
// window.chrome.webview that records what the page posts.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser, readScript } from './browser.mjs';

const webviewStandIn = `
  window.__posted = [];
  window.chrome = window.chrome || {};
  window.chrome.webview = {
    postMessage(message) { window.__posted.push(message); },
  };`;
const postFunction = readScript('scripts/engine/post_function.js');
const engineObject = readScript('scripts/engine/engine_object.js');

let session;
let page;

before(async () => {
  session = await launchBrowser();
  page = await session.context.newPage();
  // Registered like document scripts: in order, before the page's own scripts.
  for (const script of [webviewStandIn, postFunction, engineObject]) await page.addInitScript(script);
  await page.goto('data:text/html,<title>engine</title>');
});

after(async () => {
  await session?.close();
});

// Calls `method` through the engine object, answers it with onReply and
// reports what was posted and how the promise settled.
async function callAndReply(status, result, ...args) {
  return page.evaluate(async ({ status, result, args, hasResult }) => {
    window.__posted.length = 0;
    const promise = window.__webview__.call('f', ...args);
    const posted = JSON.parse(window.__posted[0]);
    if (hasResult) {
      window.__webview__.onReply(posted.id, status, result);
    } else {
      window.__webview__.onReply(posted.id, status);
    }
    try {
      return { posted, fulfilled: true, value: await promise };
    } catch (e) {
      return { posted, fulfilled: false, value: e instanceof Error ? `Error: ${e.message}` : e };
    }
  }, { status, result, args, hasResult: result !== undefined });
}

test('call posts the id, method and params, and replies settle the promise', async () => {
  const cases = [
    { status: 0, result: '{"a":[1,"two"]}', fulfilled: true, value: { a: [1, 'two'] } },
    { status: 0, result: undefined, fulfilled: true, value: undefined },
    { status: 0, result: '"text"', fulfilled: true, value: 'text' },
    { status: 1, result: '{"error":"no"}', fulfilled: false, value: { error: 'no' } },
    { status: -1, result: undefined, fulfilled: false, value: undefined },
    { status: 0, result: 'not json', fulfilled: false,
      value: 'Error: Failed to parse binding result as JSON' },
    { status: 1, result: '{broken', fulfilled: false,
      value: 'Error: Failed to parse binding result as JSON' },
  ];
  for (const c of cases) {
    const out = await callAndReply(c.status, c.result, 1, 'x', { y: null });
    assert.match(out.posted.id, /^[0-9a-f]{32}$/, JSON.stringify(c));
    assert.equal(out.posted.method, 'f');
    assert.deepEqual(out.posted.params, [1, 'x', { y: null }]);
    assert.equal(out.fulfilled, c.fulfilled, JSON.stringify(c));
    assert.deepEqual(out.value, c.value, JSON.stringify(c));
  }
});

test('every call gets its own id and replies reach the right caller', async () => {
  const out = await page.evaluate(async () => {
    window.__posted.length = 0;
    const calls = [0, 1, 2, 3, 4, 5, 6, 7].map((n) => window.__webview__.call('g', n));
    const posted = window.__posted.map((m) => JSON.parse(m));
    for (const p of posted.slice().reverse()) {
      window.__webview__.onReply(p.id, 0, JSON.stringify(p.params[0] * 10));
    }
    // A reply for an unknown or already answered id changes nothing.
    window.__webview__.onReply(posted[0].id, 0, '999');
    window.__webview__.onReply('0'.repeat(32), 0, '1');
    return { ids: posted.map((p) => p.id), values: await Promise.all(calls) };
  });
  assert.equal(new Set(out.ids).size, 8);
  assert.deepEqual(out.values, [0, 10, 20, 30, 40, 50, 60, 70]);
});

test('onBind defines a page function that calls through, onUnbind removes it', async () => {
  const out = await page.evaluate(async () => {
    const errors = [];
    const attempt = (fn) => {
      try {
        fn();
        errors.push(null);
      } catch (e) {
        errors.push(`${e.constructor.name}: ${e.message}`);
      }
    };
    window.__posted.length = 0;
    attempt(() => window.__webview__.onBind('hello'));
    const pending = window.hello('a', 2);
    const posted = JSON.parse(window.__posted[0]);
    window.__webview__.onReply(posted.id, 0, '"hi"');
    const value = await pending;
    attempt(() => window.__webview__.onBind('hello'));
    attempt(() => window.__webview__.onBind('document'));
    attempt(() => window.__webview__.onUnbind('hello'));
    const stillThere = Object.prototype.hasOwnProperty.call(window, 'hello');
    attempt(() => window.__webview__.onUnbind('hello'));
    return { posted, value, errors, stillThere };
  });
  assert.equal(out.posted.method, 'hello');
  assert.deepEqual(out.posted.params, ['a', 2]);
  assert.equal(out.value, 'hi');
  assert.equal(out.stillThere, false);
  assert.deepEqual(out.errors, [
    null,
    'Error: Property "hello" already exists',
    'Error: Property "document" already exists',
    null,
    'Error: Property "hello" does not exist',
  ]);
});

test('post hands text to the message channel unchanged', async () => {
  const posted = await page.evaluate(() => {
    window.__posted.length = 0;
    window.__webview__.post('raw "text"\n');
    window.__zelkorPost('direct');
    return window.__posted.slice();
  });
  assert.deepEqual(posted, ['raw "text"\n', 'direct']);
});
