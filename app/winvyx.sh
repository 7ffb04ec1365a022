#!/bin/sh
# The program reads its dictionary and resources below its own folder.
dir=$(dirname "$(readlink -f "$0")")/../lib/winvyx
cd "$dir" || exit 1
exec ./winvyx "$@"
