// window.__emit, zelk.api.on/off and the convenience subscriptions.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { invokeStandIn, shim, startSession } from './harness.mjs';

let session;
let page;

before(async () => {
  session = await startSession();
  page = await session.open();
});

after(async () => {
  await session?.close();
});

// [subscription, event, data, what the caller's function receives]
const SUBSCRIPTIONS = [
  ['zelk.win.onState', 'window-state', { maximized: true }, [{ maximized: true }]],
  ['zelk.win.onDrop', 'drop', { paths: ['C:/a', 'C:/b'] }, [['C:/a', 'C:/b']]],
  ['zelk.menu.on', 'menu', { id: 'save' }, ['save']],
  ['zelk.menu.onContext', 'contextmenu', { id: 'cut' }, ['cut']],
  ['zelk.hotkey.on', 'hotkey', { id: 'h1' }, ['h1']],
  ['zelk.audioTap.on', 'audio-tap', { rms: 0.5 }, [{ rms: 0.5 }]],
  ['zelk.theme.on', 'theme', { dark: true }, [true]],
  ['zelk.app.onOpenUrl', 'open-url', { url: 'zk://x' }, ['zk://x']],
  ['zelk.app.onOpenFiles', 'open-files', { paths: ['C:/f'] }, [['C:/f']]],
  ['zelk.app.onNotificationClick', 'notification-click', { id: 'n1' }, ['n1']],
  ['zelk.app.onNotificationAction', 'notification-action', { id: 'n1', action: 'ok' }, [{ id: 'n1', action: 'ok' }]],
  ['zelk.app.onScreensChanged', 'screens-changed', { screens: [] }, [{ screens: [] }]],
  ['zelk.app.onMediaKey', 'media-key', { key: 'play' }, [{ key: 'play' }]],
  ['zelk.tray.on', 'tray', { id: 'quit' }, ['quit']],
  ['zelk.tray.onClick', 'trayclick', { ignored: 1 }, ['no arguments']],
  ['zelk.capabilities.onChange', 'capabilities-change', { added: ['a'], removed: [] }, [{ added: ['a'], removed: [] }]],
  ['zelk.clipboard.onChange', 'clipboard-change', { text: 'x' }, [{ text: 'x' }]],
];

test('each convenience subscription delivers its part of the data until unsubscribed', async () => {
  for (const [subscribe, event, data, expected] of SUBSCRIPTIONS) {
    const result = await page.evaluate(({ subscribe, event, data }) => {
      const got = [];
      const fn = function () {
        got.push(arguments.length === 0 ? 'no arguments' : arguments[0]);
      };
      const remove = (0, eval)(subscribe)(fn);
      // only the returned function can take the wrapped registration away
      zelk.api.off(event, fn);
      window.__emit({ event, data });
      remove();
      window.__emit({ event, data });
      return { got, removerIsFunction: typeof remove === 'function' };
    }, { subscribe, event, data });
    assert.deepEqual(result, { got: expected, removerIsFunction: true }, subscribe);
  }
});

test('unsubscribing during a dispatch skips no handler of that dispatch', async () => {
  const calls = await page.evaluate(() => {
    const calls = [];
    const offs = {};
    offs.a = zelk.api.on('e1', () => {
      calls.push('a');
      offs.a();
      offs.b();
    });
    offs.b = zelk.api.on('e1', () => calls.push('b'));
    offs.c = zelk.api.on('e1', () => calls.push('c'));
    window.__emit({ event: 'e1', data: 1 });
    calls.push('|');
    window.__emit({ event: 'e1', data: 2 });
    offs.c();
    return calls;
  });
  assert.deepEqual(calls, ['a', 'b', 'c', '|', 'c']);
});

test('a throwing handler is reported and the others still run', async () => {
  const result = await page.evaluate(() => {
    const calls = [];
    const reported = [];
    const onError = (e) => {
      reported.push(e.error && e.error.message);
      e.preventDefault();
    };
    window.addEventListener('error', onError);
    const offs = [
      zelk.api.on('e2', () => calls.push('first')),
      zelk.api.on('e2', () => {
        throw new Error('boom');
      }),
      zelk.api.on('e2', (d) => calls.push('third ' + d)),
    ];
    window.__emit({ event: 'e2', data: 'x' });
    window.removeEventListener('error', onError);
    offs.forEach((off) => off());
    return { calls, reported };
  });
  assert.deepEqual(result, { calls: ['first', 'third x'], reported: ['boom'] });
});

test('without reportError a throwing handler is rethrown later from a timer', async () => {
  const bare = await session.open({ scripts: ['window.reportError = undefined;', invokeStandIn, shim] });
  const uncaught = bare.waitForEvent('pageerror', { timeout: 10000 });
  const calls = await bare.evaluate(() => {
    const calls = [];
    const sawError = () => calls.push('error event');
    window.addEventListener('error', sawError);
    zelk.api.on('e4', () => {
      throw new Error('late boom');
    });
    zelk.api.on('e4', () => calls.push('second'));
    window.__emit({ event: 'e4', data: 1 });
    window.removeEventListener('error', sawError);
    return calls;
  });
  assert.deepEqual(calls, ['second'], 'the error is not raised inside the dispatch');
  assert.equal((await uncaught).message, 'late boom');
  await bare.context().close();
});

test('off removes the first registration of that very function only', async () => {
  const result = await page.evaluate(() => {
    const got = [];
    const fn = (d) => got.push(d);
    const other = (d) => got.push('other ' + d);
    zelk.api.on('e3', fn);
    const secondOff = zelk.api.on('e3', fn);
    zelk.api.on('e3', other);
    zelk.api.off('e3', fn);
    window.__emit({ event: 'e3', data: 1 });
    secondOff();
    window.__emit({ event: 'e3', data: 2 });
    zelk.api.off('e3', other);
    window.__emit({ event: 'e3', data: 3 });
    // unknown events and malformed messages are ignored
    window.__emit({ event: 'nobody', data: 1 });
    window.__emit(null);
    return got;
  });
  assert.deepEqual(result, [1, 'other 1', 'other 2']);
});

test('clipboard.onChange starts watching only when not watching already', async () => {
  const fresh = await session.open();
  const sent = await fresh.evaluate(() => {
    window.__requests.length = 0;
    const offs = [zelk.clipboard.onChange(() => {}), zelk.clipboard.onChange(() => {})];
    zelk.clipboard.unwatch();
    offs.push(zelk.clipboard.onChange(() => {}));
    zelk.clipboard.watch(100);
    offs.push(zelk.clipboard.onChange(() => {}));
    offs.forEach((off) => off());
    return window.__requests.slice();
  });
  assert.deepEqual(sent, [
    '{"method":"clip.watch","params":{}}',
    '{"method":"clip.unwatch"}',
    '{"method":"clip.watch","params":{}}',
    '{"method":"clip.watch","params":{"intervalMs":100}}',
  ]);
  await fresh.context().close();
});
