// The module's entry points (web/Page.cpp), bound once when the module is made: the name,
// then the type of each argument. Each is one user action (Layout, the windows' rows, is
// the build's); every argument is a string, handed over as UTF-8 in the module's memory,
// and every answer is JSON text.
const EntryPoints = [
  ['Layout'],
  ['Activate'],
  ['UserChanged', 'string', 'string'], // the field's name, the text the user's edit left in it
  ['Calculer'],
  ['Restart'],
  ['Address'], // the address's fragment for the fields as they stand: a string, '' for none
  ['OpenAddress', 'string'], // a fragment opened: an update, or null when it is refused
];
// What the entry points' marshalling needs of the module besides them.
const RuntimeExports = ['_malloc', '_free', 'lengthBytesUTF8', 'stringToUTF8', 'UTF8ToString'];

// The module's entry points as methods of the same names (Module.Calculer()), each
// taking its arguments as strings and answering the parsed JSON. A module that lacks an
// entry point or a runtime function is refused here, by name, rather than at the first
// use of it.
class TModule {
  constructor(module) {
    const missing = [...EntryPoints.map(([name]) => `_${name}`), ...RuntimeExports].filter(
      (name) => typeof module[name] !== 'function',
    );
    if (missing.length > 0) throw new Error(`The module does not export ${missing.join(', ')}`);
    this.FModule = module;
    for (const [name, ...types] of EntryPoints) {
      if (types.some((type) => type !== 'string')) throw new Error(`${name}: only string arguments are passed`);
      const entry = module[`_${name}`];
      this[name] = (...texts) => {
        if (texts.length !== types.length || texts.some((text) => typeof text !== 'string')) {
          throw new TypeError(`${name} takes ${types.length} strings`);
        }
        return this.Call(entry, texts);
      };
    }
    Object.freeze(this);
  }

  // Each text copied into the module's memory for the call and freed after it, whatever
  // the call does.
  Call(entry, texts) {
    const module = this.FModule;
    const pointers = texts.map((text) => {
      const size = module.lengthBytesUTF8(text) + 1;
      const pointer = module._malloc(size);
      module.stringToUTF8(text, pointer, size);
      return pointer;
    });
    try {
      return JSON.parse(module.UTF8ToString(entry(...pointers)));
    } finally {
      for (const pointer of pointers) module._free(pointer);
    }
  }
}
