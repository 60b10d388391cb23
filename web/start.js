// The page served as separate files: the module and the font are files beside this one.
import Puissance from './Puissance.mjs';
import Layout from './layout.js';
import { Start } from './main.js';

Start(Puissance, { layout: Layout, font: `url("${new URL('DejaVuSansCondensed-Latin.woff', import.meta.url).href}")` });
