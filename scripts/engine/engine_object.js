// The page side of the engine host: page functions bound by the host call
// through here, and the host's replies settle their promises.
(function() {
  'use strict';
  var post = function(message) {
    return window.__zelkorPost(message);
  };

  function generateId() {
    var bytes = new Uint8Array(16);
    window.crypto.getRandomValues(bytes);
    var id = '';
    for (var i = 0; i < bytes.length; i++) {
      id += (bytes[i] < 16 ? '0' : '') + bytes[i].toString(16);
    }
    return id;
  }

  function Engine() {
    this._promises = {};
  }

  Engine.prototype.post = function(message) {
    return post(message);
  };

  Engine.prototype.call = function(method) {
    var params = Array.prototype.slice.call(arguments, 1);
    var id = generateId();
    var self = this;
    var promise = new Promise(function(resolve, reject) {
      self._promises[id] = {resolve: resolve, reject: reject};
    });
    this.post(JSON.stringify({id: id, method: method, params: params}));
    return promise;
  };

  Engine.prototype.onReply = function(id, status, result) {
    var waiting = this._promises[id];
    if (!waiting) {
      return;
    }
    delete this._promises[id];
    if (result !== undefined) {
      try {
        result = JSON.parse(result);
      } catch (e) {
        waiting.reject(new Error('Failed to parse binding result as JSON'));
        return;
      }
    }
    if (status === 0) {
      waiting.resolve(result);
    } else {
      waiting.reject(result);
    }
  };

  Engine.prototype.onBind = function(name) {
    if (Object.prototype.hasOwnProperty.call(window, name)) {
      throw new Error('Property "' + name + '" already exists');
    }
    var self = this;
    window[name] = function() {
      var args = Array.prototype.slice.call(arguments);
      args.unshift(name);
      return Engine.prototype.call.apply(self, args);
    };
  };

  Engine.prototype.onUnbind = function(name) {
    if (!Object.prototype.hasOwnProperty.call(window, name)) {
      throw new Error('Property "' + name + '" does not exist');
    }
    delete window[name];
  };

  window.__webview__ = new Engine();
})();
