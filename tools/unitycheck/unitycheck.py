#!/usr/bin/env python3
"""The unity check: sources compiled as one unit must not meet each other's file-local names.

The sanitised test build compiles the game's, the tests' and the benchmarks' sources several to a
unit (cmake/UnityGroups.cmake). Sources joined that way share one translation unit, so what each
keeps to itself (an anonymous namespace, `static`, a namespace-scope `const`) is seen by the
sources after it. Most meetings fail to compile (a second `struct Layout`, a second `kWidth`),
but a helper function does not: a later source's call `Clamp(x)` may pick another file's
file-local `Clamp` by overload resolution and compile silently. This tool reads the unity sources
CMake wrote into a build directory and reports, for each unit:
  - a file-local name defined by two of its sources (a file-scope using-declaration,
    `using a::Name;`, counts as defining Name there; two using-declarations of one name do not
    meet, as the same type under two aliases compiles and two different ones do not);
  - a file-local function of one source whose name a later source uses unqualified
    (conservative: any use counts), or which a header brought in by an earlier source (and not
    by the source itself) declares in a namespace around it;
  - a file-local name of one source that a header brought in by a later source (and not by the
    source itself) declares in a namespace around it: the header's own uses become ambiguous;
  - a macro a source defines, does not #undef and another source names (taken as a file-local
    function's name);
  - a file-scope `using namespace` that not every source of the unit says.

Usage: tools/unitycheck/unitycheck.py <build directory>        (exit 0 clean, 1 on a fault)
       tools/unitycheck/unitycheck.py --names <sources...>      (each source's file-local names)
       tools/unitycheck/unitycheck.py --group N <sources...>    (sources packed into groups of at
                                                                  most N that meet no names)
"""
import glob
import os
import re
import sys

KEYWORDS = set("""alignas alignof and asm auto bool break case catch char char8_t char16_t char32_t
class const consteval constexpr constinit const_cast continue decltype default delete do double
dynamic_cast else enum explicit export extern false float for friend goto if inline int long
mutable namespace new noexcept not nullptr operator or private protected public register
reinterpret_cast requires return short signed sizeof static static_assert static_cast struct
switch template this thread_local throw true try typedef typeid typename union unsigned using
virtual void volatile wchar_t while final override""".split())

TOKEN = re.compile(r"[A-Za-z_]\w*|::|->|\d[\w.']*|\S")
IDENT = re.compile(r"[A-Za-z_]\w*$")


def strip(text):
    """The code without comments, string and character contents; preprocessor lines returned apart."""
    out = []
    directives = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
            out.append(" ")
            continue
        if c == "#" and line_start:
            j = i
            while True:
                k = text.find("\n", j)
                if k < 0:
                    k = n
                    break
                if text[k - 1] == "\\":
                    j = k + 1
                    continue
                break
            directives.append(text[i:k])
            i = k
            continue
        if c == "R" and text.startswith('R"', i) and not (i > 0 and (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(]*)\(', text[i:])
            if m:
                end = text.find(")" + m.group(1) + '"', i)
                out.append('""')
                i = n if end < 0 else end + len(m.group(1)) + 2
                line_start = False
                continue
        if c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
            line_start = False
            continue
        out.append(c)
        if c == "\n":
            line_start = True
        elif not c.isspace():
            line_start = False
        i += 1
    return "".join(out), directives


def declared(stmt):
    """(name, is_function) of a namespace-scope statement, or None."""
    toks = list(stmt)
    if toks and toks[0] == "template":
        depth = 0
        for k, t in enumerate(toks):
            if t == "<":
                depth += 1
            elif t == ">":
                depth -= 1
                if depth == 0:
                    toks = toks[k + 1:]
                    break
    while toks and toks[0] in ("static", "inline", "constexpr", "constinit", "const", "extern",
                               "thread_local", "[", "]", "maybe_unused", "nodiscard"):
        toks = toks[1:]
    if not toks:
        return None
    if toks[0] in ("struct", "class", "union", "enum"):
        k = 2 if toks[0] == "enum" and len(toks) > 1 and toks[1] in ("class", "struct") else 1
        if k < len(toks) and IDENT.match(toks[k]) and toks[k] not in KEYWORDS:
            return toks[k], False
        return None
    if toks[0] == "using":
        return (toks[1], False) if len(toks) > 2 and toks[2] == "=" else None
    if toks[0] == "typedef":
        ids = [t for t in toks if IDENT.match(t) and t not in KEYWORDS]
        return (ids[-1], False) if ids else None
    if toks[0] in ("static_assert", "namespace", "operator"):
        return None
    depth = 0
    prev = None
    for t in toks:
        if t == "<":
            depth += 1
        elif t == ">" and depth:
            depth -= 1
        elif depth == 0 and t in ("(", "=", "{", "[", ";", ","):
            if prev == "operator" or not prev or not IDENT.match(prev) or prev in KEYWORDS:
                return None
            return prev, t == "("
        prev = t
    if prev and IDENT.match(prev) and prev not in KEYWORDS:
        return prev, False
    return None


def more_declarators(stmt):
    """The names after the first of `T a = 1, b = 2, *c;`."""
    names = []
    depth = 0
    for k, t in enumerate(stmt):
        if t in ("(", "[", "{", "<"):
            depth += 1
        elif t in (")", "]", "}", ">") and depth:
            depth -= 1
        elif t == "," and depth == 0:
            j = k + 1
            while j < len(stmt) and stmt[j] in ("*", "&", "const"):
                j += 1
            if j < len(stmt) and IDENT.match(stmt[j]) and stmt[j] not in KEYWORDS:
                names.append(stmt[j])
    return names


def analyse(path):
    """The source's file-local names {name: is_function}, the identifiers it uses, its faults."""
    text = open(path, encoding="utf-8", errors="replace").read()
    code, directives = strip(text)
    toks = TOKEN.findall(code)
    local = {}
    usings = {}  # name: the qualified name a file-scope using-declaration brings in
    local_scope = {}
    functions = set()  # (namespaces, name) of the functions it declares for others
    directives_used = set()  # the namespaces of its file-scope `using namespace`
    faults = []
    defined = []
    for d in directives:
        m = re.match(r"#\s*define\s+(\w+)", d)
        if m:
            defined.append(m.group(1))
        m = re.match(r"#\s*undef\s+(\w+)", d)
        if m and m.group(1) in defined:
            defined.remove(m.group(1))

    stack = []  # 'anon', 'ns', or ('body', stmt)
    stmt = []

    def at_scope():
        return all(s == "anon" or s[0] == "ns" for s in stack)

    def scope():
        # the named namespaces around the statement ("a::b" splits into both)
        return tuple(n for s in stack if s != "anon" for n in s[1].split("::"))

    def record(st, opening):
        # `using a::b::Name;`: Name stands in the namespace around it for every later source of
        # the unit, where another source's own Name meets it
        if len(st) > 2 and st[0] == "using" and st[1] != "namespace" and "=" not in st and "::" in st:
            name = st[-1]
            if IDENT.match(name) and name not in KEYWORDS and path.endswith(".cpp"):
                local.setdefault(name, False)
                usings[name] = "".join(st[1:]).lstrip(":")
            return
        got = declared(st)
        if not got:
            return
        name, is_function = got
        if re.fullmatch(r"[A-Z][A-Z0-9_]*", name) and is_function and st[0] == name:
            return  # a macro's use (TEST_F, INSTANTIATE_TEST_SUITE_P), not a declaration
        head = [t for t in st[:4]]
        internal = "anon" in stack or "static" in head
        if not internal and st and st[0] in ("const", "constexpr") and not is_function:
            internal = "extern" not in st and "inline" not in st
        if internal and not is_function:
            for other in more_declarators(st):
                local.setdefault(other, False)
        if internal:
            local[name] = local.get(name, False) or is_function
            if is_function:
                local_scope.setdefault(name, scope())
        elif is_function:
            functions.add((scope(), name))
        elif st and st[0] in ("struct", "class", "union", "enum") and opening:
            # a type defined in a named namespace meets another source's or header's of that name
            functions.add((scope(), name))
            if path.endswith(".cpp"):
                local.setdefault("::".join(scope() + (name,)), False)

    i = 0
    while i < len(toks):
        t = toks[i]
        if at_scope() and not stmt and t == "namespace":
            j = i + 1
            name = []
            while j < len(toks) and toks[j] not in ("{", "=", ";"):
                name.append(toks[j])
                j += 1
            if j < len(toks) and toks[j] == "{":
                stack.append(("ns", "".join(name)) if name else "anon")
                i = j + 1
                continue
        if at_scope() and not stmt and t == "using" and i + 1 < len(toks) and toks[i + 1] == "namespace":
            j = i + 2
            while j < len(toks) and toks[j] != ";":
                j += 1
            directives_used.add("".join(toks[i + 2:j]))
        if t == "{":
            if at_scope():
                if stmt and stmt[0] != "__cont__":
                    opens = stmt.count("(") - stmt.count(")")
                    if opens > 0:
                        # a brace inside an initialiser's parentheses (a lambda, a braced value)
                        got = declared(stmt)
                        # a macro's use whose arguments hold a lambda
                        # (INSTANTIATE_TEST_SUITE_P(..., [](...) {...})) declares nothing
                        if got and re.fullmatch(r"[A-Z][A-Z0-9_]*", got[0]) and stmt[stmt.index(got[0]) + 1:][:1] == ["("]:
                            got = None
                        if got:
                            record(stmt[:stmt.index(got[0]) + 1] + ["="], False)
                    else:
                        record(stmt, True)
                    # unscoped enum's enumerators are names of the scope too
                    if "anon" in stack and stmt[0] == "enum" and not (len(stmt) > 1 and stmt[1] in ("class", "struct")):
                        j, d, expect = i + 1, 0, True
                        while j < len(toks) and (toks[j] != "}" or d):
                            if toks[j] in ("(", "{", "["):
                                d += 1
                            elif toks[j] in (")", "}", "]"):
                                d -= 1
                            elif d == 0 and toks[j] == ",":
                                expect = True
                            elif d == 0 and expect and IDENT.match(toks[j]):
                                local.setdefault(toks[j], False)
                                expect = False
                            j += 1
                stack.append(("body", stmt))
                stmt = []
            else:
                stack.append("other")
            i += 1
            continue
        if t == "}":
            top = stack.pop() if stack else None
            if isinstance(top, tuple) and top[0] == "body":
                prev = top[1]
                # a function's body ends its statement; a type's or an initialiser's goes on to ';'
                got = declared(prev) if prev and prev[0] != "__cont__" else None
                function_body = got and got[1] and prev.count("(") == prev.count(")")
                stmt = [] if function_body or not prev else ["__cont__"]
            i += 1
            continue
        if at_scope():
            if t == ";":
                if stmt and stmt[0] != "__cont__":
                    record(stmt, False)
                stmt = []
            else:
                stmt.append(t)
        i += 1
    # the names it uses unqualified (a member's name after . or -> is another's)
    used = set(t for k, t in enumerate(toks) if IDENT.match(t) and not (k and toks[k - 1] in (".", "->")))
    # a macro left defined stands for its name in every later source of the unit
    for name in defined:
        local[name] = True
        local_scope.setdefault(name, ())
        functions.add(((), name))
    return local, used, faults, local_scope, functions, directives_used, usings


ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
INCLUDE_DIRS = [os.path.join(ROOT, d) for d in ("src", "tests", "tools/mkdata", "bench")]
_includes = {}
_header_tokens = {}  # header: its free functions


def includes(path):
    """The project's headers a file includes, directly or not."""
    if path in _includes:
        return _includes[path]
    _includes[path] = set()
    found = set()
    try:
        text = open(path, encoding="utf-8", errors="replace").read()
    except OSError:
        return found
    for name in re.findall(r'^\s*#\s*include\s+"([^"]+)"', text, re.M):
        for base in [os.path.dirname(path)] + INCLUDE_DIRS:
            candidate = os.path.normpath(os.path.join(base, name))
            if os.path.isfile(candidate):
                found.add(candidate)
                found |= includes(candidate)
                break
    _includes[path] = found
    return found


def header_functions(path):
    """{name: [namespaces]} of the free functions and types a header declares."""
    if path not in _header_tokens:
        found = {}
        for spaces, name in analyse(path)[4]:
            found.setdefault(name, []).append(spaces)
        _header_tokens[path] = found
    return _header_tokens[path]


def unity_files(build):
    """{unit source: [included sources]} from CMake's unity sources in a build directory."""
    units = {}
    for path in sorted(glob.glob(os.path.join(build, "CMakeFiles", "*", "Unity", "*.cxx"))):
        members = re.findall(r'^\s*#include\s+"([^"]+)"', open(path).read(), re.M)
        if len(members) > 1:
            units[path] = members
    return units


def meetings(members, cache):
    """The faults of one unit's sources taken together."""
    found = []
    info = {}
    for m in members:
        if m not in cache:
            cache[m] = analyse(m)
        info[m] = cache[m]
    for m in members:
        for fault in info[m][2]:
            found.append(f"{m}: {fault}")
    # A `using namespace` goes on into the later sources: each of them must say it too.
    for a_index, a in enumerate(members):
        for b in members[a_index + 1:]:
            for space in sorted(info[a][5] - info[b][5]):
                found.append(f"{a} says `using namespace {space}` and {b}, after it, does not")
    for a_index, a in enumerate(members):
        local_a = info[a][0]
        for b in members[a_index + 1:]:
            local_b = info[b][0]
            # two using-declarations of one name bring in what the headers declare (the same
            # type under two aliases compiles; two different ones do not)
            both = sorted(n for n in set(local_a) & set(local_b)
                          if not (n in info[a][6] and n in info[b][6]))
            if both:
                found.append(f"{a} and {b} both define {', '.join(both)}")
    # A file-local function meets any use of its name in a later source, and a function of that
    # name declared in a header that an earlier source brings in and it does not: there an
    # overload may win silently.
    for a_index, a in enumerate(members):
        own = includes(os.path.abspath(a))
        for name, is_function in sorted(info[a][0].items()):
            for b_index, b in enumerate(members):
                if b == a or name in info[b][0]:
                    continue
                where = info[a][3].get(name, ())
                short = name
                if "::" in name:
                    *spaces_of_name, short = name.split("::")
                    where = tuple(spaces_of_name)
                if b_index > a_index and is_function and name in info[b][1]:
                    found.append(f"{a}'s file-local function {name} is a name {b}, after it, uses")
                    continue
                # a function or type that a header only the other source brings in declares in a
                # namespace around the file-local one's: before it, an overload may win silently;
                # after it, the header's own uses of the name are ambiguous
                for header in sorted(includes(os.path.abspath(b)) - own):
                    if any(where[:len(spaces)] == spaces for spaces in header_functions(header).get(short, [])):
                        found.append(f"{a}'s file-local {name} meets the one {header} declares "
                                     f"(through {b}, {'after' if b_index > a_index else 'before'} it)")
                        break
    return found


def group(limit, sources):
    """Packs the sources into groups of at most `limit` that meet no names, each group in the
    sources' order (CMake includes a group's members in the order of the target's sources)."""
    cache = {}
    position = {s: k for k, s in enumerate(sources)}
    meets = {s: set() for s in sources}
    for k, a in enumerate(sources):
        for b in sources[k + 1:]:
            if meetings([a, b], cache):
                meets[a].add(b)
                meets[b].add(a)
    groups = []
    # the most constrained first, each into the first group it meets nothing of
    for s in sorted(sources, key=lambda s: (-len(meets[s]), position[s])):
        for g in groups:
            if len(g) < limit and not meets[s] & set(g):
                g.append(s)
                break
        else:
            groups.append([s])
    groups = [sorted(g, key=position.get) for g in groups]
    return sorted(groups, key=lambda g: position[g[0]])


def main(argv):
    if len(argv) >= 2 and argv[1] == "--names":
        for s in argv[2:]:
            local, _, faults = analyse(s)[:3]
            print(s, " ".join(sorted(f"{n}()" if f else n for n, f in local.items())), *faults)
        return 0
    if len(argv) >= 3 and argv[1] == "--group":
        root = os.getcwd()
        for g in group(int(argv[2]), argv[3:]):
            print(" ".join(os.path.relpath(s, root) if os.path.isabs(s) else s for s in g))
        return 0
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    cache = {}
    bad = 0
    units = unity_files(argv[1])
    for unit, members in units.items():
        for fault in meetings(members, cache):
            print(f"{os.path.relpath(unit, argv[1])}: {fault}")
            bad = 1
    if not bad:
        print(f"unitycheck: {len(units)} units, {sum(len(m) for m in units.values())} sources, no meetings")
    return bad


if __name__ == "__main__":
    sys.exit(main(sys.argv))
