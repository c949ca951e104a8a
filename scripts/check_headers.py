#!/usr/bin/env python3
"""Checks that every header compiles as the first include of a source.

The test and release builds compile the app's folders as unity files, so a header that forgets
an include still compiles there when a source before it in the batch brought it in; it fails only
where a source includes it first, as the fuzz build does (one source at a time). This compiles
each tracked header of app/, server/, host/, bench/, fuzz/ and tests/ as a source of its own
(`#include "it"` and nothing else, -fsyntax-only) with the options of a target that compiles
its folder, in parallel, and prints the first errors of each that fails. Prints nothing when
every header compiles.

Those options include the build's precompiled header, which every source of every build starts
with: what it holds (the standard library's and Qt's commonest headers) no source lacks.
--no-pch leaves it out, so each header must include all it uses itself; that parses Qt's headers
again for every header and costs about four times the CPU.

Usage: check_headers.py [--no-pch] <build folder> [header...]
The build folder is a configured and built build of this tree (its compile_commands.json and
precompiled headers); unity files are followed to the sources they include. Jobs: $JOBS, else the
machine's cores. Exits 1 when a header does not compile.
"""

import json
import os
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

TOPS = ('app', 'server', 'host', 'bench', 'fuzz', 'tests')
HEADER_SUFFIXES = ('.h', '.hpp')
SOURCE_SUFFIXES = ('.cpp', '.cc', '.cxx')
# Options that name the object or dependency files made, with the argument each takes.
OUTPUT_WITH_VALUE = {'-o', '-MF', '-MT', '-MQ'}
OUTPUT = {'-c', '-MD', '-MMD'}
# Without the precompiled header, also the options that name or check it, and those that only
# change the code made (with it they must match its own).
PCH_WITH_VALUE = {'-include', '-include-pch'}
PCH = {'-Winvalid-pch', '-fpch-instantiate-templates'}
CODE_PREFIXES = ('-fsanitize', '-fno-sanitize', '-g', '-O', '-W')
ERRORS_SHOWN = 6


def compile_arguments(entry, pch):
    """The entry's compiler and options for parsing, without output or input, and without the
    precompiled header unless `pch`."""
    args = entry['arguments'] if 'arguments' in entry else shlex.split(entry['command'])
    kept = [args[0]]
    i = 1
    while i < len(args):
        arg = args[i]
        if arg in OUTPUT_WITH_VALUE or arg == '-x':
            i += 2
            continue
        if arg in OUTPUT or arg == entry['file']:
            i += 1
            continue
        if not pch:
            if arg == '-Xclang' and i + 1 < len(args) and args[i + 1] in PCH_WITH_VALUE:
                i += 4  # -Xclang -include -Xclang <header>
                continue
            if arg in PCH_WITH_VALUE:
                i += 2
                continue
            if arg in PCH or arg.startswith(CODE_PREFIXES):
                i += 1
                continue
        kept.append(arg)
        i += 1
    return kept


def sources_of(entry):
    """The sources an entry compiles: its file, or those a unity file includes."""
    path = os.path.normpath(os.path.join(entry['directory'], entry['file']))
    if os.path.basename(path).startswith('unity_'):
        found = []
        with open(path, encoding='utf-8', errors='replace') as unity:
            for line in unity:
                line = line.strip()
                if line.startswith('#include "') and line.endswith('"'):
                    found.append(os.path.normpath(line[len('#include "'):-1]))
        return found
    return [path]


def folder_commands(root, build, pch):
    """({folder relative to root: [(directory, arguments)]}, {source relative to root: the same})
    from the sources compiled: a folder's targets may differ in include folders and libraries."""
    with open(os.path.join(build, 'compile_commands.json'), encoding='utf-8') as f:
        entries = json.load(f)
    folders, sources = {}, {}
    for entry in entries:
        command = None
        for source in sources_of(entry):
            if not source.endswith(SOURCE_SUFFIXES):
                continue
            rel = os.path.relpath(source, root)
            if rel.startswith('..') or rel.split(os.sep)[0] not in TOPS:
                continue
            command = command or (entry['directory'], compile_arguments(entry, pch))
            sources[rel] = command
            known = folders.setdefault(os.path.dirname(rel), [])
            if command not in known:
                known.append(command)
    return folders, sources


def tracked_headers(root):
    listed = subprocess.run(['git', '-C', root, 'ls-files', '--', *TOPS], check=True,
                            capture_output=True, text=True).stdout.split()
    return [path for path in listed if path.endswith(HEADER_SUFFIXES)]


def commands_for(header, folders, sources):
    """The commands a header may be compiled with, likeliest first: its own source's, its folder's
    others, else those of the folders below it (a fixture beside the tests that use it), else of
    the nearest folder above."""
    folder = os.path.dirname(header)
    found = []
    for stem_source in (os.path.splitext(header)[0] + suffix for suffix in SOURCE_SUFFIXES):
        if stem_source in sources:
            found.append(sources[stem_source])
    found += [c for c in folders.get(folder, []) if c not in found]
    if not found:
        below = sorted(f for f in folders if f.startswith(folder + os.sep))
        found = [c for f in below for c in folders[f]]
    while not found and folder:
        folder = os.path.dirname(folder)
        found = list(folders.get(folder, []))
    return found


def check(root, header, commands):
    """None when the header compiles first in a source of its own with one of the commands, else
    the first errors with the first."""
    first = None
    for directory, arguments in commands:
        source = '#include "%s"\n' % os.path.join(root, header)
        result = subprocess.run(arguments + ['-fsyntax-only', '-w', '-x', 'c++', '-'], input=source,
                                cwd=directory, capture_output=True, text=True)
        if result.returncode == 0:
            return None
        if first is None:
            errors = [line for line in result.stderr.splitlines() if 'error:' in line]
            first = errors[:ERRORS_SHOWN] or result.stderr.splitlines()[:ERRORS_SHOWN]
    return first


def main(argv):
    pch = '--no-pch' not in argv
    args = [arg for arg in argv[1:] if arg != '--no-pch']
    if not args:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.path.abspath(args[0])
    folders, sources = folder_commands(root, build, pch)
    headers = args[1:] or tracked_headers(root)
    failures = []
    work = []
    for header in headers:
        commands = commands_for(header, folders, sources)
        if not commands:
            failures.append((header, ['no target of %s compiles a source in its folder or one above'
                                      % build]))
        else:
            work.append((header, commands))
    jobs = int(os.environ.get('JOBS') or os.cpu_count() or 1)
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        results = pool.map(lambda item: (item[0], check(root, *item)), work)
        failures += [(header, errors) for header, errors in results if errors]
    for header, errors in sorted(failures):
        print('%s does not compile first in a source:' % header)
        for line in errors:
            print('    ' + line)
    if failures:
        print('%d of %d headers do not compile first in a source.' % (len(failures), len(headers)))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
