#!/usr/bin/env python3
"""Makes small changes to C++ sources, one at a time, and runs the tests that cover each.

usage: mutants.py [--root DIR] [--sample N] [--seed S] [--jobs J] [--harmless FILE] [--verbose]
                  (--since REV | FILE...)

A change that builds and that no test catches is printed as a unified diff; the run fails while any
such change is not recorded, with its reason, in the file of harmless changes.

Each change is made in a copy of the project, whose build trees are copied too and mounted at the
project's own path in a private mount namespace, so that an incremental build in it sees the paths
it was configured with. The project itself is never written to.
"""

import argparse
import dataclasses
import difflib
import itertools
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import xml.etree.ElementTree as ElementTree

SUFFIXES = (".cpp", ".cc", ".h", ".hpp")
# The lifecycle, the reserve that its lock allocates from, and the host also run their own tests
# under the sanitizers, which see what a change to their order of events or to a release does, and
# an index past an array's end.
SANITIZED = ("src/common/zpsdk_dsp/", "host/", "src/qelt/qelt_memory.cpp")
SANITIZED_TESTS = ("tests/common/zpsdk_dsp/", "tests/host/", "tests/qelt/memory_test.cpp")
# --since looks at the code that is shipped, not at the tests' own.
SHIPPED = ("include/", "src/", "host/", "examples/")
# Tests of up to the first bound run first, then up to the second, then the rest: most changes are
# caught by a quick test, and a slow one needn't start then.
TIERS = (1.0, 10.0)
JOBS_PER_SLOT = 3

# Binary operators are told from template brackets, pointers and references by the spaces that the
# formatter sets around them.
SWAPS = {
    "<": "<=", "<=": "<", ">": ">=", ">=": ">", "==": "!=", "!=": "==", "&&": "||", "||": "&&",
    "+": "-", "-": "+", "*": "/", "/": "*", "%": "*", "+=": "-=", "-=": "+=", "*=": "/=",
    "/=": "*=",
}
# Statements that begin with these are declarations or control flow, whose removal doesn't build
# or removes more than one statement.
KEPT = set("""
    break continue goto case default using typedef static_assert if for while do switch else try
    catch namespace template class struct enum union co_return const constexpr consteval constinit
    static thread_local extern auto volatile inline friend typename asm register void bool char
    char8_t char16_t char32_t wchar_t short int long float double signed unsigned
""".split())
EXPRESSION_KEYWORDS = {"delete", "throw", "co_await", "co_yield"}
CONTROL = {"if", "while", "for", "switch", "catch"}
INERT = {"static_assert", "alignas", "sizeof", "alignof", "decltype"}

TOKEN = re.compile(r"""
    (?P<space>\s+)
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<string>(?:u8|[uUL])?R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)"
      | (?:u8|[uUL])?"(?:\\.|[^"\\\n])*"
      | (?:u8|[uUL])?'(?:\\.|[^'\\\n])+')
  | (?P<number>\.?\d(?:[eEpP][+-]|[\w.'])*)
  | (?P<name>[A-Za-z_]\w*)
  | (?P<op><<=|>>=|<=>|->\*|\.\.\.|::|->|\+\+|--|<<|>>|<=|>=|==|!=|&&|\|\||[-+*/%&|^]=|\S)
""", re.S | re.X)
HEX_FLOAT = re.compile(r"(0[xX][\da-fA-F']*\.?[\da-fA-F']*[pP][+-]?\d+)([a-zA-Z_]\w*)?$")
FLOAT = re.compile(r"((?:\d[\d']*\.[\d']*|\.\d[\d']*)(?:[eE][+-]?\d+)?|\d[\d']*[eE][+-]?\d+)"
                   r"([a-zA-Z_]\w*)?$")
INTEGER = re.compile(r"(0[xX][\da-fA-F']+|0[bB][01']+|\d[\d']*)([a-zA-Z_]\w*)?$")


@dataclasses.dataclass
class Token:
    kind: str
    text: str
    start: int
    end: int
    spaced: bool = False  # whitespace on both sides


@dataclasses.dataclass
class Frame:
    kind: str  # code (a function body or block), paren, bracket or other (a class, an initializer)
    opener: int
    start: int = 0  # of the statement in progress, in a code frame
    sole: bool = False  # that statement is the whole body of an if, else, for or while
    compound: bool = False  # a block that is a statement, not a function's or lambda's body
    control: str = ""  # the keyword before a parenthesis


@dataclasses.dataclass
class Change:
    file: str
    start: int
    end: int
    text: str
    what: str
    line: int = 0
    minus: tuple = ()
    plus: tuple = ()
    outcome: str = ""


def lex(source):
    tokens = []
    pos = 0
    while pos < len(source):
        match = TOKEN.match(source, pos)
        kind, end = match.lastgroup, match.end()
        if kind == "delim":
            kind = "string"
        line_start = source.rfind("\n", 0, pos) + 1
        if kind == "op" and match.group() == "#" and not source[line_start:pos].strip():
            # A preprocessor line, with its continuations.
            end = pos
            while True:
                end = source.find("\n", end)
                if end < 0:
                    end = len(source)
                    break
                if source[end - 1] != "\\":
                    break
                end += 1
            kind = "directive"
        if kind in ("name", "number", "op"):
            spaced = (pos > 0 and source[pos - 1].isspace() and end < len(source)
                      and source[end].isspace())
            tokens.append(Token(kind, match.group(), pos, end, spaced))
        pos = end
    return tokens


def nudged(text):
    """Nearby values for a numeric literal, spelt as it is."""
    if match := HEX_FLOAT.match(text):
        value = float.fromhex(match.group(1).replace("'", ""))
        return [(value * 1.001 or 0.001).hex() + (match.group(2) or "")]
    if match := FLOAT.match(text):
        value = float(match.group(1).replace("'", ""))
        new = value * 1.001 or 0.001
        return [repr(new) + (match.group(2) or "")] if new != float("inf") else []
    if match := INTEGER.match(text):
        digits, suffix = match.group(1).replace("'", ""), match.group(2) or ""
        octal = len(digits) > 1 and digits[0] == "0" and digits.isdigit()
        value = int(digits, 8 if octal else 0)
        if digits[:2].lower() == "0x":
            spell = lambda v: digits[:2] + format(v, "X" if digits[2:].isupper() else "x")
        elif digits[:2].lower() == "0b":
            spell = lambda v: digits[:2] + format(v, "b")
        elif octal:
            spell = lambda v: "0" + format(v, "o")
        else:
            spell = str
        return [spell(v) + suffix for v in (value + 1, value - 1) if v >= 0]
    return []


def is_declaration(statement):
    prefix = []
    for token in statement:
        if token.text in ("=", "(", "{", "[", ".", "->", "++", "--", ";", ",") or (
                token.text in SWAPS and token.spaced) or token.text.endswith("="):
            break
        prefix.append(token)
    if len(prefix) < 2 or prefix[-1].kind != "name":
        return False
    before = prefix[-2]
    if before.kind == "name" or before.text == ">":
        return True
    return before.text in ("*", "&", "&&") and len(prefix) > 2 and not before.spaced


def split_top(tokens, separator):
    parts, part, depth = [], [], 0
    for token in tokens:
        depth += (token.text in "([{") - (token.text in ")]}")
        if depth == 0 and token.text == separator:
            parts.append(part)
            part = []
        else:
            part.append(token)
    return parts + [part]


def changes_of(source):
    """Every change that the mode makes to a source: (start, end, new text, what it does)."""
    tokens = lex(source)
    found = []
    frames = [Frame("other", -1)]
    closed_control = ""

    def text_of(first, last):
        return source[first.start:last.end]

    def statement_ends(frame, at):
        first = frame.start
        if first >= at:
            return
        head = tokens[first]
        last_in_body = at + 1 < len(tokens) and tokens[at + 1].text == "}"
        if head.text == "return":
            if last_in_body and not frame.compound and not frame.sole:
                return  # the end of a function: it doesn't build without, or changes nothing
            what = "removes the return"
        elif head.text in KEPT or head.text in "[(":
            return
        elif head.text not in EXPRESSION_KEYWORDS and is_declaration(tokens[first:at]):
            return
        else:
            what = "removes the statement"
        start, end = head.start, tokens[at].end
        if frame.sole:
            found.append((start, end, "{}", what))
            return
        line_start = source.rfind("\n", 0, start) + 1
        line_end = source.find("\n", end)
        line_end = len(source) if line_end < 0 else line_end
        if not source[line_start:start].strip() and not source[end:line_end].strip():
            start, end = line_start, min(line_end + 1, len(source))
        found.append((start, end, "", what))

    def condition_ends(frame, close):
        inside = tokens[frame.opener + 1:close]
        parts = split_top(inside, ";")
        if frame.control == "for":
            if len(parts) != 3:
                return
            condition, forced = parts[1], ["false"]
        else:
            # A loop forced on doesn't end.
            condition, forced = parts[-1], ["true", "false"] if frame.control == "if" else ["false"]
        if not condition or len(split_top(condition, "=")) > 1:
            return  # a declaration
        original = text_of(condition[0], condition[-1])
        for value in forced:
            if original != value:
                found.append((condition[0].start, condition[-1].end, value,
                              f"forces the condition {value}"))

    def brace_kind(at):
        top = frames[-1]
        before = tokens[at - 1].text if at else ""
        if top.kind == "code" and at == top.start:
            return "code", True
        if before == ")":
            return "code", closed_control in CONTROL
        if before in ("else", "do", "try"):
            return "code", True
        if before in ("mutable", "noexcept", "const", "override", "final", "]"):
            return "code", False
        if before == "}" and top.kind != "code":
            return "code", False  # a constructor's body after its initializers
        back = at - 1
        while back >= 0 and tokens[back].text not in (";", "{", "}"):
            if tokens[back].text == "->" and back and tokens[back - 1].text == ")":
                return "code", False  # after a trailing return type
            back -= 1
        return "other", False

    for at, token in enumerate(tokens):
        top = frames[-1]
        inert = any(f.control in INERT for f in frames)
        if not inert and token.kind == "op" and token.spaced and token.text in SWAPS:
            new = SWAPS[token.text]
            found.append((token.start, token.end, new, f"swaps {token.text} for {new}"))
        elif not inert and token.text == "!":
            found.append((token.start, token.end, "", "drops the !"))
        elif not inert and token.kind == "number":
            for new in nudged(token.text):
                found.append((token.start, token.end, new, f"nudges {token.text} to {new}"))

        if token.text == "(":
            before = tokens[at - 1].text if at else ""
            if before == "constexpr" and at > 1 and tokens[at - 2].text == "if":
                before = "if constexpr"
            frames.append(Frame("paren", at, control=before))
        elif token.text == "[":
            frames.append(Frame("bracket", at))
        elif token.text == "{":
            kind, compound = brace_kind(at)
            frames.append(Frame(kind, at, start=at + 1, compound=compound))
        elif token.text in ")]}" and len(frames) > 1:
            frame = frames.pop()
            parent = frames[-1]
            if token.text == ")":
                closed_control = frame.control
                if frame.control in ("if", "while", "for"):
                    condition_ends(frame, at)
                if parent.kind == "code" and frame.control in CONTROL:
                    parent.start, parent.sole = at + 1, True
            elif token.text == "}" and parent.kind == "code" and frame.compound:
                parent.start, parent.sole = at + 1, False
        elif top.kind == "code":
            if token.text == ";":
                statement_ends(top, at)
                top.start, top.sole = at + 1, False
            elif token.text in ("else", "do", "try") and at == top.start:
                top.start, top.sole = at + 1, True
            elif token.text == ":" and top.start < at and tokens[top.start].text in ("case",
                                                                                      "default"):
                top.start, top.sole = at + 1, False
    return sorted(set(found))


def describe(file, source, start, end, text, what):
    """The change with its first line and the lines it touches before and after."""
    first = source.rfind("\n", 0, start) + 1
    last = source.find("\n", max(start, end - 1))
    last = len(source) if last < 0 else last
    if end > start and source[end - 1] == "\n":
        last = end - 1  # whole lines are removed
    new = source[first:start] + text + source[end:last + (end > last)]
    minus = source[first:last].split("\n")
    plus = new.split("\n") if new.strip() else []
    if plus and new.endswith("\n") and not plus[-1]:
        plus.pop()
    line = source.count("\n", 0, start) + 1
    return Change(file, start, end, text, what, line, tuple(minus), tuple(plus))


def normal(lines):
    return tuple(" ".join(line.split()) for line in lines if line.strip())


def read_harmless(path):
    """Entries of `FILE: reason` followed by the lines as the mode prints them, - and +."""
    entries, entry = [], None
    if not os.path.exists(path):
        return entries
    with open(path, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                entry = None
            elif line[0] in "-+" and entry:
                entry[line[0]].append(line[1:])
            elif ":" in line and line.split(":", 1)[1].strip() and line[0] not in "-+":
                file, reason = line.split(":", 1)
                entry = {"file": file.strip(), "reason": reason.strip(), "-": [], "+": [],
                         "where": f"{path}:{number}"}
                entries.append(entry)
            else:
                sys.exit(f"{path}:{number}: an entry is `FILE: reason`, then its - and + lines")
    for entry in entries:
        entry["key"] = (entry["file"], normal(entry["-"]), normal(entry["+"]))
    return entries


class Project:
    def __init__(self, root, jobs):
        self.root = root
        self.jobs = jobs
        self.tests = {}  # per tree: the ctest entries
        self.deps = {}  # per tree: object -> the files it was compiled from
        self.inputs = {}  # (tree, target) -> everything it is made from

    def tree_dir(self, tree):
        return os.path.join(self.root, "build", tree)

    def prepare(self, tree):
        build = self.tree_dir(tree)
        if not os.path.exists(os.path.join(build, "build.ninja")):
            run(["cmake", "-S", self.root, "--preset", tree], f"configuring build/{tree}")
        run(["ninja", "-C", build, f"-j{self.jobs}"], f"building build/{tree}")
        listing = run(["ctest", "--test-dir", build, "--show-only=json-v1"], "listing the tests")
        self.tests[tree] = json.loads(listing)["tests"]
        deps, current = {}, None
        for line in run(["ninja", "-C", build, "-t", "deps"], "reading the deps").splitlines():
            if line and not line[0].isspace():
                current = deps.setdefault(line.split(":")[0], set())
            elif line.strip() and current is not None:
                current.add(os.path.normpath(os.path.join(build, line.strip())))
        self.deps[tree] = deps

    def objects_of(self, tree, path):
        return {o for o, files in self.deps[tree].items() if path in files}

    def made_from(self, tree, target):
        key = (tree, target)
        if key not in self.inputs:
            result = subprocess.run(["ninja", "-C", self.tree_dir(tree), "-t", "inputs", target],
                                    capture_output=True, text=True, check=False)
            self.inputs[key] = set(result.stdout.split()) if result.returncode == 0 else set()
        return self.inputs[key]

    def tests_of(self, tree, path, folders=()):
        """The numbers of the tests whose programs hold an object compiled from path, and where
        folders are given, that are made from a source in one of them."""
        objects = self.objects_of(tree, path)
        build = self.tree_dir(tree)
        places = [os.path.join(self.root, f) for f in folders] + list(folders)
        chosen = []
        for number, test in enumerate(self.tests[tree], 1):
            hit, inside = False, not folders
            for word in test.get("command", []):
                word = word.split("=", 1)[-1]
                if not word.startswith("/"):
                    continue
                if os.path.isdir(word):
                    hit = hit or objects and (build + "/").startswith(word.rstrip("/") + "/")
                    continue
                made_from = self.made_from(tree, os.path.relpath(word, build))
                hit = hit or os.path.relpath(word, build) in objects or objects & made_from
                inside = inside or any(p.startswith(tuple(places)) for p in made_from | {word})
            if hit and inside:
                chosen.append(number)
        return objects, chosen


class Failure(Exception):
    pass


def run(argv, doing, **kwargs):
    result = subprocess.run(argv, capture_output=True, text=True, check=False, **kwargs)
    if result.returncode != 0:
        raise Failure(f"{result.stdout}{result.stderr}mutants: failed {doing}: {' '.join(argv)}")
    return result.stdout


class Slots:
    """Copies of the project, each with its build trees, where one change at a time is built."""

    def __init__(self, project, objects, verbose):
        self.project = project
        self.objects = objects  # per tree: those compiled from the changed files
        self.verbose = verbose
        self.base = tempfile.mkdtemp(prefix="mutants.")
        self.running = set()
        self.lock = threading.Lock()
        self.stopping = False
        self.failure = None
        self.started = time.monotonic()

    def say(self, text):
        if self.verbose:
            print(f"{time.monotonic() - self.started:6.0f} s  {text}", file=sys.stderr)

    def make(self, index):
        slot = os.path.join(self.base, str(index))
        os.makedirs(os.path.join(slot, "build"))
        os.mkdir(os.path.join(slot, "tmp"))
        root = self.project.root
        names = [n for n in os.listdir(root) if n not in (".git", "build")]
        run(["cp", "-a", *(os.path.join(root, n) for n in names), slot], "copying the project")
        for tree, objects in self.objects.items():
            run(["cp", "-a", self.project.tree_dir(tree), os.path.join(slot, "build")],
                "copying a build tree")
            self.relax(slot, tree, objects)
            code, output = self.run(slot, ["ninja", "-C", f"build/{tree}",
                                           f"-j{self.project.jobs}"])
            if code != 0:
                raise Failure(f"{output}mutants: build/{tree} doesn't build in its copy")
        self.say(f"copy {index} made")
        return slot

    def relax(self, slot, tree, objects):
        """A warning is not a test: the objects of the changed files are compiled without -Werror,
        so that a change that leaves a name unused is still run."""
        path = os.path.join(slot, "build", tree, "build.ninja")
        with open(path, encoding="utf-8") as manifest:
            lines = manifest.read().split("\n")
        inside = False
        for i, line in enumerate(lines):
            if line.startswith("build "):
                inside = line[6:].split(":", 1)[0] in objects
            elif inside and line.startswith("  FLAGS = "):
                lines[i] += " -Wno-error"
        with open(path, "w", encoding="utf-8") as manifest:
            manifest.write("\n".join(lines))

    def run(self, slot, argv, timeout=None):
        """Runs argv in the slot's copy, seen at the project's path. Returns its code and output."""
        script = 'mount --bind "$1" "$2" && cd "$2" && shift 2 && exec "$@"'
        # Root needs no namespace of users, and keeps the others' ids, as a test that runs a tool
        # as nobody needs.
        users = [] if os.geteuid() == 0 else ["--map-root-user"]
        command = ["unshare", *users, "--mount", "sh", "-c", script, "sh", slot,
                   self.project.root, *argv]
        env = dict(os.environ, TMPDIR=os.path.join(slot, "tmp"))
        with self.lock:
            if self.stopping:
                return -1, ""
            process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                       stdin=subprocess.DEVNULL, text=True, env=env,
                                       start_new_session=True)
            self.running.add(process)
        try:
            output, _ = process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            output, _ = process.communicate()
        finally:
            with self.lock:
                self.running.discard(process)
        return process.returncode, output

    def stop(self, failure=None):
        with self.lock:
            self.failure = self.failure or failure
            self.stopping = True
            for process in self.running:
                try:
                    os.killpg(process.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass

    def close(self):
        self.stop()
        while self.running:
            time.sleep(0.1)
        shutil.rmtree(self.base, ignore_errors=True)


def ctest(tree, numbers, jobs, timeout, junit=None):
    argv = ["ctest", "--test-dir", f"build/{tree}", "-I", "0,0,0," + ",".join(map(str, numbers)),
            "--parallel", str(jobs), "--timeout", str(int(timeout)), "--stop-on-failure",
            "--output-on-failure"]
    return argv + (["--output-junit", junit] if junit else [])


def baseline(slots, slot, tree, numbers, jobs):
    """The time of each test before any change, which must pass."""
    junit = os.path.join(slot, "tmp", f"{tree}.xml")
    code, output = slots.run(slot, ctest(tree, numbers, jobs, 1500, junit))
    if code != 0:
        raise Failure(f"{output}mutants: the tests fail in build/{tree} before any change")
    # A parameter's note may hold an address, which differs from run to run.
    times = {}
    names = {t["name"].split("  # ")[0]: n for n, t in enumerate(slots.project.tests[tree], 1)}
    for case in ElementTree.parse(junit).getroot().iter("testcase"):
        times[names[case.get("name").split("  # ")[0]]] = float(case.get("time") or 0)
    slots.say(f"the tests of build/{tree} pass")
    return times


def baselines(slots, slot, chosen):
    """Times the tests of every tree at once, each tree with its share of the jobs."""
    times, failures = {}, []
    jobs = max(1, slots.project.jobs // len(slots.objects))

    def time_tree(tree):
        numbers = sorted({n for c in chosen.values() for t, _, ns in c if t == tree for n in ns})
        try:
            times[tree] = baseline(slots, slot, tree, numbers, jobs) if numbers else {}
        except Failure as failure:
            failures.append(failure)

    threads = [threading.Thread(target=time_tree, args=(t,)) for t in slots.objects]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    if failures:
        raise failures[0]
    return times


def tiers_of(numbers, times):
    tiers, low = [], -1.0
    for high in (*TIERS, float("inf")):
        tier = [n for n in numbers if low < times.get(n, 0.0) <= high]
        if tier:
            # Generous for a loaded machine, and short of waiting for a change that never ends.
            tiers.append((tier, 10 + 5 * max(times.get(n, 0.0) for n in tier)))
        low = high
    return tiers


def outcome(slots, slot, change, plan, jobs):
    for tree, tiers in plan[change.file]:
        code, _ = slots.run(slot, ["ninja", "-C", f"build/{tree}", f"-j{jobs}"])
        if code != 0:
            return "skipped"
        for numbers, timeout in tiers:
            code, _ = slots.run(slot, ctest(tree, numbers, jobs, timeout))
            if code != 0:
                return "caught"
    return "survived"


def work(slots, index, queue, chosen, plan, ready, sources, jobs):
    """Makes a slot, and there the queue's changes one at a time; the first slot times the tests
    and makes the plan."""
    try:
        slot = slots.make(index)
        if index == 0:
            times = baselines(slots, slot, chosen)
            for file, selections in chosen.items():
                plan[file] = [(t, tiers_of(ns, times[t])) for t, _, ns in selections]
            ready.set()
        ready.wait()
        while True:
            with slots.lock:
                if not queue or slots.stopping:
                    return
                change = queue.pop(0)
            started = time.monotonic()
            path = os.path.join(slot, change.file)
            original = sources[change.file]
            with open(path, "w", encoding="utf-8") as out:
                out.write(original[:change.start] + change.text + original[change.end:])
            try:
                result = outcome(slots, slot, change, plan, jobs)
            finally:
                # A new time stamp, so that the next build compiles it again.
                with open(path, "w", encoding="utf-8") as out:
                    out.write(original)
            if not slots.stopping:
                change.outcome = result
                slots.say(f"{result:8}  {change.file}:{change.line}: {change.what}  "
                          f"({time.monotonic() - started:.0f} s)")
    except Exception as failure:  # whatever stops a slot stops the run, with its cause
        slots.stop(failure if isinstance(failure, Failure) else Failure(traceback.format_exc()))
        ready.set()


def since(root, revision):
    names = run(["git", "-C", root, "diff", "--name-only", "--diff-filter=d", revision, "--",
                 *(f"*{s}" for s in SUFFIXES)], "listing the changed files").split()
    return [n for n in names if n.startswith(SHIPPED)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("files", nargs="*", metavar="FILE")
    parser.add_argument("--since", metavar="REV", help="the C++ sources changed since REV")
    parser.add_argument("--root", default=os.getcwd(), help="the project (default: here)")
    parser.add_argument("--sample", type=int, default=30, help="changes per file; 0 for all")
    parser.add_argument("--seed", default="1", help="chooses the sample (default 1)")
    parser.add_argument("--jobs", type=int, default=int(
        os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or os.cpu_count()))
    parser.add_argument("--harmless", help="default: tests/mutants_harmless.txt")
    parser.add_argument("--verbose", action="store_true", help="each change's outcome and time")
    args = parser.parse_args()
    root = os.path.realpath(args.root)
    files = [os.path.relpath(os.path.realpath(f), root) for f in args.files]
    if args.since:
        files += since(root, args.since)
    if not files:
        parser.error("name the files, or give --since REV")
    for file in files:
        if not file.endswith(SUFFIXES) or not os.path.isfile(os.path.join(root, file)):
            parser.error(f"{file}: not a C++ source of {root}")
    harmless = read_harmless(args.harmless or os.path.join(root, "tests/mutants_harmless.txt"))
    known = {entry["key"]: entry for entry in harmless}

    jobs = max(1, args.jobs)
    per_slot = min(JOBS_PER_SLOT, jobs)
    trees_of = {f: ["release"] + (["asan", "tsan"] if f.startswith(SANITIZED) else [])
                for f in files}
    trees = sorted({t for ts in trees_of.values() for t in ts}, key=["release", "asan",
                                                                    "tsan"].index)
    project = Project(root, jobs)
    for tree in trees:
        project.prepare(tree)

    chosen, sources = {}, {}
    for file in list(files):
        path = os.path.join(root, file)
        selections = [(t, *project.tests_of(t, path, () if t == "release" else SANITIZED_TESTS))
                      for t in trees_of[file]]
        if not selections[0][1]:
            print(f"{file}: compiled in no object of build/release, left out", file=sys.stderr)
            files.remove(file)
            continue
        chosen[file] = [selection for selection in selections if selection[1]]
        with open(path, encoding="utf-8") as source:
            sources[file] = source.read()
    if not files:
        sys.exit(2)

    # The files take turns, so that a run cut short has seen each of them alike.
    samples = []
    for file in files:
        candidates = changes_of(sources[file])
        if args.sample:
            rng = random.Random(f"{args.seed}:{file}")
            candidates = sorted(rng.sample(candidates, min(args.sample, len(candidates))))
        samples.append([describe(file, sources[file], *c) for c in candidates])
    queue = [c for turn in itertools.zip_longest(*samples) for c in turn if c]

    objects = {}
    for file in files:
        for tree, found, _ in chosen[file]:
            objects.setdefault(tree, set()).update(found)

    def stop(signum, _frame):
        raise KeyboardInterrupt(signum)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGHUP, stop)
    slots = Slots(project, objects, args.verbose)
    changes = list(queue)
    count = max(1, min(jobs // per_slot, len(queue)))
    plan, ready = {}, threading.Event()
    workers = [threading.Thread(target=work, args=(
        slots, i, queue, chosen, plan, ready, sources, per_slot), daemon=True)
        for i in range(count)]
    try:
        for worker in workers:
            worker.start()
        for worker in workers:
            while worker.is_alive():
                worker.join(1)
        cut = False
    except KeyboardInterrupt:
        cut = True
    finally:
        slots.close()
    if slots.failure:
        sys.exit(str(slots.failure))
    done = [c for c in changes if c.outcome]
    print(f"{len(done)} changes in {time.monotonic() - slots.started:.0f} s, {count} at a time"
          + (f"; cut short before {len(changes) - len(done)} more" if cut else ""),
          file=sys.stderr)
    left = report(files, done, sources, known, harmless)
    return 130 if cut else left


def report(files, changes, sources, known, harmless):
    left = 0
    for change in sorted(changes, key=lambda c: (c.file, c.line, c.start)):
        if change.outcome != "survived":
            continue
        if (change.file, normal(change.minus), normal(change.plus)) in known:
            change.outcome = "harmless"
            continue
        left += 1
        source = sources[change.file]
        changed = source[:change.start] + change.text + source[change.end:]
        print(f"{change.file}:{change.line}: {change.what}")
        sys.stdout.writelines(difflib.unified_diff(
            source.splitlines(True), changed.splitlines(True), f"a/{change.file}",
            f"b/{change.file}", n=2))
        print()
    for file in files:
        mine = [c for c in changes if c.file == file]
        counts = {o: sum(c.outcome == o for c in mine) for o in
                  ("skipped", "caught", "survived", "harmless")}
        print(f"{file}: {len(mine)} changes, {counts['skipped']} did not build, "
              f"{counts['caught']} caught, {counts['survived']} survived, "
              f"{counts['harmless']} recorded as harmless")
        lines = normal(sources[file].splitlines())
        for entry in harmless:
            minus = entry["key"][1]
            if entry["file"] == file and not any(
                    lines[i:i + len(minus)] == minus for i in range(len(lines))):
                print(f"{entry['where']}: no longer in {file}", file=sys.stderr)
    return 1 if left else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failure as failure:
        sys.exit(str(failure))
