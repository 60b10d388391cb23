// Writes both windows' rows as the module gives them to the page, and the window's
// opening state, for the page's build and its tests:
//   node export_layout.mjs Puissance.mjs controls.json
import { readFile, writeFile } from 'node:fs/promises';
import { pathToFileURL } from 'node:url';

const [modulePath, output] = process.argv.slice(2);
const { default: Factory } = await import(pathToFileURL(modulePath).href);
// The module is built for browsers: it is handed its code rather than left to fetch it.
const wasmBinary = await readFile(modulePath.replace(/\.mjs$/, '.wasm'));
const module = await Factory({ wasmBinary });
const call = (name) => JSON.parse(module.UTF8ToString(module[`_${name}`]()));
const layout = call('Layout');
// What the window shows once it is created and first activated, as the module makes it:
// the page draws it before its own module is ready.
layout.opening = [call('Restart'), call('Activate')];
await writeFile(output, JSON.stringify(layout, null, 2) + '\n');
