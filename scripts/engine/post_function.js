window.__zelkorPost = window.chrome.webview.postMessage.bind(window.chrome.webview);
