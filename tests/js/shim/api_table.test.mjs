// Every page API function against the exact request text it hands to
// window.__invoke, and the synchronous refusals of bad arguments.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { requests, startSession, waitForRequest } from './harness.mjs';

// [page function, expression, wire call, params JSON text or undefined]
const CASES = [
  ['api.call', "zelk.api.call('x.y', {a: 1, b: [true]})", 'x.y', '{"a":1,"b":[true]}'],
  ['api.call', "zelk.api.call('x.y')", 'x.y', undefined],
  ['embedURL', "zelk.embedURL('https://v/1')", 'embed.url', '{"url":"https://v/1"}'],
  ['log', "zelk.log('hi')", 'log', '{"msg":"hi"}'],
  ['quit', 'zelk.quit()', 'quit', undefined],
  ['notify', "zelk.notify('T', 'B', {silent: true})", 'notify', '{"title":"T","body":"B","silent":true}'],
  ['notify', "zelk.notify('T', 'B')", 'notify', '{"title":"T","body":"B"}'],

  ['system.info', 'zelk.system.info()', 'system.info', undefined],
  ['system.architecture', 'zelk.system.architecture()', 'system.info', undefined],
  ['system.capabilities', 'zelk.system.capabilities()', 'system.capabilities', undefined],
  ['system.locale', 'zelk.system.locale()', 'system.locale', undefined],
  ['system.battery', 'zelk.system.battery()', 'system.battery', undefined],
  ['system.wifi', 'zelk.system.wifi()', 'system.wifi', undefined],
  ['system.idleTime', 'zelk.system.idleTime()', 'system.idleTime', undefined],
  ['system.requirements', "zelk.system.requirements(['ffmpeg'], {refresh: 1})", 'system.requirements', '{"ids":["ffmpeg"],"refresh":true}'],
  ['system.requirements', 'zelk.system.requirements()', 'system.requirements', '{"ids":null,"refresh":false}'],
  ['system.missing', "zelk.system.missing(['a'])", 'system.requirements', '{"ids":["a"]}'],
  ['system.missing', 'zelk.system.missing()', 'system.requirements', '{"ids":null}'],
  ['system.promptMissing', "zelk.system.promptMissing(['a'])", 'system.requirements', '{"ids":["a"]}'],

  ['win.open', "zelk.win.open('w2', {url: '/x', width: 300})", 'win.open', '{"id":"w2","url":"/x","width":300}'],
  ['win.close', "zelk.win.close('w2')", 'win.close', '{"id":"w2"}'],
  ['win.close', 'zelk.win.close()', 'win.close', '{}'],
  ['win.windows', 'zelk.win.windows()', 'win.windows', undefined],
  ['win.setTitle', "zelk.win.setTitle('T')", 'win.setTitle', '{"title":"T"}'],
  ['win.setSize', "zelk.win.setSize(640, 480, {units: 'physical'})", 'win.setSize', '{"width":640,"height":480,"units":"physical"}'],
  ['win.setSize', 'zelk.win.setSize(640, 480)', 'win.setSize', '{"width":640,"height":480}'],
  ['win.hide', 'zelk.win.hide()', 'win.hide', '{}'],
  ['win.hide', 'zelk.win.hide({animate: false})', 'win.hide', '{"animate":false}'],
  ['win.show', 'zelk.win.show()', 'win.show', '{}'],
  ['win.show', 'zelk.win.show({focus: true})', 'win.show', '{"focus":true}'],
  ['win.center', 'zelk.win.center()', 'win.center', undefined],
  ['win.minimize', 'zelk.win.minimize()', 'win.minimize', undefined],
  ['win.fullscreen', 'zelk.win.fullscreen()', 'win.fullscreen', undefined],
  ['win.ensureOnScreen', 'zelk.win.ensureOnScreen()', 'win.ensureOnScreen', undefined],
  ['win.restore', 'zelk.win.restore()', 'win.restore', undefined],
  ['win.setAlwaysOnTop', 'zelk.win.setAlwaysOnTop(true)', 'win.setAlwaysOnTop', '{"enabled":true}'],
  ['win.setResizable', 'zelk.win.setResizable(false)', 'win.setResizable', '{"enabled":false}'],
  ['win.setClickThrough', 'zelk.win.setClickThrough(true)', 'win.setClickThrough', '{"enabled":true}'],
  ['win.setAllSpaces', 'zelk.win.setAllSpaces(true)', 'win.setAllSpaces', '{"enabled":true}'],
  ['win.setHideOnClose', 'zelk.win.setHideOnClose(true)', 'win.setHideOnClose', '{"enabled":true}'],
  ['win.setMinSize', 'zelk.win.setMinSize(200, 100)', 'win.setMinSize', '{"width":200,"height":100}'],
  ['win.setZoom', 'zelk.win.setZoom(1.25)', 'win.setZoom', '{"factor":1.25}'],
  ['win.setLevel', "zelk.win.setLevel('floating')", 'win.setLevel', '{"level":"floating"}'],
  ['win.setPosition', "zelk.win.setPosition(10, 20, {screen: {id: 's2', name: 'x'}, units: 'logical'})", 'win.setPosition', '{"x":10,"y":20,"screen":"s2","units":"logical"}'],
  ['win.setPosition', 'zelk.win.setPosition(10, 20, {screen: 3})', 'win.setPosition', '{"x":10,"y":20,"screen":3}'],
  ['win.setPosition', 'zelk.win.setPosition(10, 20)', 'win.setPosition', '{"x":10,"y":20}'],
  ['win.setFullscreen', "zelk.win.setFullscreen(true, {screen: {id: 's1'}})", 'win.setFullscreen', '{"enabled":true,"screen":"s1"}'],
  ['win.setFullscreen', 'zelk.win.setFullscreen(false)', 'win.setFullscreen', '{"enabled":false}'],
  ['win.getState', 'zelk.win.getState()', 'win.getState', undefined],
  ['win.setChrome', 'zelk.win.setChrome({frame: false, shadow: true})', 'win.setChrome', '{"frame":false,"shadow":true}'],
  ['win.startDrag', 'zelk.win.startDrag()', 'win.startDrag', undefined],
  ['win.startDrag', 'zelk.win.startDrag({})', 'win.startDrag', undefined],
  ['win.startDrag', "zelk.win.startDrag({files: ['C:/a.txt']})", 'win.dragOut', '{"files":["C:/a.txt"]}'],
  ['win.startResize', "zelk.win.startResize('se')", 'win.startResize', '{"edge":"se"}'],
  ['win.dragOut', "zelk.win.dragOut({files: ['a'], icon: 'i'})", 'win.dragOut', '{"files":["a"],"icon":"i"}'],
  ['win.zoom', 'zelk.win.zoom()', 'win.zoom', undefined],
  ['win.print', 'zelk.win.print()', 'win.print', undefined],
  ['win.printToPDF', "zelk.win.printToPDF('C:/o.pdf')", 'win.printToPDF', '{"path":"C:/o.pdf"}'],
  ['win.find', "zelk.win.find('needle')", 'win.find', '{"term":"needle","forward":true,"matchCase":false}'],
  ['win.find', "zelk.win.find('n', {forward: false, matchCase: 1})", 'win.find', '{"term":"n","forward":false,"matchCase":true}'],
  ['win.find', "zelk.win.find('n', {forward: 0, matchCase: ''})", 'win.find', '{"term":"n","forward":true,"matchCase":false}'],
  ['win.stopFind', 'zelk.win.stopFind()', 'win.stopFind', undefined],
  ['win.menu.set', "zelk.win.menu.set([{label: 'File'}])", 'win.menu.set', '{"menus":[{"label":"File"}]}'],
  ['win.menu.reset', 'zelk.win.menu.reset()', 'win.menu.reset', undefined],
  ['win.menu.update', "zelk.win.menu.update('save', {enabled: false})", 'win.menu.update', '{"id":"save","enabled":false}'],
  ['win.menu.get', "zelk.win.menu.get('save')", 'win.menu.get', '{"id":"save"}'],
  ['win.share', 'zelk.win.share()', 'win.share', '{}'],
  ['win.share', "zelk.win.share({text: 't'})", 'win.share', '{"text":"t"}'],

  ['menu.set', "zelk.menu.set([{label: 'Edit'}])", 'menu.set', '{"menus":[{"label":"Edit"}]}'],
  ['menu.update', "zelk.menu.update('cut', {label: 'Cut'})", 'menu.update', '{"id":"cut","label":"Cut"}'],
  ['menu.get', "zelk.menu.get('cut')", 'menu.get', '{"id":"cut"}'],
  ['menu.setContext', "zelk.menu.setContext([{id: 'a'}])", 'menu.setContext', '{"items":[{"id":"a"}]}'],
  ['store.get', "zelk.store.get('k')", 'store.get', '{"key":"k"}'],
  ['store.set', "zelk.store.set('k', {v: 1})", 'store.set', '{"key":"k","value":{"v":1}}'],
  ['store.delete', "zelk.store.delete('k')", 'store.delete', '{"key":"k"}'],
  ['store.all', 'zelk.store.all()', 'store.all', undefined],
  ['hotkey.register', "zelk.hotkey.register('h1', 'Ctrl+Shift+K')", 'hotkey.register', '{"id":"h1","combo":"Ctrl+Shift+K"}'],
  ['hotkey.unregister', "zelk.hotkey.unregister('h1')", 'hotkey.unregister', '{"id":"h1"}'],
  ['theme.get', 'zelk.theme.get()', 'theme.get', undefined],
  ['tray.set', "zelk.tray.set({icon: 'i.png', tooltip: 't'})", 'tray.set', '{"icon":"i.png","tooltip":"t"}'],
  ['tray.remove', 'zelk.tray.remove()', 'tray.remove', undefined],
  ['tray.position', 'zelk.tray.position()', 'tray.position', undefined],

  ['audio.filters', "zelk.audio.filters([{type: 'lowpass', freq: 500}])", 'audio.filters', '{"filters":[{"type":"lowpass","freq":500}]}'],
  ['audio.filters', 'zelk.audio.filters()', 'audio.filters', '{"filters":[]}'],
  ['audio.filter', 'zelk.audio.filter(1, {q: 2})', 'audio.filterSet', '{"index":1,"filter":{"q":2}}'],
  ['audio.filter', 'zelk.audio.filter(0)', 'audio.filterSet', '{"index":0,"filter":{}}'],
  ['audio.balance', 'zelk.audio.balance(-0.5)', 'audio.balance', '{"value":-0.5}'],
  ['audio.clear', 'zelk.audio.clear()', 'audio.balance', '{"value":0}'],
  ['audio.sampler.load', "zelk.audio.sampler.load('kick', 'C:/s/kick.wav')", 'sampler.load', '{"name":"kick","path":"C:/s/kick.wav"}'],
  ['audio.sampler.load', 'zelk.audio.sampler.load(5, new Uint8Array([1, 2, 3]).subarray(1))', 'sampler.load', '{"name":"5","bytesB64":"AgM="}'],
  ['audio.sampler.load', "zelk.audio.sampler.load('s', new Uint8Array([255, 0]).buffer)", 'sampler.load', '{"name":"s","bytesB64":"/wA="}'],
  ['audio.sampler.play', "zelk.audio.sampler.play('kick', {vol: 0.5, loop: true})", 'sampler.play', '{"name":"kick","vol":0.5,"loop":true}'],
  ['audio.sampler.play', 'zelk.audio.sampler.play(7)', 'sampler.play', '{"name":"7"}'],
  ['audio.sampler.stopAll', 'zelk.audio.sampler.stopAll()', 'sampler.stopAll', undefined],
  ['audio.sampler.master', 'zelk.audio.sampler.master(0.3)', 'sampler.master', '{"value":0.3}'],
  ['audio.sampler.unload', 'zelk.audio.sampler.unload(7)', 'sampler.unload', '{"name":"7"}'],
  ['audioTap.start', 'zelk.audioTap.start()', 'audioTap.start', '{}'],
  ['audioTap.start', "zelk.audioTap.start({format: 'f32'})", 'audioTap.start', '{"format":"f32"}'],
  ['audioTap.stop', 'zelk.audioTap.stop()', 'audioTap.stop', undefined],

  ['clipboard.read', 'zelk.clipboard.read()', 'clip.read', undefined],
  ['clipboard.changeCount', 'zelk.clipboard.changeCount()', 'clip.changeCount', undefined],
  ['clipboard.write', "zelk.clipboard.write({text: 'x', html: '<b>x</b>'})", 'clip.write', '{"text":"x","html":"<b>x</b>"}'],
  ['clipboard.watch', 'zelk.clipboard.watch(250)', 'clip.watch', '{"intervalMs":250}'],
  ['clipboard.unwatch', 'zelk.clipboard.unwatch()', 'clip.unwatch', undefined],

  ['macos.applescript', "zelk.macos.applescript('beep')", 'macos.applescript', '{"source":"beep"}'],
  ['macos.quickLook', "zelk.macos.quickLook(['/a'])", 'macos.quickLook', '{"paths":["/a"]}'],
  ['macos.ocr', "zelk.macos.ocr('/i.png')", 'macos.ocr', '{"path":"/i.png"}'],
  ['macos.recorder.start', 'zelk.macos.recorder.start()', 'macos.recorder.start', '{}'],
  ['macos.recorder.stop', 'zelk.macos.recorder.stop()', 'macos.recorder.stop', undefined],
  ['macos.ai.availability', 'zelk.macos.ai.availability()', 'macos.ai.availability', undefined],
  ['macos.ai.generate', "zelk.macos.ai.generate('p', {instructions: 'be brief', temperature: 1})", 'macos.ai.generate', '{"prompt":"p","instructions":"be brief"}'],
  ['macos.ai.generate', "zelk.macos.ai.generate('p')", 'macos.ai.generate', '{"prompt":"p"}'],
  ['macos.selectedText', 'zelk.macos.selectedText()', 'macos.selectedText', undefined],
  ['macos.otherWindows', 'zelk.macos.otherWindows()', 'macos.otherWindows', undefined],
  ['macos.moveWindow', 'zelk.macos.moveWindow(42, {x: 1, y: 2, width: 3, height: 4})', 'macos.moveWindow', '{"pid":42,"x":1,"y":2,"width":3,"height":4}'],

  ['dialog.openFile', "zelk.dialog.openFile({types: ['txt'], extra: 1})", 'dialog.openFile', '{"types":["txt"]}'],
  ['dialog.openFile', 'zelk.dialog.openFile()', 'dialog.openFile', '{}'],
  ['dialog.openFiles', "zelk.dialog.openFiles({types: ['png']})", 'dialog.openFiles', '{"types":["png"]}'],
  ['dialog.pickFolder', 'zelk.dialog.pickFolder()', 'dialog.pickFolder', undefined],
  ['dialog.saveFile', "zelk.dialog.saveFile({types: ['md'], name: 'a.md'})", 'dialog.saveFile', '{"types":["md"],"name":"a.md"}'],
  ['dialog.alert', "zelk.dialog.alert('m')", 'dialog.alert', '{"message":"m"}'],
  ['dialog.alert', "zelk.dialog.alert('m', 'more')", 'dialog.alert', '{"message":"m","detail":"more"}'],
  ['dialog.alert', "zelk.dialog.alert('m', {detail: 'd', kind: 'warning'})", 'dialog.alert', '{"message":"m","detail":"d","kind":"warning"}'],
  ['dialog.confirm', "zelk.dialog.confirm('Sure?', 'it is final')", 'dialog.confirm', '{"message":"Sure?","detail":"it is final"}'],
  ['dialog.confirm', "zelk.dialog.confirm('Sure?', {ok: 'Yes'})", 'dialog.confirm', '{"message":"Sure?","ok":"Yes"}'],
  ['dialog.prompt', "zelk.dialog.prompt('Name?', {value: 'x'})", 'dialog.prompt', '{"message":"Name?","value":"x"}'],
  ['dialog.prompt', "zelk.dialog.prompt('Name?')", 'dialog.prompt', '{"message":"Name?"}'],

  ['app.info', 'zelk.app.info()', 'app.info', undefined],
  ['app.update.check', 'zelk.app.update.check()', 'update.check', undefined],
  ['app.update.install', 'zelk.app.update.install()', 'update.install', undefined],
  ['app.keystroke', "zelk.app.keystroke('Ctrl+V')", 'app.keystroke', '{"combo":"Ctrl+V"}'],
  ['app.paste', 'zelk.app.paste()', 'app.paste', undefined],
  ['app.permissions.check', "zelk.app.permissions.check('camera')", 'perm.check', '{"name":"camera"}'],
  ['app.permissions.request', "zelk.app.permissions.request('microphone')", 'perm.request', '{"name":"microphone"}'],
  ['app.mousePosition', 'zelk.app.mousePosition()', 'app.mouse', undefined],
  ['app.mouseTracking.start', 'zelk.app.mouseTracking.start()', 'app.mouseTracking.start', undefined],
  ['app.mouseTracking.stop', 'zelk.app.mouseTracking.stop()', 'app.mouseTracking.stop', undefined],
  ['app.screens', 'zelk.app.screens()', 'app.screens', undefined],
  ['app.foregroundScreen', 'zelk.app.foregroundScreen()', 'app.foregroundScreen', undefined],
  ['app.paths', 'zelk.app.paths()', 'app.paths', undefined],
  ['app.frontmostApp', 'zelk.app.frontmostApp()', 'app.frontmost', undefined],
  ['app.pickColor', 'zelk.app.pickColor()', 'app.pickColor', undefined],
  ['app.voices', 'zelk.app.voices()', 'app.voices', undefined],
  ['app.stopSpeaking', 'zelk.app.stopSpeaking()', 'app.stopSpeaking', undefined],
  ['app.screenAt', 'zelk.app.screenAt(5, 6)', 'app.screenAt', '{"x":5,"y":6}'],
  ['app.screenFor', 'zelk.app.screenFor({x: 1, y: 2, width: 3, height: 4})', 'app.screenFor', '{"rect":{"x":1,"y":2,"width":3,"height":4}}'],
  ['app.matchScreen', "zelk.app.matchScreen({uid: 'u1'})", 'app.matchScreen', '{"saved":{"uid":"u1"}}'],
  ['app.setAsDefaultHandler', "zelk.app.setAsDefaultHandler('.zk')", 'app.setAsDefaultHandler', '{"ext":".zk"}'],
  ['app.shell.open', "zelk.app.shell.open('https://e/')", 'shell.open', '{"target":"https://e/"}'],
  ['app.shell.reveal', "zelk.app.shell.reveal('C:/a')", 'shell.reveal', '{"path":"C:/a"}'],
  ['app.shell.trash', "zelk.app.shell.trash('C:/b')", 'shell.trash', '{"path":"C:/b"}'],
  ['app.launchAtLogin.get', 'zelk.app.launchAtLogin.get()', 'login.get', undefined],
  ['app.launchAtLogin.set', 'zelk.app.launchAtLogin.set(true)', 'login.set', '{"enabled":true}'],
  ['app.badge', "zelk.app.badge('3')", 'app.badge', '{"text":"3"}'],
  ['app.attention', 'zelk.app.attention()', 'app.attention', '{}'],
  ['app.attention', "zelk.app.attention({kind: 'critical'})", 'app.attention', '{"kind":"critical"}'],
  ['app.icon', "zelk.app.icon('C:/i.png')", 'app.icon', '{"path":"C:/i.png"}'],
  ['app.progress', 'zelk.app.progress(0.4)', 'app.progress', '{"value":0.4}'],
  ['app.presence', "zelk.app.presence('accessory')", 'app.presence', '{"mode":"accessory"}'],
  ['app.power.preventSleep', "zelk.app.power.preventSleep('render', {display: true})", 'power.prevent', '{"reason":"render","display":true}'],
  ['app.power.allowSleep', 'zelk.app.power.allowSleep()', 'power.allow', undefined],
  ['app.spotlight', "zelk.app.spotlight('q')", 'app.spotlight', '{"query":"q"}'],
  ['app.beep', 'zelk.app.beep()', 'sound.play', '{}'],
  ['app.playSound', "zelk.app.playSound('C:/d.wav')", 'sound.play', '{"target":"C:/d.wav"}'],
  ['app.captureScreen', "zelk.app.captureScreen('s1')", 'app.captureScreen', '{"screenId":"s1"}'],
  ['app.thumbnail', "zelk.app.thumbnail('C:/v.mp4', 128)", 'app.thumbnail', '{"path":"C:/v.mp4","size":128}'],
  ['app.secrets.get', "zelk.app.secrets.get('token')", 'secrets.get', '{"key":"token"}'],
  ['app.secrets.delete', "zelk.app.secrets.delete('token')", 'secrets.delete', '{"key":"token"}'],
  ['app.secrets.set', "zelk.app.secrets.set('token', 's3')", 'secrets.set', '{"key":"token","value":"s3"}'],
  ['app.authenticate', "zelk.app.authenticate('unlock')", 'app.authenticate', '{"reason":"unlock"}'],
  ['app.nowPlaying.set', "zelk.app.nowPlaying.set({title: 't'})", 'nowplaying.set', '{"title":"t"}'],
  ['app.nowPlaying.set', 'zelk.app.nowPlaying.set()', 'nowplaying.set', '{}'],
  ['app.nowPlaying.clear', 'zelk.app.nowPlaying.clear()', 'nowplaying.clear', undefined],
  ['app.say', "zelk.app.say('hello', {voice: 'v1', rate: 2})", 'app.say', '{"text":"hello","voice":"v1","rate":2}'],
];

// Functions that send nothing or more than one request; their own tests are
// in the files named.
const ELSEWHERE = {
  fetch: 'fetch', proxyURL: 'fetch', fileURL: 'fetch',
  'system.os': 'behaviour', 'system.isMacOS': 'behaviour', 'system.isWindows': 'behaviour',
  'system.isLinux': 'behaviour', 'audio.pageChain': 'sampler',
  'clipboard.onChange': 'events',
  'win.onState': 'events', 'win.onDrop': 'events', 'menu.on': 'events', 'menu.onContext': 'events',
  'hotkey.on': 'events', 'theme.on': 'events', 'tray.on': 'events', 'tray.onClick': 'events',
  'audioTap.on': 'events', 'app.onOpenUrl': 'events', 'app.onOpenFiles': 'events',
  'app.onNotificationClick': 'events', 'app.onNotificationAction': 'events',
  'app.onScreensChanged': 'events', 'app.onMediaKey': 'events', 'api.on': 'events', 'api.off': 'events',
};

let session;
let page;

before(async () => {
  session = await startSession();
  page = await session.open();
});

after(async () => {
  await session?.close();
});

// Runs one expression and returns the requests it made, without waiting for answers.
async function sent(expression) {
  return page.evaluate(async (source) => {
    window.__requests.length = 0;
    const result = (0, eval)(source);
    if (result && typeof result.catch === 'function') result.catch(() => {});
    await Promise.resolve();
    return window.__requests.slice();
  }, expression);
}

test('every API function sends its exact request text', async () => {
  for (const [, expression, method, params] of CASES) {
    const expected = '{"method":' + JSON.stringify(method) + (params === undefined ? '' : ',"params":' + params) + '}';
    assert.deepEqual(await sent(expression), [expected], expression);
  }
});

test('the table covers every function of window.zelk', async () => {
  const paths = await page.evaluate(() => {
    const out = [];
    (function walk(object, prefix) {
      for (const key of Object.keys(object)) {
        const descriptor = Object.getOwnPropertyDescriptor(object, key);
        if (!('value' in descriptor)) continue;
        if (typeof descriptor.value === 'function') out.push(prefix + key);
        else if (descriptor.value && typeof descriptor.value === 'object') walk(descriptor.value, prefix + key + '.');
      }
    })(window.zelk, '');
    return out.filter((p) => !p.startsWith('capabilities.'));
  });
  const covered = new Set([...CASES.map((c) => c[0]), ...Object.keys(ELSEWHERE)]);
  assert.deepEqual(paths.filter((p) => !covered.has(p)), [], 'functions with no test');
  assert.deepEqual([...covered].filter((p) => !paths.includes(p)), [], 'tested names that do not exist');
});

test('audio.clear sends the filters after the balance is answered', async () => {
  const result = await page.evaluate(async () => {
    window.__requests.length = 0;
    window.__replies['audio.balance'] = true;
    window.__replies['audio.filters'] = 'done';
    const value = await zelk.audio.clear();
    delete window.__replies['audio.balance'];
    delete window.__replies['audio.filters'];
    return { value, sent: window.__requests.slice() };
  });
  assert.deepEqual(result.sent, [
    '{"method":"audio.balance","params":{"value":0}}',
    '{"method":"audio.filters","params":{"filters":[]}}',
  ]);
  assert.equal(result.value, 'done');
});

test('a Blob sampler source is sent as Base64 of its bytes', async () => {
  await page.evaluate(() => {
    window.__requests.length = 0;
    zelk.audio.sampler.load('b', new Blob([new Uint8Array([0, 1, 2, 250])])).catch(() => {});
  });
  await waitForRequest(page, 'sampler.load');
  assert.deepEqual(await requests(page), ['{"method":"sampler.load","params":{"name":"b","bytesB64":"AAEC+g=="}}']);
});

test('bad dialog options and sampler sources throw synchronously and send nothing', async () => {
  const cases = [
    ["zelk.dialog.alert('m', 5)", 'TypeError', 'zelk.dialog.alert(message, opts): opts must be an object or a detail string, got number'],
    ["zelk.dialog.confirm('m', ['a'])", 'TypeError', 'zelk.dialog.confirm(message, opts): opts must be an object or a detail string, got an array'],
    ["zelk.dialog.confirm('m', true)", 'TypeError', 'zelk.dialog.confirm(message, opts): opts must be an object or a detail string, got boolean'],
    ["zelk.dialog.prompt('m', 'text')", 'TypeError', 'zelk.dialog.prompt(message, opts): opts must be an object, got string'],
    ["zelk.dialog.prompt('m', [])", 'TypeError', 'zelk.dialog.prompt(message, opts): opts must be an object, got an array'],
    ["zelk.dialog.alert('m', () => 1)", 'TypeError', 'zelk.dialog.alert(message, opts): opts must be an object or a detail string, got function'],
    ["zelk.audio.sampler.load('x', 42)", 'Error', 'sampler.load: pass a path or an ArrayBuffer'],
    ["zelk.audio.sampler.load('x', {path: 'p'})", 'Error', 'sampler.load: pass a path or an ArrayBuffer'],
  ];
  for (const [expression, name, message] of cases) {
    const outcome = await page.evaluate((source) => {
      window.__requests.length = 0;
      try {
        (0, eval)(source);
        return { threw: false };
      } catch (e) {
        return { threw: true, name: e.constructor.name, message: e.message, sent: window.__requests.length };
      }
    }, expression);
    assert.deepEqual(outcome, { threw: true, name, message, sent: 0 }, expression);
  }
});

test('macos.ai.generate warns about tools in the page', async () => {
  const warning = page.waitForEvent('console', { predicate: (m) => m.type() === 'warning', timeout: 10000 });
  const requestsSent = await sent("zelk.macos.ai.generate('p', {tools: [], instructions: 'i'})");
  assert.deepEqual(requestsSent, ['{"method":"macos.ai.generate","params":{"prompt":"p","instructions":"i"}}']);
  assert.equal(
    (await warning).text(),
    'zelk.macos.ai.generate: `tools` only works from the backend (app.macos.ai.generate) \u2014 ignored here'
  );
});
