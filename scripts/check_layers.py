#!/usr/bin/env python3
"""Checks that the app's includes run one way, from the ground up.

    core  <  shared  <  features/*  <  features/shell, root, the app's own files

- `core` includes nothing from `shared/`, `features/` or `root/`; `shared` nothing from
  `features/` or `root/`.
- A feature includes another feature only along an edge written in app/layers.txt (each with its
  reason), and never another feature's `presentation/`. `features/shell` sits above the features
  and may include any of them. The written edges and the shell's includes make no loop.
- No loop between folders: if a folder's file includes one of another folder, no file of that
  other folder reaches back, directly or round a longer way.
- The QML modules follow the same edges: a feature's QML file imports the kit (Quorvel.Kit), its
  own module and a neighbour's module (Quorvel.MenuImport is features/menu_import) only along an
  edge; the kit imports only the kit; only the root's module (Quorvel) and the shell import the
  features freely. C++ that opens a module's file by name (a QmlFile naming "Quorvel.Orders")
  counts as an import of it.

app/layers.txt may also name what is still to undo, so the check passes on today's tree and
fails on anything new: "undo a -> b: why" lets feature a include feature b (its presentation too)
outside the loop test, and "loop f1 f2 ...: why" lets those folders reach each other. Each is
reported once it is no longer needed, so the list only shrinks.

Usage: check_layers.py [source root] [--graph]. Prints every wrong include with its file and line
and exits 1; --graph prints the counts it works from (arrows running up, feature pairs that
include each other, folder loops) and always exits 0.
"""

import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
QML_IMPORT = re.compile(r'^\s*import\s+(Quorvel(?:\.\w+)?)\s*(?://.*)?$')
QML_FILE_NAMED = re.compile(r'QStringLiteral\("(Quorvel(?:\.\w+)?)"\), Q')
OWN_MODULE = re.compile(r'quorvel_qml\(\s*MODULE\s+(Quorvel(?:\.\w+)?)\b')
SOURCE_SUFFIXES = ('.h', '.cpp')
TOP_FEATURES = {'shell'}
LAYERS_FILE = 'app/layers.txt'


def read_sources(app):
    """{path relative to app/: [(line number, included path relative to app/)]}"""
    files = {}
    for folder, dirs, names in os.walk(app):
        dirs.sort()
        for name in sorted(names):
            if name.endswith(SOURCE_SUFFIXES):
                path = os.path.join(folder, name)
                files[os.path.relpath(path, app)] = path
    includes = {}
    for rel, path in files.items():
        found = []
        with open(path, encoding='utf-8', errors='replace') as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = match.group(1)
                if target not in files:
                    # A generated header, a moc file or one named from its own folder.
                    near = os.path.normpath(os.path.join(os.path.dirname(rel), target))
                    if near not in files:
                        continue
                    target = near
                found.append((number, target))
        includes[rel] = found
    return includes


def module_folder(uri):
    """The folder a QML module's URI names: the kit, a feature, or the root for Quorvel itself."""
    if uri == 'Quorvel':
        return 'root'
    name = uri.split('.', 1)[1]
    if name == 'Kit':
        return 'shared/widgets'
    return 'features/' + re.sub(r'(?<!^)([A-Z])', r'_\1', name).lower() + '/presentation'


def read_qml_imports(app):
    """{path relative to app/: [(line number, folder of the module it imports or names)]}, for
    the QML files and for the C++ that names a module's file, with {feature: its module's URI}."""
    found = defaultdict(list)
    own = {}
    for folder, dirs, names in os.walk(app):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, app)
            if name == 'CMakeLists.txt' and feature(rel):
                with open(path, encoding='utf-8') as listing:
                    for uri in OWN_MODULE.findall(listing.read()):
                        own[feature(rel)] = uri
                continue
            pattern = QML_IMPORT if name.endswith('.qml') else QML_FILE_NAMED if name.endswith('.cpp') else None
            if not pattern:
                continue
            with open(path, encoding='utf-8', errors='replace') as source:
                for number, line in enumerate(source, 1):
                    for uri in pattern.findall(line):
                        found[rel].append((number, uri))
    return found, own


def layer(path):
    parts = path.split('/')
    if parts[0] == 'core':
        return 'core'
    if parts[0] == 'shared':
        return 'shared'
    if parts[0] == 'features' and len(parts) > 2:
        return 'features'
    return 'top'  # root/ and the app's own files


def feature(path):
    parts = path.split('/')
    return parts[1] if parts[0] == 'features' and len(parts) > 2 else None


def read_layers(path):
    """(allowed edges, edges to undo, folder sets whose loop is to undo); raises ValueError on a
    malformed line. Edges are {(feature, neighbour): line}, loops [(frozenset of folders, line)]."""
    allowed, undo, loops_to_undo = {}, {}, []
    with open(path, encoding='utf-8') as listing:
        for number, line in enumerate(listing, 1):
            text = line.strip()
            if not text or text.startswith('#'):
                continue
            edge = re.fullmatch(r'(undo\s+)?([a-z_]+)\s*->\s*([a-z_]+)\s*:\s*(\S.*)', text)
            loop = re.fullmatch(r'loop\s+([a-z_/ ]+?)\s*:\s*(\S.*)', text)
            if edge:
                (undo if edge.group(1) else allowed)[(edge.group(2), edge.group(3))] = number
            elif loop and len(loop.group(1).split()) > 1:
                loops_to_undo.append((frozenset(loop.group(1).split()), number))
            else:
                raise ValueError(f'{path}:{number}: expected "feature -> neighbour: why", '
                                 f'"undo feature -> neighbour: why" or "loop folder folder...: why", got "{text}"')
    return allowed, undo, loops_to_undo


def loops(graph):
    """The strongly connected parts of more than one node (Tarjan), each sorted."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(start):
        # Iterative, so deep graphs don't reach Python's recursion limit.
        work = [(start, iter(sorted(graph.get(start, ()))))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for nxt in successors:
                if nxt not in index:
                    index[nxt] = low[nxt] = counter[0]
                    counter[0] += 1
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(sorted(graph.get(nxt, ())))))
                    advanced = True
                    break
                if nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                part = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    part.append(member)
                    if member == node:
                        break
                if len(part) > 1:
                    found.append(sorted(part))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return sorted(found)


def check(root):
    app = os.path.join(root, 'app')
    includes = read_sources(app)
    problems = []
    try:
        allowed, undo, loops_to_undo = read_layers(os.path.join(root, LAYERS_FILE))
    except (OSError, ValueError) as error:
        problems.append(str(error))
        allowed, undo, loops_to_undo = {}, {}, []
    used = set()
    shell_edges = set()
    folder_edges = defaultdict(set)
    folder_witness = {}
    for source, found in sorted(includes.items()):
        for number, target in found:
            where = f'app/{source}:{number}: includes "{target}"'
            low, high = layer(source), layer(target)
            if low == 'core' and high != 'core':
                problems.append(f'{where}: core includes nothing above core')
            elif low == 'shared' and high not in ('core', 'shared'):
                problems.append(f'{where}: the kit includes only core and the kit')
            elif low == 'features' and high == 'top':
                problems.append(f'{where}: a feature includes no root file')
            mine, theirs = feature(source), feature(target)
            if mine and theirs and mine != theirs:
                if mine in TOP_FEATURES:
                    shell_edges.add((mine, theirs))
                elif (mine, theirs) in undo:
                    used.add((mine, theirs))
                elif (mine, theirs) not in allowed:
                    problems.append(f'{where}: "{mine} -> {theirs}" is not in {LAYERS_FILE}')
                else:
                    used.add((mine, theirs))
                    if target.split('/')[2] == 'presentation':
                        problems.append(f'{where}: no feature includes another feature\'s presentation/; '
                                        'a screen part several features share goes into the kit')
            a, b = os.path.dirname(source), os.path.dirname(target)
            if a != b:
                folder_edges[a].add(b)
                folder_witness.setdefault((a, b), f'app/{source}:{number} includes "{target}"')
    imports, own_modules = read_qml_imports(app)
    for source, found in sorted(imports.items()):
        for number, uri in found:
            where = f'app/{source}:{number}: uses the QML module {uri}'
            target = module_folder(uri) + '/'
            low, high = layer(source), layer(target)
            mine, theirs = feature(source), feature(target)
            if low in ('core', 'shared') and high != 'shared':
                problems.append(f'{where}: the kit imports only the kit')
            elif low == 'features' and high == 'top':
                # A feature still inside the root's module imports it as its own.
                if own_modules.get(mine) != 'Quorvel':
                    problems.append(f'{where}: a feature imports no root module')
            elif mine and theirs and mine != theirs:
                if mine in TOP_FEATURES:
                    shell_edges.add((mine, theirs))
                elif (mine, theirs) in undo or (mine, theirs) in allowed:
                    used.add((mine, theirs))
                elif own_modules.get(mine) != 'Quorvel':
                    problems.append(f'{where}: "{mine} -> {theirs}" is not in {LAYERS_FILE}')
    for edges in (allowed, undo):
        for mine, theirs in sorted(set(edges) - used):
            problems.append(f'{LAYERS_FILE}:{edges[(mine, theirs)]}: no include needs "{mine} -> {theirs}"; '
                            'remove the line')
    feature_graph = defaultdict(set)
    for mine, theirs in set(allowed) | shell_edges:
        feature_graph[mine].add(theirs)
    for part in loops(feature_graph):
        problems.append(f'{LAYERS_FILE}: these features reach each other: ' + ', '.join(part))
    tolerated = set()
    for part in loops(folder_edges):
        # A known loop still stands while some loop holds two of its folders; a loop that reaches
        # beyond the written folders is a new one.
        tolerated.update(number for folders, number in loops_to_undo if len(folders & set(part)) > 1)
        if any(set(part) <= folders for folders, _ in loops_to_undo):
            continue
        inside = set(part)
        witnesses = [w for (a, b), w in sorted(folder_witness.items()) if a in inside and b in inside]
        problems.append('folder loop between ' + ', '.join(part) + '\n    ' + '\n    '.join(witnesses))
    for folders, number in loops_to_undo:
        if number not in tolerated:
            problems.append(f'{LAYERS_FILE}:{number}: the folders {" ".join(sorted(folders))} no longer '
                            'reach each other; remove the line')
    return problems, {'includes': includes, 'folders': folder_edges}


def graph_counts(includes, folder_edges):
    up = 0
    pairs = defaultdict(int)
    cross = 0
    for source, found in includes.items():
        for _, target in found:
            low, high = layer(source), layer(target)
            if (low == 'core' and high != 'core') or (low == 'shared' and high not in ('core', 'shared')):
                up += 1
            mine, theirs = feature(source), feature(target)
            if mine and theirs and mine != theirs:
                cross += 1
                pairs[(mine, theirs)] += 1
    mutual = sorted((a, b) for (a, b) in pairs if a < b and (b, a) in pairs)
    print(f'includes between app files: {sum(len(f) for f in includes.values())}')
    print(f'includes running up (core into shared/features/root, shared into features/root): {up}')
    print(f'includes from one feature into another: {cross}')
    print(f'feature pairs that include each other: {len(mutual)}')
    for a, b in mutual:
        print(f'  {a} <-> {b} ({pairs[(a, b)]} / {pairs[(b, a)]})')
    found = loops(folder_edges)
    print(f'folder loops: {len(found)}')
    for part in found:
        print('  ' + ', '.join(part))


def main(argv):
    args = [a for a in argv[1:] if not a.startswith('--')]
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
    problems, graph = check(root)
    if '--graph' in argv:
        graph_counts(graph['includes'], graph['folders'])
        return 0
    if problems:
        print('Layer check failed:', file=sys.stderr)
        for problem in problems:
            print('  ' + problem, file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
