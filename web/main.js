// The page: both windows, which the build writes into the page from the module's rows
// (web/assemble.py), adopted and wired here, and texts, colours, gauge values and focus
// moved between the document and the module. Every text, place, colour and rule of the
// windows and every error message comes from the module (web/Page.cpp, form/PageData.h);
// nothing is computed here but the drawing of the gauges. The page has
// French texts of its own, in web/index.html: the notice that the session has ended
// (after "Quitter") with its button, the notice that the module could not be loaded,
// the error box's "OK" and the close boxes' name, and, below the window, the button
// that copies the page's address and the notice of an address it could not open.

const FontFamily = 'DejaVu Sans Condensed Latin';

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

let Module = null;
let Layout = null;
let MainWindow = null; // the main window's row of the layout, with its name
let AboutWindow = null; // the about window's
// The windows' elements, whose ids are their windows' names (the build's).
const Form1 = document.querySelector('.MainWindow');
const Form2 = document.querySelector('.AboutWindow');
const ErrorBox = document.getElementById('ErrorBox');
const Closed = document.getElementById('Closed');
const Share = document.getElementById('Share');
const CopyAddress = document.getElementById('CopyAddress');
const CopyStatus = document.getElementById('CopyStatus');
const AddressNotice = document.getElementById('AddressNotice');

// What a control does: a gauge is drawn again when its size changes, a button runs its
// row's command.
function Wire(row, element) {
  if (row.kind === 'Gauge') GaugeSizes.observe(element);
  if (row.kind === 'Button' && row.command !== null) {
    const action = Commands.get(row.command);
    if (!action) throw new Error(`unknown command ${row.command} of ${row.name}`);
    element.addEventListener('click', action);
  }
}

// The controls of a window, as the build wrote them into the page (web/assemble.py), each
// in its parent, in the rows' order (which gives the tab order): adopted and wired. The
// elements' ids are the rows' names after `prefix`.
function AdoptControls(form, client, prefix) {
  const elements = new Map();
  for (const row of form.controls) {
    const parent = row.parent === null ? client : elements.get(row.parent);
    const element = document.getElementById(prefix + row.name);
    if (element === null || element.parentElement !== parent || !element.classList.contains(row.kind)) {
      throw new Error(`The page has no ${row.kind} ${prefix}${row.name} in ${parent.id || parent.className}`);
    }
    Wire(row, element);
    elements.set(row.name, element);
  }
  return elements;
}

// The gauges, drawn in their canvases from their values and texts (SetGauge) with the
// glyphs the build made (Layout.gaugeGlyphs): everything from here to the resize listener
// below belongs to them alone.
const Gauges = new Map(); // canvas -> {value, text}

// A gauge's inner rectangle in device pixels: the size its picture is drawn at.
function DeviceSize(canvas) {
  const ratio = window.devicePixelRatio || 1;
  return [Math.round(canvas.clientWidth * ratio), Math.round(canvas.clientHeight * ratio)];
}

// A gauge whose size changes (the one-column layout) is drawn again at its new size; the
// first report of each gauge, its size when it is observed, finds it drawn at that size.
const GaugeSizes = new ResizeObserver((entries) => {
  for (const { target } of entries) {
    if (!Gauges.has(target)) continue;
    const [width, height] = DeviceSize(target);
    if (target.width !== width || target.height !== height) DrawGauge(target);
  }
});

// The glyphs of the gauges' texts as the build rasterised them (web/gauge_glyphs.py, in
// the layout as gaugeGlyphs), for the ratio nearest `ratio` among those it drew: per
// character, its advance at the font's size (1/64 pixel) and its picture in device
// pixels. A browser's own text drawing is smoothed, each engine its own way, so that its
// pixels left once aliased differ from one engine to the next; these are the same in all.
const GlyphSets = new Map(); // ratio key -> {ratio, glyphs: Map(character -> glyph)}

function GaugeGlyphs(ratio) {
  const data = Layout.gaugeGlyphs;
  let key = null;
  for (const candidate of Object.keys(data.ratios)) {
    if (key === null || Math.abs(Number(candidate) - ratio) < Math.abs(Number(key) - ratio)) key = candidate;
  }
  let set = GlyphSets.get(key);
  if (set) return set;
  const glyphs = new Map();
  [...data.characters].forEach((character, k) => {
    const [left, top, width, rows, bits] = data.ratios[key][k];
    glyphs.set(character, { advance: data.advances[k], left, top, width, rows, bits: Uint8Array.from(atob(bits), (c) => c.charCodeAt(0)) });
  });
  set = { ratio: Number(key), glyphs };
  GlyphSets.set(key, set);
  return set;
}

// Each text's mask: white where a glyph covers a pixel, clear elsewhere, with its place
// in the canvas; one per text, ratio and gauge size, made once.
const TextMasks = new Map();

// The text laid out as the desktop program's gauge lays it out: centred in the gauge's
// whole rectangle (`outerWidth` × `outerHeight` device pixels, the frame included, `frame`
// pixels wide) at the font's size in CSS pixels, in 1/64 pixel, the offsets truncated;
// each glyph's pen scaled to device pixels and truncated, the baseline rounded.
function GaugeTextMask(text, ratio, outerWidth, outerHeight, frame) {
  const key = `${text}\n${ratio}\n${outerWidth}\n${outerHeight}\n${frame}`;
  let mask = TextMasks.get(key);
  if (mask) return mask;
  const { ascent, descent } = Layout.gaugeGlyphs;
  const { glyphs } = GaugeGlyphs(ratio);
  const shown = [...text].map((character) => glyphs.get(character)).filter((glyph) => glyph !== undefined);
  const advance = shown.reduce((sum, glyph) => sum + glyph.advance, 0);
  let pen = Math.trunc(((outerWidth / ratio - advance / 64) / 2) * 64);
  const baseline = Math.floor(((Math.trunc(((outerHeight / ratio - (ascent + descent) / 64) / 2) * 64) + ascent) / 64)
    * ratio + 31 / 64) - frame;
  const placed = shown.map((glyph) => {
    const x = Math.floor((pen / 64) * ratio) - frame + glyph.left;
    pen += glyph.advance;
    return { glyph, x, y: baseline - glyph.top };
  });
  const left = Math.min(...placed.map(({ x }) => x));
  const top = Math.min(...placed.map(({ y }) => y));
  const width = Math.max(1, ...placed.map(({ glyph, x }) => x + glyph.width - left));
  const height = Math.max(1, ...placed.map(({ glyph, y }) => y + glyph.rows - top));
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  const picture = context.createImageData(width, height);
  for (const { glyph, x, y } of placed) {
    for (let row = 0; row < glyph.rows; ++row) {
      for (let column = 0; column < glyph.width; ++column) {
        const bit = row * glyph.width + column;
        if (((glyph.bits[bit >> 3] >> (7 - (bit & 7))) & 1) === 0) continue;
        const pixel = 4 * ((y - top + row) * width + x - left + column);
        picture.data.fill(255, pixel, pixel + 4);
      }
    }
  }
  context.putImageData(picture, 0, 0);
  mask = { canvas, left, top };
  TextMasks.set(key, mask);
  return mask;
}

// The gauge as a bar over the inner rectangle (the canvas; its border is the frame):
// the unfilled part in the canvas's background colour, the filled part, the value's
// share of the inner width truncated to whole pixels, in its colour, and the text
// centred in the gauge and drawn by inverting every pixel a glyph covers (its mask
// drawn in white by difference: 255 minus each channel).
function DrawGauge(canvas) {
  const { value, text } = Gauges.get(canvas);
  const ratio = window.devicePixelRatio || 1;
  const [width, height] = DeviceSize(canvas);
  if (width <= 0 || height <= 0) return;
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
  const style = getComputedStyle(canvas);
  const context = canvas.getContext('2d');
  context.globalCompositeOperation = 'source-over';
  context.fillStyle = style.backgroundColor;
  context.fillRect(0, 0, width, height);
  context.fillStyle = style.color;
  context.fillRect(0, 0, Math.floor((width * value) / 100), height);

  const frame = Math.round(((canvas.offsetWidth - canvas.clientWidth) / 2) * ratio);
  const mask = GaugeTextMask(text, ratio, width + 2 * frame, height + 2 * frame, frame);
  context.globalCompositeOperation = 'difference';
  context.drawImage(mask.canvas, mask.left, mask.top);
  context.globalCompositeOperation = 'source-over';
}

function SetGauge(canvas, value, text) {
  const shown = Gauges.get(canvas);
  canvas.setAttribute('aria-valuenow', String(value));
  canvas.setAttribute('aria-valuetext', text);
  if (shown && shown.value === value && shown.text === text) return;
  Gauges.set(canvas, { value, text });
  DrawGauge(canvas);
}

let DrawnRatio = window.devicePixelRatio;
// A zoom changes the device pixels per CSS pixel: draw the gauges again at the new size.
window.addEventListener('resize', () => {
  if (window.devicePixelRatio === DrawnRatio || !Layout) return;
  DrawnRatio = window.devicePixelRatio;
  for (const canvas of Gauges.keys()) DrawGauge(canvas);
});

let Writing = false; // a text of the module's is going into the focused field

// A field's new text. Only a different text is written. Into the field the user is
// typing in (an emptied field that becomes "0") it goes as an edit of the browser's, so
// that the field's undo history stays whole; into the others by their value.
function WriteText(field, text) {
  if (field.value === text) return;
  if (field === document.activeElement && !field.readOnly) {
    Writing = true;
    try {
      field.select();
      if (document.execCommand('insertText', false, text) && field.value === text) return;
    } finally {
      Writing = false;
    }
  }
  field.value = text;
}

// The changed texts, colours and gauge values into the document, then the error boxes.
function Apply(update) {
  for (const change of update.changed) {
    const element = document.getElementById(change.name);
    if (element instanceof HTMLCanvasElement) {
      SetGauge(element, change.value, change.text);
      continue;
    }
    WriteText(element, change.text);
    element.dataset.color = change.color; // a colour's name: style.css gives its colour
  }
  ShowErrors(update.messages);
}

// Tab and Shift+Tab go round a box's own controls, as in a window of its own: past the
// last one to the first, before the first one to the last.
function KeepTabInside(dialog) {
  dialog.addEventListener('keydown', (event) => {
    if (event.key !== 'Tab' || event.altKey || event.ctrlKey || event.metaKey) return;
    const controls = [...dialog.querySelectorAll('input, textarea, button')].filter(
      (control) => control.tabIndex >= 0 && !control.disabled,
    );
    if (controls.length === 0) return;
    const first = controls[0];
    const last = controls[controls.length - 1];
    const at = controls.indexOf(document.activeElement);
    if (at < 0 || (event.shiftKey ? at === 0 : at === controls.length - 1)) {
      event.preventDefault();
      (event.shiftKey ? last : first).focus();
    }
  });
}

KeepTabInside(Form2);
KeepTabInside(ErrorBox);

// A click beside the controls (a label, a group, a gauge, the window's background, the
// main window behind a box, a close box) leaves the focus where it is, as in a window.
// The error box's text can still be selected.
document.addEventListener('mousedown', (event) => {
  const target = event.target instanceof Element ? event.target : null;
  if (target && target.closest('input, textarea, button:not(.CloseBox), .Message')) return;
  event.preventDefault();
});

const PendingErrors = [];
let FocusBeforeErrors = null;

function ShowErrors(messages) {
  if (messages.length === 0) return;
  if (!ErrorBox.open && PendingErrors.length === 0) FocusBeforeErrors = document.activeElement;
  PendingErrors.push(...messages);
  if (!ErrorBox.open) ShowNextError();
}

function ShowNextError() {
  ErrorBox.querySelector('.Message').textContent = PendingErrors.shift();
  ErrorBox.showModal();
  ErrorBox.querySelector('.Ok').focus();
}

// OK, Enter or Space on OK, Escape and the close box close the box; the next one follows,
// and after the last the focus goes back to the control that had it.
ErrorBox.querySelector('.Ok').addEventListener('click', () => ErrorBox.close());
ErrorBox.querySelector('.CloseBox').addEventListener('click', () => ErrorBox.close());
ErrorBox.addEventListener('close', () => {
  if (PendingErrors.length > 0) {
    ShowNextError();
    return;
  }
  const control = FocusBeforeErrors;
  FocusBeforeErrors = null;
  if (control && control.isConnected) control.focus();
});

let AboutControls = null; // the about window's elements by row name
let AboutFocus = null; // the control of the about window that last had the focus
let FocusBeforeAbout = null;

// Back at the place the build gave it (the style sheet's), wherever it was moved.
function PlaceAbout() {
  Form2.style.removeProperty('--left');
  Form2.style.removeProperty('--top');
}

// Modal over the main window. The first time the focus goes to the credits, caret at the
// start and nothing selected; afterwards to the control that last had it.
function Button3Click() {
  FocusBeforeAbout = document.activeElement;
  const remembered = AboutFocus;
  Form2.showModal();
  if (remembered) {
    remembered.focus();
    return;
  }
  const first = AboutControls.get(AboutWindow.controls.find((row) => row.tabPosition === 1).name);
  first.focus();
  if (first instanceof HTMLTextAreaElement) {
    first.setSelectionRange(0, 0);
    first.scrollTop = 0;
  }
}

function CloseAbout() {
  Form2.close();
}

Form2.addEventListener('focusin', (event) => {
  if (Form2.querySelector('.Client').contains(event.target)) AboutFocus = event.target;
});
Form2.addEventListener('close', () => {
  const control = FocusBeforeAbout;
  FocusBeforeAbout = null;
  if (control && control.isConnected) control.focus();
});
// Escape neither closes the about window nor presses "Ok": the desktop's about window is
// a plain window with no cancel button, which Escape leaves open (ui/ModalForm.h). For the
// same behaviour the page departs here from the usual modal dialog, which Escape closes.
Form2.addEventListener('keydown', (event) => {
  if (event.key === 'Escape') event.preventDefault();
});
Form2.addEventListener('cancel', (event) => event.preventDefault());
Form2.querySelector('.CloseBox').addEventListener('click', CloseAbout);

// Moved by its title bar (in the window's layout: style.css); it stays where it is left.
const TitleBar = Form2.querySelector('.TitleBar');
TitleBar.addEventListener('pointerdown', (event) => {
  if (event.button !== 0) return;
  const startX = event.clientX;
  const startY = event.clientY;
  const left = Form2.offsetLeft;
  const top = Form2.offsetTop;
  TitleBar.setPointerCapture(event.pointerId);
  const move = (moved) => {
    // The title bar stays within reach.
    const reach = TitleBar.offsetHeight;
    const x = Math.min(Math.max(left + moved.clientX - startX, reach - Form2.offsetWidth), window.innerWidth - reach);
    const y = Math.min(Math.max(top + moved.clientY - startY, 0), window.innerHeight - reach);
    Form2.style.setProperty('--left', `${x}px`);
    Form2.style.setProperty('--top', `${y}px`);
  };
  const end = () => {
    TitleBar.removeEventListener('pointermove', move);
    TitleBar.removeEventListener('pointerup', end);
    TitleBar.removeEventListener('pointercancel', end);
  };
  TitleBar.addEventListener('pointermove', move);
  TitleBar.addEventListener('pointerup', end);
  TitleBar.addEventListener('pointercancel', end);
  event.preventDefault();
});

// "Quitter": the browser closes the window where it lets a page do so (a window opened
// by a page, a tab with no history, an installed application). Elsewhere the session
// ends as the program does: the fields go back to how they start, and a notice says the
// tab can be closed, with a button that starts again. The close is asked only where the
// browser may grant it: a refused one writes a warning into the console.
function MayClose() {
  return window.opener !== null || history.length === 1 ||
    matchMedia('(display-mode: standalone), (display-mode: minimal-ui), (display-mode: fullscreen)').matches;
}

function Button1Click() {
  if (MayClose()) {
    window.close();
    if (window.closed) return;
  }
  Apply(Module.Restart());
  PendingErrors.length = 0;
  AboutFocus = null;
  PlaceAbout();
  ShowAddress();
  AddressNotice.hidden = true;
  Form1.hidden = true;
  Closed.hidden = false;
  Closed.querySelector('button').focus();
}

Closed.querySelector('button').addEventListener('click', () => {
  Closed.hidden = true;
  Form1.hidden = false;
  FirstFocus();
  ShowAddress();
});

// The field being typed in stays in sight above a phone's on-screen keyboard, which
// shrinks the visual viewport.
if (window.visualViewport) {
  window.visualViewport.addEventListener('resize', () => {
    const field = document.activeElement;
    if (!(field instanceof HTMLInputElement || field instanceof HTMLTextAreaElement)) return;
    const place = field.getBoundingClientRect();
    const view = window.visualViewport;
    if (place.top < view.offsetTop || place.bottom > view.offsetTop + view.height) {
      field.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    }
  });
}

// The first focus in the main window runs its activation; the first field in tab order
// gets the focus with its text selected.
function FirstFocus() {
  const first = document.getElementById(MainWindow.controls.find((row) => row.tabPosition === 1).name);
  first.focus();
  Apply(Module.Activate());
  first.select();
}

// The character in the address: the sixteen fields a player types are kept in the
// fragment of the page's address (its text, read and written by the module: form/
// SharedAddress.h), so that the address names the character. The fragment never leaves
// the browser: no request carries it.

// The address for the fields as they stand, in place of the current one: no history entry
// per edit. Where the fields carry no character (a field without an integer, the fields
// as they start) the address has no fragment.
function ShowAddress() {
  const fragment = Module.Address();
  if (typeof fragment !== 'string') return;
  const address = new URL(location.href);
  address.hash = fragment;
  if (address.href !== location.href) {
    history.replaceState(history.state, '', address.href);
    CopyStatus.textContent = '';
  }
  Share.hidden = Form1.hidden || fragment === '';
}

// The character of the address the page was opened with, typed into its fields and
// calculated by the module as the user would, after the first activation. An address
// the module refuses (not written by it, too long, with markup or values that are no
// integers) opens the window as it starts, with a notice below it and the fragment gone;
// the fragment's text itself is never shown.
function OpenAddress() {
  const fragment = location.hash.slice(1);
  if (fragment === '') return;
  const update = Module.OpenAddress(fragment);
  if (update === null) {
    AddressNotice.hidden = false;
    ShowAddress();
    return;
  }
  Apply(update);
  const first = document.activeElement;
  if (first instanceof HTMLInputElement && !ErrorBox.open) first.select();
  ShowAddress();
}

// The address to another application: the system's share sheet on a touch screen where the
// browser has one, else the clipboard; a line beside the button says what was done.
async function ShareAddress() {
  const address = location.href;
  CopyStatus.textContent = '';
  if (matchMedia('(pointer: coarse)').matches && typeof navigator.share === 'function') {
    try {
      await navigator.share({ title: document.title, url: address });
      return;
    } catch (error) {
      if (error.name === 'AbortError') return;
    }
  }
  try {
    await navigator.clipboard.writeText(address);
    CopyStatus.textContent = CopyStatus.dataset.copied;
  } catch {
    CopyStatus.textContent = CopyStatus.dataset.failed;
  }
}

// What a button does, chosen by its row's command.
const Commands = new Map([
  ['Quit', Button1Click],
  ['Calculate', () => Apply(Module.Calculer())],
  ['About', Button3Click],
  ['Close', CloseAbout],
]);

// The layout's two windows, each its row with its name: the main window's first, then the
// about window's, as the module lists them.
function WindowRows(layout) {
  const names = Object.keys(layout.windows);
  if (names.length !== 2) throw new Error(`The layout has ${names.length} windows, not a main window and an about window`);
  return names.map((name) => ({ name, ...layout.windows[name] }));
}

function Build() {
  [MainWindow, AboutWindow] = WindowRows(Layout);
  AdoptControls(MainWindow, Form1, '');
  Form1.addEventListener('input', (event) => {
    const field = event.target;
    if (field instanceof HTMLInputElement && !Writing) {
      Apply(Module.UserChanged(field.id, field.value));
      ShowAddress();
    }
  });
  AboutControls = AdoptControls(AboutWindow, Form2.querySelector('.Client'), `${AboutWindow.name}.`);
}

// The end of the frame being drawn: what the page has shown is painted by then.
const NextPaint = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));

async function Run(Factory, resources) {
  // The window as it opens is in the page already (web/assemble.py): the browser paints it
  // before the page's work begins. The module's code is handed to the browser first, which
  // compiles it on threads of its own meanwhile; the page then adopts the window and draws
  // its gauges from the state the module gave when the page was built; the window takes no
  // input until its own module is there and has been activated.
  const { wasmBinary } = resources;
  const made = Factory(wasmBinary ? { wasmBinary } : {});
  made.catch(() => {}); // its failure is Run's, once awaited below
  await NextPaint();
  Layout = resources.layout;
  Build();
  Form1.inert = true;
  // The gauges' texts are drawn in the window's font (the style sheet's), so it comes
  // first. Without it the page still works, in the browser's sans-serif face.
  await document.fonts.load(`${Layout.fontPixelSize}px "${FontFamily}"`).catch((error) => {
    console.warn('The page font did not load:', error);
  });
  for (const update of Layout.opening) Apply(update);
  Module = new TModule(await made);
  Apply(Module.Restart());
  Form1.inert = false;
  FirstFocus();
  OpenAddress();
  // Another fragment entered in the address bar opens its character as a new start. The
  // page's own changes of the address (replaceState) fire no hashchange.
  window.addEventListener('hashchange', () => location.reload());
  CopyAddress.addEventListener('click', ShareAddress);
}

// Starts the page with the module's factory and its resources: `layout`, both windows'
// rows and the main window's opening state as the module gave them when the page was
// built (controls.json), and `wasmBinary`, the module's code when it is not a file
// beside the module. window.puissanceReady settles when the page is ready for the user.
export function Start(Factory, resources) {
  const ready = Run(Factory, resources);
  window.puissanceReady = ready;
  ready.catch((error) => {
    Form1.hidden = true;
    Share.hidden = true;
    document.getElementById('LoadFailure').hidden = false;
    console.error(error);
  });
}
