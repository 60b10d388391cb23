// Checks the calculation's vectors in the browser: the checker, compiled to
// WebAssembly, reads vectors.txt (written by the x87 build) from its in-memory file
// system and compares every case. window.vectorsChecked resolves to its exit status and
// what it printed.
import createChecker from './core_vectors_web.mjs';

async function Check() {
  const lines = [];
  const response = await fetch(new URL('vectors.txt', import.meta.url));
  if (!response.ok)
    return {status: -1, lines: [`vectors.txt: HTTP ${response.status}`]};
  const vectors = new Uint8Array(await response.arrayBuffer());
  const checker = await createChecker({print: line => lines.push(line), printErr: line => lines.push(line)});
  checker.FS.writeFile('/vectors.txt', vectors);
  let status;
  try {
    status = checker.callMain(['check', '/vectors.txt', '--written-with', 'x87']);
  } catch (exit) {
    if (typeof exit !== 'object' || !('status' in exit))
      throw exit;
    status = exit.status;
  }
  document.getElementById('Summary').textContent = lines[lines.length - 1] ?? '';
  return {status, lines};
}

window.vectorsChecked = Check();
