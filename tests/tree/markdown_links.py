#!/usr/bin/env python3
"""Fails when a relative link of a Markdown file in the tree names a file or
folder that does not exist, or an anchor its page lacks; names each such link.
Addresses with a scheme (https:, mailto:) are not followed: no network."""
import os
import re
import shutil
import subprocess
import sys

root = sys.argv[1] if len(sys.argv) > 1 else os.path.normpath(
    os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
os.chdir(root)


def walked_pages():
    """Every page outside build folders, installed packages and git's own folder."""
    found = []
    for d, dirs, files in os.walk('.'):
        dirs[:] = [n for n in dirs if not n.startswith('build') and n not in ('node_modules', '.git')]
        found += [os.path.relpath(os.path.join(d, f)) for f in files if f.endswith('.md')]
    return found


def own_checkout():
    """Whether the checkout and its git folder are this user's: git refuses
    another user's ("dubious ownership"), whose settings (hooks,
    core.fsmonitor) must not run for us."""
    return all(os.stat(entry).st_uid == os.getuid() for entry in ('.', '.git'))


# The pages git keeps; in another user's checkout, and without git, the pages a walk finds.
if os.path.exists('.git') and shutil.which('git') and own_checkout():
    listed = subprocess.run(['git', 'ls-files', '*.md'], capture_output=True, text=True)
    if listed.returncode != 0:
        print(f'git cannot list the files of {root}: {listed.stderr.strip()}')
        sys.exit(1)
    pages = listed.stdout.split()
else:
    pages = walked_pages()
if not pages:
    print(f'no Markdown file found in {root}: nothing was checked')
    sys.exit(1)

LINK = re.compile(r'!?\[(?:[^\[\]]|\[[^\]]*\])*\]\(\s*<?([^)\s>]+)>?(?:\s+"[^"]*")?\s*\)')
REFERENCE = re.compile(r'^\s*\[[^\]]+\]:\s*<?(\S+?)>?(?:\s+"[^"]*")?\s*$', re.M)
FENCE = re.compile(r'^(```|~~~).*?^\1', re.M | re.S)
CODE = re.compile(r'`[^`\n]*`')


def anchors(path):
    """GitHub's anchors of a page's headings."""
    with open(path, encoding='utf-8') as f:
        text = FENCE.sub('', f.read())
    seen, result = {}, set()
    for heading in re.findall(r'^#{1,6}\s+(.*?)\s*#*\s*$', text, re.M):
        slug = re.sub(r'[^\w\- ]', '', heading.strip().lower().replace('`', '')).replace(' ', '-')
        n = seen.get(slug, 0)
        seen[slug] = n + 1
        result.add(slug if n == 0 else f'{slug}-{n}')
    return result


broken = []
for page in sorted(pages):
    with open(page, encoding='utf-8') as f:
        text = f.read()
    body = CODE.sub('', FENCE.sub('', text))
    targets = LINK.findall(body) + REFERENCE.findall(body)
    for target in targets:
        if re.match(r'^[a-zA-Z][a-zA-Z0-9+.\-]*:', target) or target.startswith('//'):
            continue
        path, _, anchor = target.partition('#')
        full = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
        if not os.path.exists(full):
            broken.append(f'{page}: {target}: no such file or folder')
        elif anchor and full.endswith('.md') and anchor not in anchors(full):
            broken.append(f'{page}: {target}: no such heading')
if broken:
    print(f'{len(broken)} broken links in {len(pages)} Markdown files:')
    print('\n'.join('  ' + b for b in broken))
    sys.exit(1)
print(f'every relative link of {len(pages)} Markdown files resolves')
