#!/usr/bin/env python3
"""Checks the tree's layering from the CMake file API's code model and an
#include scan of the sources:

- no cycle between libraries in the link graph;
- a non-test file includes only headers whose owning library is in the link
  closure of the library that compiles (or owns) it;
- no include goes from a lower folder layer into a higher one.

The owner of a header is the target that declares (target_include_directories)
an include folder holding it inside its own folder, or else a target with a
source in the header's folder. Where several targets share an include folder,
the one with a source of the header's stem wins; headers outside the tree are
ignored.

Usage: LayeringCheck.py <source dir> <build dir> [<cmake>]: with cmake, a
build without a reply is configured once more to get one.
"""

import glob
import json
import os
import re
import subprocess
import sys
import time

# Folder layers, lowest first; a file may include from its own layer and the
# ones below. disc (the disc project and its content producers) builds on the
# infile model of media and serves the application, so it sits between them.
LAYERS = ["platform", "framework", "graphics", "media", "disc", "app"]
# Plug-ins are built and loaded on their own: above every layer, so the tree
# reaches them only through the exceptions below.
PLUGINS = "plugins"
# Test code: tests/ and testsupport/ folders anywhere (the top one is the
# shared test support) and the benchmarks. Its includes are not held to the link closure; only test code
# may include the test support, and nothing includes a benchmark.
TEST_SUPPORT = "testsupport"
BENCH = "bench"

# Includes that a rule lets pass: (header or folder, includers' files or
# folders, rules waived: "layer" and/or "closure"). Folders end in "/".
EXCEPTIONS = [
    # The disc-authoring plug-in's C interface. The program loads the plug-in
    # by path and reaches it only through this header, given by the INTERFACE
    # library vantel_headers, which the code model does not list.
    ("platform/vantel/include/vantel/vantel.h", ["media/", "disc/", "app/"], {"closure"}),
    # The transition filters' C interface (the INTERFACE library
    # mfilter_headers): the disc-authoring plug-in loads filter libraries by
    # path.
    ("plugins/quillet/include/mfilter/mfilter.h", ["platform/vantel/"], {"layer", "closure"}),
    # wem_slv stands in for the slave encoding program beside the other
    # stand-ins, but it is built from the program's engine and crash handler.
    ("framework/", ["platform/slave/"], {"layer"}),
    ("media/wem/include/", ["platform/slave/"], {"layer"}),
    ("app/shell/crash/include/", ["platform/slave/"], {"layer"}),
    # The plug-in's end-to-end tests encode through the program's graph
    # builders and its title drawing.
    ("", ["platform/vantel/tests/"], {"layer"}),
]
# Folders on their way to their layer: exceptions that end with the move.
# Unused ones are only reported.
# Exceptions that a pending move will end: none now.
TRANSITIONAL = []

HEADER_EXTENSIONS = (".h", ".hh", ".hpp", ".hxx", ".inc", ".ipp")
INCLUDE = re.compile(rb'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"\n]+)[>"]', re.M)
LIBRARY_TYPES = {"STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "OBJECT_LIBRARY"}
# Dependencies that order the build but link nothing.
NOT_LINKS = {"add_dependencies", "target_precompile_headers"}


class Target:
    def __init__(self, data, source_root):
        self.name = data["name"]
        self.type = data["type"]
        self.folder = os.path.normpath(os.path.join(source_root, data["paths"]["source"]))
        self.is_library = self.type in LIBRARY_TYPES
        graph = data.get("backtraceGraph", {"nodes": [], "commands": []})

        def command(entry):
            if "backtrace" not in entry:
                return None
            node = graph["nodes"][entry["backtrace"]]
            return graph["commands"][node["command"]] if "command" in node else None

        self.sources = [os.path.normpath(os.path.join(source_root, s["path"])) for s in data.get("sources", [])]
        # Per compiled source: the include folders in search order.
        self.search = {}
        self.own_includes = set()
        self.default_search = None
        for group in data.get("compileGroups", []):
            plain, system = [], []
            for entry in group.get("includes", []):
                path = os.path.normpath(entry["path"])
                (system if entry.get("isSystem") else plain).append(path)
                if command(entry) == "target_include_directories" and is_under(path, self.folder):
                    self.own_includes.add(path)
            order = plain + system
            if self.default_search is None or group.get("language") == "CXX":
                self.default_search = order
            for index in group.get("sourceIndexes", []):
                self.search[self.sources[index]] = order
        if self.default_search is None:
            self.default_search = []
        self.search_folders = {f for order in self.search.values() for f in order} | set(self.default_search)
        # (dependency id, command that made it); None for CMake's own edges.
        self.dependencies = [(d["id"], command(d)) for d in data.get("dependencies", [])]


def is_under(path, folder):
    return path == folder or path.startswith(folder + os.sep)


def load_code_model(build_dir, cmake):
    reply = os.path.join(build_dir, ".cmake", "api", "v1", "reply")
    indexes = sorted(glob.glob(os.path.join(reply, "index-*.json")))
    if not indexes and cmake:
        # CMake reads queries before it configures: the configure that wrote
        # the query left no reply. Once more, with the query in place.
        print("layering: asking CMake for the code model", flush=True)
        subprocess.run([cmake, build_dir], stdout=subprocess.DEVNULL, check=True)
        indexes = sorted(glob.glob(os.path.join(reply, "index-*.json")))
    if not indexes:
        sys.exit(f"layering: no file API reply in {reply} (configure the build first)")
    with open(indexes[-1]) as f:
        index = json.load(f)
    entry = index["reply"].get("codemodel-v2")
    if not entry or "jsonFile" not in entry:
        sys.exit("layering: the reply has no codemodel-v2 (is the query missing?)")
    with open(os.path.join(reply, entry["jsonFile"])) as f:
        model = json.load(f)
    source_root = os.path.normpath(model["paths"]["source"])
    build_root = os.path.normpath(model["paths"]["build"])
    targets = {}
    configuration = model["configurations"][0]
    for ref in configuration["targets"]:
        with open(os.path.join(reply, ref["jsonFile"])) as f:
            data = json.load(f)
        if data["type"] == "UTILITY":
            continue
        targets[ref["id"]] = Target(data, source_root)
    return source_root, build_root, targets


def link_graph(targets):
    """Link edges by target id, and the groups of targets that link each
    other. CMake turns a cycle of static libraries into a chain whose edges
    carry no backtrace, so those edges mark the cycles."""
    edges = {tid: set() for tid in targets}
    chained = {tid: {tid} for tid in targets}
    for tid, target in targets.items():
        for dep, command in target.dependencies:
            if dep not in targets or command in NOT_LINKS:
                continue
            edges[tid].add(dep)
            if command is None and target.is_library and targets[dep].is_library:
                merged = chained[tid] | chained[dep]
                for member in merged:
                    chained[member] = merged
    # Cycles the dependency graph itself shows (Tarjan).
    for component in strongly_connected(edges):
        if len(component) > 1:
            merged = set(component)
            for member in component:
                merged |= chained[member]
            for member in merged:
                chained[member] = merged
    cycles = {frozenset(group) for group in chained.values() if len(group) > 1}
    return edges, chained, sorted(cycles, key=lambda c: sorted(targets[t].name for t in c))


def strongly_connected(edges):
    index, low, stack, on_stack, result = {}, {}, [], set(), []
    counter = [0]
    for root in edges:
        if root in index:
            continue
        work = [(root, iter(edges[root]))]
        index[root] = low[root] = counter[0]
        counter[0] += 1
        stack.append(root)
        on_stack.add(root)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter[0]
                    counter[0] += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(edges[child])))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                result.append(component)
    return result


def closures(targets, edges, chained):
    result = {}

    def closure(tid):
        if tid in result:
            return result[tid]
        seen = set()
        work = [tid]
        while work:
            node = work.pop()
            for member in chained[node]:
                if member not in seen:
                    seen.add(member)
                    work.extend(edges[member])
        result[tid] = seen
        return seen

    for tid in targets:
        closure(tid)
    return result


def prefer_libraries(ids, targets):
    libraries = {t for t in ids if targets[t].is_library}
    return libraries or set(ids)


def direct_edges(edges, closure, nodes):
    """The number of edges between `nodes` that no longer path implies (the
    code model also lists the libraries a dependency brings)."""
    count = 0
    for node in nodes:
        successors = (edges[node] & nodes) - {node}
        implied = set()
        for successor in successors:
            implied |= closure[successor] - {successor}
        count += len(successors - implied)
    return count


def stem(path):
    return os.path.splitext(os.path.basename(path))[0]


class Owners:
    """Owning targets of the tree's headers."""

    def __init__(self, targets):
        self.targets = targets
        self.by_folder = {}  # include folder -> target ids declaring it
        self.by_source_folder = {}  # folder -> target ids with a source in it
        self.stems = {}  # target id -> source stems
        self.listed = {}  # source path -> target ids listing it
        for tid, target in targets.items():
            for folder in target.own_includes:
                self.by_folder.setdefault(folder, set()).add(tid)
            self.stems[tid] = {}
            for source in target.sources:
                self.stems[tid].setdefault(stem(source), []).append(source)
            for source in target.sources:
                self.by_source_folder.setdefault(os.path.dirname(source), set()).add(tid)
                self.listed.setdefault(source, set()).add(tid)
        self.folders = sorted(self.by_folder, key=len, reverse=True)
        self.cache = {}

    def of(self, header):
        if header in self.cache:
            return self.cache[header]
        listed = self.listed.get(header)
        if listed:
            result = prefer_libraries(listed, self.targets)
        else:
            folder = next((f for f in self.folders if is_under(header, f)), None)
            candidates = set(self.by_folder.get(folder, ()))
            candidates |= self.by_source_folder.get(os.path.dirname(header), set())
            # With the targets of the same CMake folder that see the include
            # folder: one with a source of the header's stem beside the
            # include folder owns it; a header without one belongs to all.
            homes = {self.targets[t].folder for t in candidates}
            pool = candidates | {t for t, target in self.targets.items()
                                 if target.folder in homes and folder in target.search_folders}
            beside = os.path.dirname(folder) if folder else os.path.dirname(header)
            matching = {t for t in pool
                        if any(is_under(s, beside) for s in self.stems[t].get(stem(header), ()))}
            result = prefer_libraries(matching or pool, self.targets)
        self.cache[header] = result
        return result

    def find(self, name):
        """A header that no include path of the includer finds: where an
        owner's include folder would."""
        for folder in self.folders:
            path = os.path.normpath(os.path.join(folder, name))
            if os.path.isfile(path):
                return path
        return None


def layer_of(relative):
    top = relative.split(os.sep)[0]
    if top in LAYERS:
        return LAYERS.index(top), top
    if top == PLUGINS:
        return len(LAYERS), top
    if top == BENCH:
        return len(LAYERS) + 1, top
    return None, top


def is_test_code(relative):
    parts = relative.split(os.sep)
    return parts[0] == BENCH or "tests" in parts[:-1] or TEST_SUPPORT in parts[:-1]


def matches(relative, pattern):
    return relative.startswith(pattern) if pattern == "" or pattern.endswith("/") else relative == pattern


class Exceptions:
    def __init__(self):
        self.entries = [(entry, False) for entry in EXCEPTIONS] + [(entry, True) for entry in TRANSITIONAL]
        self.used = set()

    def waives(self, rule, includer, header):
        for index, ((headers, includers, rules), _) in enumerate(self.entries):
            if rule in rules and matches(header, headers) and any(matches(includer, p) for p in includers):
                self.used.add(index)
                return True
        return False

    def unused(self, transitional):
        return [entry for index, (entry, kind) in enumerate(self.entries)
                if kind == transitional and index not in self.used]


class Checker:
    def __init__(self, source_root, build_dir, targets):
        self.source_root = source_root
        self.build_dir = build_dir
        self.targets = targets
        self.edges, chained, self.cycles = link_graph(targets)
        self.closure = closures(targets, self.edges, chained)
        self.owners = Owners(targets)
        self.exceptions = Exceptions()
        self.exists = {}
        self.violations = set()
        self.includes = 0

    def in_tree(self, path):
        return is_under(path, self.source_root) and not is_under(path, self.build_dir)

    def relative(self, path):
        return os.path.relpath(path, self.source_root)

    def isfile(self, path):
        if path not in self.exists:
            self.exists[path] = os.path.isfile(path)
        return self.exists[path]

    def files(self):
        """The files to scan, each with the targets that compile it or, for
        headers, own it, and their include search orders."""
        work = {}
        for tid, target in self.targets.items():
            for source, search in target.search.items():
                if self.in_tree(source):
                    work.setdefault(source, []).append((tid, search))
        folders = {os.path.dirname(s) for s in work} | set(self.owners.by_folder)
        for folder in sorted(folders):
            for directory, subfolders, names in os.walk(folder):
                subfolders[:] = [d for d in subfolders
                                 if not os.path.exists(os.path.join(directory, d, "CMakeCache.txt"))]
                for name in names:
                    path = os.path.join(directory, name)
                    if name.endswith(HEADER_EXTENSIONS) and path not in work and self.in_tree(path):
                        work[path] = [(tid, self.targets[tid].default_search)
                                      for tid in sorted(self.owners.of(path))]
        return work

    def resolve(self, path, name, quoted, search):
        for folder in ([os.path.dirname(path)] if quoted else []) + search:
            candidate = os.path.normpath(os.path.join(folder, name))
            if self.isfile(candidate):
                return candidate
        # Not found from here (the build would fail): where an owner's include
        # folder has it.
        return self.owners.find(name)

    def scan(self, path, users):
        try:
            with open(path, "rb") as f:
                text = f.read()
        except OSError as error:
            self.violations.add((self.relative(path), 0, f"cannot read: {error}"))
            return
        relative = self.relative(path)
        for match in INCLUDE.finditer(text):
            name = match.group(2).decode("utf-8", "replace").strip()
            quoted = match.group(1) == b'"'
            problems = []
            for tid, search in users or [(None, [])]:
                header = self.resolve(path, name, quoted, search)
                if header is None or not self.in_tree(header):
                    problems = []  # an external package's header
                    break
                problem = self.judge(relative, header, tid)
                if problem is None:
                    problems = []  # fine for one of the file's targets
                    break
                problems.append(problem)
            self.includes += 1
            if problems:
                line = text.count(b"\n", 0, match.start()) + 1
                self.violations.add((relative, line, problems[0]))

    def judge(self, relative, header, tid):
        """None when `relative` (built for `tid`) may include `header`, else
        why not."""
        included = self.relative(header)
        test_code = is_test_code(relative)
        rank, layer = layer_of(relative)
        header_rank, header_layer = layer_of(included)
        if header_layer == TEST_SUPPORT and not test_code:
            return f"includes {included} (test support) from non-test code"
        if (rank is not None and header_rank is not None and header_rank > rank
                and not self.exceptions.waives("layer", relative, included)):
            return f"includes {included} (layer {header_layer}) from the lower layer {layer}"
        if test_code or tid is None:
            return None
        owners = self.owners.of(header)
        if not owners or tid in owners or owners & self.closure[tid]:
            return None
        if self.exceptions.waives("closure", relative, included):
            return None
        names = ", ".join(sorted(self.targets[o].name for o in owners))
        return f"includes {included} (owned by {names}) not in the link closure of {self.targets[tid].name}"

    def run(self):
        work = self.files()
        for path, users in sorted(work.items()):
            self.scan(path, users)
        for cycle in self.cycles:
            names = " <-> ".join(sorted(self.targets[t].name for t in cycle))
            self.violations.add(("link graph", 0, f"cycle: {names}"))
        for headers, includers, _ in self.exceptions.unused(False):
            self.violations.add(("cmake/LayeringCheck.py", 0,
                                 f"exception ({headers or '*'} from {', '.join(includers)}) matches nothing: remove it"))
        return len(work)


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit("usage: LayeringCheck.py <source dir> <build dir> [<cmake>]")
    started = time.monotonic()
    source_root, build_root, targets = load_code_model(sys.argv[2], sys.argv[3] if len(sys.argv) == 4 else None)
    if os.path.realpath(source_root) != os.path.realpath(sys.argv[1]):
        sys.exit(f"layering: {sys.argv[2]} is a build of {source_root}, not of {sys.argv[1]}")
    checker = Checker(source_root, build_root, targets)
    files = checker.run()
    for relative, line, message in sorted(checker.violations):
        print(f"{relative}:{line}: {message}" if line else f"{relative}: {message}")
    for headers, includers, _ in checker.exceptions.unused(True):
        print(f"note: the transitional exception ({headers} from {', '.join(includers)}) is no longer needed")
    libraries = {tid for tid, t in targets.items() if t.is_library}
    edges = direct_edges(checker.edges, checker.closure, libraries)
    summary = (f"{len(libraries)} libraries with {edges} direct link edges between them, {len(targets)} targets, "
               f"{checker.includes} includes in {files} files, {time.monotonic() - started:.1f} s")
    if checker.violations:
        print(f"layering: {len(checker.violations)} violations ({summary})")
        return 1
    print(f"layering: no violations ({summary})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
