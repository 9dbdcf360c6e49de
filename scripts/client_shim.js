// The zelkor client shim. Runs at document creation in every browser window of
// the launcher and builds the page API `window.zelk`, the event entry point
// `window.__emit`, the sound mixer host `window.__zelkSampler`, the capability
// table, drag regions and, in frameless secondary windows, resize grips.
// Every call leaves the page as one JSON text through `window.__invoke`.
(function () {
  'use strict';

  var nativeFetch = typeof window.fetch === 'function' ? window.fetch.bind(window) : null;

  // ---- Transport and events ------------------------------------------------

  function call(method, params) {
    var text = JSON.stringify({ method: method, params: params });
    try {
      return Promise.resolve(window.__invoke(text));
    } catch (e) {
      return Promise.reject(e);
    }
  }

  // event name -> list of {fn}; an entry object per registration, so the
  // remover returned by on() takes away exactly its own registration.
  var handlers = Object.create(null);

  function subscribe(event, fn) {
    var list = handlers[event] || (handlers[event] = []);
    var entry = { fn: fn };
    list.push(entry);
    return function () {
      var current = handlers[event];
      var at = current ? current.indexOf(entry) : -1;
      if (at >= 0) current.splice(at, 1);
    };
  }

  function unsubscribe(event, fn) {
    var list = handlers[event];
    if (!list) return;
    for (var i = 0; i < list.length; i++) {
      if (list[i].fn === fn) {
        list.splice(i, 1);
        return;
      }
    }
  }

  function reportHandlerError(error) {
    if (typeof window.reportError === 'function') {
      try {
        window.reportError(error);
        return;
      } catch (e) {
        // fall through to the timer
      }
    }
    setTimeout(function () {
      throw error;
    }, 0);
  }

  function emit(event, data) {
    var list = handlers[event];
    if (!list || list.length === 0) return;
    // A copy: handlers added or removed during this dispatch change only later ones.
    var snapshot = list.slice();
    for (var i = 0; i < snapshot.length; i++) {
      try {
        snapshot[i].fn(data);
      } catch (e) {
        reportHandlerError(e);
      }
    }
  }

  window.__emit = function (message) {
    if (!message || typeof message !== 'object') return;
    emit(message.event, message.data);
  };

  function member(value, key) {
    return value === null || value === undefined ? undefined : value[key];
  }

  function orEmpty(value) {
    return value === undefined || value === null ? {} : value;
  }

  var api = {
    call: function (method, params) {
      return call(method, params);
    },
    on: function (event, fn) {
      return subscribe(event, fn);
    },
    off: function (event, fn) {
      unsubscribe(event, fn);
    },
  };

  // ---- Bytes ---------------------------------------------------------------

  var BASE64_CHUNK = 32768;

  function bytesToBase64(bytes) {
    var parts = [];
    for (var i = 0; i < bytes.length; i += BASE64_CHUNK) {
      parts.push(String.fromCharCode.apply(null, bytes.subarray(i, i + BASE64_CHUNK)));
    }
    return btoa(parts.join(''));
  }

  function base64ToBytes(text) {
    var binary = atob(text);
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  function viewBytes(value) {
    if (value instanceof ArrayBuffer) return new Uint8Array(value);
    if (ArrayBuffer.isView(value)) return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
    return null;
  }

  function isBlob(value) {
    return typeof Blob !== 'undefined' && value instanceof Blob;
  }

  // ---- Proxied fetch -------------------------------------------------------

  var fetchSequence = 0;

  function encodeBody(body) {
    if (body === undefined || body === null) return {};
    if (typeof body === 'string') return { bodyText: body };
    if (typeof URLSearchParams !== 'undefined' && body instanceof URLSearchParams) {
      return { bodyText: body.toString() };
    }
    var bytes = viewBytes(body);
    if (bytes) return { bodyB64: bytesToBase64(bytes) };
    if (isBlob(body)) {
      return body.arrayBuffer().then(function (buffer) {
        return { bodyB64: bytesToBase64(new Uint8Array(buffer)) };
      });
    }
    return { bodyText: String(body) };
  }

  function plainHeaders(headers) {
    var plain;
    if (typeof Headers !== 'undefined' && headers instanceof Headers) {
      plain = {};
      headers.forEach(function (value, name) {
        plain[name] = value;
      });
      return plain;
    }
    if (Array.isArray(headers)) {
      plain = {};
      headers.forEach(function (pair) {
        if (pair) plain[pair[0]] = pair[1];
      });
      return plain;
    }
    return headers;
  }

  function streamedBody(id) {
    return new ReadableStream(
      {
        pull: function (controller) {
          return call('fetch.pull', { id: id }).then(function (reply) {
            if (!reply || typeof reply !== 'object') {
              // Pulling again would ask for ever; end the stream with an error.
              controller.error(new Error('fetch.pull: no reply for ' + id));
              return;
            }
            if (typeof reply.bodyB64 === 'string' && reply.bodyB64 !== '') {
              controller.enqueue(base64ToBytes(reply.bodyB64));
            } else if (!reply.done) {
              controller.enqueue(new Uint8Array(0));
            }
            if (reply.done) controller.close();
          });
        },
        cancel: function () {
          return call('fetch.cancel', { id: id });
        },
      },
      { highWaterMark: 0 }
    );
  }

  function zelkFetch(url, init) {
    init = init || {};
    fetchSequence = (fetchSequence + 1) >>> 0;
    var id = 'f' + fetchSequence;
    var stream = !!init.stream;
    return Promise.resolve(encodeBody(init.body))
      .then(function (body) {
        return call('fetch', {
          url: String(url),
          id: id,
          stream: stream,
          method: init.method,
          headers: plainHeaders(init.headers),
          redirect: init.redirect,
          bodyText: body.bodyText,
          bodyB64: body.bodyB64,
        });
      })
      .then(function (head) {
        head = head || {};
        // These statuses cannot carry a body; Response() throws if given one.
        var nullBody = head.status === 204 || head.status === 205 || head.status === 304;
        var body = null;
        if (!nullBody) {
          if (stream) body = streamedBody(id);
          else if (typeof head.bodyB64 === 'string') body = base64ToBytes(head.bodyB64);
        }
        var response = new Response(body, {
          status: head.status,
          statusText: head.statusText,
          headers: head.headers,
        });
        try {
          Object.defineProperty(response, 'url', { value: head.url, enumerable: true });
          Object.defineProperty(response, 'redirected', { value: head.redirected, enumerable: true });
        } catch (e) {
          // a frozen Response keeps its own url
        }
        return response;
      });
  }

  // ---- File URLs and dialogs -----------------------------------------------

  function fileURL(path) {
    var text = String(path);
    if (/^[A-Za-z]:[\\/]/.test(text) || text.indexOf('\\\\') === 0) text = text.replace(/\\/g, '/');
    var unc = text.indexOf('//') === 0;
    if (!unc && text.charAt(0) !== '/') text = '/' + text;
    var encoded = text
      .split('/')
      .map(function (segment) {
        return encodeURIComponent(segment);
      })
      .join('/')
      .replace(/%3A/gi, ':');
    return (unc ? 'file:' : 'file://') + encoded;
  }

  function dialogOptions(name, opts, textAllowed) {
    if (opts === undefined || opts === null) return {};
    if (typeof opts === 'string' && textAllowed) return { detail: opts };
    if (typeof opts === 'object' && !Array.isArray(opts)) return opts;
    throw new TypeError(
      'zelk.dialog.' + name + '(message, opts): opts must be an object' +
        (textAllowed ? ' or a ' + 'detail' + ' string' : '') +
        ', got ' + (Array.isArray(opts) ? 'an array' : typeof opts)
    );
  }

  function screenId(value) {
    return value !== null && typeof value === 'object' ? value.id : value;
  }

  function failedStart(reply, prefix) {
    var code = member(reply, 'code') || 'failed';
    var error = new Error(member(reply, 'message') || prefix + code);
    error.code = code;
    return error;
  }

  function requirementEntries(reply) {
    if (Array.isArray(reply)) return reply;
    if (reply && typeof reply === 'object') return Object.keys(reply).map(function (k) { return reply[k]; });
    return [];
  }

  function missingEntries(reply) {
    return requirementEntries(reply).filter(function (entry) {
      return entry && entry.ok === false;
    });
  }

  function installCommand(missing) {
    var manager = null;
    var packages = [];
    missing.forEach(function (entry) {
      var install = entry.install;
      if (!install) return;
      if (!manager) manager = install;
      (install.packages || []).forEach(function (name) {
        if (packages.indexOf(name) < 0) packages.push(name);
      });
    });
    if (!manager || packages.length === 0 || typeof manager.command !== 'string') return null;
    var first = (manager.packages || [])[0];
    var at = first ? manager.command.indexOf(first) : -1;
    if (at < 0) return manager.command;
    return manager.command.slice(0, at) + packages.join(' ');
  }

  // ---- In-page audio filter chain ------------------------------------------

  var GLIDE = 0.015;

  function glide(param, value, ctx) {
    param.setTargetAtTime(value, ctx.currentTime, GLIDE);
  }

  function pageChain(ctx) {
    var input = ctx.createGain();
    var stereo = ctx.createGain();
    stereo.channelCount = 2;
    stereo.channelCountMode = 'explicit';
    var splitter = ctx.createChannelSplitter(2);
    var left = ctx.createGain();
    var right = ctx.createGain();
    var merger = ctx.createChannelMerger(2);
    var output = ctx.createGain();
    stereo.connect(splitter);
    splitter.connect(left, 0);
    splitter.connect(right, 1);
    left.connect(merger, 0, 0);
    right.connect(merger, 0, 1);
    merger.connect(output);

    var specs = [];
    var nodes = [];

    function makeNode(spec) {
      if (spec.type === 'gain') {
        var g = ctx.createGain();
        g.gain.value = spec.gain === undefined ? 1 : spec.gain;
        return g;
      }
      var f = ctx.createBiquadFilter();
      f.type = spec.type === undefined ? 'peaking' : spec.type;
      f.frequency.value = spec.freq === undefined ? 1000 : spec.freq;
      f.Q.value = spec.q === undefined ? 1 : spec.q;
      f.gain.value = spec.gain === undefined ? 0 : spec.gain;
      return f;
    }

    function rebuild() {
      input.disconnect();
      nodes.forEach(function (node) {
        node.disconnect();
      });
      nodes = specs.map(makeNode);
      var previous = input;
      nodes.forEach(function (node) {
        previous.connect(node);
        previous = node;
      });
      previous.connect(stereo);
    }

    var chain = {
      input: input,
      output: output,
      filters: function (list) {
        specs = (Array.isArray(list) ? list : []).map(function (spec) {
          return Object.assign({}, spec);
        });
        rebuild();
        return true;
      },
      filter: function (index, patch) {
        var old = specs[index];
        if (!old) return true;
        var spec = Object.assign({}, old, patch);
        specs[index] = spec;
        if (spec.type !== old.type) {
          rebuild();
          return true;
        }
        var node = nodes[index];
        if (spec.type === 'gain') {
          glide(node.gain, spec.gain === undefined ? 1 : spec.gain, ctx);
        } else {
          glide(node.frequency, spec.freq === undefined ? 1000 : spec.freq, ctx);
          glide(node.Q, spec.q === undefined ? 1 : spec.q, ctx);
          glide(node.gain, spec.gain === undefined ? 0 : spec.gain, ctx);
        }
        return true;
      },
      balance: function (v) {
        var b = typeof v === 'number' && !isNaN(v) ? Math.max(-1, Math.min(1, v)) : 0;
        glide(left.gain, b > 0 ? 1 - b : 1, ctx);
        glide(right.gain, b < 0 ? 1 + b : 1, ctx);
        return true;
      },
      clear: function () {
        chain.filters([]);
        chain.balance(0);
        return true;
      },
    };
    rebuild();
    return chain;
  }

  // ---- The page API --------------------------------------------------------

  var clipboardWatching = false;

  var zelk = {
    api: api,
    fetch: function (url, init) {
      return zelkFetch(url, init);
    },
    proxyURL: function (url) {
      return 'zelk-media://proxy/?u=' + encodeURIComponent(String(url));
    },
    embedURL: function (url) {
      return call('embed.url', { url: url });
    },
    fileURL: function (path) {
      return fileURL(path);
    },
    log: function (msg) {
      return call('log', { msg: msg });
    },
    quit: function () {
      return call('quit');
    },
    notify: function (title, body, opts) {
      return call('notify', { title: title, body: body, ...opts });
    },

    system: {
      os: function () {
        var agent = navigator.userAgent;
        if (/Windows/i.test(agent)) return 'windows';
        if (/Linux|X11/i.test(agent)) return 'linux';
        return 'macos';
      },
      isMacOS: function () {
        return window.zelk.system.os() === 'macos';
      },
      isWindows: function () {
        return window.zelk.system.os() === 'windows';
      },
      isLinux: function () {
        return window.zelk.system.os() === 'linux';
      },
      info: function () {
        return call('system.info');
      },
      architecture: function () {
        return call('system.info').then(function (info) {
          return member(info, 'arch');
        });
      },
      capabilities: function () {
        return call('system.capabilities');
      },
      locale: function () {
        return call('system.locale');
      },
      battery: function () {
        return call('system.battery');
      },
      wifi: function () {
        return call('system.wifi');
      },
      idleTime: function () {
        return call('system.idleTime');
      },
      requirements: function (ids, opts) {
        return call('system.requirements', { ids: ids || null, refresh: !!member(opts, 'refresh') });
      },
      missing: function (ids) {
        return call('system.requirements', { ids: ids || null }).then(missingEntries);
      },
      promptMissing: function (ids, opts) {
        opts = opts || {};
        return call('system.requirements', { ids: ids || null }).then(function (reply) {
          var missing = missingEntries(reply);
          if (missing.length === 0) return { missing: [], copied: false };
          var command = installCommand(missing);
          var detail = missing
            .map(function (entry) {
              return '\u2022 ' + entry.feature + ' \u2014 ' + entry.detail;
            })
            .join('\n\n');
          if (command) detail += '\n\n' + command;
          var title =
            opts.title ||
            (missing.length === 1
              ? missing[0].feature + ' needs a system package'
              : 'Some features need system packages');
          if (!command) {
            return call('dialog.alert', { message: title, detail: detail }).then(function () {
              return { missing: missing, copied: false };
            });
          }
          return call('dialog.confirm', {
            message: title,
            detail: detail,
            ok: opts.ok || 'Copy install command',
            cancel: opts.cancel || 'Not now',
          }).then(function (answer) {
            var accepted = answer !== null && typeof answer === 'object' ? !!answer.ok : !!answer;
            if (!accepted) return { missing: missing, copied: false };
            return call('clip.write', { text: command }).then(
              function () {
                return { missing: missing, copied: true };
              },
              function () {
                return { missing: missing, copied: false };
              }
            );
          });
        });
      },
    },

    win: {
      open: function (id, opts) {
        return call('win.open', { id: id, ...opts });
      },
      close: function (id) {
        return call('win.close', id === undefined || id === null ? {} : { id: id });
      },
      windows: function () {
        return call('win.windows');
      },
      setTitle: function (title) {
        return call('win.setTitle', { title: title });
      },
      setSize: function (width, height, opts) {
        return call('win.setSize', { width: width, height: height, units: member(opts, 'units') });
      },
      hide: function (opts) {
        return call('win.hide', orEmpty(opts));
      },
      show: function (opts) {
        return call('win.show', orEmpty(opts));
      },
      center: function () {
        return call('win.center');
      },
      minimize: function () {
        return call('win.minimize');
      },
      fullscreen: function () {
        return call('win.fullscreen');
      },
      ensureOnScreen: function () {
        return call('win.ensureOnScreen');
      },
      restore: function () {
        return call('win.restore');
      },
      setAlwaysOnTop: function (enabled) {
        return call('win.setAlwaysOnTop', { enabled: enabled });
      },
      setResizable: function (enabled) {
        return call('win.setResizable', { enabled: enabled });
      },
      setClickThrough: function (enabled) {
        return call('win.setClickThrough', { enabled: enabled });
      },
      setAllSpaces: function (enabled) {
        return call('win.setAllSpaces', { enabled: enabled });
      },
      setHideOnClose: function (enabled) {
        return call('win.setHideOnClose', { enabled: enabled });
      },
      setMinSize: function (width, height) {
        return call('win.setMinSize', { width: width, height: height });
      },
      setZoom: function (factor) {
        return call('win.setZoom', { factor: factor });
      },
      setLevel: function (level) {
        return call('win.setLevel', { level: level });
      },
      setPosition: function (x, y, opts) {
        return call('win.setPosition', {
          x: x,
          y: y,
          screen: screenId(member(opts, 'screen')),
          units: member(opts, 'units'),
        });
      },
      setFullscreen: function (enabled, opts) {
        return call('win.setFullscreen', { enabled: enabled, screen: screenId(member(opts, 'screen')) });
      },
      getState: function () {
        return call('win.getState');
      },
      onState: function (fn) {
        return api.on('window-state', function (data) {
          fn(data);
        });
      },
      setChrome: function (opts) {
        return call('win.setChrome', opts);
      },
      startDrag: function (opts) {
        if (opts && opts.files) return call('win.dragOut', opts);
        return call('win.startDrag');
      },
      startResize: function (edge) {
        return call('win.startResize', { edge: edge });
      },
      dragOut: function (opts) {
        return call('win.dragOut', opts);
      },
      zoom: function () {
        return call('win.zoom');
      },
      print: function () {
        return call('win.print');
      },
      printToPDF: function (path) {
        return call('win.printToPDF', { path: path });
      },
      find: function (term, opts) {
        return call('win.find', {
          term: term,
          forward: member(opts, 'forward') !== false,
          matchCase: !!member(opts, 'matchCase'),
        });
      },
      stopFind: function () {
        return call('win.stopFind');
      },
      menu: {
        set: function (menus) {
          return call('win.menu.set', { menus: menus });
        },
        reset: function () {
          return call('win.menu.reset');
        },
        update: function (id, patch) {
          return call('win.menu.update', { id: id, ...patch });
        },
        get: function (id) {
          return call('win.menu.get', { id: id });
        },
      },
      onDrop: function (fn) {
        return api.on('drop', function (data) {
          fn(member(data, 'paths'));
        });
      },
      share: function (opts) {
        return call('win.share', orEmpty(opts));
      },
    },

    menu: {
      set: function (menus) {
        return call('menu.set', { menus: menus });
      },
      on: function (fn) {
        return api.on('menu', function (data) {
          fn(member(data, 'id'));
        });
      },
      update: function (id, patch) {
        return call('menu.update', { id: id, ...patch });
      },
      get: function (id) {
        return call('menu.get', { id: id });
      },
      setContext: function (items) {
        return call('menu.setContext', { items: items });
      },
      onContext: function (fn) {
        return api.on('contextmenu', function (data) {
          fn(member(data, 'id'));
        });
      },
    },

    store: {
      get: function (key) {
        return call('store.get', { key: key });
      },
      set: function (key, value) {
        return call('store.set', { key: key, value: value });
      },
      delete: function (key) {
        return call('store.delete', { key: key });
      },
      all: function () {
        return call('store.all');
      },
    },

    hotkey: {
      register: function (id, combo) {
        return call('hotkey.register', { id: id, combo: combo });
      },
      unregister: function (id) {
        return call('hotkey.unregister', { id: id });
      },
      on: function (fn) {
        return api.on('hotkey', function (data) {
          fn(member(data, 'id'));
        });
      },
    },

    theme: {
      get: function () {
        return call('theme.get');
      },
      on: function (fn) {
        return api.on('theme', function (data) {
          fn(member(data, 'dark'));
        });
      },
    },

    tray: {
      set: function (spec) {
        return call('tray.set', spec);
      },
      remove: function () {
        return call('tray.remove');
      },
      position: function () {
        return call('tray.position');
      },
      on: function (fn) {
        return api.on('tray', function (data) {
          fn(member(data, 'id'));
        });
      },
      onClick: function (fn) {
        return api.on('trayclick', function () {
          fn();
        });
      },
    },

    audio: {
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
    },

    audioTap: {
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
    },

    clipboard: {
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
    },

    macos: {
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
    },

    dialog: {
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
    },

    app: {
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
    },
  };

  Object.defineProperty(zelk.win, 'id', {
    enumerable: true,
    get: function () {
      return window.__ZELK_WIN || 'main';
    },
  });

  // ---- Capability table ----------------------------------------------------

  var CALL_PATTERN = /\bcall\('([^']+)'/g;
  var EVENT_PATTERN = /\bapi\.on\('([^']+)'/g;
  var NESTED_PATTERN = /window\.zelk\.([A-Za-z_$][\w$]*(?:\.[A-Za-z_$][\w$]*)*)\s*\(/g;
  var FIXED_USES = {
    fetch: { calls: ['fetch'], events: [] },
    proxyURL: { calls: ['media.proxy'], events: [] },
  };

  var capabilityUses = Object.create(null);
  var capabilityPaths = [];
  var capabilityCalls = [];
  var capabilityEvents = [];
  var verdicts = null;

  function addDistinct(list, value) {
    if (list.indexOf(value) < 0) list.push(value);
  }

  function functionAt(path) {
    var value = zelk;
    var parts = path.split('.');
    for (var i = 0; i < parts.length; i++) {
      if (value === null || (typeof value !== 'object' && typeof value !== 'function')) return undefined;
      var descriptor = Object.getOwnPropertyDescriptor(value, parts[i]);
      if (!descriptor || !('value' in descriptor)) return undefined;
      value = descriptor.value;
    }
    return typeof value === 'function' ? value : undefined;
  }

  function scanUses(fn, seen, uses) {
    var source = Function.prototype.toString.call(fn);
    var match;
    CALL_PATTERN.lastIndex = 0;
    while ((match = CALL_PATTERN.exec(source))) addDistinct(uses.calls, match[1]);
    EVENT_PATTERN.lastIndex = 0;
    while ((match = EVENT_PATTERN.exec(source))) addDistinct(uses.events, match[1]);
    var nested = [];
    NESTED_PATTERN.lastIndex = 0;
    while ((match = NESTED_PATTERN.exec(source))) nested.push(match[1]);
    nested.forEach(function (path) {
      if (path.indexOf('api.') === 0 || path.indexOf('capabilities.') === 0 || seen[path]) return;
      seen[path] = true;
      var target = functionAt(path);
      if (target) scanUses(target, seen, uses);
    });
  }

  function collectPaths(object, prefix) {
    Object.keys(object).forEach(function (key) {
      if (prefix === '' && key === 'capabilities') return;
      var descriptor = Object.getOwnPropertyDescriptor(object, key);
      if (!descriptor || !('value' in descriptor)) return;
      var value = descriptor.value;
      var path = prefix + key;
      if (typeof value === 'function') {
        var uses = FIXED_USES[path];
        if (uses) {
          uses = { calls: uses.calls.slice(), events: uses.events.slice() };
        } else {
          uses = { calls: [], events: [] };
          var seen = Object.create(null);
          seen[path] = true;
          scanUses(value, seen, uses);
        }
        capabilityUses[path] = uses;
        capabilityPaths.push(path);
        uses.calls.forEach(function (name) {
          addDistinct(capabilityCalls, name);
        });
        uses.events.forEach(function (name) {
          addDistinct(capabilityEvents, name);
        });
      } else if (value !== null && typeof value === 'object') {
        collectPaths(value, path + '.');
      }
    });
  }

  function normalisePath(path) {
    var text = String(path);
    return text.indexOf('zelk.') === 0 ? text.slice(5) : text;
  }

  function verdictOf(name) {
    return Object.prototype.hasOwnProperty.call(verdicts, name) ? verdicts[name] : undefined;
  }

  function namesOf(uses) {
    return uses.calls.concat(uses.events);
  }

  function works(path) {
    var uses = capabilityUses[path];
    if (!uses || !verdicts) return false;
    return namesOf(uses).every(function (name) {
      return verdictOf(name) === true;
    });
  }

  function answerFor(path) {
    var uses = capabilityUses[path];
    if (!uses) return { ok: false, why: 'unknown' };
    if (!verdicts) return { ok: false, why: 'pending' };
    var failing = namesOf(uses)
      .map(verdictOf)
      .filter(function (verdict) {
        return verdict !== true;
      });
    if (failing.length === 0) return { ok: true };
    var gated = failing.some(function (verdict) {
      return verdict === undefined || (verdict !== null && typeof verdict === 'object' && verdict.why === 'gate');
    });
    if (gated) {
      var needs = [];
      failing.forEach(function (verdict) {
        [].concat(member(verdict, 'needs')).forEach(function (need) {
          if (need !== undefined && need !== null && need !== '') addDistinct(needs, need);
        });
      });
      return { ok: false, why: 'gate', needs: needs };
    }
    return { ok: false, why: member(failing[0], 'why'), feature: member(failing[0], 'feature') };
  }

  function pathsUnder(pattern) {
    var prefix = pattern.slice(0, -1);
    return capabilityPaths.filter(function (path) {
      return path.indexOf(prefix) === 0;
    });
  }

  function workingList() {
    if (!verdicts) return [];
    return capabilityPaths.filter(works).sort();
  }

  function fetchVerdicts() {
    return call('client.capabilities', { calls: capabilityCalls, events: capabilityEvents }).then(
      function (reply) {
        if (!reply || typeof reply !== 'object' || Array.isArray(reply)) return;
        var before = workingList();
        verdicts = reply;
        var after = workingList();
        var added = after.filter(function (path) {
          return before.indexOf(path) < 0;
        });
        var removed = before.filter(function (path) {
          return after.indexOf(path) < 0;
        });
        if (added.length > 0 || removed.length > 0) {
          emit('capabilities-change', { added: added, removed: removed });
        }
      },
      function () {}
    );
  }

  zelk.capabilities = {
    ready: null,
    can: function (path) {
      var p = normalisePath(path);
      if (/\.\*$/.test(p)) return pathsUnder(p).some(works);
      return works(p);
    },
    get: function (path) {
      var p = normalisePath(path);
      if (!/\.\*$/.test(p)) return answerFor(p);
      var under = pathsUnder(p);
      var chosen = under.filter(works)[0] || under[0] || p.slice(0, -2);
      return answerFor(chosen);
    },
    list: function () {
      return workingList();
    },
    onChange: function (fn) {
      return api.on('capabilities-change', function (data) {
        fn(data);
      });
    },
    refresh: function () {
      return fetchVerdicts();
    },
  };

  // ---- Sound mixer host ----------------------------------------------------

  var MAX_VOICES = 32;
  var FADE_SECONDS = 0.05;

  window.__zelkSampler = (function () {
    var context = null;
    var masterGain = null;
    var masterValue = 1;
    var buffers = Object.create(null);
    var voices = new Map();
    var startSequence = 0;

    function ensureContext() {
      if (!context) {
        var AudioContextClass = window.AudioContext || window.webkitAudioContext;
        context = new AudioContextClass();
        masterGain = context.createGain();
        masterGain.gain.value = masterValue;
        masterGain.connect(context.destination);
      }
      if (context.state === 'suspended') {
        try {
          context.resume().catch(function () {});
        } catch (e) {
          // resuming needs a user gesture on some pages; play anyway
        }
      }
      return context;
    }

    function isNumber(value) {
      return typeof value === 'number' && isFinite(value);
    }

    function disconnect(voice) {
      try {
        voice.source.disconnect();
        voice.gain.disconnect();
        voice.panner.disconnect();
      } catch (e) {
        // already disconnected
      }
    }

    function stopVoice(id, fade) {
      var voice = voices.get(id);
      if (!voice) return;
      voices.delete(id);
      try {
        if (fade) {
          var now = context.currentTime;
          voice.gain.gain.cancelScheduledValues(now);
          voice.gain.gain.setTargetAtTime(0, now, FADE_SECONDS / 5);
          voice.source.stop(now + FADE_SECONDS);
        } else {
          voice.source.stop();
        }
      } catch (e) {
        // a source that never started or already stopped
      }
    }

    function readSample(name, path) {
      var fromFile = nativeFetch
        ? nativeFetch(zelk.fileURL(path)).then(function (response) {
            if (!response.ok) throw new Error('status ' + response.status);
            return response.arrayBuffer();
          })
        : Promise.reject(new Error('no fetch'));
      return fromFile.catch(function () {
        return call('sampler.bytes', { name: name }).then(function (reply) {
          var b64 = typeof reply === 'string' ? reply : member(reply, 'b64');
          if (typeof b64 !== 'string') throw new Error('sampler.bytes: no data for ' + name);
          return base64ToBytes(b64).buffer;
        });
      });
    }

    return {
      load: function (name, path) {
        return Promise.resolve()
          .then(function () {
            var ctx = ensureContext();
            return readSample(name, path).then(function (data) {
              return ctx.decodeAudioData(data);
            });
          })
          .then(
            function (buffer) {
              buffers[name] = buffer;
              return call('sampler.hostResult', { name: name, ok: true });
            },
            function (error) {
              var text = error && error.message ? error.message : String(error);
              return call('sampler.hostResult', { name: name, ok: false, error: text });
            }
          )
          .catch(function () {});
      },
      play: function (id, name, vol, pan, rate, loop) {
        var buffer = buffers[name];
        if (!buffer) return;
        var ctx = ensureContext();
        // Reusing an id must not leave the earlier voice playing untracked.
        stopVoice(id, true);
        if (voices.size >= MAX_VOICES) {
          var oldestId;
          var oldest = Infinity;
          voices.forEach(function (voice, voiceId) {
            if (voice.sequence < oldest) {
              oldest = voice.sequence;
              oldestId = voiceId;
            }
          });
          stopVoice(oldestId, true);
        }
        var source = ctx.createBufferSource();
        source.buffer = buffer;
        if (isNumber(rate)) source.playbackRate.value = rate;
        source.loop = !!loop;
        var gain = ctx.createGain();
        if (isNumber(vol)) gain.gain.value = vol;
        var panner = ctx.createStereoPanner();
        if (isNumber(pan)) panner.pan.value = pan;
        source.connect(gain);
        gain.connect(panner);
        panner.connect(masterGain);
        startSequence += 1;
        var voice = { source: source, gain: gain, panner: panner, name: name, sequence: startSequence };
        voices.set(id, voice);
        source.onended = function () {
          if (voices.get(id) === voice) voices.delete(id);
          disconnect(voice);
        };
        source.start();
      },
      set: function (id, vol, pan, rate) {
        var voice = voices.get(id);
        if (!voice) return;
        var now = context.currentTime;
        if (isNumber(vol)) voice.gain.gain.setTargetAtTime(vol, now, 0.005);
        if (isNumber(pan)) voice.panner.pan.setTargetAtTime(pan, now, 0.005);
        if (isNumber(rate)) voice.source.playbackRate.value = rate;
      },
      stop: function (id) {
        stopVoice(id, true);
      },
      stopAll: function () {
        Array.from(voices.keys()).forEach(function (id) {
          stopVoice(id, true);
        });
      },
      master: function (v) {
        masterValue = v;
        if (masterGain && isNumber(v)) masterGain.gain.setTargetAtTime(v, context.currentTime, GLIDE);
      },
      unload: function (name) {
        delete buffers[name];
        Array.from(voices.keys()).forEach(function (id) {
          if (voices.get(id).name === name) stopVoice(id, false);
        });
      },
    };
  })();

  // ---- Drag regions and resize grips ---------------------------------------

  var NO_DRAG = 'button, a, input, textarea, select, [contenteditable]:not([contenteditable="false"]), [data-zelk-nodrag]';

  document.addEventListener(
    'mousedown',
    function (event) {
      if (event.button !== 0) return;
      var target = event.target;
      if (target && target.nodeType !== 1) target = target.parentElement;
      if (!target || typeof target.closest !== 'function') return;
      if (!target.closest('[data-zelk-drag]') || target.closest(NO_DRAG)) return;
      if (event.detail === 2) call('win.zoom').catch(function () {});
      else call('win.startDrag').catch(function () {});
    },
    true
  );

  var GRIPS = [
    { edge: 'nw', cursor: 'nwse-resize', css: 'top:0;left:0;width:5px;height:5px' },
    { edge: 'ne', cursor: 'nesw-resize', css: 'top:0;right:0;width:5px;height:5px' },
    { edge: 'sw', cursor: 'nesw-resize', css: 'bottom:0;left:0;width:5px;height:5px' },
    { edge: 'se', cursor: 'nwse-resize', css: 'bottom:0;right:0;width:5px;height:5px' },
    { edge: 'n', cursor: 'ns-resize', css: 'top:0;left:5px;right:5px;height:5px' },
    { edge: 's', cursor: 'ns-resize', css: 'bottom:0;left:5px;right:5px;height:5px' },
    { edge: 'w', cursor: 'ew-resize', css: 'left:0;top:5px;bottom:5px;width:5px' },
    { edge: 'e', cursor: 'ew-resize', css: 'right:0;top:5px;bottom:5px;width:5px' },
  ];

  function mountGrips() {
    var body = document.body;
    if (document.getElementById('__zelkGrips')) return;
    if (document.documentElement.hasAttribute('data-zelk-noresize')) return;
    if (body.hasAttribute('data-zelk-noresize')) return;
    var box = document.createElement('div');
    box.id = '__zelkGrips';
    box.style.cssText = 'position:fixed;inset:0;z-index:2147483647;pointer-events:none';
    GRIPS.forEach(function (grip) {
      var strip = document.createElement('div');
      strip.setAttribute('data-edge', grip.edge);
      strip.style.cssText = 'position:absolute;pointer-events:auto;cursor:' + grip.cursor + ';' + grip.css;
      strip.addEventListener('mousedown', function (event) {
        if (event.button !== 0) return;
        event.preventDefault();
        event.stopPropagation();
        call('win.startResize', { edge: grip.edge }).catch(function () {});
      });
      box.appendChild(strip);
    });
    body.appendChild(box);
  }

  function maybeMountGrips(state) {
    var chrome = member(state, 'chrome');
    if (member(chrome, 'frame') !== false || member(state, 'resizable') === false) return;
    if (document.body) mountGrips();
    else document.addEventListener('DOMContentLoaded', mountGrips, { once: true });
  }

  // ---- Start-up ------------------------------------------------------------

  window.zelk = zelk;
  collectPaths(zelk, '');

  zelk.capabilities.ready = new Promise(function (resolve) {
    var timer = setTimeout(resolve, 3000);
    fetchVerdicts().then(function () {
      clearTimeout(timer);
      resolve();
    });
  });

  call('client.hello').catch(function () {});

  if (typeof window.__ZELK_FRAMELESS === 'boolean') {
    call('win.getState').then(maybeMountGrips, function () {});
  }
})();
