#!/usr/bin/python3
"""Names every x87 instruction in the plug-ins' own code, and every call from it into runtime
code that runs x87 instructions.

    x87_check.py OBJDUMP DLL MAP OWN_OBJECTS [DLL MAP OWN_OBJECTS ...]

The DLLs are stripped; the linker map says which object file every piece of .text came from.
Own code is code from an object whose path matches the regular expression OWN_OBJECTS (the
plug-in's own objects and the shared library's). The x87 unit's results follow the control word the host leaves
set, so the plug-ins compute in SSE and meet the x87 stack only where the host's calling
convention puts a value there:
  - the store that takes a host routine's float result off the x87 stack: the first x87
    instruction after an indirect call (host routines are called through their addresses)
    when it is a store-and-pop;
  - code placed in the input section .text$host_x87, which works on a value the host handed
    over on the x87 stack under a control word of its own and restores the host's.
Anything else is reported with its address, instruction and object file; so is a direct call
from own code into runtime code that contains x87 instructions (the C runtime's sin, atan2,
remainder...), unless the runtime routine is listed in LOAD_TIME_ONLY. Own objects that run
only while loading (LOAD_TIME_OBJECTS) are left out.
"""
import re
import subprocess
import sys

GUARDED_SECTION = ".text$host_x87"
STORE_POP = {"fstp", "fstps", "fstpl", "fstpt"}
# Runtime routines the plug-ins reach only while loading (process attach), never from a frame.
LOAD_TIME_ONLY = set()
# Own objects whose code runs only while loading: the settings reader and the settings
# description of the start-up report (their float results cross between routines on the x87
# stack, as the calling convention has it).
LOAD_TIME_OBJECTS = {"settings_file.cpp.obj", "settings_description.cpp.obj"}

SECTION_LINE = re.compile(r"^ (\.text\S*)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")
SECTION_NAME_ONLY = re.compile(r"^ (\.text\S*)\s*$")
ADDRESS_LINE = re.compile(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")
INSTRUCTION = re.compile(r"^\s*([0-9a-f]+):\s+(\S+)\s*(.*)$")


def read_map(path):
    """(start, end, section, object) of every non-empty .text input section."""
    sections = []
    pending = None
    in_layout = False
    with open(path, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            line = line.rstrip("\n")
            if line.startswith("Linker script and memory map"):
                in_layout = True
                continue
            if not in_layout:
                continue
            match = SECTION_LINE.match(line)
            if match:
                name, start, size, obj = match.groups()
            elif pending and ADDRESS_LINE.match(line):
                name = pending
                start, size, obj = ADDRESS_LINE.match(line).groups()
            else:
                named = SECTION_NAME_ONLY.match(line)
                pending = named.group(1) if named else None
                continue
            pending = None
            start, size = int(start, 16), int(size, 16)
            if size and start:
                sections.append((start, start + size, name, obj.strip()))
    sections.sort()
    return sections


SYMBOL_LINE = re.compile(r"^\s+0x([0-9a-f]+)\s+(\S.*)$")


def read_symbols(path):
    """(address, name) of the global symbols the map lists, sorted."""
    symbols = []
    with open(path, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            match = SYMBOL_LINE.match(line.rstrip("\n"))
            if match and not match.group(2).startswith("0x"):
                symbols.append((int(match.group(1), 16), match.group(2).strip()))
    symbols.sort()
    return symbols


def symbol_at(symbols, address):
    name = None
    for start, symbol in symbols:
        if start > address:
            break
        name = symbol
    return name


def owner(sections, address):
    for start, end, name, obj in sections:
        if start <= address < end:
            return start, end, name, obj
    return None


def disassemble(objdump, dll):
    output = subprocess.run([objdump, "-d", "--no-show-raw-insn", dll], capture_output=True,
                            text=True, check=True).stdout
    instructions = []
    for line in output.splitlines():
        match = INSTRUCTION.match(line)
        if match:
            address, mnemonic, operands = match.groups()
            instructions.append((int(address, 16), mnemonic, operands.strip()))
    return instructions


def is_x87(mnemonic):
    return mnemonic.startswith("f")


def check(objdump, dll, map_path, own_pattern):
    sections = read_map(map_path)
    if not sections:
        return [f"{map_path}: no .text sections found"]
    is_own = re.compile(own_pattern).search
    own = [s for s in sections if is_own(s[3])
           and not any(s[3].endswith(f"({obj})") or s[3].endswith(f"/{obj}")
                       for obj in LOAD_TIME_OBJECTS)]
    if not own:
        return [f"{map_path}: no object matches '{own_pattern}'"]
    instructions = disassemble(objdump, dll)
    symbols = read_symbols(map_path)
    problems = []

    # Runtime sections that hold x87 instructions.
    x87_runtime = set()
    for address, mnemonic, _ in instructions:
        if is_x87(mnemonic):
            section = owner(sections, address)
            if section and not is_own(section[3]):
                x87_runtime.add(section)

    own_count = taken = guarded = 0
    host_result_pending = False
    last_callee = None
    for address, mnemonic, operands in instructions:
        section = owner(own, address)
        if section is None:
            host_result_pending = False
            continue
        own_count += 1
        _, _, name, obj = section
        where = f"{dll}+0x{address:x} ({obj.split('/')[-1]}, {name})"
        if mnemonic.startswith("call"):
            host_result_pending = operands.startswith("*")
            last_callee = None
            if not operands.startswith("*"):
                target = re.match(r"(?:0x)?([0-9a-f]+)", operands)
                if target:
                    last_callee = symbol_at(symbols, int(target.group(1), 16))
                callee = owner(sections, int(target.group(1), 16)) if target else None
                if callee in x87_runtime:
                    routine = re.sub(r".*\((.*)\)$", r"\1", callee[3])
                    if routine not in LOAD_TIME_ONLY:
                        problems.append(f"{where}: calls {callee[3]}, which runs x87 code")
            continue
        if mnemonic.startswith(("j", "ret")):
            host_result_pending = False
            last_callee = None
            continue
        if not is_x87(mnemonic):
            continue
        if name == GUARDED_SECTION:
            guarded += 1
            continue
        if host_result_pending and mnemonic in STORE_POP:
            taken += 1
            host_result_pending = False
            continue
        host_result_pending = False
        detail = ""
        if last_callee and mnemonic in STORE_POP:
            detail = f" (the result of {last_callee})"
        last_callee = None
        function = symbol_at(symbols, address)
        problems.append(f"{where}, in {function}: {mnemonic} {operands}{detail}")
    print(f"{dll}: {own_count} own instructions; {taken} host float results taken off the x87 "
          f"stack, {guarded} x87 instructions in {GUARDED_SECTION}")
    return problems


def main():
    args = sys.argv[1:]
    if len(args) < 4 or (len(args) - 1) % 3:
        sys.exit(__doc__)
    objdump = args[0]
    problems = []
    for i in range(1, len(args), 3):
        problems += check(objdump, *args[i:i + 3])
    for problem in problems:
        print("x87 in a per-frame path:", problem)
    if problems:
        print(f"FAILED: {len(problems)} x87 uses")
        return 1
    print("PASSED: no other x87 instruction in the plug-ins' own code")
    return 0


if __name__ == "__main__":
    sys.exit(main())
