"""What the test scripts share, as tests/support/WorkedExample.h gives it to the C++ tests:
the statistics' and elements' names, the worked example (boosted Sag 420 and Int 180,
spell powers 12, 0, 25, 8, 0 and 3) with the results the window shows for it, and the
error boxes' messages.
"""

ELEMENTS = ("Terre", "Feu", "Air", "Eau", "Lumiere", "Necro")  # window order
STATISTICS = ("Force", "End", "Dext", "Sag", "Int")  # window order

SAG = "420"
INT = "180"
SPELLS = dict(zip(ELEMENTS, ("12", "0", "25", "8", "0", "3")))
RANK = "3"
GAUGES = dict(zip(ELEMENTS, (91, 41, 100, 64, 93, 45)))
POWERS = dict(zip(ELEMENTS, ("409", "185", "448", "288", "415", "203")))

# The error box of "Calculer" with every statistic at zero: an invalid floating-point
# operation.
FLOAT_ERROR_BOX = "Opération en virgule flottante incorrecte."


def not_integer_box(text):
    """The error box's text for a field text that holds no integer."""
    return f"'{text}' n'est pas une valeur entière correcte."
