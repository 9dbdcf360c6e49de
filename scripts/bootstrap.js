;
  // Secondary windows and popups have no engine host: calls leave as
  // "<sequence>:<payload>" messages and come back through __zelkResolve.
  var pending = Object.create(null);
  var sequence = 0;
  window.__invoke = function (payload) {
    return new Promise(function (resolve, reject) {
      sequence += 1;
      var key = String(sequence);
      pending[key] = { resolve: resolve, reject: reject };
      try {
        window.chrome.webview.postMessage(key + ':' + String(payload));
      } catch (e) {
        delete pending[key];
        reject(e);
      }
    });
  };
  window.__zelkResolve = function (s, ok, jsonText) {
    var key = String(s);
    var entry = pending[key];
    if (!entry) return;
    delete pending[key];
    var value;
    try {
      value = JSON.parse(jsonText);
    } catch (e) {
      value = null;
    }
    if (ok) entry.resolve(value);
    else entry.reject(value);
  };
})();
