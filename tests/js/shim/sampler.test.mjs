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

// A stand-in AudioContext whose clock is window.__audioClock, moved only by the
// test, so every scheduled time can be checked exactly. Nodes record what they
// are connected to; params record their scheduled changes; sources record their
// starts and stops and end on their own when the test calls end(). Decoding is
// a real OfflineAudioContext's, which has no running clock.
const fakeAudio = `
  window.__audioClock = 0;
  window.__audioContexts = [];
  window.__sources = [];
  (function () {
    function Param(value) {
      this.value = value;
      this.calls = [];
    }
    ['setTargetAtTime', 'cancelScheduledValues'].forEach(function (name) {
      Param.prototype[name] = function () {
        this.calls.push([name].concat(Array.prototype.slice.call(arguments)));
        return this;
      };
    });
    function Node(kind) {
      this.kind = kind;
      this.next = null;
      this.disconnected = false;
    }
    Node.prototype.connect = function (target) {
      this.next = target;
      return target;
    };
    Node.prototype.disconnect = function () {
      this.next = null;
      this.disconnected = true;
    };
    function FakeAudioContext() {
      window.__audioContexts.push(this);
      this.state = 'suspended';
      this.destination = new Node('destination');
    }
    Object.defineProperty(FakeAudioContext.prototype, 'currentTime', {
      get: function () { return window.__audioClock; },
    });
    FakeAudioContext.prototype.resume = function () {
      this.state = 'running';
      return Promise.resolve();
    };
    FakeAudioContext.prototype.createGain = function () {
      var node = new Node('gain');
      node.gain = new Param(1);
      return node;
    };
    FakeAudioContext.prototype.createStereoPanner = function () {
      var node = new Node('panner');
      node.pan = new Param(0);
      return node;
    };
    FakeAudioContext.prototype.createBufferSource = function () {
      var node = new Node('source');
      node.playbackRate = new Param(1);
      node.buffer = null;
      node.loop = false;
      node.onended = null;
      node.starts = [];
      node.stops = [];
      node.start = function () {
        this.starts.push(window.__audioClock);
        window.__sources.push(this);
      };
      node.stop = function (when) {
        this.stops.push(when === undefined ? 'now' : when);
      };
      node.end = function () {
        if (this.onended) this.onended();
      };
      return node;
    };
    FakeAudioContext.prototype.decodeAudioData = function (data) {
      return new OfflineAudioContext(1, 1, 8000).decodeAudioData(data);
    };
    window.AudioContext = FakeAudioContext;
    window.webkitAudioContext = FakeAudioContext;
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
      fakeAudio,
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

// Loads the tone and returns the page once the host has reported it.
async function withTone(page) {
  await page.evaluate(() => window.__zelkSampler.load('tone', 'C:/tone.wav'));
  await waitForRequest(page, 'sampler.hostResult');
  return page;
}

// A fade glides the gain to 0 from `at` and stops the source 0.05 s later.
function assertFade(voice, at, label) {
  assert.deepEqual(voice.stops, [at + 0.05], label);
  const [cancel, glide, ...rest] = voice.gainCalls;
  assert.deepEqual([cancel, glide.slice(0, 3), rest], [['cancelScheduledValues', at], ['setTargetAtTime', 0, at], []], label);
  assert.ok(glide[3] > 0 && glide[3] <= 0.05 / 3, `${label}: the gain is near 0 when the source stops`);
}

const voicesOf = (page) => page.evaluate(() => window.__sources.map((s) => ({
  stops: s.stops, gainCalls: s.next ? s.next.gain.calls : null, disconnected: s.disconnected,
})));

test('a 33rd voice fades out the oldest one; unload stops the rest at once', async () => {
  const page = await withTone(await samplerPage());
  const started = await page.evaluate(() => {
    window.__audioClock = 1;
    for (let i = 1; i <= 32; i++) window.__zelkSampler.play('v' + i, 'tone', 0.5, 0.25, 1.5, true);
    const s = window.__sources;
    const master = s[0].next.next.next;
    return {
      count: s.length,
      contexts: window.__audioContexts.map((c) => c.state),
      chain: s.every((v) => v.next.kind === 'gain' && v.next.next.kind === 'panner' && v.next.next.next === master),
      master: [master.kind, master.gain.value, master.next === window.__audioContexts[0].destination],
      first: [s[0].starts, s[0].loop, s[0].playbackRate.value, s[0].next.gain.value, s[0].next.next.pan.value,
        s[0].buffer instanceof AudioBuffer && s[0].buffer.duration],
      stopped: s.filter((v) => v.stops.length > 0).length,
    };
  });
  assert.deepEqual(started, {
    count: 32, contexts: ['running'], chain: true, master: ['gain', 1, true],
    first: [[1], true, 1.5, 0.5, 0.25, 0.25], stopped: 0,
  });

  await page.evaluate(() => {
    window.__audioClock = 2.5;
    window.__zelkSampler.play('v33', 'tone', 0.5, 0, 1, true);
    window.__zelkSampler.play('nothing', 'no-such-sample', 1, 0, 1, false);
  });
  let voices = await voicesOf(page);
  assert.equal(voices.length, 33);
  assertFade(voices[0], 2.5, 'the oldest voice');
  assert.deepEqual(voices.slice(1).filter((v) => v.stops.length > 0), []);

  await page.evaluate(() => {
    window.__audioClock = 4;
    window.__zelkSampler.play('v34', 'tone', 0.5, 0, 1, true);
  });
  voices = await voicesOf(page);
  assert.equal(voices.length, 34);
  assertFade(voices[1], 4, 'the next oldest goes next');

  const v10 = await page.evaluate(() => {
    window.__audioClock = 5;
    window.__zelkSampler.set('v10', 0.25, -1, 2);
    window.__zelkSampler.set('v10');
    window.__zelkSampler.set('v1', 1, 1, 1);
    window.__zelkSampler.stop('v5');
    window.__zelkSampler.stop('v5');
    const source = window.__sources[9];
    return [source.playbackRate.value, source.next.gain.calls, source.next.next.pan.calls];
  });
  assert.deepEqual(v10, [2, [['setTargetAtTime', 0.25, 5, 0.005]], [['setTargetAtTime', -1, 5, 0.005]]],
    'set glides a known voice and ignores a forgotten one');
  voices = await voicesOf(page);
  assertFade(voices[4], 5, 'a stopped voice');

  await page.evaluate(() => {
    window.__audioClock = 6;
    window.__zelkSampler.unload('tone');
    window.__zelkSampler.play('v35', 'tone', 1, 0, 1, false);
  });
  voices = await voicesOf(page);
  assert.equal(voices.length, 34, 'an unloaded sample no longer plays');
  voices.forEach((v, i) => {
    if (i === 0 || i === 1 || i === 4) assert.equal(v.stops.length, 1, `voice ${i + 1} was stopped once before`);
    else assert.deepEqual(v.stops, ['now'], `voice ${i + 1} stops at once on unload`);
  });
  await page.context().close();
});

test('stopAll fades the playing voices, not one that ended on its own; master glides the mixer', async () => {
  const page = await samplerPage();
  // before the mixer exists the value is only kept, for the master gain it will start with
  await page.evaluate(() => window.__zelkSampler.master(0.4));
  await withTone(page);
  const result = await page.evaluate(() => {
    window.__audioClock = 1;
    ['a', 'b', 'c'].forEach((id) => window.__zelkSampler.play(id, 'tone', 1, 0, 1, false));
    const [a, b] = window.__sources;
    const master = a.next.next.next;
    const initial = [master.gain.value, master.gain.calls.slice()];
    b.end();
    const ended = [b.disconnected, b.next, a.disconnected];
    window.__audioClock = 2;
    window.__zelkSampler.master(0.8);
    window.__zelkSampler.stopAll();
    return { initial, ended, glide: master.gain.calls.map((c) => c.slice(0, 3)), contexts: window.__audioContexts.length };
  });
  assert.deepEqual(result.initial, [0.4, []]);
  assert.deepEqual(result.ended, [true, null, false], 'an ended voice is disconnected');
  assert.deepEqual(result.glide, [['setTargetAtTime', 0.8, 2]]);
  assert.equal(result.contexts, 1);
  const voices = await voicesOf(page);
  assertFade(voices[0], 2, 'a');
  assert.deepEqual(voices[1].stops, [], 'the ended voice was forgotten');
  assertFade(voices[2], 2, 'c');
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
