#!/usr/bin/env python3
"""Fails when a relative link of a Markdown file in the tree names a file or
folder that does not exist, or an anchor its page lacks; names each such link.
Addresses with a scheme (https:, mailto:) are not followed: no network."""
import os
import re
import subprocess
import sys

root = sys.argv[1] if len(sys.argv) > 1 else os.path.normpath(
    os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
os.chdir(root)

try:
    pages = subprocess.run(['git', 'ls-files', '*.md'], check=True, capture_output=True,
                           text=True).stdout.split()
except (OSError, subprocess.CalledProcessError):
    pages = [os.path.relpath(os.path.join(d, f)) for d, dirs, files in os.walk('.')
             if not d.startswith(('./build', './.git')) for f in files if f.endswith('.md')]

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
