// The capability table built from the API functions' own source, and the
// answers of zelk.capabilities for every kind of verdict.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { invokeStandIn, replies, shim, startSession, waitForRequest } from './harness.mjs';

const EVENTS = [
  'window-state', 'drop', 'menu', 'contextmenu', 'hotkey', 'audio-tap', 'clipboard-change', 'theme',
  'open-url', 'open-files', 'notification-click', 'notification-action', 'screens-changed', 'media-key',
  'tray', 'trayclick',
];

// Every asked name is true except these; null means "left out of the reply".
const MIXED = {
  'clip.watch': { why: 'denied', feature: 'Clipboard' },
  'win.dragOut': null,
  'tray.set': { why: 'gate', needs: 'tray-permission' },
  'tray.remove': { why: 'gate', needs: ['tray-permission', '', 'status-area'] },
  menu: { why: 'unsupported', feature: 'Menus' },
  'media.proxy': { why: 'off', feature: 'Media proxy' },
  'dialog.confirm': { why: 'denied', feature: 'Dialogs' },
  'macos.applescript': { why: 'platform', feature: 'macOS' },
  'audio.filters': { why: 'gate' },
};

function verdictsScript(overrides) {
  return replies(`{
    'client.capabilities': function (params) {
      var overrides = ${JSON.stringify(overrides)};
      var reply = {};
      params.calls.concat(params.events).forEach(function (name) {
        if (!(name in overrides)) reply[name] = true;
        else if (overrides[name] !== null) reply[name] = overrides[name];
      });
      return reply;
    },
  }`);
}

let session;

before(async () => {
  session = await startSession();
});

after(async () => {
  await session?.close();
});

test('the verdict request names every call and event the API uses, once each', async () => {
  const page = await session.open();
  const request = await waitForRequest(page, 'client.capabilities');
  const { calls, events } = request.params;
  assert.equal(new Set(calls).size, calls.length, 'duplicate call names');
  assert.deepEqual([...events].sort(), [...EVENTS].sort());
  // fixed entries, calls only reached through another zelk function, helpers of one function
  for (const name of ['fetch', 'media.proxy', 'clip.watch', 'win.dragOut', 'sampler.set', 'sampler.stop',
    'dialog.alert', 'dialog.confirm', 'clip.write', 'system.requirements', 'audio.filterSet', 'login.set']) {
    assert.ok(calls.includes(name), `calls lack ${name}`);
  }
  // the streaming calls belong to no page path; the mixer host and start-up are no API function
  for (const name of ['fetch.pull', 'fetch.cancel', 'sampler.bytes', 'sampler.hostResult', 'client.hello',
    'client.capabilities']) {
    assert.ok(!calls.includes(name), `calls include ${name}`);
  }
  await page.context().close();
});

test('can, get and list answer from the verdicts', async () => {
  const page = await session.open({ scripts: [verdictsScript(MIXED), invokeStandIn, shim] });
  await page.evaluate(() => zelk.capabilities.ready);
  // [path, can, get]
  const cases = [
    ['clipboard.read', true, { ok: true }],
    ['zelk.clipboard.read', true, { ok: true }],
    ['clipboard.watch', false, { ok: false, why: 'denied', feature: 'Clipboard' }],
    // uses clip.watch through window.zelk.clipboard.watch()
    ['clipboard.onChange', false, { ok: false, why: 'denied', feature: 'Clipboard' }],
    // startDrag({files}) uses win.dragOut, which the reply left out
    ['win.startDrag', false, { ok: false, why: 'gate', needs: [] }],
    ['win.startResize', true, { ok: true }],
    ['tray.set', false, { ok: false, why: 'gate', needs: ['tray-permission'] }],
    ['tray.remove', false, { ok: false, why: 'gate', needs: ['tray-permission', 'status-area'] }],
    ['tray.*', true, { ok: true }],
    ['menu.on', false, { ok: false, why: 'unsupported', feature: 'Menus' }],
    ['menu.set', true, { ok: true }],
    ['proxyURL', false, { ok: false, why: 'off', feature: 'Media proxy' }],
    ['fetch', true, { ok: true }],
    ['system.promptMissing', false, { ok: false, why: 'denied', feature: 'Dialogs' }],
    ['system.missing', true, { ok: true }],
    ['audio.clear', false, { ok: false, why: 'gate', needs: [] }],
    ['system.os', true, { ok: true }],
    ['macos.*', true, { ok: true }],
    ['macos.applescript', false, { ok: false, why: 'platform', feature: 'macOS' }],
    ['nothing.here', false, { ok: false, why: 'unknown' }],
    ['nothing.*', false, { ok: false, why: 'unknown' }],
    ['capabilities.can', false, { ok: false, why: 'unknown' }],
  ];
  const answers = await page.evaluate((paths) => paths.map((p) => [zelk.capabilities.can(p), zelk.capabilities.get(p)]),
    cases.map((c) => c[0]));
  cases.forEach(([path, can, get], i) => {
    assert.deepEqual(answers[i], [can, get], path);
  });
  const list = await page.evaluate(() => zelk.capabilities.list());
  assert.deepEqual(list, [...list].sort());
  assert.ok(list.includes('clipboard.read') && list.includes('tray.position') && list.includes('system.os'));
  for (const path of ['clipboard.onChange', 'win.startDrag', 'tray.set', 'menu.on', 'proxyURL']) {
    assert.ok(!list.includes(path), `list includes ${path}`);
  }
  assert.ok(!list.some((p) => p.startsWith('capabilities.')));
  await page.context().close();
});

test('a wildcard with nothing working answers for the first path under it', async () => {
  const page = await session.open({
    scripts: [verdictsScript({ 'tray.set': { why: 'x', feature: 'Tray' }, 'tray.remove': false,
      'tray.position': false, tray: false, trayclick: false }), invokeStandIn, shim],
  });
  await page.evaluate(() => zelk.capabilities.ready);
  const answer = await page.evaluate(() => [zelk.capabilities.can('tray.*'), zelk.capabilities.get('zelk.tray.*')]);
  assert.deepEqual(answer, [false, { ok: false, why: 'x', feature: 'Tray' }]);
  await page.context().close();
});

test('ready resolves after 3000 ms without an answer, and a late answer still counts', async () => {
  const page = await session.open({
    clock: true,
    scripts: [
      replies(`{ 'client.capabilities': function () {
        return new Promise(function (resolve) { window.__answerVerdicts = resolve; });
      } }`),
      invokeStandIn,
      shim,
      `window.__readyAt = null;
       window.__changes = [];
       zelk.capabilities.ready.then(function (v) { window.__readyAt = { value: v }; });
       zelk.capabilities.onChange(function (d) { window.__changes.push(d); });`,
    ],
  });
  await page.clock.runFor(2999);
  assert.deepEqual(await page.evaluate(() => [window.__readyAt, zelk.capabilities.get('tray.set'),
    zelk.capabilities.can('tray.*'), zelk.capabilities.list()]),
    [null, { ok: false, why: 'pending' }, false, []]);
  await page.clock.runFor(1);
  assert.deepEqual(await page.evaluate(() => window.__readyAt), { value: undefined });

  await page.evaluate(() => window.__answerVerdicts({ 'tray.set': true, 'tray.remove': true }));
  await page.waitForFunction(() => window.__changes.length > 0, null, { timeout: 10000 });
  const after = await page.evaluate(() => ({ changes: window.__changes, set: zelk.capabilities.get('tray.set') }));
  assert.deepEqual(after.set, { ok: true });
  assert.deepEqual(after.changes.length, 1);
  assert.ok(after.changes[0].added.includes('tray.set') && after.changes[0].added.includes('tray.remove'));
  assert.ok(!after.changes[0].added.includes('tray.position'), 'tray.position has no verdict');
  assert.deepEqual(after.changes[0].removed, []);
  await page.context().close();
});

test('a failed fetch makes ready resolve at once and keeps the verdicts; refresh reports changes', async () => {
  const page = await session.open({
    clock: true,
    scripts: [
      replies(`{ 'client.capabilities': function () { return Promise.reject(new Error('no runtime')); } }`),
      invokeStandIn,
      shim,
      `window.__changes = [];
       zelk.capabilities.onChange(function (d) { window.__changes.push(d); });`,
    ],
  });
  // no clock time passes: only the failed answer can settle ready
  await page.evaluate(() => zelk.capabilities.ready);
  assert.deepEqual(await page.evaluate(() => [zelk.capabilities.get('log'), zelk.capabilities.list()]),
    [{ ok: false, why: 'pending' }, []]);

  await page.evaluate(() => {
    window.__replies['client.capabilities'] = () => ({ log: true, quit: true });
    return zelk.capabilities.refresh();
  });
  await page.evaluate(() => {
    window.__replies['client.capabilities'] = () => ({ log: true, quit: { why: 'denied' } });
    return zelk.capabilities.refresh();
  });
  await page.evaluate(() => {
    window.__replies['client.capabilities'] = () => Promise.reject(new Error('gone'));
    return zelk.capabilities.refresh();
  });
  const result = await page.evaluate(() => ({ changes: window.__changes, log: zelk.capabilities.can('log') }));
  assert.equal(result.log, true, 'a failed refresh keeps the verdicts');
  assert.equal(result.changes.length, 2);
  assert.ok(result.changes[0].added.includes('log') && result.changes[0].added.includes('quit'));
  assert.deepEqual(result.changes[1], { added: [], removed: ['quit'] });
  await page.context().close();
});
