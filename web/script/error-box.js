// The error box: the module's messages (ShowErrors, from Apply), one box after the other,
// modal over the windows.
const ErrorBox = document.getElementById('ErrorBox');
KeepTabInside(ErrorBox);

const PendingErrors = [];
let FocusBeforeErrors = null;

function ShowErrors(messages) {
  if (messages.length === 0) return;
  if (!ErrorBox.open && PendingErrors.length === 0) FocusBeforeErrors = document.activeElement;
  PendingErrors.push(...messages);
  if (!ErrorBox.open) ShowNextError();
}

// The messages not shown yet dropped: the session ends ("Quitter").
function ForgetErrors() {
  PendingErrors.length = 0;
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
