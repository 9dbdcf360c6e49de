// The demo pages: ask the app runtime through the page API, follow its events,
// and tell it once the first answer is on screen.
(function () {
  'use strict';
  var answer = document.getElementById('answer');
  var rendered = false;

  function ask() {
    return zelk.app.info().then(function (info) {
      answer.textContent = JSON.stringify(info);
    }, function (error) {
      answer.textContent = 'rejected: ' + JSON.stringify(error);
    }).then(function () {
      if (rendered) return;
      rendered = true;
      // Two frames later the answer has been painted.
      requestAnimationFrame(function () {
        requestAnimationFrame(function () { zelk.api.call('demo.rendered', { page: location.pathname }); });
      });
    });
  }

  var button = document.getElementById('ask');
  if (button) button.addEventListener('click', ask);

  function show(id, text) {
    var box = document.getElementById(id);
    if (box) box.textContent = text;
  }
  var confirm = document.getElementById('confirm');
  if (confirm) confirm.addEventListener('click', function () {
    zelk.api.call('demo.confirm', {}).then(function (yes) {
      show('outcome', 'the native dialog answered ' + JSON.stringify(yes));
    });
  });
  var copy = document.getElementById('copy');
  if (copy) copy.addEventListener('click', function () {
    zelk.api.call('demo.copy', { text: answer.textContent }).then(function () {
      show('outcome', 'copied the answer to the clipboard');
    });
  });
  zelk.api.on('chosen', function (text) { show('chosen', text); });
  zelk.api.on('theme', function (data) {
    var badge = document.getElementById('theme');
    if (!badge) return;
    badge.textContent = 'theme: ' + (data && data.dark ? 'dark' : 'light');
    badge.className = 'badge' + (data && data.dark ? ' dark' : '');
  });
  zelk.api.on('windows', function (ids) {
    var list = document.getElementById('windows');
    if (!list) return;
    list.innerHTML = '';
    ids.forEach(function (id) {
      var item = document.createElement('li');
      item.textContent = id;
      list.appendChild(item);
    });
  });
  // One line per download, updated by each DOWNLOAD event the runtime forwards.
  var downloadItems = {};
  zelk.api.on('download', function (d) {
    var list = document.getElementById('downloads');
    if (!list || !d) return;
    if (!downloadItems[d.id]) {
      if (!Object.keys(downloadItems).length) list.innerHTML = '';
      downloadItems[d.id] = list.appendChild(document.createElement('li'));
    }
    var bytes = d.state === 'progress' ? ' ' + d.bytes + ' of ' + d.total + ' bytes' : '';
    downloadItems[d.id].textContent = d.filename + ': ' + d.state + bytes + (d.path ? ' (' + d.path + ')' : '');
  });
  // One line per answer: what was asked, and the answer in short.
  var systemItems = 0;
  zelk.api.on('system', function (d) {
    var list = document.getElementById('system');
    if (!list || !d) return;
    if (!systemItems++) list.innerHTML = '';
    var text = JSON.stringify(d.answer);
    var item = list.appendChild(document.createElement('li'));
    item.textContent = d.name + ': ' + (text.length > 150 ? text.slice(0, 147) + '...' : text);
  });
  ask();
})();
