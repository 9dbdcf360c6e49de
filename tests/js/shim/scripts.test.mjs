// The drop script and the find script in real pages.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { script, startSession, webviewStandIn } from './harness.mjs';

const drop = script('drop.js');
const find = script('find.js');

let session;

before(async () => {
  session = await startSession();
});

after(async () => {
  await session?.close();
});

// Dispatches a drag event with these files (or a text item) on the element.
async function dragEvent(page, type, files) {
  return page.evaluate(({ type, files }) => {
    const data = new DataTransfer();
    if (files.length === 0) data.setData('text/plain', 'just text');
    for (const name of files) data.items.add(new File(['x'], name));
    const event = new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true });
    document.getElementById('target').dispatchEvent(event);
    return event.defaultPrevented;
  }, { type, files });
}

test('drops are always swallowed and posted with the files only through postMessageWithAdditionalObjects', async () => {
  // [stand-in has postMessageWithAdditionalObjects, event, files, posted]
  const cases = [
    [true, 'drop', ['a.txt', 'b.png'], [{ message: 'zelkor-drop', files: ['a.txt', 'b.png'] }]],
    [true, 'drop', [], []],
    [true, 'dragover', ['a.txt'], []],
    [false, 'drop', ['a.txt'], []],
    [false, 'dragover', [], []],
  ];
  for (const [additionalObjects, type, files, posted] of cases) {
    const page = await session.open({
      scripts: [webviewStandIn({ additionalObjects }), drop],
      html: '<div id="target" style="height:50px">drop here</div>',
    });
    const prevented = await dragEvent(page, type, files);
    const label = `${type} of [${files}] ${additionalObjects ? 'with' : 'without'} additional objects`;
    assert.equal(prevented, true, label);
    assert.deepEqual(await page.evaluate(() => window.__posted), posted, label);
    await page.context().close();
  }
});

test('find counts the occurrences in the page text and numbers the selected one', async () => {
  const page = await session.open({
    scripts: [],
    html: '<p>Apple banana apple</p><script>var apple = 1;</script><style>.apple{color:red}</style>' +
      '<noscript>apple</noscript><p>APPLE pie <b>app</b>le</p>',
  });
  const run = (term, cs, fwd) => page.evaluate(find + JSON.stringify(term) + ',' + cs + ',' + fwd + ')');
  // [term, case sensitive, forward, answer], run in order: the selection moves on
  const cases = [
    ['apple', false, true, { found: true, matches: 4, activeMatch: 1 }],
    ['apple', false, true, { found: true, matches: 4, activeMatch: 2 }],
    ['apple', false, true, { found: true, matches: 4, activeMatch: 3 }],
    ['apple', false, true, { found: true, matches: 4, activeMatch: 4 }],
    ['apple', false, true, { found: true, matches: 4, activeMatch: 1 }],
    ['apple', false, false, { found: true, matches: 4, activeMatch: 4 }],
    ['apple', true, true, { found: true, matches: 2, activeMatch: 1 }],
    ['apple', true, true, { found: true, matches: 2, activeMatch: 2 }],
    ['APPLE', true, true, { found: true, matches: 1, activeMatch: 1 }],
    ['zebra', false, true, { found: false, matches: 0, activeMatch: 0 }],
  ];
  for (const [term, cs, fwd, expected] of cases) {
    assert.deepEqual(await run(term, cs, fwd), expected, `${term} cs=${cs} fwd=${fwd}`);
  }
  await page.evaluate(() => {
    window.getSelection = () => {
      throw new Error('no selection');
    };
  });
  assert.deepEqual(await run('banana', false, true), { found: true });
  await page.context().close();
});
