  // Client shim, continued: the page API of audio, the clipboard, dialogs and the application.
  zelk.audio = {
    filters: function (list) {
      return call('audio.filters', { filters: list || [] });
    },
    filter: function (index, patch) {
      return call('audio.filterSet', { index: index, filter: patch || {} });
    },
    balance: function (v) {
      return call('audio.balance', { value: v });
    },
    clear: function () {
      return call('audio.balance', { value: 0 }).then(function () {
        return call('audio.filters', { filters: [] });
      });
    },
    pageChain: function (ctx) {
      return pageChain(ctx);
    },
    sampler: {
      load: function (name, source) {
        if (typeof source === 'string') return call('sampler.load', { name: String(name), path: source });
        var bytes = viewBytes(source);
        if (bytes) return call('sampler.load', { name: String(name), bytesB64: bytesToBase64(bytes) });
        if (isBlob(source)) {
          return source.arrayBuffer().then(function (buffer) {
            return call('sampler.load', {
              name: String(name),
              bytesB64: bytesToBase64(new Uint8Array(buffer)),
            });
          });
        }
        throw new Error('sampler.load: pass a path or an ArrayBuffer');
      },
      play: function (name, opts) {
        return call('sampler.play', { name: String(name), ...opts }).then(function (reply) {
          var id = member(reply, 'id');
          return {
            id: id,
            set: function (patch) {
              return call('sampler.set', { id: id, ...patch });
            },
            stop: function () {
              return call('sampler.stop', { id: id });
            },
          };
        });
      },
      stopAll: function () {
        return call('sampler.stopAll');
      },
      master: function (v) {
        return call('sampler.master', { value: v });
      },
      unload: function (name) {
        return call('sampler.unload', { name: String(name) });
      },
    },
  };

  zelk.audioTap = {
    start: function (opts) {
      return call('audioTap.start', orEmpty(opts)).then(function (reply) {
        if (!reply || !reply.ok) throw failedStart(reply, 'audioTap: ');
        return true;
      });
    },
    stop: function () {
      return call('audioTap.stop');
    },
    on: function (fn) {
      return api.on('audio-tap', function (data) {
        fn(data);
      });
    },
  };

  zelk.clipboard = {
    read: function () {
      return call('clip.read');
    },
    changeCount: function () {
      return call('clip.changeCount');
    },
    write: function (data) {
      return call('clip.write', data);
    },
    watch: function (intervalMs) {
      clipboardWatching = true;
      return call('clip.watch', { intervalMs: intervalMs });
    },
    unwatch: function () {
      clipboardWatching = false;
      return call('clip.unwatch');
    },
    onChange: function (fn) {
      if (!clipboardWatching) window.zelk.clipboard.watch().catch(function () {});
      return api.on('clipboard-change', function (data) {
        fn(data);
      });
    },
  };

  zelk.macos = {
    applescript: function (source) {
      return call('macos.applescript', { source: source });
    },
    quickLook: function (paths) {
      return call('macos.quickLook', { paths: paths });
    },
    ocr: function (path) {
      return call('macos.ocr', { path: path });
    },
    recorder: {
      start: function (opts) {
        return call('macos.recorder.start', orEmpty(opts));
      },
      stop: function () {
        return call('macos.recorder.stop');
      },
    },
    ai: {
      availability: function () {
        return call('macos.ai.availability');
      },
      generate: function (prompt, opts) {
        if (member(opts, 'tools') !== undefined) {
          console.warn(
            'zelk.macos.ai.generate: `tools` only works from the backend (app.macos.ai.generate) \u2014 ignored here'
          );
        }
        return call('macos.ai.generate', { prompt: prompt, instructions: member(opts, 'instructions') });
      },
    },
    selectedText: function () {
      return call('macos.selectedText');
    },
    otherWindows: function () {
      return call('macos.otherWindows');
    },
    moveWindow: function (pid, rect) {
      return call('macos.moveWindow', { pid: pid, ...rect });
    },
  };

  zelk.dialog = {
    openFile: function (opts) {
      return call('dialog.openFile', { types: member(opts, 'types') });
    },
    openFiles: function (opts) {
      return call('dialog.openFiles', { types: member(opts, 'types') });
    },
    pickFolder: function () {
      return call('dialog.pickFolder');
    },
    saveFile: function (opts) {
      return call('dialog.saveFile', { types: member(opts, 'types'), name: member(opts, 'name') });
    },
    alert: function (message, opts) {
      return call('dialog.alert', { message: message, ...dialogOptions('alert', opts, true) });
    },
    confirm: function (message, opts) {
      return call('dialog.confirm', { message: message, ...dialogOptions('confirm', opts, true) });
    },
    prompt: function (message, opts) {
      return call('dialog.prompt', { message: message, ...dialogOptions('prompt', opts, false) });
    },
  };

  zelk.app = {
    info: function () {
      return call('app.info');
    },
    onOpenUrl: function (fn) {
      return api.on('open-url', function (data) {
        fn(member(data, 'url'));
      });
    },
    onOpenFiles: function (fn) {
      return api.on('open-files', function (data) {
        fn(member(data, 'paths'));
      });
    },
    onNotificationClick: function (fn) {
      return api.on('notification-click', function (data) {
        fn(member(data, 'id'));
      });
    },
    onNotificationAction: function (fn) {
      return api.on('notification-action', function (data) {
        fn(data);
      });
    },
    onScreensChanged: function (fn) {
      return api.on('screens-changed', function (data) {
        fn(data);
      });
    },
    onMediaKey: function (fn) {
      return api.on('media-key', function (data) {
        fn(data);
      });
    },
    update: {
      check: function () {
        return call('update.check');
      },
      install: function () {
        return call('update.install');
      },
    },
    keystroke: function (combo) {
      return call('app.keystroke', { combo: combo });
    },
    paste: function () {
      return call('app.paste');
    },
    permissions: {
      check: function (name) {
        return call('perm.check', { name: name });
      },
      request: function (name) {
        return call('perm.request', { name: name });
      },
    },
    mousePosition: function () {
      return call('app.mouse');
    },
    mouseTracking: {
      start: function () {
        return call('app.mouseTracking.start').then(function (reply) {
          if (!reply || !reply.ok) throw failedStart(reply, 'mouseTracking: ');
          return { ok: true };
        });
      },
      stop: function () {
        return call('app.mouseTracking.stop');
      },
    },
    screens: function () {
      return call('app.screens');
    },
    foregroundScreen: function () {
      return call('app.foregroundScreen');
    },
    paths: function () {
      return call('app.paths');
    },
    frontmostApp: function () {
      return call('app.frontmost');
    },
    pickColor: function () {
      return call('app.pickColor');
    },
    voices: function () {
      return call('app.voices');
    },
    stopSpeaking: function () {
      return call('app.stopSpeaking');
    },
    screenAt: function (x, y) {
      return call('app.screenAt', { x: x, y: y });
    },
    screenFor: function (rect) {
      return call('app.screenFor', { rect: rect });
    },
    matchScreen: function (saved) {
      return call('app.matchScreen', { saved: saved });
    },
    setAsDefaultHandler: function (ext) {
      return call('app.setAsDefaultHandler', { ext: ext });
    },
    shell: {
      open: function (target) {
        return call('shell.open', { target: target });
      },
      reveal: function (path) {
        return call('shell.reveal', { path: path });
      },
      trash: function (path) {
        return call('shell.trash', { path: path });
      },
    },
    launchAtLogin: {
      get: function () {
        return call('login.get');
      },
      set: function (enabled) {
        return call('login.set', { enabled: enabled });
      },
    },
    badge: function (text) {
      return call('app.badge', { text: text });
    },
    attention: function (opts) {
      return call('app.attention', orEmpty(opts));
    },
    icon: function (path) {
      return call('app.icon', { path: path });
    },
    progress: function (value) {
      return call('app.progress', { value: value });
    },
    presence: function (mode) {
      return call('app.presence', { mode: mode });
    },
    power: {
      preventSleep: function (reason, opts) {
        return call('power.prevent', { reason: reason, ...opts });
      },
      allowSleep: function () {
        return call('power.allow');
      },
    },
    spotlight: function (query) {
      return call('app.spotlight', { query: query });
    },
    beep: function () {
      return call('sound.play', {});
    },
    playSound: function (target) {
      return call('sound.play', { target: target });
    },
    captureScreen: function (screenId) {
      return call('app.captureScreen', { screenId: screenId });
    },
    thumbnail: function (path, size) {
      return call('app.thumbnail', { path: path, size: size });
    },
    secrets: {
      get: function (key) {
        return call('secrets.get', { key: key });
      },
      delete: function (key) {
        return call('secrets.delete', { key: key });
      },
      set: function (key, value) {
        return call('secrets.set', { key: key, value: value });
      },
    },
    authenticate: function (reason) {
      return call('app.authenticate', { reason: reason });
    },
    nowPlaying: {
      set: function (info) {
        return call('nowplaying.set', orEmpty(info));
      },
      clear: function () {
        return call('nowplaying.clear');
      },
    },
    say: function (text, opts) {
      return call('app.say', { text: text, ...opts });
    },
  };
