#!/usr/bin/python3
"""Writes the page twice from the same sources:

  OUT/site/         index.html, style.css, start.js, main.js, layout.js (the windows'
                    rows), the module (.mjs and .wasm), the font, the manifest, the
                    icon and the service worker that keeps them all (service_worker.py):
                    for a web server;
  OUT/puissance.html  the same page in one file, which opens from disk (file:) with no
                    server: the style (with the font in base64), a short script that
                    makes the font ready before the first layout (single-file-font.js),
                    the module's code in base64 and the rows in JSON as data blocks, and
                    one module script made of the module's loader, main.js and
                    single-file-start.js; the scripts are allowed by their hashes in the
                    content security policy.

main.js, the page's script, is joined from its parts (web/script/), given with --script
in the order web/CMakeLists.txt lists them: one module in both copies, so that the site
asks for one file and the single file inlines the same text. Node.js checks the single
file's module script before it is written (--node): two parts that declare the same name
fail the build, not the page.

The title and the manifest's names come from the windows' rows (controls.json), and so
does the main window as it opens (its opening state), written into both pages' HTML with
its places as CSS rules of its elements' ids, so that the browser paints it before the
page's script runs; main.js adopts those elements.
"""
import argparse
import base64
import hashlib
from html import escape
import json
import os
import re
import shutil
import subprocess
import urllib.parse

import gauge_glyphs
import service_worker

FONT_FILE = "DejaVuSansCondensed-Latin.woff2"
FONT_TYPE = "font/woff2"
FONT_FORMAT = 'format("woff2")'
ICON_FILE = "puissance.svg"
MANIFEST_FILE = "manifest.webmanifest"
LAYOUT_FILE = "layout.js"

# What every copy allows: its own files, WebAssembly compiled from bytes, nothing else.
SITE_POLICY = ("default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; img-src 'self' data:; "
               "base-uri 'none'; form-action 'none'")


def read(path, mode="r"):
    with open(path, mode) as file:
        return file.read()


def write(path, content):
    with open(path, "wb" if isinstance(content, bytes) else "w") as file:
        file.write(content)


def digest(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode() + "'"


def attribute(text):
    """`text` for an attribute value between double quotes."""
    return escape(text, quote=False).replace('"', "&quot;")


def replace_once(text, old, new):
    if text.count(old) != 1:
        raise SystemExit(f"assemble.py: expected {old!r} once")
    return text.replace(old, new)


def replace_marker(text, marker, new):
    """Every `marker` of a template replaced; a template without it is refused."""
    if marker not in text:
        raise SystemExit(f"assemble.py: no {marker} in the template")
    return text.replace(marker, new)


def main_window(layout):
    """The main window's row: the first of the layout's windows, as the module lists them."""
    return next(iter(layout["windows"].values()))


def main_window_name(layout):
    return next(iter(layout["windows"]))


def about_window(layout):
    """The about window's name and row: the second and last of the layout's windows."""
    windows = list(layout["windows"].items())
    if len(windows) != 2:
        raise SystemExit(f"assemble.py: the layout has {len(windows)} windows, not a main window and an about window")
    return windows[1]


def opened_rows(layout):
    """The main window's rows with the texts, colours and gauge values its opening state
    gives them (the module's first update and first activation, as main.js applies them)."""
    rows = {row["name"]: dict(row) for row in main_window(layout)["controls"]}
    for update in layout["opening"]:
        for change in update["changed"]:
            row = rows[change["name"]]
            row["text"] = change["text"]
            if "value" in change:
                row["value"] = change["value"]
            if "color" in change:
                row["color"] = change["color"]
    return list(rows.values())


def element_id(name):
    if not re.fullmatch(r"[A-Za-z][A-Za-z0-9_]*(\.[A-Za-z][A-Za-z0-9_]*)?", name):
        raise SystemExit(f"assemble.py: {name!r} is not a plain name for an id and a selector")
    return name


def id_selector(name):
    """The selector of the element whose id is `name`; the dot of an about window's
    control's id escaped."""
    return "#" + element_id(name).replace(".", "\\.")


def controls_markup(window, rows, prefix=""):
    """A window's controls in the rows' order (the tab order) in their parents; each
    element's id is its row's name after `prefix`."""
    children = {}
    for row in rows:
        children.setdefault(row["parent"], []).append(row)

    def control(row):
        kind = row["kind"]
        text = escape(row["text"], quote=False)
        attributes = f' id="{element_id(prefix + row["name"])}"'
        if row["accessibleName"] is not None:
            attributes += f' aria-label="{attribute(row["accessibleName"])}"'
        inner = "".join(control(child) for child in children.get(row["name"], []))
        if kind == "GroupBox":
            return (f'<div role="group"{attributes} class="GroupBox"><div class="Frame"></div>'
                    f'<span class="Caption" aria-hidden="true">{text}</span>{inner}</div>')
        if kind == "Label" and row["wrapped"]:
            # Its lines as the rows break it, one text line each (style.css keeps the
            # line breaks and wraps nothing).
            lines = "\n".join(escape(line, quote=False) for line in row["lines"])
            return f'<div{attributes} class="Wrapped Label">{lines}</div>'
        if kind == "Label":
            return f'<div{attributes} class="Label">{text}</div>'
        if kind == "Edit":
            # A text keyboard, which has the minus sign on every phone. Enter in a field
            # presses nothing (the window has no default button): the key says "done".
            # Its colour by name (data-color), as main.js writes it: style.css maps each name.
            readonly = " readonly" if row["readOnly"] else ""
            colour = f' data-color="{attribute(row["color"])}"' if row.get("color") else ""
            return (f'<input type="text" enterkeyhint="done" autocomplete="off" spellcheck="false" '
                    f'value="{attribute(row["text"])}"{readonly}{attributes}{colour} class="Edit">')
        if kind == "Memo":
            readonly = " readonly" if row["readOnly"] else ""
            return f'<textarea{readonly} spellcheck="false"{attributes} class="Memo">{text}</textarea>'
        if kind == "Gauge":
            value = f' aria-valuenow="{row["value"]}" aria-valuetext="{attribute(row["text"])}"' if "value" in row else ""
            return (f'<canvas role="progressbar" aria-valuemin="0" aria-valuemax="100"{value}'
                    f'{attributes} class="Gauge"></canvas>')
        if kind == "Button":
            return f'<button type="button"{attributes} class="Button">{text}</button>'
        raise SystemExit(f"assemble.py: unknown control kind {kind}")

    return "".join(control(row) for row in children.get(None, []))


def window_markup(layout):
    """The main window as it opens: written into the page so that the browser paints it
    before any script runs; main.js adopts these elements. It takes no input (inert)
    until the module is ready."""
    name = main_window_name(layout)
    return f'<div class="MainWindow" id="{element_id(name)}" inert>{controls_markup(main_window(layout), opened_rows(layout))}</div>'


def about_markup(layout):
    """The about window's name (its element's id), its caption and its controls, whose
    ids begin with the window's name, as its controls' names are those of the main
    window's controls too."""
    name, window = about_window(layout)
    return {
        "@ABOUT_NAME@": element_id(name),
        "@ABOUT_CAPTION@": escape(window["caption"], quote=False),
        "@ABOUT_CONTROLS@": controls_markup(window, window["controls"], name + "."),
    }


def gauge_text_picture(layout, row):
    """A gauge's text as it opens, black, with the gauges' glyphs (gauge_glyphs.py) at
    ratios 1 and 2 (the browser takes the one nearest its own): a picture for the gauge's
    background, which shows until the script first draws the gauge over it (at the
    opening value no bar lies under the text)."""
    def url(ratio):
        svg = gauge_glyphs.svg_picture(layout["gaugeGlyphs"], row["text"], row["width"], row["height"], ratio)
        return 'url("data:image/svg+xml,' + urllib.parse.quote(svg, safe="'/=:, ") + '")'
    return f"{url(1)};background-image:image-set({url(1)} 1x,{url(2)} 2x)"


GRID_COLUMNS = {"labels": "min-content", "field": "var(--field-width)", "fill": "minmax(0, 1fr)"}


def colour_properties(layout):
    """Each named colour as a custom property of the root, --clGreen: rgb(0, 128, 0): put
    before the style sheet, whose dark scheme gives some of them other values."""
    properties = ";".join(f"--{name}:{css}" for name, css in layout["colors"].items())
    return f"/* The named colours, from the rows (written by the build). */\n:root{{{properties}}}\n"


def window_places(layout):
    """Both windows' rows as custom properties of their elements' ids, which the style
    sheet's two layouts take from (a page whose policy allows no style attributes): each
    window's size (the main window's its controls' extent, the about window's its outer
    size, at its place from the main window's corner), each control's place and size and
    its cell of the one-column grid, a group's columns; and as properties themselves the
    opening colours and the gauges' opening texts."""
    name, window = main_window_name(layout), main_window(layout)
    about_name, about = about_window(layout)
    rules = [
        f":root{{--font-size:{layout['fontPixelSize']}px;--line-height:{layout['textHeight']}px;"
        f"--frame-top:{layout['groupFrameTop']}px}}",
        *(f'.Edit[data-color="{name}"]{{color:var(--{name})}}' for name in layout["colors"]),
        f"{id_selector(name)}{{--width:{window['extentRight']}px;--height:{window['extentBottom']}px}}",
        f"{id_selector(about_name)}{{--left:{about['left']}px;--top:{about['top']}px;"
        f"--width:{about['width']}px;--height:{about['height']}px}}",
    ]
    cells = {}
    for group, grid in window["grid"].items():
        rules.append(f"{id_selector(group)}{{--columns:{' '.join(GRID_COLUMNS[column] for column in grid['columns'])}}}")
        cells.update(grid["cells"])
    for prefix, rows in (("", opened_rows(layout)), (about_name + ".", about["controls"])):
        for row in rows:
            properties = [f"--left:{row['left']}px", f"--top:{row['top']}px", f"--width:{row['width']}px",
                          f"--height:{row['height']}px"]
            if prefix == "" and row["name"] in cells:
                line, first, end = cells[row["name"]]
                properties += [f"--grid-row:{line}", f"--grid-column:{first} / {end}"]
            if row.get("color") and row["kind"] == "Gauge":
                properties.append(f"color:{row['color']}")
            if row["kind"] == "Gauge" and row.get("value") == 0 and row.get("text"):
                properties.append(f"background-image:{gauge_text_picture(layout, row)}")
            rules.append(f"{id_selector(prefix + row['name'])}{{{';'.join(properties)}}}")
    return "\n/* The windows' rows, for the layouts above (written by the build). */\n" + "\n".join(rules) + "\n"


def manifest(layout, icon_src, version, start=None):
    """The site's manifest; `version`, the release's (CHANGELOG.md), is no member browsers
    read, but it tells which release a site on a server is."""
    title = layout["applicationTitle"]
    places = {"id": start, "start_url": start, "scope": start} if start else {}
    return {
        **places,
        "name": title,
        "short_name": title,
        "description": main_window(layout)["caption"],
        "lang": "fr",
        "display": "standalone",
        "icons": [{"src": icon_src, "sizes": "any", "type": "image/svg+xml", "purpose": "any"}],
        "version": version,
    }


def preloads(module_name, wasm_name):
    """What the site's start script (start.js, at the end of the page) imports and what the
    module then fetches, asked for from the page's head: the page no longer waits for one
    request to learn of the next. The module's code is fetched as the loader fetches it
    (a same-origin fetch() in CORS mode), so that the loader's request finds it."""
    modules = "".join(f'<link rel="modulepreload" href="{attribute(name)}">\n'
                      for name in ("start.js", "main.js", LAYOUT_FILE, module_name))
    return modules + f'<link rel="preload" href="{attribute(wasm_name)}" as="fetch" type="application/wasm" crossorigin>'


def joined_script(paths):
    """The page's script, main.js: its parts one after the other in the order given, in one
    module's scope, each after a line naming it."""
    parts = [f"// {os.path.basename(os.path.dirname(path))}/{os.path.basename(path)}\n{read(path).strip()}\n"
             for path in paths]
    return ("// The page's script, joined by the build (web/assemble.py) from its parts in order.\n\n"
            + "\n".join(parts))


def check_module(node, script):
    """`script` parsed by Node.js as a module, not run: a syntax error, or a name declared
    twice in the module's scope, stops the build with Node.js's message."""
    result = subprocess.run([node, "--input-type=module", "--check"], input=script, text=True,
                            capture_output=True)
    if result.returncode != 0:
        raise SystemExit("assemble.py: the single file's module script does not parse:\n" + result.stderr)


def page(template, layout, policy, manifest_href, icon_href, style, script, font_script=""):
    html = template
    for key, value in {
        "@POLICY@": attribute(policy),
        "@TITLE@": escape(main_window(layout)["caption"], quote=False),
        # Only the site links a manifest: a page opened from disk is never installed, and a
        # data: manifest would need a policy directive some engines do not know.
        "@MANIFEST@": f'<link rel="manifest" href="{attribute(manifest_href)}">\n' if manifest_href else "",
        "@ICON@": attribute(icon_href),
        "@STYLE@": style,
        "@FONT_SCRIPT@": font_script,
        "@MAIN_WINDOW@": window_markup(layout),
        **about_markup(layout),
        "@APPLICATION_TITLE@": escape(layout["applicationTitle"], quote=False),
        "@SCRIPT@": script,
    }.items():
        html = replace_marker(html, key, value)
    return html


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for name in ("sources", "icon", "module", "font", "layout", "glyphs", "out", "node", "version"):
        parser.add_argument(f"--{name}", required=True)
    parser.add_argument("--script", nargs="+", required=True, help="the parts of main.js, in order")
    args = parser.parse_args()

    # The release the page belongs to, for whoever keeps a copy of it.
    template = replace_marker(read(os.path.join(args.sources, "index.html")), "@VERSION@", args.version)
    main_js = joined_script(args.script)
    module_js = read(args.module)
    module_name = os.path.basename(args.module)
    wasm_path = os.path.splitext(args.module)[0] + ".wasm"
    layout = json.loads(read(args.layout))
    # The gauges' glyphs (gauge_glyphs.py) go to main.js with the rows.
    layout["gaugeGlyphs"] = json.loads(read(args.glyphs))
    # The width below which the page takes the one-column layout: the controls side by side.
    style_source = colour_properties(layout) + replace_marker(
        read(os.path.join(args.sources, "style.css")), "@CONTROLS_WIDTH@",
        str(main_window(layout)["controlsWidth"])) + window_places(layout)
    style = replace_once(style_source, "@FONT_SOURCE@", f'url("{FONT_FILE}") {FONT_FORMAT}')
    icon = read(args.icon, "rb")

    # The site: the sources as they are, beside the module, the font and the icon.
    site = os.path.join(args.out, "site")
    # Made anew: a file an earlier build wrote and this one does not (a font of another
    # format) would stay on the server and in the service worker's list.
    shutil.rmtree(site, ignore_errors=True)
    os.makedirs(site)
    write(os.path.join(site, "style.css"), style)
    write(os.path.join(site, "main.js"), main_js)
    shutil.copyfile(os.path.join(args.sources, "start.js"), os.path.join(site, "start.js"))
    shutil.copyfile(args.module, os.path.join(site, module_name))
    shutil.copyfile(wasm_path, os.path.join(site, os.path.basename(wasm_path)))
    shutil.copyfile(args.font, os.path.join(site, FONT_FILE))
    write(os.path.join(site, ICON_FILE), icon)
    write(os.path.join(site, LAYOUT_FILE), "// Both windows' rows as the module gives them, and the main window's opening state.\n"
          "export default "
          + json.dumps(layout, ensure_ascii=False, separators=(",", ":")) + ";\n")
    write(os.path.join(site, MANIFEST_FILE), json.dumps(manifest(layout, ICON_FILE, args.version, "./"), ensure_ascii=False, indent=2) + "\n")
    write(os.path.join(site, "index.html"), page(
        template, layout, SITE_POLICY, MANIFEST_FILE, ICON_FILE,
        '<link rel="stylesheet" href="style.css">\n'
        f'<link rel="preload" href="{FONT_FILE}" as="font" type="{FONT_TYPE}" crossorigin>\n'
        + preloads(module_name, os.path.basename(wasm_path)),
        '<script type="module" src="start.js"></script>'))
    service_worker.write(site, os.path.join(args.sources, "sw.js"))

    # One file: one module script, the module's loader, main.js and the single file's
    # start (single-file-start.js) one after the other, their exports unused; the
    # module's code and the rows in data blocks beside it, which the browser's script
    # compiler never reads: the start decodes them when the page needs them.
    factory = os.path.splitext(module_name)[0]
    if not module_js.rstrip().endswith(f"\nexport default {factory};"):
        raise SystemExit(f"assemble.py: the module does not end with its default export, {factory}")
    start_js = read(os.path.join(args.sources, "single-file-start.js"))
    if f"Start({factory}," not in start_js:
        raise SystemExit(f"assemble.py: single-file-start.js does not start the page with {factory}")
    blocks = {
        "application/octet-stream": ("PuissanceWasm", base64.b64encode(read(wasm_path, "rb")).decode()),
        "application/json": ("PuissanceLayout", json.dumps(layout, ensure_ascii=False, separators=(",", ":"))),
    }
    data = "".join(f'<script type="{kind}" id="{name}">{text}</script>\n' for kind, (name, text) in blocks.items())
    script = "\n".join([module_js.rstrip(), main_js.rstrip(), start_js])
    check_module(args.node, script)
    font_script = read(os.path.join(args.sources, "single-file-font.js"))
    style = replace_once(style_source, "@FONT_SOURCE@", f'url("data:{FONT_TYPE};base64,'
                         + base64.b64encode(read(args.font, "rb")).decode() + f'") {FONT_FORMAT}')
    if any(marker in text.lower() for text in (script, font_script, *(text for _, text in blocks.values()))
           for marker in ("</script", "<!--")) \
            or "</style" in style.lower():
        raise SystemExit("assemble.py: an inline text would end its element early")
    icon_href = "data:image/svg+xml;base64," + base64.b64encode(icon).decode()
    policy = (f"default-src 'self'; script-src 'self' 'wasm-unsafe-eval' {digest(script)} {digest(font_script)}; "
              f"style-src 'self' {digest(style)}; img-src 'self' data:; font-src 'self' data:; "
              "base-uri 'none'; form-action 'none'")
    write(os.path.join(args.out, "puissance.html"), page(
        template, layout, policy, None, icon_href,
        f"<style>{style}</style>", data + f'<script type="module">{script}</script>', f"<script>{font_script}</script>"))


if __name__ == "__main__":
    main()
