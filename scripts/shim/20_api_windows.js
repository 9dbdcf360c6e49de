  // Client shim, continued: the page API of windows, menus, the store, hotkeys, the theme and the tray.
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
  };

  zelk.system = {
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
  };

  zelk.win = {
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
  };

  Object.defineProperty(zelk.win, 'id', {
    enumerable: true,
    get: function () {
      return window.__ZELK_WIN || 'main';
    },
  });

  zelk.menu = {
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
  };

  zelk.store = {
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
  };

  zelk.hotkey = {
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
  };

  zelk.theme = {
    get: function () {
      return call('theme.get');
    },
    on: function (fn) {
      return api.on('theme', function (data) {
        fn(member(data, 'dark'));
      });
    },
  };

  zelk.tray = {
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
  };
