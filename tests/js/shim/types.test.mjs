// The page API's declaration file compiles against a usage file, and the
// usage file's expected errors are still errors.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startSession } from './harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const tsc = join(here, '..', 'node_modules', '.bin', 'tsc');

function compile(files) {
  const result = spawnSync(tsc, ['--noEmit', '--strict', '--target', 'es2022', '--lib', 'es2022,dom',
    '--types', '', ...files], { encoding: 'utf8' });
  if (result.error) throw new Error(`tsc did not run (npm ci in tests/js?): ${result.error.message}`);
  return { status: result.status, output: result.stdout + result.stderr };
}

test('zelk.d.ts checks with tsc --noEmit against the usage file', () => {
  const { status, output } = compile([join(here, 'types', 'usage.ts')]);
  assert.equal(status, 0, output);
});

test('a wrong use of the API is refused by the declarations', () => {
  const { status, output } = compile([join(here, 'types', 'misuse.ts')]);
  assert.notEqual(status, 0);
  assert.match(output, /misuse\.ts\(\d+,\d+\): error TS2345/, output);
});

test('the declarations name every function and namespace the shim builds', async () => {
  const session = await startSession();
  let paths;
  try {
    const page = await session.open();
    paths = await page.evaluate(() => {
      const out = [];
      (function walk(object, prefix) {
        for (const key of Object.keys(object)) {
          const descriptor = Object.getOwnPropertyDescriptor(object, key);
          const value = 'value' in descriptor ? descriptor.value : undefined;
          out.push([prefix + key, typeof (descriptor.get ? descriptor.get.call(object) : value)]);
          if (value && typeof value === 'object' && !(value instanceof Promise)) walk(value, prefix + key + '.');
        }
      })(window.zelk, 'zelk.');
      return out;
    });
  } finally {
    await session.close();
  }
  const folder = mkdtempSync(join(tmpdir(), 'zelk-types-'));
  try {
    const file = join(folder, 'every_path.ts');
    const lines = paths.map(([path, type], i) =>
      `const p${i}: ${type === 'function' ? 'Function' : type === 'string' ? 'string' : 'object'} = ${path};`);
    writeFileSync(file, `/// <reference path="${join(here, '..', '..', '..', 'scripts', 'zelk.d.ts')}" />\n${lines.join('\n')}\n`);
    const { status, output } = compile([file]);
    assert.equal(status, 0, output);
    assert.ok(paths.length > 200, `only ${paths.length} paths found`);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});
