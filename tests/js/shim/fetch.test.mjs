// The proxied fetch against a scripted runtime, file URLs and proxy URLs.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSession } from './harness.mjs';

let session;
let page;

before(async () => {
  session = await startSession();
  page = await session.open();
  // The runtime's side: heads by URL, streamed chunks by request id.
  await page.evaluate(() => {
    const b64 = (text) => btoa(String.fromCharCode(...new TextEncoder().encode(text)));
    window.__chunks = {};
    window.__replies.fetch = (p) => {
      if (p.url.endsWith('/empty')) return { status: 204, statusText: 'No Content', headers: {}, url: p.url, redirected: false, bodyB64: '' };
      if (p.url.endsWith('/cached')) return { status: 304, headers: {}, url: p.url, redirected: false };
      if (p.stream) {
        window.__chunks[p.id] = [{ bodyB64: b64('h\u00e9l') }, { bodyB64: b64('lo') }, { bodyB64: '' }, { done: true }];
      }
      return {
        status: 201, statusText: 'Created', headers: { 'content-type': 'text/plain', 'x-b': '2' },
        url: 'https://api.test/final', redirected: true, bodyB64: p.stream ? undefined : b64('h\u00e9llo'),
      };
    };
    window.__replies['fetch.pull'] = (p) => window.__chunks[p.id].shift();
    window.__replies['fetch.cancel'] = () => true;
  });
});

after(async () => {
  await session?.close();
});

async function fetchIn(source) {
  return page.evaluate(async (source) => {
    window.__requests.length = 0;
    const result = await (0, eval)(source);
    return { result, sent: window.__requests.slice() };
  }, source);
}

test('a fetch round trip builds the Response from the head', async () => {
  const { result, sent } = await fetchIn(`(async () => {
    const r = await zelk.fetch('https://api.test/x', {
      method: 'POST', headers: new Headers({ 'X-A': '1' }), body: 'hello', redirect: 'manual' });
    return { status: r.status, statusText: r.statusText, type: r.headers.get('content-type'), b: r.headers.get('x-b'),
      url: r.url, redirected: r.redirected, text: await r.text() };
  })()`);
  assert.match(sent[0], /^\{"method":"fetch","params":\{"url":"https:\/\/api.test\/x","id":"f(\d+)","stream":false,"method":"POST","headers":\{"x-a":"1"\},"redirect":"manual","bodyText":"hello"\}\}$/);
  assert.equal(sent.length, 1);
  assert.deepEqual(result, { status: 201, statusText: 'Created', type: 'text/plain', b: '2',
    url: 'https://api.test/final', redirected: true, text: 'h\u00e9llo' });
});

test('request ids count up and bodies and headers take their wire form', async () => {
  const big = Array.from({ length: 100003 }, (_, i) => (i * 7) & 255);
  // [init expression, expected params after url and id, without the closing brace]
  const cases = [
    ['undefined', '"stream":false'],
    ["{ body: new URLSearchParams({ a: '1', b: 'x y' }) }", '"stream":false,"bodyText":"a=1&b=x+y"'],
    ['{ body: new Uint8Array([1, 2, 3, 4]).subarray(1, 3) }', '"stream":false,"bodyB64":"AgM="'],
    ['{ body: new Uint16Array([0x4241]).buffer }', '"stream":false,"bodyB64":"QUI="'],
    ["{ body: new Blob(['hi']) }", '"stream":false,"bodyB64":"aGk="'],
    ['{ body: 42 }', '"stream":false,"bodyText":"42"'],
    ["{ headers: [['A', '1'], ['b', '2']], stream: 1 }", '"stream":true,"headers":{"A":"1","b":"2"}'],
    ["{ headers: { Accept: 'x' } }", '"stream":false,"headers":{"Accept":"x"}'],
    [`{ body: new Uint8Array(${JSON.stringify(big)}) }`,
      `"stream":false,"bodyB64":"${Buffer.from(big).toString('base64')}"`],
  ];
  const ids = [];
  for (const [init, params] of cases) {
    const { sent } = await fetchIn(`zelk.fetch('u', ${init}).then(() => 0, () => 0)`);
    const match = /^\{"method":"fetch","params":\{"url":"u","id":"f(\d+)",(.*)\}\}$/.exec(sent[0]);
    assert.ok(match, `unexpected request ${sent[0].slice(0, 200)}`);
    assert.equal(match[2], params, init.slice(0, 80));
    ids.push(Number(match[1]));
  }
  ids.forEach((id, i) => i > 0 && assert.equal(id, ids[i - 1] + 1, 'ids follow each other'));
});

test('a streamed body is pulled on demand and can be cancelled', async () => {
  const { result, sent } = await fetchIn(`(async () => {
    const r = await zelk.fetch('https://api.test/s', { stream: true });
    const pulledBeforeRead = window.__requests.filter((t) => t.includes('fetch.pull')).length;
    return { pulledBeforeRead, status: r.status, url: r.url, text: await r.text() };
  })()`);
  const id = JSON.parse(sent[0]).params.id;
  assert.deepEqual(result, { pulledBeforeRead: 0, status: 201, url: 'https://api.test/final', text: 'h\u00e9llo' });
  const pull = `{"method":"fetch.pull","params":{"id":"${id}"}}`;
  assert.deepEqual(sent.slice(1), [pull, pull, pull, pull]);

  const cancelled = await fetchIn(`(async () => {
    const r = await zelk.fetch('https://api.test/s', { stream: true });
    const reader = r.body.getReader();
    const first = await reader.read();
    await reader.cancel();
    return new TextDecoder().decode(first.value);
  })()`);
  const cancelId = JSON.parse(cancelled.sent[0]).params.id;
  assert.equal(cancelled.result, 'h\u00e9l');
  assert.deepEqual(cancelled.sent.slice(1), [
    `{"method":"fetch.pull","params":{"id":"${cancelId}"}}`,
    `{"method":"fetch.cancel","params":{"id":"${cancelId}"}}`,
  ]);
});

test('204, 205 and 304 answers give a null body, streamed or not', async () => {
  for (const [url, stream] of [['https://a/empty', true], ['https://a/empty', false], ['https://a/cached', true], ['https://a/cached', false]]) {
    const { result, sent } = await fetchIn(`zelk.fetch('${url}', { stream: ${stream} }).then(async (r) =>
      ({ status: r.status, bodyIsNull: r.body === null, text: await r.text() }))`);
    assert.deepEqual(result, { status: url.endsWith('empty') ? 204 : 304, bodyIsNull: true, text: '' }, `${url} stream=${stream}`);
    assert.equal(sent.length, 1, 'nothing is pulled');
  }
});

test('a failed fetch call rejects with the runtime\'s value', async () => {
  const { result } = await fetchIn(`(() => {
    window.__replies.fetch = () => Promise.reject({ error: 'offline' });
    return zelk.fetch('https://x/').then(() => 'resolved', (e) => e);
  })()`);
  assert.deepEqual(result, { error: 'offline' });
});

test('fileURL and proxyURL', async () => {
  const cases = [
    ['C:\\Users\\a b\\x.mp3', 'file:///C:/Users/a%20b/x.mp3'],
    ['c:/music/track #1.ogg', 'file:///c:/music/track%20%231.ogg'],
    ['D:\\', 'file:///D:/'],
    ['\\\\server\\share\\dir\\f.wav', 'file://server/share/dir/f.wav'],
    ['//server/share/a%b', 'file://server/share/a%25b'],
    ['/home/u/na\u00efve?.txt', 'file:///home/u/na%C3%AFve%3F.txt'],
    ['relative\\no\\drive', 'file:///relative%5Cno%5Cdrive'],
    ['rel/x:y', 'file:///rel/x:y'],
  ];
  const got = await page.evaluate((paths) => paths.map((p) => zelk.fileURL(p)), cases.map((c) => c[0]));
  cases.forEach(([path, url], i) => assert.equal(got[i], url, path));
  assert.equal(await page.evaluate(() => zelk.proxyURL('https://m.test/a b?x=1&y=2')),
    'zelk-media://proxy/?u=https%3A%2F%2Fm.test%2Fa%20b%3Fx%3D1%26y%3D2');
});
