// Files dropped onto the page go to the launcher as a "zelkor-drop" message
// with the files attached; the browser must never navigate to a dropped file.
(function () {
  'use strict';
  window.addEventListener('dragover', function (event) {
    event.preventDefault();
  }, true);
  window.addEventListener('drop', function (event) {
    event.preventDefault();
    var files = event.dataTransfer && event.dataTransfer.files;
    if (!files || files.length === 0) return;
    var webview = window.chrome && window.chrome.webview;
    if (!webview || typeof webview.postMessageWithAdditionalObjects !== 'function') return;
    webview.postMessageWithAdditionalObjects('zelkor-drop', files);
  }, true);
})();
