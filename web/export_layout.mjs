// Writes both windows' rows and the main window's opening state as the module gives them
// (form/PageData.h, LayoutJson) to the page, for the page's build and its tests:
//   node export_layout.mjs Puissance.mjs controls.json
import { readFile, writeFile } from 'node:fs/promises';
import { pathToFileURL } from 'node:url';

const [modulePath, output] = process.argv.slice(2);
const { default: Factory } = await import(pathToFileURL(modulePath).href);
// The module is built for browsers: it is handed its code rather than left to fetch it.
const wasmBinary = await readFile(modulePath.replace(/\.mjs$/, '.wasm'));
const module = await Factory({ wasmBinary });
const layout = JSON.parse(module.UTF8ToString(module._Layout()));
await writeFile(output, JSON.stringify(layout, null, 2) + '\n');
