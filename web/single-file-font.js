// The single file's window font, ready before the window's first layout: a classic
// script in the page's head, after its style sheet (web/assemble.py puts it there). The
// style sheet carries the font as a data: address, which the browser reads only once that
// layout asks for it, and with display "block" no text shows until it has: a face made
// from the same bytes here is ready at once, and takes the place of the style sheet's.
(() => {
  const sheet = document.styleSheets[0];
  for (let k = 0; k < sheet.cssRules.length; ++k) {
    const rule = sheet.cssRules[k];
    const data = rule instanceof CSSFontFaceRule && /base64,([A-Za-z0-9+/=]+)/.exec(rule.style.getPropertyValue('src'));
    if (!data) continue;
    try {
      const bytes = Uint8Array.fromBase64 ? Uint8Array.fromBase64(data[1]) : Uint8Array.from(atob(data[1]), (c) => c.charCodeAt(0));
      const family = rule.style.getPropertyValue('font-family').replace(/^"|"$/g, '');
      const face = new FontFace(family, bytes, { display: 'block' });
      if (face.status !== 'loaded') return;
      document.fonts.add(face);
      sheet.deleteRule(k);
    } catch (error) {
      console.warn('The page font is read with the style sheet:', error);
    }
    return;
  }
})();
