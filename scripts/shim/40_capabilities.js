  // Client shim, continued: the capability table.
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
