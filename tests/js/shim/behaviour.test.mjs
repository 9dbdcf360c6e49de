// Page functions that do more than forward one call: promptMissing, the start
// functions that turn a bad reply into an Error, the platform checks.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSession } from './harness.mjs';

let session;
let page;

before(async () => {
  session = await startSession();
  page = await session.open();
});

after(async () => {
  await session?.close();
});

// Installs replies (JSON values, or {reject: value}) and runs the expression.
async function run(expression, answers) {
  return page.evaluate(async ({ expression, answers }) => {
    window.__requests.length = 0;
    for (const [method, answer] of Object.entries(answers)) {
      window.__replies[method] = answer && answer.reject !== undefined ? () => Promise.reject(answer.reject) : answer;
    }
    let outcome;
    try {
      outcome = { value: await (0, eval)(expression) };
    } catch (e) {
      outcome = { error: e instanceof Error ? { message: e.message, code: e.code } : e };
    }
    for (const method of Object.keys(answers)) delete window.__replies[method];
    return { ...outcome, sent: window.__requests.slice() };
  }, { expression, answers });
}

const ffmpeg = { id: 'ffmpeg', ok: false, feature: 'FFmpeg', detail: 'needed for video',
  install: { manager: 'apt', command: 'sudo apt install ffmpeg', packages: ['ffmpeg'] } };
const ocr = { id: 'ocr', ok: false, feature: 'Tesseract', detail: 'needed for text recognition',
  install: { manager: 'apt', command: 'sudo apt install tesseract-ocr', packages: ['tesseract-ocr', 'ffmpeg'] } };
const fonts = { id: 'fonts', ok: false, feature: 'Fonts', detail: 'nicer text' };
const fine = { id: 'gl', ok: true, feature: 'GL' };
const bothDetail = '\u2022 FFmpeg \u2014 needed for video\n\n\u2022 Tesseract \u2014 needed for text recognition' +
  '\n\nsudo apt install ffmpeg tesseract-ocr';

test('promptMissing shows what is missing and copies the install command when asked', async () => {
  // [name, expression, answers, value, requests after system.requirements]
  const cases = [
    ['nothing missing', "zelk.system.promptMissing(['gl'])", { 'system.requirements': [fine] },
      { missing: [], copied: false }, []],
    ['no package to install', 'zelk.system.promptMissing()', { 'system.requirements': [fine, fonts], 'dialog.alert': true },
      { missing: [fonts], copied: false },
      ['{"method":"dialog.alert","params":{"message":"Fonts needs a system package","detail":"\u2022 Fonts \u2014 nicer text"}}']],
    ['accepted', 'zelk.system.promptMissing()', { 'system.requirements': [ffmpeg, fine, ocr], 'dialog.confirm': true, 'clip.write': true },
      { missing: [ffmpeg, ocr], copied: true },
      [JSON.stringify({ method: 'dialog.confirm', params: { message: 'Some features need system packages', detail: bothDetail,
        ok: 'Copy install command', cancel: 'Not now' } }),
      '{"method":"clip.write","params":{"text":"sudo apt install ffmpeg tesseract-ocr"}}']],
    ['declined', 'zelk.system.promptMissing()', { 'system.requirements': [ffmpeg, ocr], 'dialog.confirm': false },
      { missing: [ffmpeg, ocr], copied: false },
      [JSON.stringify({ method: 'dialog.confirm', params: { message: 'Some features need system packages', detail: bothDetail,
        ok: 'Copy install command', cancel: 'Not now' } })]],
    ['copy fails', "zelk.system.promptMissing(null, {title: 'T', ok: 'Copy', cancel: 'Later'})",
      { 'system.requirements': [fonts, { ...ffmpeg, install: { command: 'brew bundle', packages: ['x'] } }],
        'dialog.confirm': true, 'clip.write': { reject: 'denied' } },
      { missing: [fonts, { ...ffmpeg, install: { command: 'brew bundle', packages: ['x'] } }], copied: false },
      [JSON.stringify({ method: 'dialog.confirm', params: { message: 'T',
        detail: '\u2022 Fonts \u2014 nicer text\n\n\u2022 FFmpeg \u2014 needed for video\n\nbrew bundle', ok: 'Copy', cancel: 'Later' } }),
      '{"method":"clip.write","params":{"text":"brew bundle"}}']],
  ];
  for (const [name, expression, answers, value, after] of cases) {
    const result = await run(expression, answers);
    assert.deepEqual(result.value, value, name);
    assert.equal(JSON.parse(result.sent[0]).method, 'system.requirements', name);
    assert.deepEqual(result.sent.slice(1), after, name);
  }
});

test('start functions turn a reply without ok into an Error with a code', async () => {
  // [reply, audioTap.start outcome, app.mouseTracking.start outcome]
  const cases = [
    [null, { error: { message: 'audioTap: failed', code: 'failed' } }, { error: { message: 'mouseTracking: failed', code: 'failed' } }],
    [{ ok: false, code: 'denied' }, { error: { message: 'audioTap: denied', code: 'denied' } }, { error: { message: 'mouseTracking: denied', code: 'denied' } }],
    [{ ok: 0, code: 'nodev', message: 'No device' }, { error: { message: 'No device', code: 'nodev' } }, { error: { message: 'No device', code: 'nodev' } }],
    [{ message: 'busy' }, { error: { message: 'busy', code: 'failed' } }, { error: { message: 'busy', code: 'failed' } }],
    [{ ok: true, extra: 1 }, { value: true }, { value: { ok: true } }],
  ];
  for (const [reply, tap, tracking] of cases) {
    const a = await run('zelk.audioTap.start()', { 'audioTap.start': reply });
    const m = await run('zelk.app.mouseTracking.start()', { 'app.mouseTracking.start': reply });
    assert.deepEqual({ error: a.error, value: a.value }, { error: undefined, value: undefined, ...tap }, JSON.stringify(reply));
    assert.deepEqual({ error: m.error, value: m.value }, { error: undefined, value: undefined, ...tracking }, JSON.stringify(reply));
  }
  const rejected = await run('zelk.audioTap.start()', { 'audioTap.start': { reject: { code: 'pipe' } } });
  assert.deepEqual(rejected.error, { code: 'pipe' }, 'a rejection passes unchanged');
});

test('replies pass through, architecture and missing pick their part', async () => {
  const arch = await run('zelk.system.architecture()', { 'system.info': { arch: 'x64', os: 'windows' } });
  assert.equal(arch.value, 'x64');
  const missing = await run("zelk.system.missing(['a', 'b'])", { 'system.requirements': [fine, fonts, { id: 'n' }] });
  assert.deepEqual(missing.value, [fonts]);
  const play = await run("zelk.audio.sampler.play('kick').then((v) => { v.set({ vol: 0.2 }); v.stop(); return v.id; })",
    { 'sampler.play': { id: 'v9' } });
  assert.equal(play.value, 'v9');
  assert.deepEqual(play.sent, ['{"method":"sampler.play","params":{"name":"kick"}}',
    '{"method":"sampler.set","params":{"id":"v9","vol":0.2}}', '{"method":"sampler.stop","params":{"id":"v9"}}']);
  const rejected = await run("zelk.store.get('k')", { 'store.get': { reject: { code: 7 } } });
  assert.deepEqual(rejected.error, { code: 7 });
});

test('system.os follows the user agent', async () => {
  const agents = [
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) Chrome/120', 'windows', [false, true, false]],
    ['Mozilla/5.0 (X11; Linux x86_64) Chrome/120', 'linux', [false, false, true]],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) Safari/605', 'macos', [true, false, false]],
  ];
  for (const [userAgent, os, checks] of agents) {
    const p = await session.open({ contextOptions: { userAgent } });
    const got = await p.evaluate(() => [zelk.system.os(), [zelk.system.isMacOS(), zelk.system.isWindows(), zelk.system.isLinux()]]);
    assert.deepEqual(got, [os, checks], userAgent);
    await p.context().close();
  }
});
