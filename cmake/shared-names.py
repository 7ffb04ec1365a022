#!/usr/bin/env python3
"""Writes anew the names after each file of cmake/shared-names.txt.

A listed file's names are the file-local names (anonymous namespace, file-level
static or const, macro) it defines that another listed file of its target uses
or defines, and the names it uses that another listed file defines: the build
never puts two files sharing a name into one batch. The reading is by pattern,
not a compiler's: where it misses a name, the batch's compile error names it;
add it by hand. Run from anywhere: cmake/shared-names.py
"""
import collections
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LIST = os.path.join(ROOT, 'cmake', 'shared-names.txt')


def without_comments_and_strings(src):
    out, i, n = [], 0, len(src)
    while i < n:
        c = src[i]
        if src.startswith('//', i):
            j = src.find('\n', i)
            i = n if j < 0 else j
            continue
        if src.startswith('/*', i):
            j = src.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append('\n' * src.count('\n', i, j))
            i = j
            continue
        raw = re.match(r'R"([^(]*)\(', src[i:i + 20])
        if raw:
            end = ')' + raw.group(1) + '"'
            j = src.find(end, i)
            j = n if j < 0 else j + len(end)
            out.append('""' + '\n' * src.count('\n', i, j))
            i = j
            continue
        if c == '"' or (c == "'" and not (i > 0 and src[i - 1].isalnum())):
            j = i + 1
            while j < n and src[j] != c:
                j += 2 if src[j] == '\\' else 1
            out.append(c + c)
            i = j + 1
            continue
        out.append(c)
        i += 1
    return ''.join(out)


KEYWORDS = set('if for while switch return sizeof decltype alignof static_assert operator new delete catch throw'.split())
STATIC = re.compile(r'(?:template\s*<[^>]*>\s*)?(?:inline\s+)?(?:static|const|constexpr)\b')


def declared_name(statement):
    statement = re.sub(r'\s+', ' ', statement).strip()
    if not statement or statement.startswith(('using namespace', 'friend ')):
        return None
    for pattern in (r'(?:template\s*<.*?>\s*)?(?:struct|class|enum(?:\s+class)?|union)\s+(\w+)',
                    r'using\s+(\w+)\s*=', r'typedef\b.*?(\w+)\s*(?:\[.*\])?$'):
        m = re.match(pattern, statement)
        if m:
            return m.group(1)
    # A function or variable: the last name before its parameters, value or body.
    depth, head = 0, ''
    for ch in statement:
        if ch in '({[' or (ch == '=' and depth == 0):
            break
        depth += (ch == '<') - (ch == '>')
        head += ch
    names = [x for x in re.findall(r'[A-Za-z_]\w*', head) if x not in KEYWORDS]
    return names[-1] if names else None


def local_names(src):
    names = set(re.findall(r'^\s*#\s*define\s+(\w+)', src, re.M))
    scopes = []  # 'anon', 'ns' or 'other' for each open brace
    token = re.compile(r'namespace\s*\{|namespace\s+[\w:]+\s*\{|[{};]|^[ \t]*#[^\n]*', re.M)
    pos = start = 0
    while True:
        m = token.search(src, pos)
        if not m:
            return names
        t = m.group(0)
        at_namespace_level = all(s != 'other' for s in scopes)
        if t in ('{', ';') and at_namespace_level:
            statement = src[start:m.start()]
            if 'anon' in scopes or STATIC.match(statement.strip()):
                name = declared_name(statement)
                if name:
                    names.add(name)
        if t.startswith('namespace'):
            scopes.append('anon' if re.match(r'namespace\s*\{', t) else 'ns')
        elif t == '{':
            scopes.append('other')
        elif t == '}' and scopes:
            scopes.pop()
        pos = start = m.end()


def target_of(path):
    parts = path.split('/')
    return '/'.join(parts[:2] + (['webview'] if len(parts) > 3 and parts[2] == 'webview' else []))


def main():
    lines = open(LIST, encoding='utf-8').read().splitlines()
    files = [l.split()[0] for l in lines if l.strip() and not l.startswith('#')]
    local, used = {}, {}
    for f in files:
        src = without_comments_and_strings(open(os.path.join(ROOT, f), encoding='utf-8', errors='replace').read())
        local[f] = local_names(src)
        # Unqualified uses only: a member or qualified name binds to nothing file-local.
        used[f] = set(re.findall(r'(?<![\w.>:])[A-Za-z_]\w*', src))
    by_target = collections.defaultdict(list)
    for f in files:
        by_target[target_of(f)].append(f)
    shared = {}
    for group in by_target.values():
        for f in group:
            others = [g for g in group if g != f]
            local_elsewhere = set().union(*(local[g] for g in others))
            used_elsewhere = set().union(*(used[g] for g in others))
            shared[f] = sorted((local[f] & used_elsewhere) | (used[f] & local_elsewhere))
    out = [l if l.startswith('#') or not l.strip() else ' '.join([l.split()[0]] + shared[l.split()[0]]) for l in lines]
    open(LIST, 'w', encoding='utf-8').write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
