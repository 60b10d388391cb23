// The single file's start, at the end of its one module script, after the module's loader
// (whose factory is Puissance, its default export) and main.js (web/assemble.py puts them
// together). The module's code and the rows are in data blocks beside the script
// (PuissanceWasm in base64, PuissanceLayout in JSON), which the browser's script compiler
// never reads: they are decoded when the page needs them.
{
  const Block = (id) => document.getElementById(id).textContent;
  const Decode = (text) => {
    if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text);
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let k = 0; k < binary.length; ++k) bytes[k] = binary.charCodeAt(k);
    return bytes;
  };
  Start(Puissance, {
    layout: JSON.parse(Block('PuissanceLayout')),
    get wasmBinary() {
      return Decode(Block('PuissanceWasm'));
    },
  });
}
