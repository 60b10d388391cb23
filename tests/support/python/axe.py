"""axe-core's accessibility audit of the page as it stands in a browser: whatever is
open, at whatever size and colour scheme the driver set.

    for violation in axe_violations(page):
        print(violation)   # "color-contrast (serious): Elements must meet ... at #Label3, #Edit2"

axe-core is the version that package-lock.json pins, installed into node_modules/ by
scripts/setup.sh (npm ci); nothing is downloaded here. Its source goes into the page inside
the one expression given to the driver's evaluate(expression, await_promise=True), which
every driver of tests/web has (devtools.py for Chromium): the page's Content-Security-Policy
forbids inline scripts and eval, and an expression the driver sends through the browser's
automation protocol is not subject to it, where a <script> element added to the page would
be. Only the Python standard library is used.
"""

import json
import pathlib

from testing import TestFailure

AXE_SOURCE = pathlib.Path(__file__).resolve().parents[3] / "node_modules" / "axe-core" / "axe.min.js"
SHOWN_TARGETS = 3  # the elements named for each rule broken; the count says how many in all

# axe.run over the whole document, reporting only what it found broken; each node's
# target is its CSS selector (a list of them through frames and shadow roots, which the
# page has none of). The source stays out of the page's global scope but for `axe`,
# defined once: a second audit of the same document reuses it.
RUN = """
  return axe.run(document, {resultTypes: ['violations']}).then(results => results.violations.map(rule => ({
    id: rule.id, impact: rule.impact, help: rule.help,
    targets: rule.nodes.map(node => node.target.join(' '))})));
"""


def axe_script():
    """The expression that defines axe in the page if it is not there yet and runs it."""
    try:
        source = AXE_SOURCE.read_text(encoding="utf-8")
    except FileNotFoundError:
        raise TestFailure(f"no {AXE_SOURCE}: scripts/setup.sh test installs it (npm ci)") from None
    # The leading comment names the expression in the driver's error messages, which quote
    # its start.
    return ("/* axe-core's audit of the page */ (() => {\n"
            f"if (typeof axe !== 'object') {{\n{source}\n}}\n{RUN}}})()")


def describe(violation):
    """One violation as one line: rule, impact, what it asks for, the first elements."""
    targets = violation["targets"]
    where = ", ".join(targets[:SHOWN_TARGETS])
    if len(targets) > SHOWN_TARGETS:
        where += f" and {len(targets) - SHOWN_TARGETS} more"
    return f"{violation['id']} ({violation['impact']}): {violation['help']} at {where}"


def axe_violations(page, impacts=("serious", "critical")):
    """The rules axe-core finds broken in the page's document as it is now, those of the
    given impacts ("minor", "moderate", "serious", "critical"), one readable line each;
    an empty list when there is none. `page` is any driver's page with
    evaluate(expression, await_promise=...)."""
    violations = page.evaluate(axe_script(), await_promise=True)
    if not isinstance(violations, list):
        raise TestFailure(f"axe-core's audit gave {json.dumps(violations)[:200]} instead of a list")
    return [describe(violation) for violation in violations if violation["impact"] in impacts]
