// The sound mixer host with a generated WAV, and the in-page filter chain
// rendered offline.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { invokeStandIn, replies, shim, startSession, waitForRequest } from './harness.mjs';

// 0.25 s of a 440 Hz tone, 16-bit mono PCM at 8 kHz.
function toneWav() {
  const rate = 8000;
  const samples = rate / 4;
  const data = Buffer.alloc(44 + samples * 2);
  data.write('RIFF', 0);
  data.writeUInt32LE(36 + samples * 2, 4);
  data.write('WAVEfmt ', 8);
  data.writeUInt32LE(16, 16);
  data.writeUInt16LE(1, 20);
  data.writeUInt16LE(1, 22);
  data.writeUInt32LE(rate, 24);
  data.writeUInt32LE(rate * 2, 28);
  data.writeUInt16LE(2, 32);
  data.writeUInt16LE(16, 34);
  data.write('data', 36);
  data.writeUInt32LE(samples * 2, 40);
  for (let i = 0; i < samples; i++) data.writeInt16LE(Math.round(8000 * Math.sin((2 * Math.PI * 440 * i) / rate)), 44 + i * 2);
  return data.toString('base64');
}

// Records every buffer source the page starts, what it is connected to, its
// stops (seconds from now, or 'now') and the targets of every glide.
const audioSpy = `
  window.__sources = [];
  (function () {
    var start = AudioBufferSourceNode.prototype.start;
    var stop = AudioBufferSourceNode.prototype.stop;
    var connect = AudioNode.prototype.connect;
    var glide = AudioParam.prototype.setTargetAtTime;
    AudioBufferSourceNode.prototype.start = function () {
      this.__record = { stops: [], node: this };
      window.__sources.push(this.__record);
      return start.apply(this, arguments);
    };
    AudioBufferSourceNode.prototype.stop = function (when) {
      if (this.__record) this.__record.stops.push(when === undefined ? 'now' : Math.round((when - this.context.currentTime) * 1000) / 1000);
      return stop.apply(this, arguments);
    };
    AudioNode.prototype.connect = function (target) {
      this.__next = target;
      return connect.apply(this, arguments);
    };
    AudioParam.prototype.setTargetAtTime = function (value) {
      (this.__targets = this.__targets || []).push(value);
      return glide.apply(this, arguments);
    };
  })();`;

let session;

before(async () => {
  session = await startSession();
});

after(async () => {
  await session?.close();
});

async function samplerPage() {
  const page = await session.open({
    scripts: [
      replies(`{ 'sampler.bytes': function (p) {
        return p.name === 'broken' ? { b64: btoa('not audio at all') } : { b64: ${JSON.stringify(toneWav())} };
      }, 'sampler.hostResult': true }`),
      invokeStandIn,
      audioSpy,
      shim,
    ],
  });
  return page;
}

test('load falls back to sampler.bytes and reports each result to the runtime', async () => {
  const page = await samplerPage();
  await page.evaluate(() => {
    window.__requests.length = 0;
    window.__zelkSampler.load('tone', 'C:\\samples\\tone.wav');
    window.__zelkSampler.load('broken', 'C:\\samples\\broken.wav');
  });
  await page.waitForFunction(() => window.__requests.filter((t) => t.includes('sampler.hostResult')).length === 2,
    null, { timeout: 10000 });
  const sent = (await page.evaluate(() => window.__requests)).map((t) => JSON.parse(t));
  assert.deepEqual(sent.filter((r) => r.method === 'sampler.bytes').map((r) => r.params.name).sort(), ['broken', 'tone']);
  const results = Object.fromEntries(sent.filter((r) => r.method === 'sampler.hostResult').map((r) => [r.params.name, r.params]));
  assert.deepEqual(results.tone, { name: 'tone', ok: true });
  assert.equal(results.broken.ok, false);
  assert.equal(typeof results.broken.error, 'string');
  assert.ok(results.broken.error.length > 0);
  await page.context().close();
});

test('a 33rd voice fades out the oldest one; unload stops the rest at once', async () => {
  const page = await samplerPage();
  await page.evaluate(() => window.__zelkSampler.load('tone', 'C:/tone.wav'));
  await waitForRequest(page, 'sampler.hostResult');
  const stopsOf = () => page.evaluate(() => window.__sources.map((s) => s.stops));

  const state = await page.evaluate(() => {
    for (let i = 1; i <= 32; i++) window.__zelkSampler.play('v' + i, 'tone', 0.5, 0, 1, true);
    const stoppedAt32 = window.__sources.filter((s) => s.stops.length > 0).length;
    window.__zelkSampler.play('v33', 'tone', 0.5, 0, 1, true);
    window.__zelkSampler.play('nothing', 'no-such-sample', 1, 0, 1, false);
    return { started: window.__sources.length, stoppedAt32, oldestGain: window.__sources[0].node.__next.gain.__targets };
  });
  assert.deepEqual(state, { started: 33, stoppedAt32: 0, oldestGain: [0] });
  let stops = await stopsOf();
  assert.deepEqual(stops[0], [0.05]);
  assert.deepEqual(stops.slice(1).filter((s) => s.length > 0), []);

  await page.evaluate(() => window.__zelkSampler.play('v34', 'tone', 0.5, 0, 1, true));
  stops = await stopsOf();
  assert.deepEqual([stops[1], stops.length], [[0.05], 34], 'the next oldest goes next');

  const rate = await page.evaluate(() => {
    window.__zelkSampler.set('v10', 0.25, -1, 2);
    window.__zelkSampler.stop('v5');
    window.__zelkSampler.stop('v5');
    const v10 = window.__sources[9].node;
    return [v10.playbackRate.value, v10.__next.gain.__targets];
  });
  assert.deepEqual(rate, [2, [0.25]]);
  await page.evaluate(() => window.__zelkSampler.unload('tone'));
  stops = await stopsOf();
  const expected = stops.map((_, i) => (i === 0 || i === 1 || i === 4 ? [0.05] : ['now']));
  assert.deepEqual(stops, expected);
  await page.evaluate(() => window.__zelkSampler.play('v35', 'tone', 1, 0, 1, false));
  assert.equal((await stopsOf()).length, 34, 'an unloaded sample no longer plays');
  await page.context().close();
});

test('stopAll fades every voice and master glides the mixer', async () => {
  const page = await samplerPage();
  await page.evaluate(() => window.__zelkSampler.load('tone', 'C:/tone.wav'));
  await waitForRequest(page, 'sampler.hostResult');
  const result = await page.evaluate(() => {
    ['a', 'b', 'c'].forEach((id) => window.__zelkSampler.play(id, 'tone', 1, 0, 1, true));
    window.__zelkSampler.master(0.4);
    window.__zelkSampler.stopAll();
    return {
      stops: window.__sources.map((s) => s.stops),
      master: window.__sources[0].node.__next.__next.__next.gain.__targets,
    };
  });
  assert.deepEqual(result.stops, [[0.05], [0.05], [0.05]]);
  assert.deepEqual(result.master, [0.4]);
  await page.context().close();
});

test('the page filter chain applies gains, filters and balance', async () => {
  const page = await session.open();
  // [setup on the chain, expected [left, right] of a constant 1 after the glides]
  const cases = [
    ['', [1, 1]],
    ['chain.balance(0.5)', [0.5, 1]],
    ['chain.balance(-0.25)', [1, 0.75]],
    ["chain.balance(5); chain.balance('x')", [1, 1]],
    ['chain.balance(-9)', [1, 0]],
    ["chain.filters([{ type: 'gain', gain: 0.5 }, { type: 'gain' }])", [0.5, 0.5]],
    ["chain.filters([{ type: 'gain', gain: 0.5 }]); chain.filter(0, { gain: 0.25 }); chain.filter(3, { gain: 9 })", [0.25, 0.25]],
    ["chain.filters([{ type: 'gain', gain: 0.5 }]); chain.filter(0, { type: 'lowpass', freq: 20000 })", [1, 1]],
    ["chain.filters([{ type: 'highpass', freq: 1000 }])", [0, 0]],
    ["chain.filters([{ type: 'gain', gain: 0.5 }]); chain.balance(1); chain.clear()", [1, 1]],
  ];
  for (const [setup, expected] of cases) {
    const [left, right, answers] = await page.evaluate(async (setup) => {
      const ctx = new OfflineAudioContext(2, 48000, 48000);
      const source = ctx.createConstantSource();
      const chain = zelk.audio.pageChain(ctx);
      source.connect(chain.input);
      chain.output.connect(ctx.destination);
      const answers = [];
      (0, eval)('(chain) => {' + setup + '}')({
        filters: (l) => answers.push(chain.filters(l)),
        filter: (i, p) => answers.push(chain.filter(i, p)),
        balance: (v) => answers.push(chain.balance(v)),
        clear: () => answers.push(chain.clear()),
      });
      source.start();
      const out = await ctx.startRendering();
      const last = out.length - 1;
      return [out.getChannelData(0)[last], out.getChannelData(1)[last], answers];
    }, setup);
    assert.ok(Math.abs(left - expected[0]) < 0.01 && Math.abs(right - expected[1]) < 0.01,
      `${setup || 'no change'}: got ${left}, ${right}`);
    assert.ok(answers.every((a) => a === true), `${setup}: every method returns true`);
  }
  await page.context().close();
});
