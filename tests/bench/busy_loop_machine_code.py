#!/usr/bin/env python3
"""Checks that sequence 2's busy loop survives the optimiser in a built program: RunBusyLoop's x86-64
code must still hold a loop nested inside a loop, and the inner loop must store to memory (the
volatile counter). An optimiser that folded the inner loop, or dropped the function's work, leaves
at most one loop. How many iterations run is busy_loop_test's part; this reads the code that ships.

  busy_loop_machine_code.py OBJDUMP PROGRAM
"""
import re
import subprocess
import sys

SYMBOL = "_Z11RunBusyLoopv"  # RunBusyLoop(), Itanium mangling (gcc, clang, mingw-w64)

# "  401a2f:\tjle    401a20 <_Z11RunBusyLoopv+0x20>" and the like, as objdump --no-show-raw-insn prints them.
INSTRUCTION = re.compile(r"^\s*([0-9a-f]+):\s+(\S+)\s*(.*)$")


def instructions(objdump, program):
    result = subprocess.run([objdump, "-d", "--no-show-raw-insn", f"--disassemble={SYMBOL}", program],
                            capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"FAIL: {objdump} could not read {program}: {result.stderr.strip()}")
    out = []
    for line in result.stdout.splitlines():
        match = INSTRUCTION.match(line)
        if match:
            out.append((int(match.group(1), 16), match.group(2), match.group(3)))
    return function_body(out)


def jump_target(mnemonic, operands):
    target = re.match(r"([0-9a-f]+)\b", operands)
    return int(target.group(1), 16) if mnemonic.startswith("j") and target else None


def function_body(code):
    """PE symbols carry no size, so objdump runs on past the function: end it at the first ret that
    no earlier jump reaches beyond."""
    furthest = 0
    for index, (address, mnemonic, operands) in enumerate(code):
        target = jump_target(mnemonic, operands)
        if target is not None:
            furthest = max(furthest, target)
        if mnemonic.startswith("ret") and furthest <= address:
            return code[:index + 1]
    return code


def main():
    objdump, program = sys.argv[1:3]
    code = instructions(objdump, program)
    if not code:
        return fail(f"{program} has no code for {SYMBOL} (renamed, inlined away or stripped?)", code)
    start, end = code[0][0], code[-1][0]
    # A loop is a jump back to an address inside the function: (target, address of the jump).
    loops = []
    for address, mnemonic, operands in code:
        to = jump_target(mnemonic, operands)
        if to is not None and start <= to <= address:
            loops.append((to, address))
    nested = [(inner, outer) for inner in loops for outer in loops
              if inner != outer and outer[0] <= inner[0] and inner[1] < outer[1]]
    if not nested:
        return fail(f"RunBusyLoop in {program} holds {len(loops)} loop(s), none inside another: "
                    "the optimiser has folded the 257 x 257 loop", code)
    # The inner loop's body must write memory: the volatile counter. AT&T syntax puts the destination
    # last, so a store is a mov whose last operand is a memory reference.
    inner = min((loop for loop, _ in nested), key=lambda loop: loop[1] - loop[0])
    stores = [i for i in code if inner[0] <= i[0] <= inner[1] and i[1].startswith("mov")
              and "(" in i[2].split(",")[-1]]
    if not stores:
        return fail(f"the inner loop of RunBusyLoop in {program} ({inner[0]:x}..{inner[1]:x}) stores nothing: "
                    "its counter is no longer kept in memory", code)
    print(f"{program}: RunBusyLoop {start:x}..{end:x}, {len(loops)} loops, inner {inner[0]:x}..{inner[1]:x} "
          f"with {len(stores)} store(s)")
    return 0


def fail(message, code):
    print(f"FAIL: {message}", file=sys.stderr)
    for address, mnemonic, operands in code:
        print(f"  {address:x}: {mnemonic} {operands}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
