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
