// The session: its start (Start, the part's one export, which the page's start script
// calls), the commands of the windows' buttons, and its end ("Quitter").

// The family of the window's font, as the style sheet names it (web/style.css).
const FontFamily = 'DejaVu Sans Condensed Latin';
// The notice that the session has ended, with its button that starts again.
const Closed = document.getElementById('Closed');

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
  ForgetErrors();
  ForgetAbout();
  ForgetAddress();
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
  WatchAddress();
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
