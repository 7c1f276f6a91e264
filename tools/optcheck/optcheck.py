#!/usr/bin/env python3
"""No name of ours meets a C library macro that only an optimised build defines.

The sanitised test build that CI runs compiles the tests at -O0 and keeps the asserts; a Release
build compiles everything at -O2 or -O3 with NDEBUG. The system headers then define more macros:
with __OPTIMIZE__ glibc makes htons, ntohs, htonl and ntohl macros, and NDEBUG changes assert.
A function, variable, member or type of ours with such a name is rewritten there (ws::htons
became ws::__bswap_16) and that build alone stops. Compiling every source a second time,
optimised, would find it too but costs minutes; the macros themselves come from the
preprocessor in well under a second.

So: every system header the project includes is read once as the test build reads it and once
as an optimised build does (-O2 -DNDEBUG), the macros that only the second defines or defines
differently are listed (names that start with an underscore are the implementation's own), and
the sources of src, tests, tools and bench are searched for a declaration, a qualified name or a
member of one of those names. The C library's own calls (`htons(x)`, `::htons(x)`, `assert(c)`)
are uses, not declarations, and stay allowed.

Usage: optcheck.py BUILD_DIR (a configured build, for its compiler and include folders).
Exit status 1 when a name of ours meets such a macro, each place printed.
"""
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FOLDERS = ("src", "tests", "tools", "bench")
SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".cxx", ".inc")
# A name standing after one of these is used (called or read), not declared.
NOT_A_TYPE = {
    "return", "case", "else", "do", "throw", "co_return", "co_yield", "co_await", "delete", "new",
    "sizeof", "alignof", "decltype", "not", "and", "or", "if", "while", "for", "switch", "goto",
    "define", "undef", "ifdef", "ifndef", "defined",
}

COMMENTS_AND_TEXT = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s*<([^>]+)>', re.M)


def sources():
    for folder in FOLDERS:
        for top, _, names in os.walk(os.path.join(ROOT, folder)):
            for name in sorted(names):
                if name.endswith(SUFFIXES):
                    yield os.path.join(top, name)


def compiler_and_includes(build):
    """The C++ compiler of the build and every include folder its sources are given."""
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    compiler = None
    includes = []
    for entry in entries:
        args = shlex.split(entry["command"])
        # A compiler launcher (ccache) stands before the compiler.
        first = next(i for i, a in enumerate(args) if not a.endswith("ccache"))
        compiler = compiler or args[first]
        for i, a in enumerate(args):
            for flag in ("-isystem", "-I"):
                if a == flag and i + 1 < len(args):
                    option = [flag, args[i + 1]]
                elif a.startswith(flag) and len(a) > len(flag) and a != "-include":
                    option = [flag, a[len(flag):]]
                else:
                    continue
                if option not in includes:
                    includes.append(option)
                break
    return compiler, [part for option in includes for part in option]


def macros(compiler, includes, unit, options):
    """name -> definition of every macro the unit defines with these options."""
    result = subprocess.run([compiler, "-std=c++20", *options, *includes, "-dM", "-E", unit],
                            capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"optcheck: the system headers could not be read:\n{result.stderr}")
    defined = {}
    for line in result.stdout.splitlines():
        match = re.match(r"#define (\w+)(.*)", line)
        if match:
            defined[match.group(1)] = match.group(2)
    return defined


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    compiler, includes = compiler_and_includes(sys.argv[1])
    texts = {}
    headers = set()
    for path in sources():
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        headers.update(SYSTEM_INCLUDE.findall(text))
        texts[path] = COMMENTS_AND_TEXT.sub(" ", text)

    with tempfile.TemporaryDirectory() as folder:
        unit = os.path.join(folder, "systemheaders.cpp")
        with open(unit, "w", encoding="utf-8") as f:
            f.writelines(f"#include <{h}>\n" for h in sorted(headers))
        plain = macros(compiler, includes, unit, ["-O0"])
        optimised = macros(compiler, includes, unit, ["-O2", "-DNDEBUG"])
    only_optimised = sorted(name for name, body in optimised.items()
                            if not name.startswith("_") and plain.get(name) != body)
    if not only_optimised:
        print("optcheck: no macro of the system headers is an optimised build's own")
        return 0

    names = "|".join(map(re.escape, only_optimised))
    # A qualified name (ws::htons), a member (.htons, ->htons) or a declaration (a type name, *
    # or & before the name, then what a declaration goes on with).
    place = re.compile(rf"(\w+\s*::|\.|->)\s*({names})\b|(\w+)[\s*&]+({names})\s*[(\[=;{{,)]")
    found = 0
    for path, text in texts.items():
        for match in place.finditer(text):
            before = match.group(3)
            if before is not None and before in NOT_A_TYPE:
                continue
            name = match.group(2) or match.group(4)
            line = text.count("\n", 0, match.start()) + 1
            print(f"{os.path.relpath(path, ROOT)}:{line}: '{name}' is a C library macro in an "
                  "optimised build: name ours otherwise", file=sys.stderr)
            found += 1
    print(f"optcheck: {len(texts)} sources searched for the {len(only_optimised)} names that only "
          f"an optimised build's system headers define as macros ({', '.join(only_optimised)}): "
          f"{found} found")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
