#!/usr/bin/python3
"""The WebAssembly modules the browsers load use no deprecated instruction: none of the
first exception-handling proposal's (try, catch, catch_all, delegate, rethrow, throw),
which browsers report at every load ("The WebAssembly exception handling 'try'
instruction is deprecated"), and no exception tag. The module catches the rules' errors
with emscripten's JavaScript exception handling instead (CMakeLists.txt).

Every function body is decoded instruction by instruction, immediates included, so that
an operand byte is never taken for an opcode; a body that does not decode to its exact
end fails the test, as does an opcode this decoder does not know (a new feature turned
on: teach it here). Prints, for each module, its size, its functions and instructions
counted, and what it found.

Usage: module_instructions_test.py MODULE.wasm...
"""

import os
import sys

from testing import TestFailure

# The first exception-handling proposal's instructions, by opcode.
LEGACY_EXCEPTIONS = {0x06: "try", 0x07: "catch", 0x08: "throw", 0x09: "rethrow", 0x18: "delegate",
                     0x19: "catch_all"}
TAG_SECTION = 13
CODE_SECTION = 10
IMPORT_SECTION = 2
TAG_IMPORT = 0x04


class Reader:
    """A cursor over a module's bytes: LEB128 numbers, bytes, names."""

    def __init__(self, data, position=0, end=None):
        self.data = data
        self.position = position
        self.end = len(data) if end is None else end

    def byte(self):
        if self.position >= self.end:
            raise TestFailure(f"unexpected end of data at byte {self.position}")
        value = self.data[self.position]
        self.position += 1
        return value

    def skip(self, count):
        if self.position + count > self.end:
            raise TestFailure(f"unexpected end of data at byte {self.position}")
        self.position += count

    def unsigned(self):
        result, shift = 0, 0
        while True:
            value = self.byte()
            result |= (value & 0x7F) << shift
            shift += 7
            if not value & 0x80:
                return result
            if shift > 70:
                raise TestFailure(f"LEB128 number too long at byte {self.position}")

    # A signed number's value is never needed here, only its length.
    signed = unsigned

    def name(self):
        self.skip(self.unsigned())


def block_type(reader):
    """0x40 (no value), one value type, or a type index as a signed 33-bit number."""
    first = reader.data[reader.position] if reader.position < reader.end else None
    if first == 0x40 or (first is not None and first >= 0x6B and first <= 0x7F):
        reader.byte()
    else:
        reader.signed()


def memarg(reader):
    align = reader.unsigned()
    if align & 0x40:  # multiple memories: the memory's index follows
        reader.unsigned()
    reader.unsigned()


def instruction(reader, found):
    """Reads one instruction with its immediates; records the legacy exception ones."""
    at = reader.position
    opcode = reader.byte()
    if opcode in LEGACY_EXCEPTIONS:
        found.append((at, LEGACY_EXCEPTIONS[opcode]))
        if opcode == 0x06:
            block_type(reader)
        elif opcode in (0x07, 0x08, 0x09, 0x18):
            reader.unsigned()
        return opcode
    if opcode in (0x00, 0x01, 0x05, 0x0B, 0x0F, 0x1A, 0x1B, 0xD1) or 0x45 <= opcode <= 0xC4:
        return opcode
    if opcode in (0x02, 0x03, 0x04):
        block_type(reader)
    elif opcode in (0x0C, 0x0D, 0x10, 0x12, 0xD2) or 0x20 <= opcode <= 0x26:
        reader.unsigned()
    elif opcode == 0x0E:
        for _ in range(reader.unsigned() + 1):
            reader.unsigned()
    elif opcode in (0x11, 0x13):
        reader.unsigned()
        reader.unsigned()
    elif opcode == 0x1C:
        reader.skip(reader.unsigned())
    elif 0x28 <= opcode <= 0x3E:
        memarg(reader)
    elif opcode in (0x3F, 0x40):
        reader.unsigned()
    elif opcode in (0x41, 0x42):
        reader.signed()
    elif opcode == 0x43:
        reader.skip(4)
    elif opcode == 0x44:
        reader.skip(8)
    elif opcode == 0xD0:
        reader.byte()
    elif opcode == 0x1F:  # try_table: block type, then its catch clauses
        block_type(reader)
        for _ in range(reader.unsigned()):
            kind = reader.byte()
            if kind in (0x00, 0x01):
                reader.unsigned()
            reader.unsigned()
    elif opcode == 0x0A:  # throw_ref
        pass
    elif opcode == 0xFC:
        sub = reader.unsigned()
        immediates = {8: 2, 9: 1, 10: 2, 11: 1, 12: 2, 13: 1, 14: 2, 15: 1, 16: 1, 17: 1}
        if sub > 17:
            raise TestFailure(f"unknown instruction 0xFC {sub} at byte {at}")
        for _ in range(immediates.get(sub, 0)):
            reader.unsigned()
    else:
        raise TestFailure(f"unknown opcode 0x{opcode:02X} at byte {at}: this decoder does not read it")
    return opcode


def function_body(reader, found):
    """Decodes one body; its last instruction must be the `end` at its exact end. Returns
    the instructions counted."""
    size = reader.unsigned()
    body = Reader(reader.data, reader.position, reader.position + size)
    reader.skip(size)
    for _ in range(body.unsigned()):
        body.unsigned()
        body.byte()
    count, depth = 0, 1
    while depth:
        opcode = instruction(body, found)
        count += 1
        if opcode in (0x02, 0x03, 0x04, 0x06, 0x1F):
            depth += 1
        elif opcode in (0x0B, 0x18):  # end, or delegate, which ends a try
            depth -= 1
    if body.position != body.end:
        raise TestFailure(f"a function body ends at byte {body.position}, before its size says ({body.end})")
    return count


def check_module(path):
    """The module's legacy exception instructions and tags, as a list of findings."""
    with open(path, "rb") as source:
        data = source.read()
    if data[:8] != b"\0asm\x01\0\0\0":
        raise TestFailure(f"{path} is not a WebAssembly module (version 1)")
    reader = Reader(data, 8)
    problems, functions, instructions = [], 0, 0
    while reader.position < len(data):
        section = reader.byte()
        size = reader.unsigned()
        content = Reader(data, reader.position, reader.position + size)
        reader.skip(size)
        if section == TAG_SECTION:
            problems.append("a tag section (exception tags)")
        elif section == IMPORT_SECTION:
            for _ in range(content.unsigned()):
                content.name()
                content.name()
                kind = content.byte()
                if kind == TAG_IMPORT:
                    problems.append("an imported exception tag")
                    content.byte()
                    content.unsigned()
                elif kind == 0x00:
                    content.unsigned()
                elif kind == 0x01:
                    content.byte()
                    limits(content)
                elif kind == 0x02:
                    limits(content)
                elif kind == 0x03:
                    content.skip(2)
                else:
                    raise TestFailure(f"unknown import kind {kind}")
        elif section == CODE_SECTION:
            found = []
            for _ in range(content.unsigned()):
                instructions += function_body(content, found)
                functions += 1
            if found:
                names = sorted({name for _, name in found})
                problems.append(f"{len(found)} legacy exception instructions ({', '.join(names)}), the first at "
                                f"byte {found[0][0]}")
    if not functions:
        raise TestFailure(f"{path}: no function body found")
    print(f"{os.path.basename(path)}: {len(data):,} bytes, {functions:,} functions, {instructions:,} instructions; "
          + ("; ".join(problems) if problems else "no legacy exception instruction, no exception tag"))
    return problems


def limits(reader):
    flags = reader.byte()
    reader.unsigned()
    if flags & 1:
        reader.unsigned()


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    failed = False
    for path in sys.argv[1:]:
        try:
            failed = bool(check_module(path)) or failed
        except TestFailure as error:
            print(f"FAIL: {path}: {error}")
            return 1
    print("FAIL" if failed else "PASS")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
