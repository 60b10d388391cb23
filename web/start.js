// The page served as separate files: the module is a file beside this one.
import Puissance from './Puissance.mjs';
import Layout from './layout.js';
import { Start } from './main.js';

Start(Puissance, { layout: Layout });

// Once the page is ready, the service worker that keeps the site's files for use with no
// network (sw.js), where the browser has service workers (an https: or loopback address).
if ('serviceWorker' in navigator) {
  window.puissanceReady
    .then(() => navigator.serviceWorker.register('sw.js'))
    .catch((error) => console.warn('The page will not start without a network:', error));
}
