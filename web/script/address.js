// The character in the address: the sixteen fields a player types are kept in the
// fragment of the page's address (its text, read and written by the module: form/
// SharedAddress.h), so that the address names the character. The fragment never leaves
// the browser: no request carries it. Below the window, the button that copies the
// address once the fields carry a character, and the notice of an address refused.
const Share = document.getElementById('Share');
const CopyAddress = document.getElementById('CopyAddress');
const CopyStatus = document.getElementById('CopyStatus');
const AddressNotice = document.getElementById('AddressNotice');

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

// The session ends ("Quitter"): the address of the fields as they start, which carry no
// character, and no notice.
function ForgetAddress() {
  ShowAddress();
  AddressNotice.hidden = true;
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

// Once the page is ready: another fragment entered in the address bar opens its character
// as a new start (the page's own changes of the address, by replaceState, fire no
// hashchange), and the button copies the address.
function WatchAddress() {
  window.addEventListener('hashchange', () => location.reload());
  CopyAddress.addEventListener('click', ShareAddress);
}
