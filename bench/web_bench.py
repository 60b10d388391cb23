#!/usr/bin/python3
"""Figures of the web page, measured in Debian's headless Chromium (tests/support/python/devtools.py):

  * size: the self-contained page (puissance.html) compressed by gzip -9 (the test
    Web.PageSize, tests/web/page_size_test.py, holds it to its limit); the site's
    files too, for comparison;
  * first paint: from navigation to the paint of the filled window: the last of the
    main window's texts and pictures to be painted, as Element Timing reports them (the
    probe below marks each element as the parser adds it). The build writes the window
    as it opens into the page, which the browser paints before any script runs; its
    texts wait for the window's font (the style sheet's, display "block"), so a paint
    without them does not count. Against a plain HTML page with the same controls at
    the same places, no script and the browser's own font, alternately, in the same
    browser: the single file and the plain page opened from disk, then the site and the
    plain page served by one loopback server; the median of each and their ratio (target: at
    most 1.2); and when the page is ready for input (the first frame after
    window.puissanceReady resolves; target: at most 1.5 times the plain page's paint);
  * "Calculer": the time of one press after the first, on the worked example typed with
    real keys: `button.click()` dispatched in the page, timed with performance.now(), the
    median of 100 (target: under 1 ms).

These are figures, not tests: the script fails only when it cannot measure.

Usage: web_bench.py WEB_DIR [--runs N] [--clicks N]
  WEB_DIR holds puissance.html, site/ and controls.json (build-web/web).
"""

import argparse
import html
import json
import os
import statistics
import sys
import tempfile

from page_size_test import SIZE_LIMIT, gzip_size

# Records, in every document, when window.puissanceReady resolves and when the frame
# after it starts (the page sets the property once its module has run), and asks for the
# paint time of every element (Element Timing) as the parser adds it.
READY_PROBE = """
(() => {
  new MutationObserver((records) => {
    for (const record of records)
      for (const node of record.addedNodes)
        if (node instanceof Element) {
          node.setAttribute('elementtiming', '');
          for (const child of node.querySelectorAll('*')) child.setAttribute('elementtiming', '');
        }
  }).observe(document, { childList: true, subtree: true });
  window.puissanceBenchPaints = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.puissanceBenchPaints.push([entry.element && entry.element.id, entry.renderTime || entry.loadTime, entry.element]);
  }).observe({ type: 'element', buffered: true });
  let ready;
  Object.defineProperty(window, 'puissanceReady', {
    configurable: true,
    get() { return ready; },
    set(promise) {
      ready = promise;
      Promise.resolve(promise).then(() => {
        window.puissanceBenchReady = performance.now();
        requestAnimationFrame(() => { window.puissanceBenchFrame = performance.now(); });
      });
    },
  });
})();
"""


def sizes(web_dir):
    page = os.path.join(web_dir, "puissance.html")
    compressed = gzip_size(page)
    print(f"size: puissance.html {os.path.getsize(page):,} bytes, {compressed:,} after gzip -9 "
          f"({compressed / SIZE_LIMIT:.0%} of the limit)")
    site = os.path.join(web_dir, "site")
    if os.path.isdir(site):
        for name in sorted(os.listdir(site)):
            path = os.path.join(site, name)
            if os.path.isfile(path):
                print(f"  site/{name}: {os.path.getsize(path):,} bytes, {gzip_size(path):,} after gzip -9")


def reference_page(layout):
    """A plain HTML page with the main window's controls at their rows' places, no script."""
    main_name, main = next(iter(layout["windows"].items()))  # the main window comes first
    by_parent = {}
    for row in main["controls"]:
        by_parent.setdefault(row["parent"], []).append(row)

    def place(row):
        return f"position:absolute;left:{row['left']}px;top:{row['top']}px;width:{row['width']}px;height:{row['height']}px"

    def element(row):
        text = html.escape(row["text"])
        name = html.escape(row["accessibleName"] or "", quote=True)
        kind = row["kind"]
        if kind == "GroupBox":
            children = "".join(element(child) for child in by_parent.get(row["name"], []))
            return (f'<fieldset id="{row["name"]}" style="{place(row)};margin:0;padding:0;border:1px solid #888">'
                    f'<legend>{text}</legend>{children}</fieldset>')
        if kind == "Label":
            return f'<span id="{row["name"]}" style="{place(row)};white-space:nowrap">{text}</span>'
        if kind == "Edit":
            readonly = " readonly" if row["readOnly"] else ""
            return f'<input id="{row["name"]}" aria-label="{name}" value="{text}"{readonly} style="{place(row)}">'
        if kind == "Gauge":
            return (f'<div id="{row["name"]}" role="progressbar" aria-label="{name}" aria-valuenow="0" '
                    f'style="{place(row)};border:1px solid #000;background:#fff;text-align:center">0%</div>')
        if kind == "Button":
            return f'<button id="{row["name"]}" style="{place(row)}">{text}</button>'
        return ""

    body = "".join(element(row) for row in by_parent.get(None, []))
    return (f'<!DOCTYPE html><html lang="fr"><head><meta charset="utf-8"><title>{html.escape(main["caption"])}</title>'
            # No icon to ask the server for.
            f'<link rel="icon" href="data:,"></head><body style="margin:0;font:11px sans-serif"><div id="{main_name}" style="position:relative;'
            f'width:{main["extentRight"]}px;height:{main["extentBottom"]}px;background:#f0f0f0">{body}</div></body></html>')


def window_painted(page, window_name, kind):
    """When the last of the main window's texts and pictures was painted (ms from
    navigation), once a frame has passed with nothing new."""
    from testing import wait_for

    probe = f"""(() => {{ const w = document.getElementById({json.dumps(window_name)});
        const t = window.puissanceBenchPaints.filter(p => p[2] && w && w.contains(p[2])).map(p => p[1]);
        return t.length ? [t.length, Math.max(...t)] : null; }})()"""
    seen = None
    while True:
        now = wait_for(lambda: page.evaluate(probe), 10, f"the window's paints in {kind}")
        if now == seen:
            return now[1]
        seen = now
        page.evaluate("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))", await_promise=True)


def first_paints(web_dir, layout, runs):
    """Both copies of the page against the plain page: the single file and the plain page
    opened from disk, then the site and the plain page served over http://127.0.0.1 by the
    same server (the site's service worker bypassed, so that both come from the server)."""
    from devtools import Chromium, Site

    with tempfile.TemporaryDirectory(prefix="puissance-bench-") as folder:
        reference = os.path.join(folder, "reference.html")
        with open(reference, "w", encoding="utf-8") as out:
            out.write(reference_page(layout))
        with Chromium() as browser:
            page = browser.new_page()
            page.send("Page.addScriptToEvaluateOnNewDocument", {"source": READY_PROBE})
            page.send("Network.setBypassServiceWorker", {"bypass": True})
            paint_ratios(page, layout, runs, "the single file opened from disk",
                         "file://" + os.path.abspath(os.path.join(web_dir, "puissance.html")), "file://" + reference)
            with Site(os.path.join(web_dir, "site"), {"/reference.html": reference}) as site:
                paint_ratios(page, layout, runs, "the site over http://127.0.0.1",
                             site.origin + "/index.html", site.origin + "/reference.html")
            page.check_faults()


def paint_ratios(page, layout, runs, what, page_url, reference_url):
    from testing import TestFailure, wait_for

    times = {"page": [], "page first contentful paint": [], "page interactive": [], "page ready": [],
             "page DOMContentLoaded": [], "reference": []}
    window_name = next(iter(layout["windows"]))
    for run in range(runs + 1):  # the first round warms the browser up
        for kind, url in (("reference", reference_url), ("page", page_url)):
            page.open(url, ready=kind == "page")
            fcp = wait_for(lambda: page.evaluate(
                "(performance.getEntriesByName('first-contentful-paint')[0] || {}).startTime"),
                10, f"the first contentful paint of {kind}")
            painted = window_painted(page, window_name, kind)
            if kind == "page":
                frame = wait_for(lambda: page.evaluate("window.puissanceBenchFrame"), 10,
                                 "the first frame after puissanceReady")
                if run:
                    times["page"].append(painted)
                    times["page first contentful paint"].append(fcp)
                    times["page interactive"].append(frame)
                    times["page ready"].append(page.evaluate("window.puissanceBenchReady"))
                    times["page DOMContentLoaded"].append(page.evaluate(
                        "performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd"))
            elif run:
                times["reference"].append(painted)
    if not times["page"]:
        raise TestFailure("no run measured")
    medians = {kind: statistics.median(values) for kind, values in times.items()}
    print(f"first paint of {what}, over {runs} alternate runs (median, ms from navigation):")
    print(f"  the page, filled window (its texts and pictures painted): {medians['page']:.1f} ms "
          f"(first contentful paint {medians['page first contentful paint']:.1f} ms; DOMContentLoaded "
          f"{medians['page DOMContentLoaded']:.1f} ms; puissanceReady {medians['page ready']:.1f} ms, "
          f"the first frame after it {medians['page interactive']:.1f} ms)")
    # The browser draws frames at the display's rate (60 Hz: every 16.7 ms); a page ready
    # between two frames shows it at the next one. Ready while a frame is already due (its
    # work ran past the frame's start), it shows it at once.
    waits = sorted(frame - ready for frame, ready in zip(times["page interactive"], times["page ready"]))
    due = sum(1 for wait in waits if wait < 2)
    print(f"  from puissanceReady to its frame: median {statistics.median(waits):.1f} ms, {waits[0]:.1f} to "
          f"{waits[-1]:.1f}; a frame already due in {due} of {len(waits)} runs, else the next frame")
    print(f"  plain HTML, same controls, no script, its texts painted: {medians['reference']:.1f} ms")
    print(f"  ratio: {medians['page'] / medians['reference']:.2f} (target at most 1.2); ready for input: "
          f"{medians['page interactive'] / medians['reference']:.2f} (target at most 1.5)")


def calculer_time(web_dir, layout_path, clicks):
    from devtools import Chromium
    from layout import Layout
    from page_session import CALCULER, Session, type_worked_example

    layout = Layout(layout_path)
    with Chromium() as browser:
        page = browser.new_page()
        page.open("file://" + os.path.abspath(os.path.join(web_dir, "puissance.html")))
        session = Session(page, layout, "file://")
        type_worked_example(session)  # the first Calculer
        session.expect_no_box("after the worked example")
        button = json.dumps(layout.button(CALCULER)["name"])
        durations, total = page.evaluate(f"""(() => {{ const button = document.getElementById({button});
            const times = [];
            for (let i = 0; i < {clicks}; ++i) {{
              const start = performance.now(); button.click(); times.push(performance.now() - start); }}
            const start = performance.now();
            for (let i = 0; i < {clicks}; ++i) button.click();
            return [times, performance.now() - start]; }})()""")
        session.expect_no_box("after the timed presses")
        page.check_faults()
    durations.sort()
    print(f"Calculer after the first, {clicks} presses by button.click(): median {statistics.median(durations):.3f} ms, "
          f"fastest {durations[0]:.3f} ms, 90th percentile {durations[int(len(durations) * 0.9)]:.3f} ms "
          f"(target under 1 ms; the page's clock ticks by {min((d for d in durations if d > 0), default=0):.3f} ms at best); "
          f"{clicks} presses in a row: {total / clicks * 1000:.0f} µs each on average")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("web_dir")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--clicks", type=int, default=100)
    args = parser.parse_args()
    sizes(args.web_dir)
    layout_path = os.path.join(args.web_dir, "controls.json")
    with open(layout_path, encoding="utf-8") as source:
        layout = json.load(source)
    first_paints(args.web_dir, layout, args.runs)
    calculer_time(args.web_dir, layout_path, args.clicks)
    return 0


if __name__ == "__main__":
    sys.exit(main())
