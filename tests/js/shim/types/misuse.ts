/// <reference path="../../../../scripts/zelk.d.ts" />
// Must not compile: the check in types.test.mjs expects tsc to refuse it.
zelk.win.setSize('wide', 480);
