"""Both windows as the build describes them in controls.json: the rows of every control
(kind, group, place, size, text, tab position, accessible name, options, gauge colour,
button command), each window's caption, place, outer size and controls' extent, the
application title, and the main window's opening state. The web build writes the file
beside the page (web/export_layout.mjs), the desktop build into its build folder
(tests/support/WriteLayout.cpp, which also gives the main window's place on the
screen).

A Layout finds the controls the way a person names them, by kind, group, caption and
accessible name, so that the tests copy nothing of the window's table.
"""

import json

import worked_example as example
from testing import TestFailure


class Layout:
    """The rows of controls.json."""

    def __init__(self, path):
        with open(path, encoding="utf-8") as source:
            data = json.load(source)
        self.title = data["applicationTitle"]
        # Where the desktop program opens its main window: {"left", "top"} on the
        # screen; the page has no such place (None).
        self.screen_place = data.get("screenPlace")
        # The windows by their names ("Form1", "Form2"), the main window first.
        (self.main_name, self.main), (self.about_name, self.about) = data["windows"].items()
        self.rows = {row["name"]: row for row in self.main["controls"]}

    def of_kind(self, kind, parent=None):
        return [row for row in self.main["controls"]
                if row["kind"] == kind and (parent is None or row["parent"] == parent)]

    def tab_order(self, window=None):
        controls = (window or self.main)["controls"]
        return [row["name"] for row in sorted((r for r in controls if r["tabPosition"] > 0),
                                              key=lambda r: r["tabPosition"])]

    def element_rows(self, kind, parent):
        """Per element of worked_example.ELEMENTS, the row of that kind in that group whose
        accessible name ends with the element's name."""
        rows = {}
        for element in example.ELEMENTS:
            found = [row for row in self.of_kind(kind, parent) if (row["accessibleName"] or "").endswith(element)]
            if len(found) != 1:
                raise TestFailure(f"{len(found)} {kind} rows in {parent} named for {element}")
            rows[element] = found[0]
        return rows

    @property
    def power_group(self):
        return self.of_kind("Gauge")[0]["parent"]

    @property
    def spell_group(self):
        groups = {row["parent"] for row in self.of_kind("Edit")} - {self.power_group}
        for group in groups:
            named = [row for row in self.of_kind("Edit", group)
                     if any((row["accessibleName"] or "").endswith(e) for e in example.ELEMENTS)]
            if len(named) == 6:
                return group
        raise TestFailure("no group with six spell fields named for the elements")

    def spells(self):
        return self.element_rows("Edit", self.spell_group)

    def powers(self):
        return self.element_rows("Edit", self.power_group)

    def gauges(self):
        return self.element_rows("Gauge", self.power_group)

    def rank(self):
        found = [row for row in self.of_kind("Edit") if row["readOnly"]]
        if len(found) != 1:
            raise TestFailure(f"{len(found)} read-only fields, expected the rank alone")
        return found[0]

    def statistic(self, name):
        """(pure row, boosted row) of a statistic ("Sag"): the two fields whose accessible
        names begin with it; the pure one comes first in tab order."""
        found = sorted((row for row in self.of_kind("Edit") if (row["accessibleName"] or "").startswith(name + ",")),
                       key=lambda row: row["tabPosition"])
        if len(found) != 2:
            raise TestFailure(f"{len(found)} fields named for the statistic {name}")
        return found[0], found[1]

    def button(self, caption):
        found = [row for row in self.of_kind("Button") if row["text"] == caption]
        if len(found) != 1:
            raise TestFailure(f"{len(found)} buttons captioned {caption!r}")
        return found[0]

    def name_of(self, row):
        """The accessible name: the row's own, or its caption."""
        return row["accessibleName"] or row["text"]

    def client_rect(self, row):
        """(x, y, width, height) of a main window's control in the client area: a control
        in a group is placed in the group."""
        x, y = row["left"], row["top"]
        if row["parent"]:
            group = self.rows[row["parent"]]
            x, y = x + group["left"], y + group["top"]
        return (x, y, row["width"], row["height"])
