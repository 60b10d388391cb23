// The gauges, drawn in their canvases from their values and texts (SetGauge) with the
// glyphs the build made (Layout.gaugeGlyphs, window.js). Nothing else draws in them.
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
