// Called with (term, match case, forward); answers how many times the term
// occurs in the page's text and which occurrence is selected now.
(function (t, cs, fwd) {
  try {
    if (!window.find(t, cs, !fwd, true, false, false, false)) {
      return { found: false, matches: 0, activeMatch: 0 };
    }
    var startNode = null;
    var startOffset = 0;
    var selection = window.getSelection();
    if (selection && selection.rangeCount > 0) {
      var range = selection.getRangeAt(0);
      startNode = range.startContainer;
      startOffset = range.startOffset;
    }
    var text = '';
    var selectionAt = -1;
    var root = document.body || document.documentElement;
    var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    for (var node = walker.nextNode(); node; node = walker.nextNode()) {
      var parent = node.parentNode ? node.parentNode.nodeName : '';
      if (parent === 'SCRIPT' || parent === 'STYLE' || parent === 'NOSCRIPT') continue;
      if (node === startNode) selectionAt = text.length + startOffset;
      text += node.nodeValue;
    }
    var haystack = cs ? text : text.toLowerCase();
    var needle = cs ? String(t) : String(t).toLowerCase();
    var matches = 0;
    var activeMatch = 0;
    if (needle.length > 0) {
      for (var at = haystack.indexOf(needle); at !== -1; at = haystack.indexOf(needle, at + needle.length)) {
        matches += 1;
        if (selectionAt >= 0 && at <= selectionAt) activeMatch = matches;
      }
    }
    return { found: true, matches: matches, activeMatch: activeMatch };
  } catch (e) {
    return { found: true };
  }
})(