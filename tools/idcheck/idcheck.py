#!/usr/bin/env python3
"""The literal-id check: numbers that name one thing everywhere are named from their one list.

Window classes (window/winclassids.h), window ids, window messages, player details, commentary
facts and memory ids (core/memoryids.h) are passed to the window system, the player table, the
commentary and the memory manager by name. This check finds the calls that still pass a bare
number in such an argument, and beyond calls: the bare case labels of a switch on a message or
on the network windows' event and request codes ("case-label"), a message variable compared with
a number or a window id with a number of three digits or more ("comparison"), and the fields of
the lobby's 60-byte list entries and 172-byte message blocks reached at a bare offset where the
lobby client writes and the chat and the game room read them ("lobby-offset"). Where a handler
stands under a message (`case kWmNetEvent:` or `if (msg == kWmNetEvent ...)`, and the same for
kWmCommand), wParam is the network's event code or the command code: the bare labels of a switch
on it ("case-label") and the bare numbers it is compared with ("comparison") are counted too, and
so is a bare event code passed with message 576 to a call ("event-code"). The paths a partner's
machine reaches name their numbers too: the semaphore a screen waits at ("semaphore", from the game
client's list in net/gameclient.h), the command code passed with message 273 to any call, a
screen's own sender included ("command-code"; with the broadcast command, the message it
broadcasts counts as a "message"), and a file's own constant for a number the window layer's
message lists already name, or a semaphore waited at under a name outside the game client's list
("renaming"). It counts them
per file and kind, and fails when a file has more than
tools/idcheck/allowed.txt lets it keep ("<file> <kind> <count>  # why"), so that no new literal
id comes in while the old ones are named a file at a time. A count that went down is reported,
so its line can be lowered or dropped.

Usage: tools/idcheck/idcheck.py [source root] [--counts]   (exit 0 clean, 1 on a new literal)
  --counts prints every file's counts and the totals per kind (for allowed.txt and the notes).
"""
import os
import re
import sys

# Call -> [(argument index, kind)]
CALLS = {
    "WinCreateWindow": [(1, "window-id"), (2, "class")],
    "WinRegisterClass": [(0, "class")],
    "WinWindowIDExists": [(0, "window-id")],
    "WinGetWinHandleFromWindowID": [(0, "window-id")],
    "WinIsWindowIDVisible": [(0, "window-id")],
    "WinEnableWindow": [(0, "window-id")],
    "WinDisableWindow": [(0, "window-id")],
    "WinSendLocalMessage": [(0, "window-id"), (1, "message")],
    "WinSendMessageToWindowID": [(0, "window-id"), (1, "message")],
    "WinSendMessage": [(1, "message")],
    "WinPostMessage": [(1, "message")],
    "WinPostDelayedMessage": [(2, "message")],
    "WinSendMessageToChildren": [(1, "message")],
    "WinBroadcastToChildren": [(1, "message")],
    "WinSendMessageToEnabledChildren": [(1, "message")],
    "PlrGetDetail": [(0, "player-detail")],
    "PlrSetCurrentPlayerDetail": [(0, "player-detail")],
    "PlrGetBufferDetail": [(0, "player-detail")],
    "PlrSetBufferDetail": [(0, "player-detail")],
    "PlrToggleDetail": [(0, "player-detail")],
    "SimPlayerDetail": [(0, "player-detail")],
    "CmntSetFact": [(0, "commentary-fact")],
    "SimCommentaryFact": [(0, "commentary-fact")],
    "NETWaitSemaphore": [(0, "semaphore"), (1, "window-id")],
}
KINDS = ["class", "window-id", "message", "player-detail", "commentary-fact", "memory-id", "case-label",
         "comparison", "lobby-offset", "event-code", "semaphore", "command-code", "renaming"]

# Switches whose case labels are message numbers or the network's event and request codes: on a
# message variable, on `code` (the network windows' event and request switches), and on wParam
# right under a `case kWmNetEvent:` (a screen's handling of the network's events).
MESSAGE_SUBJECT = re.compile(r"^(?:\w+\s*(?:\.|->)\s*)?(?:msg|message)$")
CASE = re.compile(r"\bcase\s+(0[xX][0-9a-fA-F]+|\d+)[uU]?\s*:")
# Comparisons of a message variable with a number, and of a window id with a number of three
# digits or more.
MESSAGE_COMPARE = re.compile(r"(?:\b(?:\w+\s*(?:\.|->)\s*)?(?:msg|message)\s*(?:==|!=)\s*(\d+)\b)"
                             r"|(?:\b(\d+)\s*(?:==|!=)\s*(?:\w+\s*(?:\.|->)\s*)?(?:msg|message)\b)")
WINDOW_COMPARE = re.compile(r"(?:\b(?:\w+\s*(?:\.|->)\s*)?(?:wid|\w+Wid|windowId|screen|ScreenGetCurrentID\(\))\s*"
                            r"(?:==|!=|<=|>=|<|>)\s*(\d{3,})\b)")
# The lobby's 60-byte list entries and 172-byte message blocks are written by the lobby client
# and read by the chat and the game room at their fields' named offsets.
LOBBY_FILES = ("src/net/lobbyclient.cpp", "src/netscreens/chat.cpp", "src/netscreens/gameroom.cpp")
LOBBY_OFFSET = re.compile(r"\b(?:bytes|block|entry|record\.data\(\))\s*\+\s*(10|14|46|128|138|140)\b")

# A bare number, perhaps cast: 200, 0x3E8, 12u, static_cast<u16>(200), u16(200), (u16)200.
LITERAL = re.compile(r"^\s*(?:\(\s*\w+\s*\)\s*)?(?:(?:static_cast<\s*\w+\s*>|\w+)\s*\(\s*)?"
                     r"(0[xX][0-9a-fA-F]+|\d+)[uUlL]*\s*\)?\s*$")
MEMORY_CAST = re.compile(r"static_cast<\s*MemoryId\s*>\s*\(\s*(0[xX][0-9a-fA-F]+|\d+)[uU]?\s*\)")


def strip(text):
    """Comments and string and character literals blanked, lines kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (min(j, n) - i - 1) + (c if j < n else ""))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def arguments(text, start):
    """The top-level arguments of the call whose '(' is at start, or None."""
    depth, args, cur = 0, [], []
    for i in range(start, len(text)):
        c = text[i]
        if c in "([{":
            depth += 1
            if depth == 1:
                continue
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append("".join(cur))
                return args
        elif c == "," and depth == 1:
            args.append("".join(cur))
            cur = []
            continue
        cur.append(c)
    return None


def closing(code, start, opening, close):
    """The offset of the bracket that closes the one at start (the text's end when none does)."""
    depth, i = 0, start
    while i < len(code):
        if code[i] == opening:
            depth += 1
        elif code[i] == close:
            depth -= 1
            if depth == 0:
                break
        i += 1
    return i


def bare_case_labels(code, body):
    """[(offset, number)] for the nonzero literal labels of the switch body whose '{' is at body:
    its own labels only, at depth 1, not those of a switch inside it."""
    found = []
    depth, i = 0, body
    while i < len(code):
        c = code[i]
        if c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
            if depth == 0:
                break
        elif depth == 1 and code.startswith("case", i):
            lit = CASE.match(code, i)
            if lit and int(lit.group(1), 0) != 0:
                found.append((i, lit.group(1)))
        i += 1
    return found


def switch_cases(code, in_network):
    """[(kind, offset, number)] for the bare case labels of message and network-code switches."""
    found = []
    for m in re.finditer(r"\bswitch\s*\(", code):
        args = arguments(code, m.end() - 1)
        if not args:
            continue
        subject = args[0].strip()
        # A wParam switch that stands under `case kWmNetEvent:` (its nearest label, with a line
        # or two between, such as the event's trace) holds the network's event codes.
        labels = re.findall(r"\bcase\s+([A-Za-z_][A-Za-z_0-9:]*|\d+)\s*:", code[max(0, m.start() - 400):m.start()])
        net_code = (subject == "code" and in_network) or (
            subject == "wParam" and labels and labels[-1] == "kWmNetEvent")
        if not MESSAGE_SUBJECT.match(subject) and not net_code:
            continue
        start = code.find("{", m.end())
        if start < 0:
            continue
        found.extend(("case-label", at, number) for at, number in bare_case_labels(code, start))
    return found


# The messages whose wParam is a code with names of its own: the network's event (or request)
# codes of message 576, and the command codes of message 273.
CODE_MESSAGES = ("kWmNetEvent", "kWmCommand")
CODE_LABEL = re.compile(r"\bcase\s+(" + "|".join(CODE_MESSAGES) + r")\s*:")
CODE_IF = re.compile(r"\bif\s*\(\s*(?:\w+\s*(?:\.|->)\s*)?(?:msg|message)\s*==\s*(" + "|".join(CODE_MESSAGES) + r")\b")
WPARAM_COMPARE = re.compile(r"(?:\bwParam\s*(?:==|!=)\s*(\d+)\b)|(?:\b(\d+)\s*(?:==|!=)\s*wParam\b)")
WPARAM_SWITCH = re.compile(r"\bswitch\s*\(\s*wParam\s*\)")
# Calls that pass a message and its wParam: the index of the message argument.
MESSAGE_CALLS = {"WinSendMessage": 1, "WinPostMessage": 1, "WinPostDelayedMessage": 2, "WinSendMessageToWindowID": 1,
                 "WinSendLocalMessage": 1, "WinRemoveDelayedMessagesParam": 1}


def depth_at(code, at):
    """The brace depth at offset `at`."""
    return code.count("{", 0, at) - code.count("}", 0, at)


def code_regions(code):
    """[(start, end)] of the code that handles a message whose wParam has names of its own: from
    `case kWmNetEvent:` to the next label of its switch (or the switch's end), and the condition
    and statement of `if (msg == kWmNetEvent ...)`."""
    regions = []
    for m in CODE_LABEL.finditer(code):
        depth, i = 0, m.end()
        while i < len(code):
            c = code[i]
            if c == "{":
                depth += 1
            elif c == "}":
                depth -= 1
                if depth < 0:
                    break
            elif depth == 0 and re.match(r"\b(?:case|default)\b", code[i:i + 8]) and not code[i - 1].isalnum() \
                    and code[i - 1] != "_":
                break
            i += 1
        regions.append((m.start(), i))
    for m in CODE_IF.finditer(code):
        args = arguments(code, code.find("(", m.start()))
        if args is None:
            continue
        i = closing(code, code.find("(", m.start()), "(", ")")
        j = i + 1
        while j < len(code) and code[j].isspace():
            j += 1
        if j < len(code) and code[j] == "{":
            end = closing(code, j, "{", "}")
        else:
            end = code.find(";", j)
            end = len(code) if end < 0 else end
        regions.append((m.start(), end))
    return regions


def code_literals(code):
    """[(kind, offset, number)] for the bare event and command codes of the code regions."""
    found, seen = [], set()
    for start, end in code_regions(code):
        for m in WPARAM_COMPARE.finditer(code, start, end):
            number = m.group(1) or m.group(2)
            if m.start() not in seen and int(number) != 0:
                seen.add(m.start())
                found.append(("comparison", m.start(), number))
        for m in WPARAM_SWITCH.finditer(code, start, end):
            body = code.find("{", m.end())
            if body < 0:
                continue
            for at, number in bare_case_labels(code, body):
                if at not in seen:
                    seen.add(at)
                    found.append(("case-label", at, number))
    return found


# The window layer's message lists and the game client's semaphores: a file that names one of
# these numbers again under a name of its own keeps two names for one thing.
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
MESSAGE_LISTS = ("src/window/window.h", "src/window/listview.h")
SEMAPHORE_LIST = "src/net/gameclient.h"
LIST_ENTRY = re.compile(r"\b(k\w+)\s*=\s*(0[xX][0-9a-fA-F]+|\d+)\b")
_lists = {}


def named_lists(root=ROOT):
    """{"messages": {number: name}, "semaphores": {name}} read from the lists' headers."""
    if root in _lists:
        return _lists[root]
    messages, semaphores = {}, set()
    for rel in MESSAGE_LISTS:
        with open(os.path.join(root, rel), encoding="utf-8") as f:
            code = strip(f.read())
        for block in re.finditer(r"enum\s*:\s*WindowMessage\s*\{([^}]*)\}", code):
            for m in LIST_ENTRY.finditer(block.group(1)):
                messages.setdefault(int(m.group(2), 0), m.group(1))
        for m in re.finditer(r"constexpr\s+WindowMessage\s+(k\w+)\s*=\s*(\d+)\b", code):
            messages.setdefault(int(m.group(2)), m.group(1))
    with open(os.path.join(root, SEMAPHORE_LIST), encoding="utf-8") as f:
        code = strip(f.read())
    for block in re.finditer(r"enum\s*:\s*u16\s*\{([^}]*)\}", code):
        names = [m.group(1) for m in LIST_ENTRY.finditer(block.group(1))]
        if names and all(n.startswith("kSemaphore") for n in names):
            semaphores.update(names)
    _lists[root] = {"messages": messages, "semaphores": semaphores}
    return _lists[root]


# A file's own constant for a window message: typed as one, or named as one.
MESSAGE_CONSTANT = re.compile(r"\bconstexpr\s+(WindowMessage|u16|u32|i16|int|unsigned)\s+(k\w+)\s*=\s*"
                              r"(?:static_cast<\s*\w+\s*>\s*\(\s*)?(\d+)[uU]?\s*\)?\s*;")
SEMAPHORE_NAME = re.compile(r"^\s*(k\w+)\s*$")


def call_codes(code):
    """[(kind, offset, number)] for a bare command code passed with message 273 to any call (the
    message's argument is followed by its code), and for the bare message a broadcast command
    passes on (the argument after kCmdBroadcast)."""
    found = []
    for m in re.finditer(r"\b\w+\s*\(", code):
        args = arguments(code, m.end() - 1)
        if not args:
            continue
        for i, arg in enumerate(args[:-1]):
            if arg.strip() != "kWmCommand":
                continue
            lit = LITERAL.match(args[i + 1])
            if lit and int(lit.group(1), 0) != 0:
                found.append(("command-code", m.start(), lit.group(1)))
            broadcast = args[i + 1].strip() in ("kCmdBroadcast",) or (lit and int(lit.group(1), 0) == 1)
            if broadcast and i + 2 < len(args):
                lit = LITERAL.match(args[i + 2])
                if lit and int(lit.group(1), 0) != 0:
                    found.append(("message", m.start(), lit.group(1)))
    return found


def renamings(path, code, lists):
    """[(kind, offset, number)] for a file's own names of the window layer's messages and for
    semaphores waited at under names outside the game client's list."""
    found = []
    # The platform's messages (its display's events) are the operating system's, not the window
    # layer's.
    if path not in MESSAGE_LISTS and not path.startswith("src/platform/"):
        for m in MESSAGE_CONSTANT.finditer(code):
            kind, name, number = m.group(1), m.group(2), int(m.group(3))
            if kind != "WindowMessage" and not re.search(r"Msg|Message$", name):
                continue
            if number in lists["messages"] and lists["messages"][number] != name:
                found.append(("renaming", m.start(), m.group(3)))
    for m in re.finditer(r"\bNETWaitSemaphore\s*\(", code):
        args = arguments(code, m.end() - 1)
        if not args:
            continue
        name = SEMAPHORE_NAME.match(args[0])
        if name and name.group(1) not in lists["semaphores"]:
            found.append(("renaming", m.start(), name.group(1)))
    return found


def literals(path, text, lists=None):
    """[(kind, line, number)] for each literal id in the file."""
    code = strip(text)
    found = []
    rel = path.replace(os.sep, "/")
    cases = switch_cases(code, rel.startswith(("src/net/", "src/netscreens/")))
    labelled = {at for _, at, _ in cases}
    cases += [c for c in code_literals(code) if c[1] not in labelled]
    for kind, at, number in cases:
        found.append((kind, code.count("\n", 0, at) + 1, number))
    # A bare code passed as the wParam of message 576.
    sends = re.compile(r"\b(" + "|".join(MESSAGE_CALLS) + r")\s*\(")
    for m in sends.finditer(code):
        args = arguments(code, m.end() - 1)
        index = MESSAGE_CALLS[m.group(1)]
        if args is None or len(args) <= index + 1 or args[index].strip() != "kWmNetEvent":
            continue
        lit = LITERAL.match(args[index + 1])
        if lit and int(lit.group(1), 0) != 0:
            found.append(("event-code", code.count("\n", 0, m.start()) + 1, lit.group(1)))
    for m in MESSAGE_COMPARE.finditer(code):
        number = m.group(1) or m.group(2)
        if int(number) != 0:
            found.append(("comparison", code.count("\n", 0, m.start()) + 1, number))
    for m in WINDOW_COMPARE.finditer(code):
        found.append(("comparison", code.count("\n", 0, m.start()) + 1, m.group(1)))
    if rel in LOBBY_FILES:
        for m in LOBBY_OFFSET.finditer(code):
            found.append(("lobby-offset", code.count("\n", 0, m.start()) + 1, m.group(1)))
    call = re.compile(r"\b(" + "|".join(CALLS) + r")\s*\(")
    for m in call.finditer(code):
        # A declaration or definition of the function itself is no call.
        before = code[max(0, m.start() - 40):m.start()]
        if re.search(r"(\b(void|u16|i16|u32|ErrorCode|WinHandle|u8|i8)\s+|::)$", before):
            continue
        args = arguments(code, m.end() - 1)
        if args is None:
            continue
        for index, kind in CALLS[m.group(1)]:
            if index < len(args):
                lit = LITERAL.match(args[index])
                if lit and int(lit.group(1), 0) != 0:
                    found.append((kind, code.count("\n", 0, m.start()) + 1, lit.group(1)))
    for m in MEMORY_CAST.finditer(code):
        found.append(("memory-id", code.count("\n", 0, m.start()) + 1, m.group(1)))
    for kind, at, number in call_codes(code) + renamings(rel, code, lists or named_lists()):
        found.append((kind, code.count("\n", 0, at) + 1, number))
    return found


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    root = args[0] if args else os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    show = "--counts" in sys.argv
    allowed_path = os.path.join(root, "tools", "idcheck", "allowed.txt")
    allowed, bad = {}, False
    with open(allowed_path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].split()
            if not line:
                continue
            if len(line) != 3 or line[1] not in KINDS or not line[2].isdigit():
                print(f"{allowed_path}:{number}: not \"<file> <kind> <count>  # why\"")
                bad = True
                continue
            allowed[(line[0], line[1])] = int(line[2])
    counts, where = {}, {}
    src = os.path.join(root, "src")
    for folder, _, files in sorted(os.walk(src)):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for kind, line, number in literals(rel.replace(os.sep, "/"), text, named_lists(root)):
                counts[(rel, kind)] = counts.get((rel, kind), 0) + 1
                where.setdefault((rel, kind), []).append(f"{rel}:{line}: {kind} {number}")
    for key, count in sorted(counts.items()):
        limit = allowed.get(key, 0)
        if count > limit:
            bad = True
            print(f"idcheck: {key[0]} passes {count} literal {key[1]} ids where {limit} are allowed; name them from their list:")
            for w in where[key]:
                print("  " + w)
    for key, limit in sorted(allowed.items()):
        if counts.get(key, 0) < limit:
            print(f"idcheck: {key[0]} {key[1]} is down to {counts.get(key, 0)} (allowed {limit}): lower its line in allowed.txt")
    if show:
        totals = {}
        for (rel, kind), count in sorted(counts.items()):
            print(f"{rel} {kind} {count}")
            totals[kind] = totals.get(kind, 0) + count
        for kind in KINDS:
            print(f"total {kind} {totals.get(kind, 0)}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
