// The page's script: both windows, which the build writes into the page from the module's
// rows (web/assemble.py), adopted and wired, and texts, colours, gauge values and focus
// moved between the document and the module. Every text, place, colour and rule of the
// windows and every error message comes from the module (web/Page.cpp, form/PageData.h);
// nothing is computed here but the drawing of the gauges. The page has French texts of its
// own, in web/index.html: the notice that the session has ended (after "Quitter") with its
// button, the notice that the module could not be loaded, the error box's "OK" and the
// close boxes' name, and, below the window, the button that copies the page's address and
// the notice of an address it could not open.
//
// The script is written in parts, one job each, which the build joins in the order that
// web/CMakeLists.txt lists (page_script) into one module: the site's main.js, and the
// middle of the single file's module script. The parts share that module's scope: a part
// uses what another declares without importing it. Its statements at the top level run in
// that order, so they use only what the parts before declare; its functions run once the
// whole script has, and use any part's names. This first part holds what they all share:
// the module and the rows once the page has them, the main window's element, the adoption
// of the controls, the updates and the focus.

let Module = null; // the module's entry points (module.js, TModule) once it is made
let Layout = null; // both windows' rows and the opening state (controls.json)
let MainWindow = null; // the main window's row of the layout, with its name
let AboutWindow = null; // the about window's
// The main window's element, whose id is its window's name (the build's).
const Form1 = document.querySelector('.MainWindow');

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

let Writing = false; // a text of the module's is going into the focused field
// The last text written into the field being typed in as an edit of the browser's, by
// field, and whether it is what the field shows since, undo having come back to it
// (`standing`).
const Answers = new Map(); // field -> {text, standing}

// A field's new text. Only a different text is written. Into the field the user is
// typing in (an emptied field that becomes "0") it goes as an edit of the browser's, so
// that the field's undo history stays whole; into the others by their value.
function WriteText(field, text) {
  if (field.value === text) return;
  Answers.delete(field);
  if (field === document.activeElement && !field.readOnly) {
    Writing = true;
    try {
      field.select();
      if (document.execCommand('insertText', false, text) && field.value === text) {
        Answers.set(field, { text, standing: true });
        return;
      }
    } finally {
      Writing = false;
    }
  }
  field.value = text;
}

// Undo stops at the text the module wrote into the field being typed in, while the field
// shows it: it answers the user's edit before it, which undoing it would only bring back,
// and the module would answer alike (the "0" of an emptied field comes back). The engines
// disagree on where that edit goes on the undo stack, which is why it is not left to
// them: written during the user's edit's input event, it goes above that edit in
// Chromium but below it in WebKit, where undo then put the cut text back beside the "0".
// The user's edits after it are undone as usual, back to it.
Form1.addEventListener('beforeinput', (event) => {
  const answer = Answers.get(event.target);
  if (Writing || !answer) return;
  if (event.inputType === 'historyUndo' && answer.standing && event.target.value === answer.text) {
    event.preventDefault();
    return;
  }
  answer.standing = false;
});
Form1.addEventListener('input', (event) => {
  const answer = Answers.get(event.target);
  if (Writing || !answer) return;
  if (event.inputType === 'historyUndo' && event.target.value === answer.text) answer.standing = true;
});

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

// Whether a key event is of the named key (Tab, Escape), by the character it gives or
// by the key itself: WebKitGTK gives Shift+Tab's key as "Unidentified" (the keyboard
// sends it as another key, ISO_Left_Tab), with its code still "Tab". These keys have the
// same code on every keyboard layout.
function IsKey(event, name) {
  return event.key === name || event.code === name;
}

// Tab and Shift+Tab go round a box's own controls, as in a window of its own: past the
// last one to the first, before the first one to the last.
function KeepTabInside(dialog) {
  dialog.addEventListener('keydown', (event) => {
    if (!IsKey(event, 'Tab') || event.altKey || event.ctrlKey || event.metaKey) return;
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

// A click beside the controls (a label, a group, a gauge, the window's background, the
// main window behind a box, a close box) leaves the focus where it is, as in a window.
// The error box's text can still be selected.
document.addEventListener('mousedown', (event) => {
  const target = event.target instanceof Element ? event.target : null;
  if (target && target.closest('input, textarea, button:not(.CloseBox), .Message')) return;
  event.preventDefault();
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

