// The page served as separate files: the module and the font are files beside this one.
import Puissance from './Puissance.mjs';
import { Start } from './main.js';

Start(Puissance, { font: `url("${new URL('DejaVuSansCondensed-Latin.woff', import.meta.url).href}")` });
