// The about window (the command About): modal over the main window, moved by its title
// bar. Its controls are adopted with the main window's (Build).
const Form2 = document.querySelector('.AboutWindow');
KeepTabInside(Form2);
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

// As it first opens, at its place and with the focus on the credits: the session ends
// ("Quitter").
function ForgetAbout() {
  AboutFocus = null;
  PlaceAbout();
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
  if (IsKey(event, 'Escape')) event.preventDefault();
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
