#!/usr/bin/python3
"""Names every x87 instruction in the plug-ins' own code, and every call from it into runtime
code that runs x87 instructions.

    x87_check.py OBJDUMP DLL MAP OWN_OBJECTS [DLL MAP OWN_OBJECTS ...]

The DLLs are stripped; the linker map says which object file every piece of .text came from.
Own code is code from an object whose path matches the regular expression OWN_OBJECTS (the
plug-in's own objects and the shared library's). The x87 unit's results follow the control
word the host leaves set, so the plug-ins compute in SSE and meet the x87 stack only where the
host's calling convention puts a value there:
  - the host hand-offs of HOST_FLOAT_RESULTS: the store that takes a named host routine's
    float result off the x87 stack, as the first x87 instruction after the call, in the
    object file named with it. The routine is recognised by its address (build 1.0's, as the
    plug-in's host interface header declares it), loaded into the register the call goes
    through or handed to the build choice SelectHostAddress, or, in the route guide, by the
    field of its host bindings the call reads. A store after any other call (a maths routine
    reached through a pointer or an import, say) is reported, and so is a hand-off listed
    here that the code no longer makes;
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
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
GUARDED_SECTION = ".text$host_x87"
# Where each plug-in takes a host routine's float result off the x87 stack: (object file,
# host routine). Every such store must be one of these, and each of these must occur.
HOST_FLOAT_RESULTS = {
    "iii_kelvora": {
        ("aiming_hook.cpp.obj", "HostGetPlayerHeading"),
        # Stored whole (fstpt) for the quarter turn in .text$host_x87.
        ("aiming_hook.cpp.obj", "HostAngleOfVector"),
        ("aim_camera.cpp.obj", "HostAngleOfVector"),
        ("aim_camera.cpp.obj", "HostCameraAimValue"),
        ("follow_camera.cpp.obj", "HostAngleOfVector"),
        ("vehicle_camera.cpp.obj", "HostAngleOfVector"),
        ("vehicle_camera.cpp.obj", "HostGetPlayerHeading"),
    },
    "gps": {
        ("radar_route.cpp.obj", "HostQuadDepthQuery"),
    },
}
# Each plug-in's host interface header, which names its host routines.
HOST_HEADERS = {
    "iii_kelvora": ROOT / "camera_plugin" / "host" / "host_interface.h",
    "gps": ROOT / "route_guide" / "host_bindings.h",
}
BUILD_CHOICE = "SelectHostAddress("
BINDINGS_SYMBOL = "Bindings"
STORE_POP = {"fstp", "fstps", "fstpl", "fstpt"}
# Runtime routines the plug-ins reach only while loading (process attach), never from a frame.
LOAD_TIME_ONLY = set()
# Own objects whose code runs only while loading a settings file (at start-up, and in the
# frame that takes a saved file up): the settings library, whose float results cross between
# routines on the x87 stack, as the calling convention has it.
LOAD_TIME_OBJECTS = {
    "settings_table.cpp.obj", "settings_reader.cpp.obj", "settings_numbers.cpp.obj",
    "odd_characters.cpp.obj", "key_names.cpp.obj", "warning_catalogue.cpp.obj",
    "settings_description.cpp.obj", "value_warnings.cpp.obj",
}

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


def host_routines_by_address(header):
    """Build 1.0 address -> name of each host routine an inline wrapper of the camera plug-in's
    host interface header calls (directly or through the build choice)."""
    text = header.read_text()
    routines = {}
    for match in re.finditer(r"^inline [^;{}]*?\b(Host\w+)\([^{};]*\)\s*\{(.*?)^\}", text,
                             re.S | re.M):
        address = re.search(r"HostRoutineAt<.*?>\(\s*(?:SelectHostAddress\()?(0x[0-9A-Fa-f]+)",
                            match.group(2), re.S)
        if address:
            routines[int(address.group(1), 16)] = match.group(1)
    return routines


def binding_fields(header):
    """Names of the route guide's HostBindings fields, in order (4 bytes each)."""
    body = re.search(r"struct HostBindings \{(.*?)\};", header.read_text(), re.S)
    return re.findall(r"^\s*HostAddress (\w+);", body.group(1), re.M) if body else []


REGISTER = re.compile(r"%(e[a-ds][xip]|e[sd]i)$")


class HostCallTracker:
    """Follows, through straight-line code, which host routine each register holds, to name
    the routine an indirect call reaches."""

    def __init__(self, routines, fields, bindings, build_choice):
        self.routines, self.fields = routines, fields
        self.bindings, self.build_choice = bindings, build_choice
        self.reset()

    def reset(self):
        self.registers = {}
        self.argument = None  # the last host address stored as a call's first argument

    def field_at(self, operand):
        """The bindings field an absolute memory operand reads, if any."""
        match = re.fullmatch(r"(?:0x)?([0-9a-f]+)", operand)
        if not match or self.bindings is None:
            return None
        index, rest = divmod(int(match.group(1), 16) - self.bindings, 4)
        return self.fields[index] if rest == 0 and 0 <= index < len(self.fields) else None

    def host_name(self, address):
        return self.routines.get(address)

    def step(self, mnemonic, operands, direct_callee):
        """Records what the instruction does to the registers; for a call, returns the name
        of the host routine it reaches (None when it is not one)."""
        if mnemonic.startswith("call"):
            reached = None
            if operands.startswith("*%"):
                reached = self.registers.get(operands[2:])
            elif operands.startswith("*"):
                reached = self.field_at(operands[1:])
            for register in ("eax", "ecx", "edx"):
                self.registers.pop(register, None)
            if direct_callee and direct_callee.startswith(self.build_choice) and self.argument:
                self.registers["eax"] = self.host_name(self.argument)
            self.argument = None
            return reached
        parts = [part.strip() for part in operands.split(",")] if operands else []
        destination = parts[-1] if parts else ""
        immediate = re.fullmatch(r"\$0x([0-9a-f]+)", parts[0]) if len(parts) == 2 else None
        if mnemonic in ("mov", "movl") and destination == "(%esp)" and immediate:
            self.argument = int(immediate.group(1), 16)
        elif mnemonic.startswith("push") and re.fullmatch(r"\$0x[0-9a-f]+", operands):
            self.argument = int(operands[3:], 16)
        register = REGISTER.match(destination)
        if register:
            name = register.group(1)
            if mnemonic == "mov" and immediate:
                self.registers[name] = self.host_name(int(immediate.group(1), 16))
            elif mnemonic == "mov" and len(parts) == 2 and self.field_at(parts[0]):
                self.registers[name] = self.field_at(parts[0])
            else:
                self.registers.pop(name, None)
        return None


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
    plugin = Path(dll).stem
    if plugin not in HOST_FLOAT_RESULTS:
        return [f"{dll}: no host hand-offs listed for {plugin}"]
    instructions = disassemble(objdump, dll)
    symbols = read_symbols(map_path)
    problems = []

    header = HOST_HEADERS[plugin]
    bindings = next((address for address, name in symbols if name == BINDINGS_SYMBOL), None)
    tracker = HostCallTracker(host_routines_by_address(header), binding_fields(header),
                              bindings, BUILD_CHOICE)
    # Straight-line tracking starts afresh wherever a jump may land.
    jump_targets = set()
    for _, mnemonic, operands in instructions:
        target = re.match(r"(?:0x)?([0-9a-f]+)\b", operands)
        if mnemonic.startswith("j") and target:
            jump_targets.add(int(target.group(1), 16))

    # Runtime sections that hold x87 instructions.
    x87_runtime = set()
    for address, mnemonic, _ in instructions:
        if is_x87(mnemonic):
            section = owner(sections, address)
            if section and not is_own(section[3]):
                x87_runtime.add(section)

    own_count = guarded = 0
    taken = {}  # (object file, host routine) -> stores
    host_result = None  # the host routine whose float result the next x87 store may take
    last_callee = None
    for address, mnemonic, operands in instructions:
        section = owner(own, address)
        if section is None:
            host_result = None
            tracker.reset()
            continue
        if address in jump_targets:
            tracker.reset()
        own_count += 1
        _, _, name, obj = section
        obj_file = obj.split("/")[-1]
        obj_file = re.sub(r".*\((.*)\)$", r"\1", obj_file)
        where = f"{dll}+0x{address:x} ({obj_file}, {name})"
        if mnemonic.startswith("call"):
            last_callee = None
            callee = None
            if not operands.startswith("*"):
                target = re.match(r"(?:0x)?([0-9a-f]+)", operands)
                if target:
                    last_callee = symbol_at(symbols, int(target.group(1), 16))
                    callee = owner(sections, int(target.group(1), 16))
                if callee in x87_runtime:
                    routine = re.sub(r".*\((.*)\)$", r"\1", callee[3])
                    if routine not in LOAD_TIME_ONLY:
                        problems.append(f"{where}: calls {callee[3]}, which runs x87 code")
            reached = tracker.step(mnemonic, operands, last_callee)
            host_result = (reached or "an unknown routine") if operands.startswith("*") else None
            continue
        tracker.step(mnemonic, operands, None)
        if mnemonic.startswith(("j", "ret")):
            host_result = None
            last_callee = None
            continue
        if not is_x87(mnemonic):
            continue
        if name == GUARDED_SECTION:
            guarded += 1
            continue
        function = symbol_at(symbols, address)
        if host_result and mnemonic in STORE_POP:
            handoff = (obj_file, host_result)
            if handoff in HOST_FLOAT_RESULTS[plugin]:
                taken[handoff] = taken.get(handoff, 0) + 1
            else:
                problems.append(f"{where}, in {function}: {mnemonic} {operands} takes the "
                                f"float result of {host_result}, not a host hand-off listed "
                                f"for {obj_file}")
            host_result = None
            continue
        host_result = None
        detail = ""
        if last_callee and mnemonic in STORE_POP:
            detail = f" (the result of {last_callee})"
        last_callee = None
        problems.append(f"{where}, in {function}: {mnemonic} {operands}{detail}")
    for obj_file, routine in sorted(HOST_FLOAT_RESULTS[plugin] - set(taken)):
        problems.append(f"{dll}: no store of {routine}'s float result in {obj_file}, as listed")
    print(f"{dll}: {own_count} own instructions; {sum(taken.values())} host float results "
          f"taken off the x87 stack, {guarded} x87 instructions in {GUARDED_SECTION}")
    for (obj_file, routine), count in sorted(taken.items()):
        print(f"  {routine} in {obj_file}: {count}")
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
