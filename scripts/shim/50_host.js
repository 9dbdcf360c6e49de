  // Client shim, continued: the mixer host, drag regions, resize grips and start-up.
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
  // Our own grip container, once mounted. The drag listener below runs in the
  // capture phase, before a grip's own listener could stop the event, so it
  // has to leave presses on the grips alone itself.
  var gripBox = null;

  document.addEventListener(
    'mousedown',
    function (event) {
      if (event.button !== 0) return;
      var target = event.target;
      if (target && target.nodeType !== 1) target = target.parentElement;
      if (!target || typeof target.closest !== 'function') return;
      if (gripBox && gripBox.contains(target)) return;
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
    gripBox = box;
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
